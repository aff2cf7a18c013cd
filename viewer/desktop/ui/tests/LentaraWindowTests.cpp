// The desktop viewer's windows under a display (xvfb-run): start-up, paging, Play, recent files,
// dialogs and launches. Dialogs and file choosers are replaced, so no test waits on a modal window.
#include "TiffFixture.h"
#include "lentara/CommandIds.h"
#include "lentaraui/CMainFrame.h"
#include "lentaraui/CVEKApp.h"
#include "lentaraui/CVEKView.h"
#include "lentaraui/LentaraDialogs.h"
#include "settings/SettingsStore.h"
#include "testing/HangGuard.h"
#include "testing/RecordingMessageSink.h"
#include "testing/SettingsRootTest.h"
#include "testing/TempFolder.h"
#include "testing/ToolbarPictures.h"
#include "viewersharedui/CEditToolBar.h"
#include "viewersharedui/CLabelCtrl.h"
#include "viewersharedui/ImageWindow.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/menu.h>
#include <wx/spinctrl.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

namespace {

using namespace lentara;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Several rounds, because a handler may queue another event and destroyed windows are deleted from
// this processing. Timers need RunUntil() instead.
void Flush() {
    for (int i = 0; i < 5; ++i) {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
    }
}

class LentaraWindowTest : public testsupport::SettingsRootTest {
protected:
    // Writes no preferences: most tests call WriteDefaultPrefs() themselves, and the first-start
    // test depends on their absence.
    void SetUp() override {
        SettingsRootTest::SetUp();
        desktop::SetMessageSink(&m_messages);
        viewertest::WriteTiff(Path("three.tif"), viewertest::kG4, 3, 400, 300);
        viewertest::WriteTiff(Path("one.tif"), viewertest::kG4, 1, 200, 100);
    }
    void TearDown() override {
        // The program is destroyed and its late deletions are flushed while the sink still exists;
        // the sink, a member of this fixture, is uninstalled after that.
        m_app.reset();
        Flush();
        desktop::SetMessageSink(nullptr);
        SettingsRootTest::TearDown();
    }
    fs::path Path(const std::string& name) const { return m_dir.Path() / name; }
    // Takes the key as well as the name, because the Brevant test writes outside the preferences
    // key.
    static void SetPreference(std::string_view key, std::string_view name, std::string_view value) {
        settings::Key k;
        ASSERT_EQ(settings::Key::Create(settings::Hive::CurrentUser, key, k), settings::Status::Ok);
        k.SetString(name, value);
    }
    // Starts the program as the command line would, with every dialog replaced.
    bool Start(std::vector<std::string> args) {
        m_app = std::make_unique<CVEKApp>();
        // The hooks must be in place before InitInstance(), which opens the command line's file
        // and can already show something.
        m_app->showDialog = [this](wxDialog& dialog) {
            // The pointers serve for counting. A dialog may be gone once its command has returned,
            // so look inside it in OnDialog, not later.
            m_dialogs.push_back(&dialog);
            OnDialog(dialog);
            return wxID_OK;
        };
        // m_nextOpen stays set until a test changes it; while it is empty, the answer is that no
        // file was chosen.
        m_app->chooseOpenFile = [this]() { return m_nextOpen; };
        // Records the program's name and reports success, so nothing is launched.
        m_app->startProgram = [this](const std::string& program) {
            m_started.push_back(program);
            return true;
        };
        const bool ok = m_app->InitInstance(args, false);
        Flush();
        return ok;
    }
    CMainFrame& Frame() { return *m_app->GetMainFrame(); }
    wxString Status() { return Frame().GetStatusField(); }
    // Sends the event straight to the frame, past the enabled state of menus and tools, so a
    // command also arrives when its button is grey. Use Enabled() to test the button.
    void Command(int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        Frame().ProcessWindowEvent(event);
        Flush();
    }
    bool Enabled(int id) {
        // The update handlers normally wait for idle time; without this call the state could be
        // the one from before the last command.
        Frame().GetEditToolBar()->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        return Frame().GetEditToolBar()->GetToolEnabled(id);
    }
    std::vector<std::string> Messages() const {
        std::vector<std::string> texts;
        for (const auto& r : m_messages.shown)
            texts.push_back(r.text);
        return texts;
    }
    // Runs the event loop until `done` or the time is up; false on time-out.
    static bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
        const auto end = Clock::now() + limit;
        while (!done()) {
            if (Clock::now() > end)
                return false;
            // Yield() dispatches native events and timers, Flush() what these have queued, and the
            // short sleep keeps the wait from taking a whole processor.
            wxTheApp->Yield(true);
            Flush();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    std::function<void(wxDialog&)> OnDialog = [](wxDialog&) {};
    testsupport::TempFolder m_dir{"lentara-window"};
    desktop::RecordingMessageSink m_messages;
    std::unique_ptr<CVEKApp> m_app;
    std::vector<wxDialog*> m_dialogs;
    std::optional<std::string> m_nextOpen;
    std::vector<std::string> m_started;
};

TEST_F(LentaraWindowTest, AFileThatCannotOpenAtStartEndsTheProgramCleanly) {
    WriteDefaultPrefs();
    EXPECT_FALSE(Start({Path("missing.tif").string()}));
    EXPECT_FALSE(Messages().empty());
    // What the toolkit does when start-up fails: the top-level windows go first, then the
    // application object, whose clean-up must not reach the destroyed frame.
    while (!wxTopLevelWindows.empty())
        delete wxTopLevelWindows.GetFirst()->GetData();
    // The frame is already deleted at this point, so destroying the program here is the step under
    // test.
    m_app.reset();
    Flush();
}

// Notes, when a message comes, whether the main window was on screen and the cursor busy.
class WatchingSink : public desktop::RecordingMessageSink {
public:
    std::function<void()> onShow;
    desktop::Answer Show(std::string_view text, std::string_view caption, desktop::Buttons buttons,
                         desktop::Icon icon) override {
        // Called before the message is recorded, while the code that raised it is still waiting
        // for the answer; this shows the state in the middle of a load.
        if (onShow)
            onShow();
        return RecordingMessageSink::Show(text, caption, buttons, icon);
    }
};

TEST_F(LentaraWindowTest, TheWindowIsOnScreenWithABusyCursorWhileTheFirstPageLoads) {
    WriteDefaultPrefs();
    // A page that fails to decode: its message comes from inside the load.
    viewertest::WriteTiff(Path("damaged.tif"), viewertest::kG4, 1, 400, 300);
    viewertest::DamagePage(Path("damaged.tif"), 0);
    WatchingSink watch;
    // Both start as false, so they also fail if no message comes.
    bool shown = false, busy = false;
    watch.onShow = [&] {
        // The message comes from inside InitInstance(), when the frame may not have been made yet,
        // so each pointer is tested before use.
        shown = m_app && m_app->GetMainFrame() && m_app->GetMainFrame()->IsShownOnScreen();
        busy = wxIsBusy();
    };
    desktop::SetMessageSink(&watch);
    EXPECT_FALSE(Start({Path("damaged.tif").string()}));
    // The fixture's sink goes back before the first ASSERT, which could leave the test and destroy
    // `watch` while it was still installed.
    desktop::SetMessageSink(&m_messages);
    // Exactly one message: with a second one, the two flags would describe that later moment.
    ASSERT_EQ(watch.shown.size(), 1u);
    EXPECT_TRUE(shown) << "the window was not on screen while the page loaded";
    EXPECT_TRUE(busy) << "the cursor was not busy while the page loaded";
    // The busy cursor has to end on the failing path too.
    EXPECT_FALSE(wxIsBusy());
    while (!wxTopLevelWindows.empty())
        delete wxTopLevelWindows.GetFirst()->GetData();
    m_app.reset();
    Flush();
}

TEST_F(LentaraWindowTest, CommandLineFileShowsTitleAndPagesWithThePartTexts) {
    WriteDefaultPrefs();
    ASSERT_TRUE(Start({Path("three.tif").string()}));
    EXPECT_EQ(Frame().GetTitle(), wxString(kFrameTitle) + " - three.tif");
    // The status is worded differently on opening ("Page 1/3") and after a page command ("Page 2
    // of 3"), and the tests depend on the difference.
    EXPECT_EQ(Status(), "Page 1/3");
    EXPECT_TRUE(Frame().GetImageWindow()->HasImage());
    // One enabled button among these is enough to fail. On the first page there is nothing before
    // it, nothing is playing, and no edit exists to undo or redo.
    EXPECT_FALSE(Enabled(WxId(ID_PREVIOUS)) || Enabled(WxId(ID_FIRST)) || Enabled(WxId(ID_STOP)) ||
                 Enabled(WxId(ID_UNDO)) || Enabled(WxId(ID_ORIGINAL)) || Enabled(WxId(ID_EDIT_REDO)));
    EXPECT_TRUE(Enabled(WxId(ID_NEXT)) && Enabled(WxId(ID_LAST)) && Enabled(WxId(ID_GOTO)) &&
                Enabled(WxId(ID_PLAY)) && Enabled(WxId(ID_FILE_SAVE)));
    EXPECT_FALSE(Frame().GetEditToolBar()->GetStatusEdit()->IsEditable());

    Command(WxId(ID_NEXT));
    EXPECT_EQ(Status(), "Page 2 of 3");
    Command(WxId(ID_LAST));
    EXPECT_EQ(Status(), "Page 3 of 3");
    EXPECT_FALSE(Enabled(WxId(ID_NEXT)));
    Command(WxId(ID_PREVIOUS));
    EXPECT_EQ(Status(), "Page 2 of 3");
    Command(WxId(ID_FIRST));
    EXPECT_EQ(Status(), "Page 1 of 3");

    // Go To through its dialog: the field starts on the current page and takes nothing below 1.
    OnDialog = [](wxDialog& dialog) {
        auto& goTo = dynamic_cast<CGoToPageDlg&>(dialog);
        EXPECT_EQ(goTo.GetPage(), 1);
        // Zero lies below the field's range, so reading it back gives 1.
        goTo.m_page->SetValue(0);
        EXPECT_EQ(goTo.GetPage(), 1);
        // The value left here is the one the command goes to once the hook has returned.
        goTo.m_page->SetValue(3);
    };
    Command(WxId(ID_GOTO));
    EXPECT_EQ(Status(), "Page 3 of 3");
    // Page 9 of 3 gives a message and leaves page 3 on view.
    OnDialog = [](wxDialog& dialog) { dynamic_cast<CGoToPageDlg&>(dialog).m_page->SetValue(9); };
    Command(WxId(ID_GOTO));
    EXPECT_EQ(Status(), "Page 3 of 3");
    EXPECT_EQ(Messages(), std::vector<std::string>{std::string(kPageExceedsMessage)});
}

TEST_F(LentaraWindowTest, ToolTipIsTheTextAfterTheLineFeedAndThePromptTheTextBefore) {
    WriteDefaultPrefs();
    ASSERT_TRUE(Start({Path("one.tif").string()}));
    CEditToolBar* bar = Frame().GetEditToolBar();
    // A command's text is the prompt, a line feed and the tip: "GoTo", then "Go to any page".
    const struct {
        int id;
        const char *tip, *prompt;
    } cases[] = {
        {ID_GOTO, "Go to any page", "GoTo"},
        {ID_OPEN_BREVANT, "Search and Download Patents From European Patent Office", "Brevant"},
        {ID_STOP, "Stop the Slide Show.", "Stop"},
        // The framework's own texts put the long prompt first.
        {ID_FILE_SAVE, "Save", "Save the active document"},
    };
    for (const auto& c : cases) {
        // wxWidgets shows the short help as the tooltip and the long help in the status bar.
        EXPECT_EQ(bar->GetToolShortHelp(WxId(c.id)), c.tip);
        EXPECT_EQ(bar->GetToolLongHelp(WxId(c.id)), c.prompt);
    }
}

TEST_F(LentaraWindowTest, ToolbarButtonsAreThirtyTwoPixelsSquare) {
    WriteDefaultPrefs();
    ASSERT_TRUE(Start({Path("one.tif").string()}));
    CEditToolBar* bar = Frame().GetEditToolBar();
    EXPECT_EQ(bar->GetButtonSize(), 32);
    // Compares the whole map, so one picture of another size adds an entry and fails. The count is
    // exact as well: adding or removing a button means changing the 21.
    EXPECT_EQ(bar->GetToolBitmapSize(), wxSize(32, 32));
    // Every button, the theme's pictures (Magnify, Undo, Redo, Process) as well as the program's own.
    EXPECT_EQ(testsupport::ButtonPictureSizes(*bar), (std::map<std::string, int>{{"32x32", 21}}));
}

TEST_F(LentaraWindowTest, StatusBarPanesFollowTheLockKeys) {
    WriteDefaultPrefs();
    ASSERT_TRUE(Start({Path("one.tif").string()}));
    CMainFrame::LockKeys keys;
    // Replaces the reading of the real keyboard; the frame then sees whatever `keys` holds at the
    // time it asks.
    Frame().readLockKeys = [&keys] { return keys; };
    // Joins the three panes with bars so that one comparison covers them all: Caps Lock alone
    // reads "CAP||".
    auto panes = [this] {
        wxStatusBar* bar = Frame().GetStatusBar();
        return bar->GetStatusText(1) + "|" + bar->GetStatusText(2) + "|" + bar->GetStatusText(3);
    };
    // Each case differs from the one before, so each wait needs a new change and cannot pass on
    // the old text.
    const struct {
        CMainFrame::LockKeys keys;
        const char* shown;
    } cases[] = {
        {{true, false, false}, "CAP||"}, {{true, true, true}, "CAP|NUM|SCRL"},
        {{false, true, false}, "|NUM|"}, {{false, false, true}, "||SCRL"},
        {{false, false, false}, "||"},
    };
    for (const auto& c : cases) {
        // Assigning the variable sends nothing to the frame.
        keys = c.keys;
        // The frame's own timer brings the change, with no other event to wake it.
        EXPECT_TRUE(RunUntil([&] { return panes() == c.shown; }, std::chrono::seconds(20)))
            << "the panes did not become " << c.shown << ", they show " << panes();
    }
}

TEST_F(LentaraWindowTest, FirstStartShowsTheMessageAndUsesItsOwnDefaults) {
    // WriteDefaultPrefs() is left out on purpose: a start without stored preferences is what
    // brings the message.
    ASSERT_TRUE(Start({Path("one.tif").string()}));
    ASSERT_FALSE(m_messages.shown.empty());
    EXPECT_EQ(m_messages.shown[0].text, kCreatingMessage);
    EXPECT_EQ(m_messages.shown.size(), 1u);
    EXPECT_EQ(m_app->m_prefs.displayStyle, 5);
    EXPECT_EQ(Frame().GetImageWindow()->GetZoomMode(), viewer::kZoomFitWidth);
    EXPECT_EQ(Status(), "Showing 1/1");
    EXPECT_TRUE(Frame().m_bImageShown);
}

TEST_F(LentaraWindowTest, PlayAtMediumShowsTheNextPageAtOnceThenOneEverySecondAndStops) {
    WriteDefaultPrefs();
    // A slide list is a heading line followed by one path per line. The three entries count as
    // three slides, although three.tif has three pages itself.
    testsupport::WriteFile(Path("show.sld"), "USPTOSLIDE\n" + Path("one.tif").string() + "\n" +
                                                 Path("three.tif").string() + "\n" +
                                                 Path("one.tif").string() + "\n");
    const struct {
        const char* file;
        std::vector<std::string> shown; // the status of each change, in order
    } cases[] = {
        {"three.tif", {"Page 2 of 3", "Page 3 of 3", "Page 1 of 3"}},
        {"show.sld", {"Slide:2/3", "Slide:3/3", "Slide:1/3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Ends the program of the case before, which Start() would otherwise keep alive while
        // building the next one.
        m_app.reset();
        Flush();
        ASSERT_TRUE(Start({Path(c.file).string()}));
        // Speed 1 is the one whose pause is the 1000 ms checked below.
        ASSERT_EQ(m_app->m_prefs.slideSpeed, 1);
        Command(WxId(ID_PLAY));
        // The first change comes before any wait: the next page is already shown and the pause
        // before the one after it is pending (the delay of each speed is the session's own test).
        EXPECT_TRUE(Enabled(WxId(ID_STOP)));
        // While playing, the other commands checked here are off; Stop is the way out.
        EXPECT_FALSE(Enabled(WxId(ID_PREF_MENU)) || Enabled(WxId(ID_NEXT)) || Enabled(WxId(ID_FILE_SAVE)) ||
                     Enabled(WxId(ID_PLAY)));
        // Each pause is ended by hand, with no event loop run in between, so the real timer never
        // fires and a slow machine sees the same steps: every page, the first one shown again
        // included, is followed by its pause while the playback runs.
        std::vector<std::string> shown;
        // The limit allows one entry more than expected. A playback that failed to stop would thus
        // record a fourth status and fail the comparison, and not loop for ever. For three.tif the
        // rounds record pages 2, 3 and 1, and the end of the third pause clears m_bPlaying.
        while (Frame().m_bPlaying && shown.size() <= c.shown.size()) {
            shown.push_back(Status().utf8_string());
            EXPECT_EQ(m_app->GetView()->PendingSlidePause(), 1000) << "after " << shown.back();
            // This timer is not started; it exists because a timer event has to be built from one.
            wxTimer pause;
            wxTimerEvent pauseEnds(pause);
            // Goes straight to the view's handler, which moves on as if its own pause had run out.
            m_app->GetView()->ProcessEvent(pauseEnds);
        }
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(m_app->GetView()->PendingSlidePause(), 0);
        EXPECT_TRUE(Enabled(WxId(ID_PLAY)));
    }

    // Stop: no page is pending, and a while longer than the pause nothing moves.
    Command(WxId(ID_PLAY));
    // The program of the last case is still running and stood on slide 1, so Play has moved it to
    // slide 2.
    ASSERT_EQ(Status(), "Slide:2/3");
    Command(WxId(ID_STOP));
    EXPECT_FALSE(Frame().m_bPlaying);
    EXPECT_EQ(m_app->GetView()->PendingSlidePause(), 0) << "no slide is pending after Stop";
    // 1300 ms is longer than the 1000 ms pause, so a timer that had survived Stop would fire
    // within the wait.
    EXPECT_FALSE(RunUntil([&] { return Status() != "Slide:2/3"; }, std::chrono::milliseconds(1300)))
        << "nothing moves after Stop";
    EXPECT_TRUE(Enabled(WxId(ID_PREF_MENU)));
}

TEST_F(LentaraWindowTest, FastPlayRunsToTheEndAndBackToPageOne) {
    WriteDefaultPrefs();
    // Written before Start(), so that the program begins with it. Unlike the test above, this one
    // lets the real event loop and timers carry the playback.
    SetPreference(kPreferencesKey, "Slide_Delay", "0");
    ASSERT_TRUE(Start({Path("three.tif").string()}));
    Command(WxId(ID_PLAY));
    ASSERT_TRUE(RunUntil([&] { return !Frame().m_bPlaying; }, testsupport::kHangLimit))
        << "the playback did not run to its end";
    EXPECT_EQ(Status(), "Page 1 of 3");
}

TEST_F(LentaraWindowTest, OpenNewRecentFileAndCloseDuringPlayStopItFirst) {
    WriteDefaultPrefs();
    ASSERT_TRUE(Start({Path("three.tif").string()}));
    Command(WxId(ID_PLAY));
    m_nextOpen = Path("one.tif").string();
    Command(WxId(ID_FILE_OPEN));
    EXPECT_FALSE(Frame().m_bPlaying);
    // The opening text of one.tif, so the new document is on view and no slide step has followed
    // it.
    EXPECT_EQ(Status(), "Showing 1/1");
    // Waits past the 1000 ms pause for a late slide of the old document, which must not come.
    EXPECT_FALSE(RunUntil([&] { return Status() != "Showing 1/1"; }, std::chrono::milliseconds(1200)));
    Command(WxId(ID_PLAY));
    Command(WxId(ID_FILE_NEW));
    EXPECT_FALSE(Frame().GetImageWindow()->HasImage());
    // With no document the status field is empty, although Play had just been chosen.
    EXPECT_EQ(Status(), "");

    // A recent file chosen during Play: Play stops before the document goes.
    m_nextOpen = Path("three.tif").string();
    Command(WxId(ID_FILE_OPEN));
    Command(WxId(ID_PLAY));
    ASSERT_TRUE(Frame().m_bPlaying);
    // three.tif was opened last and heads the list, so the second entry is one.tif.
    Command(WxId(57617)); // one.tif, the older recent file
    EXPECT_FALSE(Frame().m_bPlaying);
    EXPECT_EQ(Status(), "Showing 1/1");

    // Closing the window during Play: the timer never reaches the view that went with it.
    m_nextOpen = Path("three.tif").string();
    Command(WxId(ID_FILE_OPEN));
    Command(WxId(ID_PLAY));
    ASSERT_TRUE(Frame().m_bPlaying);
    // With true the close cannot be refused, so the window goes even while the playback is
    // running.
    Frame().Close(true);
    m_app.reset();
    Flush();
    // The condition is never met, so this just keeps events and timers running for 1200 ms, longer
    // than a pause. The result is not used; a timer still aimed at the deleted view would show
    // itself as a crash.
    RunUntil([] { return false; }, std::chrono::milliseconds(1200));
}

TEST_F(LentaraWindowTest, RecentFilesSurviveARestartAndAFailingOneLeavesTheList) {
    WriteDefaultPrefs();
    ASSERT_TRUE(Start({}));
    // A copy, so that one recent file can be deleted later while the original still opens.
    fs::copy_file(Path("one.tif"), Path("gone.tif"));
    // The latest file goes to the top, so this order gives the list one.tif, gone.tif, three.tif.
    for (const char* name : {"three.tif", "gone.tif", "one.tif"}) {
        m_nextOpen = Path(name).string();
        Command(WxId(ID_FILE_OPEN));
    }
    EXPECT_EQ(Frame().GetTitle(), wxString(kFrameTitle) + " - one.tif");
    m_app.reset();
    Flush();

    // Deleted while no program is running; the new one still lists the file, because the list is
    // not checked until an entry is chosen.
    fs::remove(Path("gone.tif"));
    ASSERT_TRUE(Start({}));
    wxMenu* file = Frame().GetMenuBar()->GetMenu(0);
    // Ends the test when the entry is missing, since the next line uses the pointer.
    ASSERT_NE(file->FindItem(WxId(57616)), nullptr);
    EXPECT_EQ(file->FindItem(WxId(57616))->GetItemLabel(), "&1 " + Path("one.tif").string());
    EXPECT_EQ(file->FindItem(WxId(57617))->GetItemLabel(), "&2 " + Path("gone.tif").string());
    Command(WxId(57617));
    EXPECT_EQ(Messages(), std::vector<std::string>{std::string(kProblemMessage)});
    EXPECT_FALSE(Frame().GetImageWindow()->HasImage());
    // The failing entry is taken out and the rest keep their order, so three.tif moves up from
    // third to second, in the stored list and in the menu.
    EXPECT_EQ(m_app->m_recent.Files(),
              (std::vector<std::string>{Path("one.tif").string(), Path("three.tif").string()}));
    EXPECT_EQ(file->FindItem(WxId(57617))->GetItemLabel(), "&2 " + Path("three.tif").string());
    // Two files remain, so the menu item of the third place must be gone and not merely empty.
    EXPECT_EQ(file->FindItem(WxId(57618)), nullptr);
}

TEST_F(LentaraWindowTest, ImageInfoAboutAndPreferencesPopup) {
    WriteDefaultPrefs();
    ASSERT_TRUE(Start({Path("three.tif").string()}));
    Command(WxId(ID_NEXT));
    // Filled inside the hook, because the dialog's fields are read while it is open and compared
    // after the command.
    wxString format, position, of, name;
    OnDialog = [&](wxDialog& dialog) {
        auto& info = dynamic_cast<CFileInfoDlg&>(dialog);
        format = info.Value("Format:");
        name = info.Value("FileName:");
        position = info.Value("Slide");
        of = info.Value("of");
        EXPECT_EQ(info.Value("Width:"), "401");
        EXPECT_EQ(info.Value("X Resolution(DPI):"), "300");
    };
    Command(WxId(ID_IMAGE_INFO));
    EXPECT_EQ(name, "three.tif");
    EXPECT_EQ(format, "TIFF, compressed using CCITT, group 4.");
    // The dialog follows the page on view, which ID_NEXT made the second.
    EXPECT_EQ(position, "2");
    EXPECT_EQ(of, "3");

    OnDialog = [](wxDialog& dialog) {
        auto& about = dynamic_cast<CAboutDlg&>(dialog);
        EXPECT_EQ(about.GetTitle(), "About Lentara");
        EXPECT_TRUE(about.m_link->IsLink());
        EXPECT_EQ(about.GetBackgroundColour(), wxColour(230, 242, 255));
    };
    Command(WxId(ID_ABOUT));
    // One dialog for each of the two commands, and no other in between.
    EXPECT_EQ(m_dialogs.size(), 2u);

    // The caller owns the menu, so the smart pointer deletes it.
    std::unique_ptr<wxMenu> pref(Frame().CreatePrefMenu());
    std::vector<wxString> labels;
    // GetItemLabelText() gives the label without mnemonics and shortcuts, so the texts compare as
    // the user reads them.
    for (wxMenuItem* item : pref->GetMenuItems())
        labels.push_back(item->GetItemLabelText());
    EXPECT_EQ(labels, (std::vector<wxString>{"Print Options", "Display Options", "Image Info",
                                             "Fix File Associations", "About Lentara"}));
}

TEST_F(LentaraWindowTest, BrevantStartsOnlyFromAnExecutableInstallDir) {
    WriteDefaultPrefs();
    const fs::path program = Path("brevant");
    // The contents do not matter, since startProgram is replaced and the script is not run.
    testsupport::WriteFile(program, "#!/bin/sh\n");
    // Covers no path, a file that may not be executed, a folder and an executable file. The folder
    // has the execute permission too, so testing that bit alone would wrongly accept it.
    struct Case {
        std::string installDir;
        fs::perms perms;
        bool starts;
    } cases[] = {
        {"", fs::perms::owner_all, false},
        {program.string(), fs::perms::owner_read, false},
        {m_dir.Path().string(), fs::perms::owner_all, false},
        {program.string(), fs::perms::owner_all, true},
    };
    for (const Case& c : cases) {
        // Written before Start() in each round, so that the new program finds this round's folder
        // and permissions.
        SetPreference(kBrevantKey, "Install_Dir", c.installDir);
        fs::permissions(program, c.perms);
        // Emptied for each round, whereas the messages add up: a message in any round fails the
        // check below from then on.
        m_started.clear();
        ASSERT_TRUE(Start({}));
        Command(WxId(ID_OPEN_BREVANT));
        EXPECT_EQ(m_started.size(), c.starts ? 1u : 0u) << c.installDir;
        EXPECT_TRUE(m_messages.shown.empty()) << "nothing visible";
        m_app.reset();
        Flush();
    }
}

TEST_F(LentaraWindowTest, SaveWritesEveryPageAndShowsPageOneAgain) {
    WriteDefaultPrefs();
    ASSERT_TRUE(Start({Path("three.tif").string()}));
    // Leaves page 1, so that finding it on view after the save means the program went back to it.
    Command(WxId(ID_LAST));
    // Stays at -1 if the chooser is not called, which the check after the command catches.
    int offered = -1;
    m_app->chooseSaveFile = [&](const wxString& name, const std::vector<SaveEntry>& entries,
                                int preselected) {
        EXPECT_EQ(name, Path("three.tif").string());
        offered = preselected;
        // The format offered first is that of the open file, which the fixture wrote with group 4
        // compression.
        EXPECT_EQ(entries[static_cast<std::size_t>(preselected)].label, "TIFF, CCITT group 4");
        // Takes the offered format and another name, so three.tif stays as it was and the result
        // can be read separately.
        return std::optional<CVEKApp::SaveChoice>({Path("saved.tif").string(), preselected});
    };
    Command(WxId(ID_FILE_SAVE));
    EXPECT_GE(offered, 0);
    EXPECT_EQ(Status(), "Page 1 of 3 ");
    raster::ViewerFileInfo info;
    // Reads the new file back from disk: all three pages must be there, not just the one on view.
    ASSERT_EQ(raster::GetViewerFileInfo(Path("saved.tif"), 0, info), raster::kOk);
    EXPECT_EQ(info.pages, 3);
    EXPECT_TRUE(m_messages.shown.empty());
}

} // namespace

namespace {
// Has no window and no start-up work; each test creates the program it needs.
class TestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};
} // namespace

wxIMPLEMENT_APP_NO_MAIN(TestApp);

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Fails when no display can be opened. Without this check the tests would go on to create
    // windows with no toolkit behind them.
    if (!wxEntryStart(argc, argv)) {
        std::fputs("These tests need a display (run them under xvfb-run).\n", stderr);
        return 1;
    }
    wxTheApp->CallOnInit();
    int rc = 0;
    {
        // An active loop, so that timers fire while a test yields.
        wxEventLoop loop;
        // Makes the loop active without running it; Yield() then works on it. Both objects end
        // with the braces, before the application exits and the toolkit is cleaned up.
        wxEventLoopActivator active(&loop);
        rc = RUN_ALL_TESTS();
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    return rc;
}
