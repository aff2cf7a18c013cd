// An engine host for engine tests without a page: records every row, box and pane text, the
// files trashed and opened and the messages; fetches through a real downloader (so the engine
// talks to the office simulator), with folders under `saveDir/<subfolder>`. The user's choices,
// search terms and queue are plain fields a test sets.
#pragma once

#include "offices/EngineHost.h"
#include "shell/CDownloadDataPath.h"
#include "shell/CPdfComponent.h"
#include "shell/CRaskelComponent.h"

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace offices {

class RecordingEngineHost : public EngineHost {
public:
    RecordingEngineHost();

    void SetRowText(int row, std::string_view text) override;
    void StartRow(int row, std::string_view number, std::string_view progress) override;
    void SetBoxText(int box, std::string_view text) override;
    void SetSectionStatus(bool bQueued, bool bDone) override;
    void SetStatusMessage(const std::string& text) override { statusMessages.push_back(text); }
    void SetStatusTitle(const std::string& text) override { statusTitles.push_back(text); }
    void ShowResultStatus(int code) override { resultCodes.push_back(code); }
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
    // Records the match and removes nothing. Returns how many files match, as if the trash took
    // them all; 0 with `refuseTrash`, as a trash that takes none.
    int TrashFiles(const std::filesystem::path& folder, std::string_view prefix,
                   std::string_view extension) override;
    bool OpenPatentFile(const std::filesystem::path& file, bool quiet) override;
    std::string Preference(std::string_view name, std::string_view fallback) const override;
    void SetLastFile(LastFile which, const std::filesystem::path& file) override { lastFiles[which] = file; }
    std::filesystem::path GetLastFile(LastFile which) const override;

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

    // --- Recorded --------------------------------------------------------------------------
    std::vector<std::pair<int, std::string>> rowHistory; // every row text, in order
    std::map<int, std::string> boxes;
    std::vector<int> startedRows;
    std::vector<std::string> statusMessages, statusTitles, messages;
    std::vector<int> resultCodes;
    std::vector<FetchRequest> fetches;
    std::vector<std::filesystem::path> trashMasks; // folder / (prefix + "*" + extension)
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
