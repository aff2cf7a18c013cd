// What the CIPO engine asks of its page: the search fields and download choices, the row and
// status-box texts, the save folder, fetches through the page's downloader, the trash and the
// desktop. The engine never touches a widget; the page (or a test) implements this.
#pragma once

#include "cipo/CipoSearchText.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace cipo {

// Status boxes besides the six section boxes (0 to 5, section order).
inline constexpr int kHtmlBox = 6;
inline constexpr int kImagesBox = 7;

// One transfer through the page's downloader.
struct FetchRequest {
    std::string url;
    std::filesystem::path file; // empty: text mode; else the file the body is written to
    bool htmlPage = false;      // run the office clean-up on the page before it is kept
    std::string label;          // name of the HTML page in the progress texts
    std::string percentLabel;   // name in the percent progress texts of a file
    int row = 0;                // download-list row that shows the progress
};

struct FetchResult {
    bool success = false; // the whole body arrived (and, in file mode, was written)
    long httpStatus = 0;
    std::string text; // the body (cleaned for an HTML page); text mode: without line breaks
};

class CipoEngineHost {
public:
    virtual ~CipoEngineHost() = default;

    // --- Settings and choices ---------------------------------------------------------
    virtual std::string CipoHost() const = 0; // "host" or "host:port"
    virtual SearchTerms SearchFields() const = 0;
    virtual bool ImagesChosen() const = 0;
    virtual bool FullScope() const = 0;
    virtual bool SectionChosen(int section) const = 0;
    // Full scope takes every section: the page's six section choices are all set.
    virtual void ChooseAllSections() = 0;
    virtual bool OpenImagesAfterDownload() const = 0; // V_C
    virtual bool OpenHtmlAfterDownload() const = 0;   // H_C

    // --- Download list -------------------------------------------------------------------
    virtual int FirstQueueRow() const = 0;
    virtual int EndQueueRow() const = 0;
    virtual std::string QueueNumber(int row) const = 0;
    virtual void SetRowText(int row, std::string_view text) = 0; // the status column, shown at once
    virtual void ShowRow(int row) = 0;
    // A row starts: the page's downloading and busy flags are set, its buttons locked.
    virtual void BeginRow() = 0;

    // --- Status -------------------------------------------------------------------------
    virtual void SetBoxText(int box, std::string_view text) = 0;
    virtual void SetSectionStatus(bool queued, bool done) = 0;
    virtual void ShowResultStatus(int code) = 0;
    virtual void SetStatusMessage(std::string_view text) = 0;

    // --- Files --------------------------------------------------------------------------
    // Creates and returns the office's Temp folder (no number) or the patent's folder.
    virtual std::filesystem::path PrepareSaveFolder(std::string_view number) = 0;
    virtual FetchResult FetchUrl(const FetchRequest& request) = 0;
    // Sends one file to the trash; false when it could not go.
    virtual bool TrashFile(const std::filesystem::path& file) = 0;
    virtual bool OpenPatentFile(const std::filesystem::path& file, bool quiet) = 0;
    // The files of the last row, kept by the application object.
    virtual void SetSectionFile(int section, const std::filesystem::path& file) = 0;
    virtual void SetAbstractHtml(const std::filesystem::path& file) = 0;
    virtual void SetClaimsHtml(const std::filesystem::path& file) = 0;
    virtual void SetLastDocument(const std::filesystem::path& file) = 0;
};

} // namespace cipo
