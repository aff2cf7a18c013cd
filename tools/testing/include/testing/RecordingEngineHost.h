// An engine host for engine tests and benchmarks without a page: records every row, box and
// pane text, the files trashed and opened and the messages; fetches through a real downloader
// (so the engine talks to the office simulator), with folders under `saveDir/<subfolder>`. The
// user's choices, search terms and queue are plain fields a test sets. It is also the event
// pump, so a test can act (press Stop) while a fetch waits. An office's host derives from it
// for what only its page does (the status boxes it writes, its downloader's settings).
#pragma once

#include "desktop/Desktop.h"
#include "offices/EngineHost.h"
#include "shell/CDownloadDataPath.h"
#include "shell/CPdfComponent.h"
#include "shell/CRaskelComponent.h"

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace offices {

class RecordingEngineHost : public EngineHost, public desktop::EventPump {
public:
    // Folders under "EPO", 15 hits a page up to 500, Images chosen, its own components.
    RecordingEngineHost();
    // Folders under `subfolder`, `resultsPerPage` hits a page up to `maxResults`, nothing chosen,
    // the application's components.
    RecordingEngineHost(std::string subfolder, int resultsPerPage, int maxResults);

    void SetRowText(int row, std::string_view text) override;
    void StartRow(int row, std::string_view number, std::string_view progress) override;
    void SetBoxText(int box, std::string_view text) override;
    void SetSectionStatus(bool bQueued, bool bDone) override;
    void SetStatusMessage(const std::string& text) override { statusMessages.push_back(text); }
    void SetStatusTitle(const std::string& text) override { statusTitles.push_back(text); }
    // Records the code; with `resultText`, also its text as a status message.
    void ShowResultStatus(int code) override;
    void ShowMessage(std::string_view text) override { messages.emplace_back(text); }

    std::string SearchTerm(int field) const override;
    bool SearchAborted() const override { return searchAborted; }
    int ResultsPerPage() const override { return resultsPerPage; }
    int MaxResults() const override { return maxResults; }
    DownloadChoices Choices() const override { return choices; }
    const std::vector<DownloadItem>& Queue() const override { return queue; }
    int FirstQueueRow() const override { return firstQueueRow; }
    int EndQueueRow() const override {
        return endQueueRow < 0 ? static_cast<int>(queue.size()) : endQueueRow;
    }
    void SetSectionFile(int section, const std::filesystem::path& file) override {
        sectionFiles[section] = file;
    }
    std::filesystem::path SectionFile(int section) const override;

    bool PrepareSaveFolder(bool bPatentFolder, std::string_view documentName) override;
    std::filesystem::path Folder() const override { return folder; }
    FetchReply Fetch(const FetchRequest& request) override;

    CPdfComponent& PdfComponent() override { return pdf ? *pdf : ownPdf; }
    CRaskelComponent& ImageComponent() override { return image ? *image : ownImage; }
    // Records the match. With `trashDir`, moves the matching files there and returns how many
    // moved; otherwise removes nothing and returns how many match, as if the trash took them
    // all, or 0 with `refuseTrash`, as a trash that takes none.
    int TrashFiles(const std::filesystem::path& folder, std::string_view prefix,
                   std::string_view extension) override;
    bool OpenPatentFile(const std::filesystem::path& file, bool quiet) override;
    std::string Preference(std::string_view name, std::string_view fallback) const override;
    void SetLastFile(LastFile which, const std::filesystem::path& file) override { lastFiles[which] = file; }
    std::filesystem::path GetLastFile(LastFile which) const override;

    void Pump() override {
        if (onPump)
            onPump();
    }

    // The last text of a row or box; empty when never set.
    std::string Row(int row) const;
    std::string Box(int box) const;

    // --- Set by the test -----------------------------------------------------------------
    std::filesystem::path saveDir;
    std::string subfolder = "EPO";
    std::map<int, std::string> terms;
    bool searchAborted = false;
    int resultsPerPage = 15, maxResults = 500;
    DownloadChoices choices;
    std::vector<DownloadItem> queue;
    int firstQueueRow = 0, endQueueRow = -1; // -1: the whole queue
    std::map<std::string, std::string> preferences;
    CPdfComponent* pdf = nullptr;
    CRaskelComponent* image = nullptr;
    std::filesystem::path trashDir; // empty: nothing is moved
    std::function<void()> onPump;   // run at every wait step of a fetch
    // What the page sets on its downloader before each fetch (an office flag, a host).
    std::function<void(CDownloadDataPath&)> beforeFetch;
    // The next fetch whose address holds this text throws std::bad_alloc after `beforeFetch`, as
    // a fetch that cannot get its memory; then the text is cleared. Empty: no fetch throws.
    std::string failAllocationOn;
    // The pane text the page shows for a result code.
    std::function<std::string(int code)> resultText;

    // --- Recorded --------------------------------------------------------------------------
    std::vector<std::pair<int, std::string>> rowHistory; // every row text, in order
    std::map<int, std::string> boxes;
    std::map<int, std::vector<std::string>> boxHistory; // every text of each box, in order
    std::vector<int> startedRows;
    std::vector<std::string> statusMessages, statusTitles, messages;
    std::vector<int> statusCodes;
    std::vector<FetchRequest> fetches;
    std::vector<std::filesystem::path> trashMasks; // folder / (prefix + "*" + extension)
    std::vector<std::filesystem::path> trashed;    // the files moved to `trashDir`
    bool refuseTrash = false;
    std::vector<std::pair<std::filesystem::path, bool>> opened;
    std::map<LastFile, std::filesystem::path> lastFiles;
    std::map<int, std::filesystem::path> sectionFiles;
    std::filesystem::path folder;
    CDownloadDataPath downloader;

private:
    CPdfComponent ownPdf;
    CRaskelComponent ownImage;
};

} // namespace offices
