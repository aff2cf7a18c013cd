// The document of both viewers: the file being shown, kept open so that every page load reuses
// it. Documents are never written back.
#pragma once

#include "raster/ViewerFile.h"

#include <filesystem>
#include <string>
#include <string_view>

class CVEKDoc {
public:
    static constexpr std::string_view kOpenFailureMessage = "FAILURE Opening the Image";

    // `caption` titles the messages the document shows ("Sorvia" in the control).
    explicit CVEKDoc(std::string caption = "Sorvia");

    // Opens the file; false after showing kOpenFailureMessage when it is missing, not a regular
    // file or unreadable. The path is kept whole, however long. With PageCounting::Later the
    // pages of a TIFF are counted only as far as they are asked for, until CountPages.
    bool OnOpenDocument(const std::filesystem::path& path,
                        raster::PageCounting counting = raster::PageCounting::Now);
    // An empty document: no file, no pages.
    void OnNewDocument();
    const std::filesystem::path& GetPathName() const { return m_strPathName; }
    bool HasFile() const { return m_file.IsOpen(); }

    bool IsModified() const { return m_bModified; }
    void SetModifiedFlag(bool modified = true) { m_bModified = modified; }

    // The first page, as a view loads it when the document opens.
    struct FirstPage {
        int result = 0;       // 1 done (also for a refused format), 0 failed
        bool refused = false; // the format is refused: the message was shown, no image
        int status = 0;       // the raster status of a failure
        raster::ViewerFileInfo info;
        raster::Image image;
    };
    // Reads the file information and loads page 1. A refused format (LZW TIFF, GIF) shows the
    // refusal message; a failed load shows the library's error text. Both need an open file.
    // `refusal` replaces the refusal message when given.
    FirstPage LoadFirstPage(std::string_view refusal = {});
    // Loads page `page` (1-based); a raster status.
    int LoadPage(int page, raster::Image& image);
    int Info(int page, raster::ViewerFileInfo& info); // 1-based
    int PageCount() const { return m_file.PageCount(); }
    bool PagesCounted() const { return m_file.PagesCounted(); }
    int CountPages() { return m_file.CountPages(); }

    // The text of a failed load: "Unable to load the image: <status text>".
    static std::string LoadErrorText(int status);

private:
    std::string m_caption;
    std::filesystem::path m_strPathName;
    bool m_bModified = false;
    raster::ViewerDocument m_file;
};
