/*
 * Drives the main window with synthesized mouse, menu and GTK events and checks what it shows,
 * stores and refuses. MainWindowTest::SetUp writes preferences, loads them into the global theApp
 * and only then builds and shows the window. Tests then set the busy flag or folder members on
 * theApp and read the outcome from the status bar panes, the settings store or m_messages. A modal
 * dialog blocks the code that opens it, so its answer is arranged beforehand, through WhenIdle or
 * a modal-dialog hook.
 */
#include "GuiTest.h"

#include "desktopwx/CFolderDialog.h"
#include "model/MainWindowTexts.h"
#include "settings/SettingsStore.h"
#include "shell/CBrevantApp.h"
#include "shellui/AnimationClips.h"
#include "shellui/BrevantProgram.h"
#include "shellui/CBrevantDlg.h"

#include <wx/dcclient.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/mstream.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <cstring>
#include <memory>
#include <vector>

#include <gtk/gtk.h>

namespace {

class MainWindowTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        // Must come before LoadPreferences, which reads what is written here. With starting
        // database "0" the first tab is in front, so pane 3 reads "EPO" before any click.
        WritePreferences("0");
        // A failed ASSERT in SetUp makes googletest skip the test body, so no test runs with
        // m_dialog still null.
        ASSERT_TRUE(theApp.LoadPreferences());
        ASSERT_TRUE(theApp.LoadSaveDir());
        m_dialog = CreateMainWindow(theApp, CreatePlaceholderOfficePages);
        m_dialog->Show();
        Flush();
    }

    wxString Pane(int pane) const { return m_dialog->GetBar()->GetStatusText(pane); }

    // Clicks tab i of the sheet with the mouse.
    void ClickTab(int i) {
        // The event goes straight to the strip's handler, so neither the real pointer nor the
        // window focus matters. The offset of 5 pixels from the tab's corner puts the click inside
        // tab i.
        CLockableTabCtrl& tabs = m_dialog->GetSheet().GetTabControl();
        wxMouseEvent down(wxEVT_LEFT_DOWN);
        down.SetPosition(tabs.GetTabRect(i).GetPosition() + wxPoint(5, 5));
        down.SetEventObject(&tabs);
        tabs.GetEventHandler()->ProcessEvent(down);
    }

    // Chooses `path` in the next folder dialog and confirms it.
    void ChooseFolder(const std::string& path) {
        // Call this before the command that opens the dialog, because that command returns only
        // once the dialog is closed. The path is captured by value since the callback runs after
        // ChooseFolder has returned.
        WhenIdle([path] {
            CFolderDialog* folder = FindTopLevel<CFolderDialog>();
            ASSERT_NE(folder, nullptr);
            folder->GetEdit()->SetValue(path);
            Click(folder->GetOkButton());
            // If OK refused the path, the dialog is still modal. Ending it here lets the test fail
            // on its checks instead of hanging.
            if (folder->IsModal())
                folder->EndModal(wxID_CANCEL);
        });
    }

    static std::string FromWxCwd() { return wxGetCwd().utf8_string(); }

    // Set by SetUp. It dangles once a test lets the window close, so after that only FindTopLevel
    // may be used to ask about the window.
    CBrevantDlg* m_dialog = nullptr;
};

} // namespace

TEST_F(MainWindowTest, PanesStartWithTheirTextsAndPane3FollowsTheFrontTab) {
    // Before any page writes them, the panes show their own texts.
    auto* bare = new CModelessMain("bare", wxDEFAULT_FRAME_STYLE);
    EXPECT_EQ(bare->GetBar()->GetStatusText(0), "Ready");
    // The padding belongs to the text: 4 letters and 109 spaces make 113 characters, and the
    // comparison is exact.
    EXPECT_EQ(bare->GetBar()->GetStatusText(1), "Idle" + wxString(' ', 109));
    EXPECT_EQ(bare->GetBar()->GetStatusText(2), "Idle   ");
    EXPECT_EQ(bare->GetBar()->GetStatusText(3), "Hit Count:123456");
    // A top-level window is destroyed through wx, which deletes it later, once its pending events
    // are done.
    bare->Destroy();

    EXPECT_EQ(Pane(2), "Idle   ");
    EXPECT_EQ(Pane(3), "EPO");
    // Tab indexes start at 0, so this is the fourth tab. The active index and the office are
    // checked right after the click, the pane and the title only after Flush.
    ClickTab(3);
    EXPECT_EQ(m_dialog->GetSheet().GetActiveIndex(), 3);
    EXPECT_EQ(m_dialog->CurrentOffice(), 3);
    Flush();
    EXPECT_EQ(Pane(3), "USPTO");
    EXPECT_EQ(m_dialog->GetTitle(), "Brevant----USPTO");

    m_dialog->SetStatusTitle("ESP@CENET------------->Search");
    m_dialog->SetStatusMessage("Server Error:600");
    EXPECT_EQ(Pane(0), "ESP@CENET------------->Search");
    EXPECT_EQ(Pane(1), "Server Error:600");
}

TEST_F(MainWindowTest, MenuPromptsShowInPane0AndReadyWhenTheMenuCloses) {
    const struct {
        int id;
        const char* prompt;
    } items[] = {
        {CBrevantDlg::ID_SET_SAVE_DIR, "Set Save Dir"},
        {CBrevantDlg::ID_VIEW_PATENTS, "View the Downloaded Patents"},
        {CBrevantDlg::ID_HELP_FAQ, "EPO Help and FAQ"},
        {CBrevantDlg::ID_HELP_OFFICE_LINKS, "DEPATIS Help and FAQ"},
        {wxID_EXIT, "Exit Application"},
    };
    // Gives pane 0 a page's title first. Closing the menu must then show "Ready" and not bring
    // this title back.
    m_dialog->SetStatusTitle("ESP@CENET------------->Search");
    for (const auto& item : items) {
        // Highlight events carry the item's id and are handed to the window directly, so no menu
        // has to be open.
        wxMenuEvent highlight(wxEVT_MENU_HIGHLIGHT, item.id);
        highlight.SetEventObject(m_dialog);
        m_dialog->GetEventHandler()->ProcessEvent(highlight);
        EXPECT_EQ(Pane(0), item.prompt);
    }
    wxMenuEvent close(wxEVT_MENU_CLOSE, wxID_ANY);
    close.SetEventObject(m_dialog);
    m_dialog->GetEventHandler()->ProcessEvent(close);
    EXPECT_EQ(Pane(0), "Ready");
}

TEST_F(MainWindowTest, AnimationsPlayOverPane2AndLeaveIdle) {
    // Both clips share pane 2 and must obey the same rules, so one body runs for each of them.
    for (bool search : {true, false}) {
        wxAnimationCtrl* clip = search ? m_dialog->GetSearchClip() : m_dialog->GetDownloadClip();
        auto play = [&](bool on) {
            search ? m_dialog->PlaySearchAnimation(on) : m_dialog->PlayDownloadAnimation(on);
        };
        EXPECT_TRUE(clip->GetAnimation().IsOk());
        play(true);
        // The pane's text is emptied while a clip plays over it and comes back as "Idle   " when
        // the clip stops.
        EXPECT_EQ(Pane(2), "");
        EXPECT_TRUE(clip->IsShown());
        EXPECT_TRUE(clip->IsPlaying());
        EXPECT_TRUE(m_dialog->GetBar()->GetAnimationRect().Contains(clip->GetRect()));
        play(false);
        EXPECT_EQ(Pane(2), "Idle   ");
        EXPECT_FALSE(clip->IsShown());
        EXPECT_FALSE(clip->IsPlaying());
        play(true); // starting again empties the pane first
        EXPECT_EQ(Pane(2), "");
        // Stops the clip again so that the second pass does not begin with the first one still
        // playing.
        play(false);
    }
}

TEST_F(MainWindowTest, BothClipsAreMovingPictures) {
    for (shellui::Clip clip : {shellui::Clip::Search, shellui::Clip::Download}) {
        const std::string gif = shellui::MakeClipGif(clip, wxSize(40, 16), wxColour(255, 74, 74));
        ASSERT_FALSE(gif.empty());
        // The stream reads the string's own buffer without copying it, so gif has to outlive the
        // streams made from it.
        wxMemoryInputStream in(gif.data(), gif.size());
        const int frames = wxImage::GetImageCount(in, wxBITMAP_TYPE_GIF);
        EXPECT_GT(frames, 1);
        // Consecutive frames differ: the picture moves.
        wxMemoryInputStream first(gif.data(), gif.size()), second(gif.data(), gif.size());
        // Decoding advances a stream, so each frame gets a stream of its own. The last argument
        // picks the frame, 0 and then 1.
        wxImage a(first, wxBITMAP_TYPE_GIF, 0), b(second, wxBITMAP_TYPE_GIF, 1);
        // Without two decoded images GetData would give memcmp nothing valid to compare.
        ASSERT_TRUE(a.IsOk() && b.IsOk());
        // wxImage keeps 3 bytes per pixel, so a frame of 40 by 16 pixels is 1920 bytes.
        EXPECT_NE(std::memcmp(a.GetData(), b.GetData(), 40 * 16 * 3), 0);
    }
}

TEST_F(MainWindowTest, BusyGreysEveryMenuAndTheWindowCannotBeClosed) {
    wxMenuBar* menu = m_dialog->GetMenuBar();
    ASSERT_EQ(menu->GetMenuCount(), 4u);
    theApp.SetBusy(true);
    Flush();
    for (size_t i = 0; i < menu->GetMenuCount(); ++i) {
        EXPECT_FALSE(menu->IsEnabledTop(i)) << i;
        for (wxMenuItem* item : menu->GetMenu(i)->GetMenuItems())
            EXPECT_FALSE(item->IsEnabled()) << item->GetItemLabelText();
    }
    // Sent past the greyed menu item to the window's handler, so this checks that the command
    // itself refuses while busy, not just that it can't be clicked.
    wxCommandEvent exit(wxEVT_MENU, wxID_EXIT);
    m_dialog->GetEventHandler()->ProcessEvent(exit);
    Flush();
    EXPECT_EQ(FindTopLevel<CBrevantDlg>(), m_dialog);
    // A window waiting for deletion can still be found in the list of top-level windows, so this
    // is checked as well.
    EXPECT_FALSE(m_dialog->IsBeingDeleted());
    // The close box while busy: no box (it would hold up the running transfer); the message
    // pane says why nothing closes.
    m_messages.shown.clear();
    m_dialog->Close();
    Flush();
    EXPECT_EQ(FindTopLevel<CBrevantDlg>(), m_dialog);
    EXPECT_TRUE(m_messages.shown.empty());
    EXPECT_EQ(Pane(1).utf8_string(), shellui::kCloseBoxBusyText);

    // The busy flag lives in the global theApp, not in the window. Clearing it must enable the
    // menus again.
    theApp.SetBusy(false);
    Flush();
    for (size_t i = 0; i < menu->GetMenuCount(); ++i)
        EXPECT_TRUE(menu->IsEnabledTop(i)) << i;
    EXPECT_TRUE(menu->IsEnabled(wxID_EXIT));
}

TEST_F(MainWindowTest, SetSaveDirStoresOneTrailingSeparatorAndLeavesTheOldFolderInUse) {
    const std::string oldSaveDir = theApp.m_strSaveDir;
    const std::string chosen = (m_dir / "patents" / "new").string();
    ChooseFolder(chosen);
    wxCommandEvent command(wxEVT_MENU, CBrevantDlg::ID_SET_SAVE_DIR);
    // Called directly, it returns only after the callback queued by ChooseFolder has closed the
    // dialog, so the results can be read at once.
    m_dialog->OnSetSaveDir(command);
    // The dialog yields the path without a separator and the command adds one: ".../patents/new"
    // is stored as ".../patents/new/".
    EXPECT_EQ(ReadPreference("Save_Dir"), chosen + "/");
    EXPECT_TRUE(std::filesystem::is_directory(chosen));
    // The new folder is only stored and flagged as changed. The folder held in memory stays the
    // old one, as the next check shows.
    EXPECT_EQ(theApp.m_bSaveDirChanged, 1);
    EXPECT_EQ(theApp.m_strSaveDir, oldSaveDir);

    // The root keeps its own separator and gets no second one.
    ChooseFolder("/");
    m_dialog->OnSetSaveDir(command);
    EXPECT_EQ(ReadPreference("Save_Dir"), "/");
}

TEST_F(MainWindowTest, SetSaveDirAfterTheKeyVanishedShowsError1001AndGoesOn) {
    const std::string oldSaveDir = theApp.m_strSaveDir;
    // SetUp needed the key to load the preferences, so it is removed only now, with the window
    // already running.
    ASSERT_EQ(settings::Key::Delete(settings::Hive::CurrentUser, CBrevantApp::kPreferencesKey),
              settings::Status::Ok);
    // Outlives the test: the check may run after it when no dialog ever opens.
    auto folderDialogShown = std::make_shared<bool>(false);
    WhenIdle([folderDialogShown] {
        // Finding no dialog is the expected outcome, so there is no ASSERT here. If one does open,
        // it is cancelled so that OnSetSaveDir can return.
        if (CFolderDialog* folder = FindTopLevel<CFolderDialog>()) {
            *folderDialogShown = true;
            folder->EndModal(wxID_CANCEL);
        }
    });
    wxCommandEvent command(wxEVT_MENU, CBrevantDlg::ID_SET_SAVE_DIR);
    m_dialog->OnSetSaveDir(command);
    ASSERT_EQ(m_messages.shown.size(), 1u);
    const std::string& text = m_messages.shown[0].text;
    EXPECT_NE(text.find("error number-1001"), std::string::npos) << text;
    EXPECT_EQ(text.find("Exiting Brevant"), std::string::npos) << text;
    EXPECT_NE(text.find("Brevant goes on with the save folder it has: " + oldSaveDir), std::string::npos)
        << text;
    EXPECT_FALSE(*folderDialogShown);
    EXPECT_EQ(theApp.m_strSaveDir, oldSaveDir);
    EXPECT_EQ(theApp.m_bSaveDirChanged, 0);
    // The window is still there and usable.
    EXPECT_EQ(FindTopLevel<CBrevantDlg>(), m_dialog);
}

TEST_F(MainWindowTest, ViewOpensInThePatentFolderElseTheSaveFolderElseTheCurrentOne) {
    const std::filesystem::path patentFolder = m_dir / "save" / "USPTO" / "6123456";
    // Creates the save folder too, as its parent, so the folders of the first two cases both
    // exist.
    std::filesystem::create_directories(patentFolder);
    const std::string saveDir = (m_dir / "save").string() + "/";
    struct Case {
        std::string patentFolder;
        std::string saveDir;
        std::string expected;
    } cases[] = {
        {patentFolder.string(), saveDir, patentFolder.string()},
        {"", saveDir, (m_dir / "save").string()},
        {"", "", FromWxCwd()},
    };
    // The first folder that is not empty wins: the patent folder, then the save folder, then the
    // working directory.
    for (const Case& c : cases) {
        theApp.m_strPatentFolder = c.patentFolder;
        theApp.m_strSaveDir = c.saveDir;
        // The file dialog is a native one: a modal-dialog hook reads it and answers Cancel
        // instead of showing it.
        struct Answer : wxModalDialogHook {
            // Any result other than wxID_NONE makes ShowModal return it at once without showing
            // the dialog.
            int Enter(wxDialog* dialog) override {
                // Other dialogs are cancelled too but leave directory empty, so the comparison
                // below would expose them.
                if (auto* files = dynamic_cast<wxFileDialog*>(dialog)) {
                    directory = files->GetDirectory();
                    wildcard = files->GetWildcard();
                }
                return wxID_CANCEL;
            }
            void Exit(wxDialog*) override {}
            wxString directory;
            wxString wildcard;
        } answer;
        answer.Register();
        wxCommandEvent command(wxEVT_MENU, CBrevantDlg::ID_VIEW_PATENTS);
        m_dialog->OnViewPatents(command);
        answer.Unregister();
        // A trailing separator names the same folder.
        wxString directory = answer.directory;
        // The length check keeps the root "/" from being cut down to an empty string.
        if (directory.length() > 1 && directory.EndsWith("/"))
            directory.RemoveLast();
        EXPECT_EQ(directory, c.expected)
            << "patent folder '" << c.patentFolder << "', save folder '" << c.saveDir << "'";
        EXPECT_TRUE(answer.wildcard.StartsWith("Patent Files(*.pdf;*.htm;*.tif)|*.pdf;*.htm;*.tif|"))
            << answer.wildcard;
    }
    EXPECT_TRUE(m_messages.shown.empty());
}

TEST_F(MainWindowTest, OpenPatentFileReportsAFailureOnlyWhenNotQuiet) {
    const std::string missing = (m_dir / "nowhere" / "EP1234-FULL.pdf").string();
    // Quiet mode returns true and shows nothing even though the file does not exist. The same path
    // without quiet returns false and shows one message.
    EXPECT_TRUE(m_dialog->OpenPatentFile(missing, true));
    EXPECT_TRUE(m_messages.shown.empty());
    EXPECT_FALSE(m_dialog->OpenPatentFile(missing, false));
    ASSERT_EQ(m_messages.shown.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // that leaves the rest of the message free.
    EXPECT_EQ(m_messages.shown[0].text.rfind("Brevant cannot locate your PDF Reader.", 0), 0u);
}

TEST_F(MainWindowTest, TitleLineShowsWholeInSeparatePanesAndTheWindowResizes) {
    // The toolkit lays out a resized window in its own loop; wait (briefly) until the status
    // bar has the window's new width.
    auto settle = [&] {
        // The limit only guards a hang (at least 30 s): the toolkit lays the dialog out long before.
        for (int i = 0; i < 3000 && m_dialog->GetBar()->GetSize().x != m_dialog->GetClientSize().x; ++i) {
            wxMilliSleep(10);
            // Lets the toolkit handle its waiting resize events; sleeping alone would never change
            // the bar's width.
            wxYield();
        }
        Flush();
    };
    const wxString title = "Currently Displaying Results: 1 -- 15 out of 42";
    for (const wxSize client : {wxSize(660, 490), wxSize(900, 600), wxSize(1250, 900)}) {
        SCOPED_TRACE(client.x);
        m_dialog->SetClientSize(client);
        settle();
        // Smaller and larger than the start size are both allowed.
        EXPECT_EQ(m_dialog->GetClientSize(), client);
        m_dialog->SetStatusTitle(title.utf8_string());
        m_dialog->SetStatusMessage("Search Complete. Displaying all 42 results.");
        wxStatusBar* bar = m_dialog->GetBar();
        wxRect panes[4];
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(bar->GetFieldRect(i, panes[i]));
        wxClientDC dc(bar);
        // Text is measured in the bar's own font, otherwise the width would not match what the
        // pane draws.
        dc.SetFont(bar->GetFont());
        EXPECT_GT(panes[0].GetWidth(), dc.GetTextExtent(title).GetWidth());
        // Side by side, none overlapping the next, each with room of its own.
        for (int i = 0; i + 1 < 4; ++i) {
            EXPECT_LE(panes[i].GetRight(), panes[i + 1].GetLeft()) << i;
            EXPECT_GT(panes[i + 1].GetWidth(), 0) << i + 1;
        }
    }
    // A title longer than any before widens pane 0 to show it whole.
    m_dialog->SetClientSize(wxSize(1250, 900));
    settle();
    const wxString longer = "Currently Displaying Results: 123456 -- 123470 out of 99999999 (and more)";
    // There is no settle() after this call, so pane 0 must already be wider when SetStatusTitle
    // returns.
    m_dialog->SetStatusTitle(longer.utf8_string());
    wxRect pane0;
    m_dialog->GetBar()->GetFieldRect(0, pane0);
    wxClientDC dc(m_dialog->GetBar());
    dc.SetFont(m_dialog->GetBar()->GetFont());
    EXPECT_GT(pane0.GetWidth(), dc.GetTextExtent(longer).GetWidth());
}

TEST_F(MainWindowTest, SaveDirectoryViewAndExitActOnOneClickHelpOpensItsMenu) {
    wxMenuBar* bar = m_dialog->GetMenuBar();
    const struct {
        size_t index;
        int id;
        const char* prompt;
    } entries[] = {
        {0, CBrevantDlg::ID_SET_SAVE_DIR, "Set Save Dir"},
        {1, CBrevantDlg::ID_VIEW_PATENTS, "View the Downloaded Patents"},
        {3, wxID_EXIT, "Exit Application"},
    };
    std::vector<int> ran;
    for (const auto& entry : entries) {
        SCOPED_TRACE(entry.prompt);
        // In wxGTK m_owner is the widget in the menu bar that the menu belongs to, which lets the
        // test act on it as GTK does.
        GtkMenuItem* item = GTK_MENU_ITEM(bar->GetMenu(entry.index)->m_owner);
        // No pull-down to open first.
        EXPECT_EQ(gtk_menu_item_get_submenu(item), nullptr);
        // Highlighted: its prompt in pane 0; left: "Ready".
        gtk_menu_item_select(item);
        EXPECT_EQ(Pane(0), entry.prompt);
        gtk_menu_item_deselect(item);
        EXPECT_EQ(Pane(0), "Ready");
        // One click runs the command (recorded here instead of opening its dialog).
        auto record = [&ran](wxCommandEvent& event) { ran.push_back(event.GetId()); };
        // wx tries the handler bound last first, and record does not call Skip, so the window's
        // own handler does not run.
        m_dialog->Bind(wxEVT_MENU, record, entry.id);
        gtk_menu_item_activate(item);
        Flush();
        // Unbind needs the same function object that was bound, hence the named lambda. Left
        // bound, it would swallow the real Exit at the end of this test.
        m_dialog->Unbind(wxEVT_MENU, record, entry.id);
    }
    EXPECT_EQ(ran, (std::vector<int>{CBrevantDlg::ID_SET_SAVE_DIR, CBrevantDlg::ID_VIEW_PATENTS, wxID_EXIT}));
    EXPECT_NE(gtk_menu_item_get_submenu(GTK_MENU_ITEM(bar->GetMenu(2)->m_owner)), nullptr);

    // While busy the entries are greyed and a click does nothing.
    theApp.SetBusy(true);
    Flush();
    EXPECT_FALSE(gtk_widget_is_sensitive(bar->GetMenu(3)->m_owner));
    theApp.SetBusy(false);
    Flush();
    // Exit on its own: the window goes.
    gtk_menu_item_activate(GTK_MENU_ITEM(bar->GetMenu(3)->m_owner));
    Flush();
    EXPECT_EQ(FindTopLevel<CBrevantDlg>(), nullptr);
}
