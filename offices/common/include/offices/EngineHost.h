// What an office engine may ask of its page.
//
// Downloader settings that belong to the office rather than to one fetch (its office flag, the
// database its HTML clean-up depends on, the hosts the clean-ups make links absolute to) are
// set by the page on its m_downloader before it runs the engine.
//
// An engine never sees its page's class, its widgets or its downloader: it writes row and box
// texts, reads the user's choices and the queue, fetches through the page's downloader and
// merges, trashes and opens through the program, all by this interface. The page core
// implements it; engine tests use a recording host (tools/testing).
#pragma once

#include "offices/DownloadItem.h"
#include "offices/LastFiles.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

class CPdfComponent;
class CRaskelComponent;

namespace offices {

// One fetch through the page's downloader.
struct FetchRequest {
    std::string url;
    // Empty: the body comes back as text. Otherwise the body is written to this file (through a
    // temporary name, renamed when complete) and also comes back as text.
    std::filesystem::path file;
    // Not empty for an HTML page: the office's clean-up runs on it and its progress texts name it.
    std::string htmlLabel;
    // Page files: "n of count" in the progress texts.
    int page = 0, pageCount = 0;
    // Not empty: the name in the percent progress texts of a file (CIPO section files).
    std::string percentLabel;
    // Download-list row that shows the progress of a file fetch; -1 for none.
    int row = -1;
};

struct FetchReply {
    bool ok = false;     // the whole body arrived (and, for a file, was written)
    long httpStatus = 0; // 0 when no response arrived
    std::string text;    // the body up to its first NUL; text mode: without CR and LF
};

// The download options in force for the row: images (facsimile) wanted, whole document or
// sections, and which sections (office order).
struct DownloadChoices {
    bool images = false;
    bool html = true;
    bool sections = false;
    std::vector<bool> section;
    bool Section(std::size_t s) const { return s < section.size() && section[s]; }
};

class EngineHost {
public:
    virtual ~EngineHost() = default;

    // --- Rows, boxes and panes ---------------------------------------------------------
    // The status (progress) column of a download-list row, shown at once.
    virtual void SetRowText(int row, std::string_view text) = 0;
    // Starts a row of a batch: pane 1 " Downloading  " + number, the row's first progress text,
    // the row made visible, the section boxes queued, the page marked downloading and busy.
    virtual void StartRow(int row, std::string_view number, std::string_view progress) = 0;
    // A section or format status box by its control id.
    virtual void SetBoxText(int box, std::string_view text) = 0;
    virtual void SetSectionStatus(bool bQueued, bool bDone) = 0;
    virtual void SetStatusMessage(const std::string& text) = 0;
    virtual void SetStatusTitle(const std::string& text) = 0;
    // Pane 1 text from the engine's flags for error number `code` ("Idle" for 0).
    virtual void ShowResultStatus(int code) = 0;
    virtual void ShowMessage(std::string_view text) = 0;

    // --- What the user asked for -------------------------------------------------------
    // Search field `field` of the office, trimmed; empty for an unknown field.
    virtual std::string SearchTerm(int field) const = 0;
    virtual bool SearchAborted() const = 0;
    virtual int ResultsPerPage() const = 0;
    virtual int MaxResults() const = 0;
    virtual DownloadChoices Choices() const = 0;
    // The queue and the batch rows [first, end) the engine downloads.
    virtual const std::vector<DownloadItem>& Queue() const = 0;
    virtual int FirstQueueRow() const = 0;
    virtual int EndQueueRow() const = 0;
    // Files merged per section in the current row (office section order); empty when none.
    virtual void SetSectionFile(int section, const std::filesystem::path& file) = 0;
    virtual std::filesystem::path SectionFile(int section) const = 0;

    // --- Folders and fetches -----------------------------------------------------------
    // Prepares the patent folder of `documentName` (true) or the Temp folder (false) under the
    // office's save folder and makes it Folder(). False when it cannot be created, and for a
    // patent folder with an empty name, "." or "..", which leaves Folder() as it was.
    virtual bool PrepareSaveFolder(bool bPatentFolder, std::string_view documentName) = 0;
    virtual std::filesystem::path Folder() const = 0;
    // Runs one fetch, pumping the GUI while it waits so Stop works.
    virtual FetchReply Fetch(const FetchRequest& request) = 0;

    // --- The program ---------------------------------------------------------------------
    virtual CPdfComponent& PdfComponent() = 0;
    virtual CRaskelComponent& ImageComponent() = 0;
    // Page files of `folder` starting with `prefix` and ending with `extension` to the trash.
    virtual int TrashFiles(const std::filesystem::path& folder, std::string_view prefix,
                           std::string_view extension) = 0;
    virtual bool OpenPatentFile(const std::filesystem::path& file, bool quiet) = 0;
    virtual std::string Preference(std::string_view name, std::string_view fallback) const = 0;
    virtual void SetLastFile(LastFile which, const std::filesystem::path& file) = 0;
    virtual std::filesystem::path GetLastFile(LastFile which) const = 0;
};

} // namespace offices
