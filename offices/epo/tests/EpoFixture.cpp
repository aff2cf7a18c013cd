#include "EpoFixture.h"

#include "component/Component.h"
#include "shell/CBrevantApp.h"

#include <chrono>
#include <unistd.h>

void EpoFixture::SetUp() {
    sim.Register(server);
    ASSERT_TRUE(server.Start());
    port = server.Port();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root = std::filesystem::temp_directory_path() /
           ("epo-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "save");
    std::filesystem::create_directories(root / "settings");
    setenv("SUITE_SETTINGS_DIR", (root / "settings").c_str(), 1);
    std::string error;
    ASSERT_EQ(component::RegisterLibrary(PDF_COMPONENT, &error), 0) << error;
    ASSERT_TRUE(theApp.m_pdfComponent.CreateDispatch(&error)) << error;
    shell.pdf = &theApp.m_pdfComponent;
    desktop::SetMessageSink(&messages);
    // The downloader's waits pump through the desktop; the shell's onPump runs there.
    desktop::SetEventPump(&shell);
    shell.saveDir = root / "save";
    shell.trashDir = root / "trash";
    const std::string host = "127.0.0.1:" + std::to_string(port);
    shell.SetPreference(CPage_EPO::kWorldwideHostSetting, host);
    shell.SetPreference(CPage_EPO::kEpHostSetting, host);
    shell.SetPreference(CPage_EPO::kWipoHostSetting, host);
    shell.SetPreference("DL_E", "IMY");
    page = std::make_unique<CPage_EPO>(view, shell);
    page->OnInitDialog();
    page->OnSetActive();
}

void EpoFixture::TearDown() {
    page.reset();
    sim.ReleaseStalls();
    server.Stop();
    desktop::SetEventPump(nullptr);
    desktop::SetMessageSink(nullptr);
    theApp.m_pdfComponent.ReleaseDispatch();
    std::filesystem::remove_all(root);
}

void EpoFixture::Type(int field, const std::string& text) {
    view.SetText(field, text);
    page->OnChangeSearchTerms();
}

void EpoFixture::SearchFor(const std::string& term) {
    Type(epo::IDC_TITLE, term);
    page->OnSearch();
}

void EpoFixture::SelectResult(int row) {
    view.ClearSelection(epo::IDC_RESULTS);
    view.SelectRow(epo::IDC_RESULTS, row, true);
    page->OnClickResultList();
}

std::vector<officesim::EpoRequest> EpoFixture::Requests(const std::string& path) {
    auto lock = sim.Lock();
    std::vector<officesim::EpoRequest> out;
    for (const auto& r : sim.requests) {
        if (r.path == path)
            out.push_back(r);
    }
    return out;
}
