#include "shellui/CBrevantDlg.h"

#include "TopLevelCommands.h"
#include "desktop/Desktop.h"
#include "desktopwx/CFolderDialog.h"
#include "desktopwx/WxText.h"
#include "model/MainWindowTexts.h"
#include "shell/CBrevantApp.h"
#include "shellui/AnimationClips.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/display.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/utils.h>

using desktopwx::FromWx;
using desktopwx::ToWx;

namespace {
// Only Exit ends the program. Without wxCLOSE_BOX the window manager is asked not to draw the
// title-bar close button; one that draws it anyway gets an explanation (OnClose).
constexpr long kFrameStyle = wxDEFAULT_FRAME_STYLE & ~wxCLOSE_BOX;
constexpr int kSheetMargin = 7;
// Room left for the window manager's title bar when the window is fitted to the screen.
constexpr int kTitleBarAllowance = 40;
// The window may be made this small; below the sheet's own minimum the sheet scrolls.
const wxSize kSmallestClient(640, 480);
} // namespace

CBrevantDlg::CBrevantDlg(const OfficeTabsFactory& createTabs) : CModelessMain("Brevant", kFrameStyle) {
    // The pages reach the window through the application from the moment they are created.
    theApp.m_pMainDlg = this;
    BuildMenu();
    SetIcons(shellui::MakeBrevantIcons());

    // A scrolled client: it scrolls only when the window is smaller than the sheet's own
    // minimum, as a last resort; otherwise the sheet takes the whole client area.
    auto* client = new wxScrolled<wxPanel>(this);
    client->SetScrollRate(10, 10);
    m_sheet = new CMyPropertySheet(client);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_sheet, 1, wxEXPAND | wxALL, kSheetMargin);
    client->SetSizer(sizer);

    if (createTabs)
        createTabs(*m_sheet);
    m_sheet->SetStartPage(theApp.m_nStarting_Database);

    // A scrolled window's own best size is tiny (it could always scroll); the sheet's is wanted.
    const wxSize margins(2 * kSheetMargin, 2 * kSheetMargin);
    FitToScreen(m_sheet->GetBestSize() + margins, sizer->GetMinSize());

    Bind(wxEVT_CLOSE_WINDOW, &CBrevantDlg::OnClose, this);
    Bind(wxEVT_IDLE, &CBrevantDlg::OnIdle, this);
    Bind(wxEVT_MENU, &CBrevantDlg::OnSetSaveDir, this, ID_SET_SAVE_DIR);
    Bind(wxEVT_MENU, &CBrevantDlg::OnViewPatents, this, ID_VIEW_PATENTS);
    Bind(wxEVT_MENU, &CBrevantDlg::OnHelpFaq, this, ID_HELP_FAQ);
    Bind(wxEVT_MENU, &CBrevantDlg::OnHelpOfficeLinks, this, ID_HELP_OFFICE_LINKS);
    Bind(wxEVT_MENU, &CBrevantDlg::OnExit, this, wxID_EXIT);
    for (int id : {int(ID_SET_SAVE_DIR), int(ID_VIEW_PATENTS), int(ID_HELP_FAQ), int(ID_HELP_OFFICE_LINKS),
                   int(wxID_EXIT)})
        Bind(wxEVT_UPDATE_UI, &CBrevantDlg::OnUpdateCommand, this, id);

    m_bInitializing = false;
    UpdateIdleState();
}

CBrevantDlg::~CBrevantDlg() {
    if (theApp.m_pMainDlg == this)
        theApp.m_pMainDlg = nullptr;
}

void CBrevantDlg::FitToScreen(const wxSize& bestClient, const wxSize& minimumClient) {
    m_bestClient = bestClient;
    SetMinClientSize(
        wxSize(std::min(minimumClient.x, kSmallestClient.x), std::min(minimumClient.y, kSmallestClient.y)));
    const int display = wxDisplay::GetFromWindow(this);
    FitToArea(wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea());
}

void CBrevantDlg::FitToArea(const wxRect& area) {
    // The best size, unless the area (a screen less its panels) with a title bar is smaller.
    const wxSize decoration = ClientToWindowSize(wxSize(0, 0));
    const wxSize roomForClient(area.width - decoration.x, area.height - kTitleBarAllowance - decoration.y);
    SetClientSize(
        wxSize(std::min(m_bestClient.x, roomForClient.x), std::min(m_bestClient.y, roomForClient.y)));
    CentreOnScreen();
}

void CBrevantDlg::BuildMenu() {
    // A wx menu bar holds only menus, so each command sits in a menu named after it; where the
    // toolkit allows, the entries SaveDirectory, View and Exit then become commands themselves
    // (one click), and only Help opens a pull-down.
    auto* menuBar = new wxMenuBar;
    auto* saveDir = new wxMenu;
    saveDir->Append(ID_SET_SAVE_DIR, "Set Save Dir...", "Set Save Dir");
    menuBar->Append(saveDir, "&SaveDirectory");
    auto* view = new wxMenu;
    view->Append(ID_VIEW_PATENTS, "View Patents...", "View the Downloaded Patents");
    menuBar->Append(view, "&View");
    auto* help = new wxMenu;
    help->Append(ID_HELP_FAQ, "FAQS", "EPO Help and FAQ");
    help->Append(ID_HELP_OFFICE_LINKS, "PATENT OFFICE LINKS", "DEPATIS Help and FAQ");
    menuBar->Append(help, "&Help");
    auto* exit = new wxMenu;
    exit->Append(wxID_EXIT, "Exit", "Exit Application");
    menuBar->Append(exit, "E&xit");
    SetMenuBar(menuBar);
    shellui::MakeCommandEntry(*this, *menuBar, 0, ID_SET_SAVE_DIR);
    shellui::MakeCommandEntry(*this, *menuBar, 1, ID_VIEW_PATENTS);
    shellui::MakeCommandEntry(*this, *menuBar, 3, wxID_EXIT);
}

void CBrevantDlg::ShowInFront() {
    Show();
    Raise();
}

void CBrevantDlg::SetStatusTitle(const std::string& text) {
    CModelessMain::SetStatusTitle(ToWx(text));
}

void CBrevantDlg::SetStatusMessage(const std::string& text) {
    CModelessMain::SetStatusMessage(ToWx(text));
}

void CBrevantDlg::PlaySearchAnimation(bool play) {
    CModelessMain::PlaySearchAnimation(play);
}

void CBrevantDlg::PlayDownloadAnimation(bool play) {
    CModelessMain::PlayDownloadAnimation(play);
}

void CBrevantDlg::EnableOtherTabs(bool enable, int current) {
    m_sheet->EnableOtherTabs(enable, current);
}

void CBrevantDlg::SetCaption(const std::string& caption) {
    SetTitle(ToWx(caption));
}

void CBrevantDlg::Repaint() {
    Refresh();
    Update();
}

void CBrevantDlg::UpdateBusyState(bool) {
    UpdateIdleState();
}

bool CBrevantDlg::OpenPatentFile(const std::string& path, bool quiet) {
    std::string error;
    if (desktop::OpenWithDefault(path, &error) || quiet)
        return true;
    theApp.ShowMessage(shellui::OpenFailureMessage(path));
    return false;
}

void CBrevantDlg::UpdateIdleState() {
    const wxString office = ToWx(shellui::OfficeName(m_nCurrentOffice));
    if (GetBar()->GetStatusText(kOfficePane) != office)
        GetBar()->SetStatusText(office, kOfficePane);

    const int busy = theApp.m_bBusy ? 1 : 0;
    if (busy == m_menuBusyShown)
        return;
    m_menuBusyShown = busy;
    wxMenuBar* menuBar = GetMenuBar();
    for (size_t i = 0; i < menuBar->GetMenuCount(); ++i) {
        menuBar->EnableTop(i, !busy);
        for (wxMenuItem* item : menuBar->GetMenu(i)->GetMenuItems())
            item->Enable(!busy);
    }
}

void CBrevantDlg::ExplainCloseBox() {
    // A box would stop a running transfer's wait for as long as it is open, so while the
    // program is busy the explanation goes into the message pane instead.
    if (theApp.m_bBusy)
        SetStatusMessage(std::string(shellui::kCloseBoxBusyText));
    else
        theApp.ShowMessage(std::string(shellui::kCloseBoxText));
}

void CBrevantDlg::OnIdle(wxIdleEvent& event) {
    UpdateIdleState();
    event.Skip();
}

void CBrevantDlg::OnUpdateCommand(wxUpdateUIEvent& event) {
    event.Enable(!theApp.m_bBusy);
}

void CBrevantDlg::OnSetSaveDir(wxCommandEvent&) {
    if (theApp.m_bBusy)
        return;
    // Without a readable preferences key no choice could be stored: the error-1001 box has said
    // that Brevant goes on with the folder it has, and no folder is asked for.
    if (!theApp.LoadSaveDir())
        return;
    CFolderDialog dialog("Save Directory Selection",
                         "Your Current Save Directory:", ToWx(theApp.m_strSaveDir), this);
    if (dialog.ShowModal() != wxID_OK)
        return;
    // Stores the folder with one closing separator and sets m_bSaveDirChanged, also when nothing
    // could be stored (then reported): the pages re-read the folder on their next operation.
    theApp.StoreSaveDir(FromWx(dialog.GetFolderPath()));
}

void CBrevantDlg::OnViewPatents(wxCommandEvent&) {
    if (theApp.m_bBusy)
        return;
    wxString start = ToWx(shellui::ViewStartFolder(theApp.m_strPatentFolder, theApp.m_strSaveDir));
    // Without a folder the dialog opens in the current directory; GTK would otherwise pick its
    // own start place (the recent files).
    if (start.empty())
        start = wxGetCwd();
    wxFileDialog dialog(this, "Open", start, wxString(), ToWx(shellui::kViewFilter),
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() != wxID_OK)
        return;
    OpenPatentFile(FromWx(dialog.GetPath()), true);
}

void CBrevantDlg::OnHelpFaq(wxCommandEvent&) {
    // The result is not examined; wxLogNull keeps wx from showing its own error box.
    wxLogNull quiet;
    wxLaunchDefaultBrowser(ToWx(std::string(shellui::kHelpSite) + std::string(shellui::kHelpFaqPath)));
}

void CBrevantDlg::OnHelpOfficeLinks(wxCommandEvent&) {
    wxLogNull quiet;
    wxLaunchDefaultBrowser(
        ToWx(std::string(shellui::kHelpSite) + std::string(shellui::kHelpOfficeLinksPath)));
}

void CBrevantDlg::OnExit(wxCommandEvent&) {
    if (theApp.m_bBusy)
        return;
    m_bExiting = true;
    Close();
}

void CBrevantDlg::OnClose(wxCloseEvent& event) {
    // Only Exit closes the window, and never while an office operation runs.
    if (event.CanVeto() && (!m_bExiting || theApp.m_bBusy)) {
        const bool closeBox = !m_bExiting;
        m_bExiting = false;
        event.Veto();
        if (closeBox)
            ExplainCloseBox();
        return;
    }
    StopAnimations();
    if (theApp.m_pMainDlg == this)
        theApp.m_pMainDlg = nullptr;
    Destroy();
    if (wxTheApp)
        wxTheApp->ExitMainLoop();
}
