/*
 * Plays the host of a download engine and records what the engine asks of it. Calls append to
 * histories that a test can inspect, while terms, files and preferences are answered from maps the
 * test fills. Fetches do go through RunFetch with the host's downloader, and hooks and failure
 * switches let a test step in before that. Current box texts are kept apart from their history,
 * because the current ones can be cleared.
 */
#include "testing/RecordingEngineHost.h"

#include "offices/PageCore.h"
#include "offices/PageFiles.h"
#include "shell/CBrevantApp.h"
#include "testing/TestTrash.h"

#include <new>
#include <system_error>
#include <utility>

namespace offices {

// Turns on the image choice, which the other constructor leaves alone; that one points pdf and
// image at the components of the global app instead.
RecordingEngineHost::RecordingEngineHost() {
    choices.images = true;
}

RecordingEngineHost::RecordingEngineHost(std::string subfolder, int resultsPerPage, int maxResults)
    : subfolder(std::move(subfolder)), resultsPerPage(resultsPerPage), maxResults(maxResults),
      pdf(&theApp.m_pdfComponent), image(&theApp.m_imageComponent) {}

void RecordingEngineHost::SetRowText(int row, std::string_view text) {
    rowHistory.emplace_back(row, std::string(text));
}

// Only the progress text goes into the row's history; the number appears in the status message.
void RecordingEngineHost::StartRow(int row, std::string_view number, std::string_view progress) {
    startedRows.push_back(row);
    statusMessages.push_back(" Downloading  " + std::string(number));
    SetRowText(row, progress);
    SetSectionStatus(true, false);
}

void RecordingEngineHost::SetBoxText(int box, std::string_view text) {
    boxes[box] = std::string(text);
    boxHistory[box].emplace_back(text);
}

// Leaving the queued state empties the current boxes but not boxHistory. StartRow passes true, so
// it keeps them.
void RecordingEngineHost::SetSectionStatus(bool bQueued, bool) {
    if (!bQueued)
        boxes.clear();
}

// The code is recorded even when no resultText is set; a status message follows only when there is
// one.
void RecordingEngineHost::ShowResultStatus(int code) {
    statusCodes.push_back(code);
    if (resultText)
        SetStatusMessage(resultText(code));
}

std::string RecordingEngineHost::SearchTerm(int field) const {
    auto it = terms.find(field);
    return it == terms.end() ? std::string() : it->second;
}

std::filesystem::path RecordingEngineHost::SectionFile(int section) const {
    auto it = sectionFiles.find(section);
    return it == sectionFiles.end() ? std::filesystem::path() : it->second;
}

bool RecordingEngineHost::PrepareSaveFolder(bool bPatentFolder, std::string_view documentName) {
    // As the page core: a patent folder needs a name that stays inside the office folder.
    if (bPatentFolder && (documentName.empty() || documentName == "." || documentName == ".."))
        return false;
    // With subfolder "A" and name "B", a patent folder is saveDir/A/B; otherwise the name is
    // ignored and the folder is saveDir/A/Temp.
    folder = saveDir / subfolder / (bPatentFolder ? std::string(documentName) : std::string("Temp"));
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // Success depends on the folder being there afterwards, so one that already existed is fine.
    return std::filesystem::is_directory(folder, ec);
}

FetchReply RecordingEngineHost::Fetch(const FetchRequest& request) {
    // Recorded before anything can throw, so failed fetches are in the list too.
    fetches.push_back(request);
    if (beforeFetch)
        beforeFetch(downloader);
    if (!failAllocationOn.empty() && request.url.find(failAllocationOn) != std::string::npos) {
        // Cleared before throwing, so the failure happens once and a retry of the same address
        // gets through.
        failAllocationOn.clear();
        throw std::bad_alloc();
    }
    return RunFetch(downloader, request);
}

// The mask is recorded even if nothing is moved. With a trashDir the files really move there, and
// refuseTrash is not consulted.
int RecordingEngineHost::TrashFiles(const std::filesystem::path& where, std::string_view prefix,
                                    std::string_view extension) {
    trashMasks.push_back(where / (std::string(prefix) + "*" + std::string(extension)));
    if (trashDir.empty()) {
        // The files stay on disk; they count as gone unless the test plays a refusing trash.
        return refuseTrash ? 0 : CountPageFiles(where, prefix, extension);
    }
    return MoveToTestTrash(where, prefix, extension, trashDir, trashed);
}

// Opens nothing and reports success.
bool RecordingEngineHost::OpenPatentFile(const std::filesystem::path& file, bool quiet) {
    opened.emplace_back(file, quiet);
    return true;
}

std::string RecordingEngineHost::Preference(std::string_view name, std::string_view fallback) const {
    auto it = preferences.find(std::string(name));
    return it == preferences.end() ? std::string(fallback) : it->second;
}

std::filesystem::path RecordingEngineHost::GetLastFile(LastFile which) const {
    auto it = lastFiles.find(which);
    return it == lastFiles.end() ? std::filesystem::path() : it->second;
}

// Searches from the newest entry: after (1, "10%"), (2, "5%"), (1, "done"), row 1 gives "done".
std::string RecordingEngineHost::Row(int row) const {
    for (auto it = rowHistory.rbegin(); it != rowHistory.rend(); ++it) {
        if (it->first == row)
            return it->second;
    }
    return {};
}

// Gives the current text only, so a box is empty again once SetSectionStatus has cleared it.
std::string RecordingEngineHost::Box(int box) const {
    auto it = boxes.find(box);
    return it == boxes.end() ? std::string() : it->second;
}

} // namespace offices
