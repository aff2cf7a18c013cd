// Brevant's main window: the menu (save folder, viewing downloaded files, help pages, Exit),
// the sheet of the four office pages and the status bar. It is the MainWindow the
// application object and the office pages talk to.
#pragma once

#include "shell/MainWindow.h"
#include "shellui/CModelessMain.h"
#include "shellui/CMyPropertySheet.h"
#include "shellui/OfficePages.h"

class CBrevantDlg : public CModelessMain, public MainWindow {
public:
    // Menu command ids (wx menu ids must stay below 0x7fff).
    enum : int {
        ID_SET_SAVE_DIR = wxID_HIGHEST + 74,
        ID_VIEW_PATENTS = wxID_HIGHEST + 76,
        ID_HELP_FAQ = wxID_HIGHEST + 78,
        ID_HELP_OFFICE_LINKS = wxID_HIGHEST + 79,
    };

    // Builds the window with its menu, status bar and sheet, whose pages `createTabs` adds; the
    // start page is the office of theApp.m_nStarting_Database (any value outside 0..3 leaves
    // the first tab). Not shown.
    explicit CBrevantDlg(const OfficeTabsFactory& createTabs);
    ~CBrevantDlg() override;

    // Shows the window in front of the user.
    void ShowInFront();
    // Gives the window its best size or, when `area` (a screen less its panels) is too small
    // for that with a title bar, what fits; done at construction for the window's screen.
    void FitToArea(const wxRect& area);

    CMyPropertySheet& GetSheet() { return *m_sheet; }
    // Whether the window has been asked to close through Exit.
    bool IsExiting() const { return m_bExiting; }

    // MainWindow
    void SetStatusTitle(const std::string& text) override;
    void SetStatusMessage(const std::string& text) override;
    void PlaySearchAnimation(bool play) override;
    void PlayDownloadAnimation(bool play) override;
    void EnableOtherTabs(bool enable, int current) override;
    int CurrentOffice() const override { return m_nCurrentOffice; }
    void SetCurrentOffice(int office) override { m_nCurrentOffice = office; }
    bool IsInitializing() const override { return m_bInitializing; }
    void SetCaption(const std::string& caption) override;
    void Repaint() override;
    void UpdateBusyState(bool busy) override;
    bool OpenPatentFile(const std::string& path, bool quiet) override;

    // Menu commands, public so the program's tests can run them as the menu does.
    void OnSetSaveDir(wxCommandEvent& event);
    void OnViewPatents(wxCommandEvent& event);
    void OnHelpFaq(wxCommandEvent& event);
    void OnHelpOfficeLinks(wxCommandEvent& event);
    void OnExit(wxCommandEvent& event);

    // The idle-time refresh: pane 3 follows the office in front, the menu follows the busy
    // flag.
    void UpdateIdleState();

private:
    void BuildMenu();
    // Sizes the window to its best client size or, on a smaller screen, to what fits with a
    // title bar; it can then be made smaller (down to a small floor) and larger.
    void FitToScreen(const wxSize& bestClient, const wxSize& minimumClient);
    wxSize m_bestClient;
    // The title-bar close button closes nothing; this tells the user that Exit does.
    void ExplainCloseBox();
    void OnClose(wxCloseEvent& event);
    void OnIdle(wxIdleEvent& event);
    void OnUpdateCommand(wxUpdateUIEvent& event);

    CMyPropertySheet* m_sheet = nullptr;
    int m_nCurrentOffice = 0;
    bool m_bInitializing = true;
    bool m_bExiting = false;
    int m_menuBusyShown = -1; // busy state the menu was last greyed for
};
