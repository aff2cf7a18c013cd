/*
 * Plays the panel's part for the USPTO page: each input helper first changes a control in the
 * memory view and then calls the page handler that goes with it, so a test sees the page react as
 * to a user. The servers are started before the page is opened on the view and the shell, and the
 * page is destroyed before they stop. Configure changes the simulator's settings while its servers
 * are running.
 */
#include "PageFixture.h"

#include "TestEnvironment.h"

#include "shell/CBrevantApp.h"
#include "testing/OfficeTestBed.h"

using namespace uspto;
namespace fs = std::filesystem;

void UsptoPageTest::SetUp() {
    StartUsptoEnvironment(sim, server, "uspto-page", root);
    // A fatal assertion ends just the helper it is in, so SetUp has to look for the failure itself
    // and leave before it builds on a half-made environment.
    if (HasFatalFailure())
        return;
    shell.image = &theApp.m_imageComponent;
    offices::UseTestFolder(shell, root, messages);
    // Set before OpenPage, so that the page can already find it while it opens.
    shell.SetPreference("DL_U", "IMY");
    page = offices::OpenPage<CPage_USPTO>(view, shell);
}

void UsptoPageTest::TearDown() {
    page.reset();
    StopUsptoEnvironment(sim, server, root);
}

void UsptoPageTest::Type(int id, const std::string& text) {
    view.SetText(id, text);
    if (id == IDC_NUMBER)
        page->OnChangePatentNumber();
    else
        page->OnChangeSearchTerms();
}

void UsptoPageTest::Pick(int id, int position) {
    view.SetCheck(id, position);
    switch (id) {
    case IDC_FIELD1:
        page->OnSelchangeField1();
        break;
    case IDC_FIELD2:
        page->OnSelchangeField2();
        break;
    case IDC_YEARS:
        page->OnSelchangeYears();
        break;
    case IDC_PATENT_TYPE:
        page->OnSelchangePatentType();
        break;
    default:
        page->OnChangeSearchTerms();
        break;
    }
}

void UsptoPageTest::Click(int id) {
    switch (id) {
    case IDC_MODE_SEARCH:
    case IDC_MODE_DOWNLOAD:
    case IDC_ISSUED:
    case IDC_APPLIED: {
        // Radios of one group: the clicked one on, its partner off.
        const int partner = id == IDC_MODE_SEARCH     ? IDC_MODE_DOWNLOAD
                            : id == IDC_MODE_DOWNLOAD ? IDC_MODE_SEARCH
                            : id == IDC_ISSUED        ? IDC_APPLIED
                                                      : IDC_ISSUED;
        view.SetCheck(id, 1);
        view.SetCheck(partner, 0);
        page->OnModeChanged();
        return;
    }
    case IDC_ALL:
    case IDC_SECTIONS:
        view.SetCheck(id, 1);
        view.SetCheck(id == IDC_ALL ? IDC_SECTIONS : IDC_ALL, 0);
        page->OnScopeChanged();
        return;
    case IDC_IMAGES:
        // A check box toggles, so a second Click on it undoes the first. The radios above are set
        // outright and stay on when clicked again.
        view.SetCheck(id, !view.GetCheck(id));
        page->OnFormatChanged();
        return;
    default:
        view.SetCheck(id, !view.GetCheck(id));
        page->OnSectionChanged();
        return;
    }
}

void UsptoPageTest::SearchFor(const std::string& term) {
    Type(IDC_TERM1, term);
    page->OnSearch();
}

void UsptoPageTest::SelectResults(std::initializer_list<int> rows) {
    // The rows given become the whole selection. The handler runs once after the last row, also
    // for an empty list.
    view.ClearSelection(IDC_RESULTS);
    for (int row : rows)
        view.SelectRow(IDC_RESULTS, row, true);
    page->OnClickResultList();
}

void UsptoPageTest::SwitchToDownloadMode() {
    Click(IDC_MODE_DOWNLOAD);
}

void UsptoPageTest::Configure(const std::function<void(officesim::UsptoConfig&)>& change) {
    // The lock is held until the function returns, so the whole change is made under it.
    auto lock = sim.Lock();
    change(sim.config);
}
