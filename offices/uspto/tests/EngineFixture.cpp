/*
 * Gives the USPTO engine tests a running simulator, a temporary folder and short helpers for
 * searching, downloading and inspecting results. SetUp must succeed before the helpers are used,
 * and TearDown stops what it started. The helpers share one engine and one recording host, so
 * queue rows and choices carry over between calls within a test.
 */
#include "EngineFixture.h"

#include "TestEnvironment.h"

#include "officesim/Fixtures.h"
#include "shell/CBrevantApp.h"
#include "testing/OfficeTestBed.h"
#include "testing/TempFolder.h"
#include "uspto/UsptoIds.h"

#include <algorithm>

namespace fs = std::filesystem;

void UsptoEngineTest::SetUp() {
    StartUsptoEnvironment(sim, server, "uspto", root);
    // A fatal assertion in a helper function ends only that helper, so SetUp has to check for it
    // and stop by itself.
    if (HasFatalFailure())
        return;
    offices::UseTestFolder(host, root, messages);
    host.choices.images = true;
    host.choices.section.assign(uspto::kSectionCount, false);
}

void UsptoEngineTest::TearDown() {
    StopUsptoEnvironment(sim, server, root);
}

// Resets the page, hits and next link first, so a second search in one test does not continue from
// the first.
bool UsptoEngineTest::SearchFor(uspto::SearchForm form, int database) {
    engine.m_form = form;
    engine.m_nDatabase = database;
    engine.m_nCurrentPage = 1;
    engine.m_vecHits.clear();
    engine.m_strNextLink.clear();
    return engine.Search(host);
}

void UsptoEngineTest::Download(const std::vector<std::string>& numbers, bool downloadMode) {
    // Taken before the new rows are added: with 2 rows queued and 3 numbers given, it becomes 2
    // and the queue grows to 5.
    host.firstQueueRow = static_cast<int>(host.queue.size());
    for (const auto& n : numbers)
        host.queue.push_back(DownloadItem{n, "", "", ""});
    engine.m_nMode = downloadMode ? 1 : 0;
    engine.DownloadAll(host);
}

// Replaces the earlier selection. Values must lie from 0 to kSectionCount - 1, as the index is not
// checked.
void UsptoEngineTest::SetSections(std::initializer_list<int> sections) {
    host.choices.sections = true;
    host.choices.section.assign(uspto::kSectionCount, false);
    for (int s : sections)
        host.choices.section[static_cast<size_t>(s)] = true;
}

std::string UsptoEngineTest::LastRow(int row) const {
    return host.Row(row);
}

std::vector<std::string> UsptoEngineTest::Files(const std::string& number) const {
    return offices::FileNames(PatentFolder(number));
}

// Returns one entry per TIFF page, with "?" for an unreadable label, so positions still match page
// numbers counted from 0.
std::vector<std::string> UsptoEngineTest::Labels(const fs::path& tiff) const {
    const std::string bytes = testsupport::ReadFile(tiff);
    std::vector<std::string> out;
    const size_t count = officesim::CountTiffPages(bytes);
    for (size_t i = 0; i < count; ++i)
        out.push_back(officesim::ReadTiffLabel(bytes, static_cast<int>(i)).value_or("?"));
    return out;
}

std::vector<officesim::UsptoRequest> UsptoEngineTest::Requests(const std::string& path) {
    return offices::RequestsTo(sim, path);
}

// The lock is held until change returns, so the new settings are applied as one step for others
// that take the same lock.
void UsptoEngineTest::Configure(const std::function<void(officesim::UsptoConfig&)>& change) {
    auto lock = sim.Lock();
    change(sim.config);
}
