/*
 * Sets up one page under test and drives it the way a user would. The simulator starts first
 * because its port goes into the three host settings, and the page is opened last, once the shell
 * holds its component, folder and preferences. The input helpers put the new state into the view
 * first and then call the page's handler.
 */
#include "EpoFixture.h"

#include "shell/CBrevantApp.h"
#include "testing/OfficeTestBed.h"

void EpoFixture::SetUp() {
    ASSERT_NO_FATAL_FAILURE(offices::ServePages(sim, server));
    port = server.Port();
    root = offices::MakeTestFolder("epo");
    std::filesystem::create_directories(root / "save");
    ASSERT_NO_FATAL_FAILURE(offices::DispatchComponent(PDF_COMPONENT, theApp.m_pdfComponent));
    shell.pdf = &theApp.m_pdfComponent;
    // The downloader's waits pump through the desktop; the shell's onPump runs there.
    offices::UseTestFolder(shell, root, messages);
    const std::string host = "127.0.0.1:" + std::to_string(port);
    shell.SetPreference(CPage_EPO::kWorldwideHostSetting, host);
    shell.SetPreference(CPage_EPO::kEpHostSetting, host);
    shell.SetPreference(CPage_EPO::kWipoHostSetting, host);
    shell.SetPreference("DL_E", "IMY");
    page = offices::OpenPage<CPage_EPO>(view, shell);
}

void EpoFixture::TearDown() {
    // The page is destroyed by hand because, as a member, it would otherwise outlive the simulator
    // and the component stopped next.
    page.reset();
    offices::StopOfficeTest(sim, server, theApp.m_pdfComponent, root);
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
    // Without this, selecting row 0 and later row 4 could leave both selected.
    view.ClearSelection(epo::IDC_RESULTS);
    view.SelectRow(epo::IDC_RESULTS, row, true);
    page->OnClickResultList();
}

std::vector<officesim::EpoRequest> EpoFixture::Requests(const std::string& path) {
    return offices::RequestsTo(sim, path);
}
