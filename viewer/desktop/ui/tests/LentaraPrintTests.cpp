// Lentara's print commands under a display (xvfb-run) against the test print queue
// (tools/start-print-queue): the print dialog's choices, Cancel in the "Printing" box, no printer,
// Print Size Settings and Print Setup. Dialogs are answered through CVEKApp::showDialog, so no
// test waits on a modal window; every test has a time limit.
#include "TiffFixture.h"
#include "lentara/CommandIds.h"
#include "lentaraui/CMainFrame.h"
#include "lentaraui/CVEKApp.h"
#include "lentaraui/CVEKView.h"
#include "lentaraui/LentaraPrint.h"
#include "settings/SettingsStore.h"
#include "testing/HangGuard.h"
#include "testing/PrintQueue.h"
#include "testing/RecordingMessageSink.h"
#include "testing/RunCommand.h"
#include "testing/SettingsRootTest.h"
#include "testing/TempFolder.h"
#include "viewersharedui/CEditToolBar.h"
#include "viewersharedui/CPrintOptionsDlg.h"
#include "viewersharedui/PrintSetup.h"

#include <cups/cups.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/choice.h>
#include <wx/evtloop.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include <chrono>
#include <thread>

namespace {

using namespace lentara;
namespace fs = std::filesystem;
using testsupport::kTestQueue;

// Repeats because a handler may queue further events and because closed windows are deleted later,
// from this same processing.
void Flush() {
    for (int i = 0; i < 5; ++i) {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
    }
}

class LentaraPrintTest : public testsupport::SettingsRootTest {
protected:
    void SetUp() override {
        SettingsRootTest::SetUp();
        // A skip leaves SetUp() here, but TearDown() still runs, so it has to cope with no program
        // and no sink having been set.
        if (!testsupport::TestQueueRunning())
            GTEST_SKIP() << "no test print queue (tools/start-print-queue)";
        desktop::SetMessageSink(&m_messages);
        ASSERT_TRUE(WriteDefaultPrefs());
        // The printer choice is shared by the whole process. It starts as the test queue with no
        // paper chosen, so a paper found later was put there by the test.
        ThePrinterChoice() = {kTestQueue, std::nullopt};
    }
    void TearDown() override {
        // Cleared first, because the hook may hold references to local variables of a test body
        // that has already ended.
        lentaraprint::PageHook() = nullptr;
        ThePrinterChoice() = {};
        m_app.reset();
        Flush();
        desktop::SetMessageSink(nullptr);
        // With an error code, remove() does not throw when a file is already gone, and the rest of
        // the clean-up goes on.
        std::error_code ec;
        for (const fs::path& p : m_outputs)
            fs::remove(p, ec);
        SettingsRootTest::TearDown();
    }
    fs::path Path(const std::string& name) const { return m_dir.Path() / name; }
    static void Set(std::string_view name, std::string_view value) {
        settings::Key key;
        ASSERT_EQ(settings::Key::Create(settings::Hive::CurrentUser, kPreferencesKey, key),
                  settings::Status::Ok);
        key.SetString(name, value);
    }
    // The result is empty when the key cannot be opened. GetString()'s status is not looked at, so
    // an empty result does not tell a missing value from an empty one.
    static std::string Get(std::string_view name) {
        settings::Key key;
        std::string value;
        if (settings::Key::Open(settings::Hive::CurrentUser, kPreferencesKey, key) == settings::Status::Ok)
            key.GetString(name, value);
        return value;
    }
    // Starts the program on a three-page file of this name; job titles tell the tests apart.
    bool Start(const std::string& name) {
        viewertest::WriteTiff(Path(name), viewertest::kG4, 3, 400, 300);
        const fs::path file = Path(name);
        m_app = std::make_unique<CVEKApp>();
        // The hook's own return value is passed on, so a test can answer a dialog with Cancel as
        // well as with OK.
        m_app->showDialog = [this](wxDialog& dialog) { return OnDialog(dialog); };
        const bool ok = m_app->InitInstance({file.string()}, false);
        Flush();
        return ok;
    }
    CMainFrame& Frame() { return *m_app->GetMainFrame(); }
    void Command(int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        Frame().ProcessWindowEvent(event);
        Flush();
    }
    // Prints through the toolbar's command; the queued PDF of the job titled `title`.
    fs::path PrintCommand(const std::string& title) {
        Command(WxId(ID_FILE_PRINT));
        m_jobId = testsupport::CompletedJobTitled(title);
        if (m_jobId <= 0)
            return {};
        m_outputs.push_back(testsupport::QueuedPdf(m_jobId));
        return m_outputs.back();
    }
    std::vector<std::string> Messages() const {
        std::vector<std::string> texts;
        for (const auto& r : m_messages.shown)
            texts.push_back(r.text);
        return texts;
    }

    std::function<int(wxDialog&)> OnDialog = [](wxDialog&) { return wxID_OK; };
    testsupport::TempFolder m_dir{"lentara-print-ui"};
    desktop::RecordingMessageSink m_messages;
    std::unique_ptr<CVEKApp> m_app;
    std::vector<fs::path> m_outputs;
    int m_jobId = 0;
};

TEST_F(LentaraPrintTest, TheDialogsSelectionAndCopiesReachThePrinter) {
    Set("F_PageNum", "Yes");
    ASSERT_TRUE(Start("dialog.tif"));
    Frame().GetEditToolBar()->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(Frame().GetEditToolBar()->GetToolEnabled(WxId(ID_FILE_PRINT)));
    // Moves to page 2, so the choice of Selection has a page of its own to prove: the job must
    // hold one page, and that page must be the second of three.
    Command(WxId(ID_NEXT));
    OnDialog = [](wxDialog& dialog) {
        auto& print = dynamic_cast<CLentaraPrintDlg&>(dialog);
        EXPECT_EQ(print.Printer(), kTestQueue);
        // The upper end of the page range is limited to the length of the document, three pages.
        EXPECT_EQ(print.m_to->GetMax(), 3);
        print.Choose(PrintRange::Selection);
        print.m_copies->SetValue(2);
        return wxID_OK;
    };
    const fs::path pdf = PrintCommand("dialog.tif");
    ASSERT_FALSE(pdf.empty());
    EXPECT_EQ(testsupport::PdfPageCount(pdf), 1);
    // Copies travel as a property of the job: the PDF has one page although two copies were asked
    // for.
    EXPECT_EQ(testsupport::JobCopies(m_jobId), 2);
    // The document's pages are pictures, so any text found in the PDF was added by printing; here
    // it is the page number switched on by F_PageNum.
    const std::string text = testsupport::RunCommand("pdftotext -layout '" + pdf.string() + "' -");
    EXPECT_NE(text.find("Page 2 of 3"), std::string::npos) << text;
    EXPECT_EQ(Frame().GetStatusField(), "Page 2 of 3 ");
}

TEST_F(LentaraPrintTest, CancelInThePrintingBoxSendsNothingAndShowsPageOne) {
    ASSERT_TRUE(Start("cancelled.tif"));
    // Starts from page 3, so that page 1 in the status field afterwards shows a real move.
    Command(WxId(ID_LAST));
    int pages = 0;
    // The hook runs inside the print loop with the "Printing" box at hand, which lets the test
    // cancel in the middle of a job without a click.
    lentaraprint::PageHook() = [&](CLentaraPrintingDlg& box, int page) {
        ++pages;
        EXPECT_EQ(box.PageText(), wxString::Format("Page %d", page));
        // The view shows the page being printed.
        EXPECT_EQ(Frame().GetStatusField(), "Printing 1 of 3 ");
        box.OnCancel();
    };
    Command(WxId(ID_FILE_PRINT));
    // The hook cancels on its first call, so a second call would mean that printing went on after
    // Cancel.
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(testsupport::JobsTitled("cancelled.tif"), 0);
    EXPECT_EQ(Frame().GetStatusField(), "Page 1 of 3 ");
    EXPECT_FALSE(lentaraprint::Running());
}

// Return pressed in the window as the keyboard sends it: to the window, which passes it on.
void PressReturn(wxWindow& top) {
    // A widget has no GdkWindow until it is realized, so the dialog must be shown before this is
    // called.
    GdkWindow* window = gtk_widget_get_window(top.GetHandle());
    ASSERT_NE(window, nullptr);
    GdkDisplay* display = gdk_window_get_display(window);
    GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
    // gdk_event_free() below drops a reference to the event's window, so the event needs one of
    // its own.
    event->key.window = GDK_WINDOW(g_object_ref(window));
    event->key.send_event = TRUE;
    event->key.time = GDK_CURRENT_TIME;
    event->key.keyval = GDK_KEY_Return;
    GdkKeymapKey* keys = nullptr;
    gint count = 0;
    // GTK looks up key bindings through the hardware code, so the key symbol alone would not be
    // enough. The code depends on the keyboard map and is therefore asked for; the first entry is
    // as good as any other.
    if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), GDK_KEY_Return, &keys,
                                          &count) &&
        count > 0)
        event->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
    g_free(keys);
    // GTK expects an input event to name its device, and an event made by hand has none.
    gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
    // Goes through GTK's normal dispatch, so the window decides what the focused control does with
    // the key.
    gtk_main_do_event(event);
    gdk_event_free(event);
}

TEST_F(LentaraPrintTest, ReturnPrintsAsOkDoesFromEveryControlButCancel) {
    // Built directly with a page count of 3; neither the program nor a document is needed for this
    // test.
    CLentaraPrintDlg dialog(nullptr, 3);
    std::vector<int> clicked;
    // Button events travel up from the buttons to the dialog. The handler does not call Skip(), so
    // handling ends here and the dialog stays open for the next control.
    dialog.Bind(wxEVT_BUTTON, [&](wxCommandEvent& event) { clicked.push_back(event.GetId()); });
    dialog.Show();
    // Showing and focusing are completed by native events, which Flush() does not dispatch.
    wxTheApp->Yield(true);
    auto* ok = dialog.FindWindow(wxID_OK);
    auto* cancel = dialog.FindWindow(wxID_CANCEL);
    EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(dialog.GetHandle())), ok->GetHandle())
        << "the dialog opens with OK focused";
    const std::pair<const char*, wxWindow*> focused[] = {
        {"OK", ok}, {"printer list", dialog.m_printer}, {"copies", dialog.m_copies}, {"cancel", cancel}};
    for (auto [name, window] : focused) {
        // Drops the click of the control before, which would otherwise end the wait below at once.
        clicked.clear();
        window->SetFocus();
        wxTheApp->Yield(true);
        PressReturn(dialog);
        // A button pressed by key finishes its click a moment later; the limit only guards a hang.
        const testsupport::HangGuard guard;
        while (clicked.empty() && !guard.Expired()) {
            wxTheApp->Yield(true);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Cancel keeps its own meaning for Return; from the other three controls the key has to
        // arrive as OK.
        const int expected = window == cancel ? wxID_CANCEL : wxID_OK;
        EXPECT_EQ(clicked, std::vector<int>{expected}) << "Return in " << name;
    }
    dialog.Hide();
}

TEST_F(LentaraPrintTest, NoPrinterGivesAMessage) {
    ASSERT_TRUE(Start("no-printer.tif"));
    // A print system that does not answer lists no printer.
    const std::string server = cupsServer();
    // CUPS takes a name that begins with a slash as a local socket, and nothing listens on this
    // one.
    cupsSetServer((m_dir.Path() / "no-such.sock").c_str());
    // Starts as true, so the test also fails if the print dialog does not open.
    bool listed = true;
    OnDialog = [&](wxDialog& dialog) {
        listed = dynamic_cast<CLentaraPrintDlg&>(dialog).m_printer->GetCount() > 0;
        return wxID_OK;
    };
    Command(WxId(ID_FILE_PRINT));
    // Restored before the checks, since the setting outlives this test and later ones need the
    // real queue.
    cupsSetServer(server.c_str());
    EXPECT_FALSE(listed);
    EXPECT_EQ(Messages(), std::vector<std::string>{std::string(kNoPrinterMessage)});
    // Still the text shown when the file was opened. A print that had started would leave "Page 1
    // of 3 " instead, as in the Cancel test.
    EXPECT_EQ(Frame().GetStatusField(), "Page 1/3");
}

TEST_F(LentaraPrintTest, PrintSizeSettingsIsTheSmallerFormAndWritesTheProgramsKey) {
    ASSERT_TRUE(Start("sizes.tif"));
    Set("Print_Style", "Specify Size");
    OnDialog = [](wxDialog& dialog) {
        auto& options = dynamic_cast<CPrintOptionsDlg&>(dialog);
        EXPECT_EQ(options.GetTitle(), "Print Size Settings");
        // The first list holds controls this smaller form must have, the second those it must
        // lack.
        for (int id : {1057, 1058, 1056, 1020, 1065})
            EXPECT_NE(options.FindWindow(id), nullptr) << id;
        for (int id : {10057, 10058, 10056, 1067, 1068, 1069})
            EXPECT_EQ(options.FindWindow(id), nullptr) << id;
        EXPECT_EQ(options.FindWindow(wxID_OK)->GetLabel(), "OK");
        EXPECT_EQ(options.FindWindow(1020)->GetLabel(), "Defaults");
        options.MarginEdit(viewer::kLeft)->SetValue("1.50");
        // Returning wxID_OK presses no button, so the save is called by hand; without it the new
        // margin would stay in the edit field.
        options.OnSaveSettings();
        return wxID_OK;
    };
    Command(WxId(ID_PRINT_OPTIONS));
    EXPECT_EQ(Get("Left_Margin"), "1.50");
    EXPECT_EQ(Get("Print_Style"), "Specify Size");
    EXPECT_EQ(Get("PRINT_Direct"), "");
    // The text "1.50" has also reached the running program as the number 1.5, without a restart.
    EXPECT_DOUBLE_EQ(m_app->m_prefs.leftMargin, 1.5);

    // Cancel writes nothing.
    OnDialog = [](wxDialog& dialog) {
        // Changes the field and leaves without saving, so the stored margin must still be the 1.50
        // from the first half.
        dynamic_cast<CPrintOptionsDlg&>(dialog).MarginEdit(viewer::kLeft)->SetValue("2.00");
        return wxID_CANCEL;
    };
    Command(WxId(ID_PRINT_OPTIONS));
    EXPECT_EQ(Get("Left_Margin"), "1.50");
}

TEST_F(LentaraPrintTest, PrintSetupKeepsThePaperForTheProgram) {
    ASSERT_TRUE(Start("setup.tif"));
    OnDialog = [](wxDialog& dialog) {
        wxChoice* paper = nullptr;
        // The paper list is found by what it offers, as the dialog's other lists do not have this
        // entry.
        for (wxWindow* child : dialog.GetChildren())
            if (auto* choice = dynamic_cast<wxChoice*>(child);
                choice && choice->FindString("A4 (210 x 297 mm)") != wxNOT_FOUND)
                paper = choice;
        // An EXPECT does not end the function, so the pointer is tested again before it is used.
        EXPECT_NE(paper, nullptr);
        if (paper)
            paper->SetStringSelection("A4 (210 x 297 mm)");
        return wxID_OK;
    };
    Command(WxId(ID_FILE_PRINT_SETUP));
    // SetUp() left the paper unset, so a value here was stored by the setup dialog.
    ASSERT_TRUE(ThePrinterChoice().paper);
    // The print dialog is accepted unchanged, so the paper of the PDF has to come from the earlier
    // setup.
    OnDialog = [](wxDialog&) { return wxID_OK; };
    const fs::path pdf = PrintCommand("setup.tif");
    const std::string info = testsupport::RunCommand("pdfinfo '" + pdf.string() + "'");
    // pdfinfo adds the paper's name to the page size when it knows the measurements.
    EXPECT_NE(info.find("pts (A4)"), std::string::npos) << info;
}

} // namespace

namespace {
// Creates no window of its own; tests build the windows they need. OnInit() still has to return
// true for start-up to count as successful.
class TestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};
} // namespace

// Supplies the application object without a main(), since the one below has to set up GoogleTest
// first.
wxIMPLEMENT_APP_NO_MAIN(TestApp);

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Listing the tests needs no display, so this comes before the toolkit starts and works where
    // no X server is running.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    if (!wxEntryStart(argc, argv)) {
        std::fputs("These tests need a display (run them under xvfb-run).\n", stderr);
        return 1;
    }
    wxTheApp->CallOnInit();
    int rc = 0;
    {
        // Yield() in the tests works on the active loop. The loop is made active but not run, and
        // the braces end it before the toolkit is shut down.
        wxEventLoop loop;
        wxEventLoopActivator active(&loop);
        rc = RUN_ALL_TESTS();
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    return rc;
}
