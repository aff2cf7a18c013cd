// The viewer control as a host sees it: created by its ProgID from a private settings root,
// given SRC, activated in a frame. Every modal dialog is answered by a hook, so no test waits.
#include "SorviaHost.h"
#include "component/Component.h"
#include "desktop/Desktop.h"
#include "raster/ViewerFile.h"
#include "settings/SettingsStore.h"
#include "testing/RecordingMessageSink.h"
#include "testing/TempFolder.h"
#include "testing/ToolbarPictures.h"
#include "viewercontrolui/CMainFrame.h"
#include "viewercontrolui/CPalometCtrl.h"
#include "viewercontrolui/CVEKView.h"
#include "viewercontrolui/ControlDialogs.h"
#include "viewercontrolui/SaveDialogs.h"
#include "viewercontrolui/WebTransfer.h"
#include "viewershared/CPalometApp.h"
#include "viewershared/CommandIds.h"
#include "viewersharedui/CEditToolBar.h"

#include "../../shared/core/tests/TiffFixture.h"
#include "http/Session.h"
#include "officesim/Fixtures.h"
#include "officesim/Simulator.h"
#include "officesim/UsptoPages.h"
#include "raster/Codecs.h"
#include "testing/DirectoryFirstTiff.h"
#include "testing/G4Tiff.h"
#include "testing/HangGuard.h"
#include "viewercontrol/ControlTexts.h"
#include "viewercontrol/UsptoAddress.h"
#include "viewercontrol/ViewCommands.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <tuple>

using namespace viewer;

namespace {

// Pumps the event loop five rounds, because one handled event may post another: a pending event
// can call CallAfter, whose work then waits for the next round. Yield(true) returns quietly when a
// yield is already running instead of asserting. The number of rounds is fixed, so this suits
// local work; tests that depend on network answers wait on a condition instead.
void Flush() {
    for (int i = 0; i < 5; ++i) {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->Yield(true);
    }
}

// Answers every modal dialog at once: with what `answer` returns, or Cancel.
class DialogHook : public wxModalDialogHook {
public:
    // Runs inside ShowModal before the dialog is displayed. Any result other than wxID_NONE
    // becomes ShowModal's result and the dialog is not shown, so the function itself must do
    // whatever a user would have done: read fields, set controls, press buttons. An answer left
    // unset cancels.
    std::function<int(wxDialog*)> answer;
    // Titles in the order the dialogs were asked for. A dialog opened from inside another one's
    // answer follows its opener.
    std::vector<wxString> seen;

protected:
    // The title is stored before the answer runs. The answer may open a second dialog, which
    // re-enters this method, and the outer title must then already stand in front of the inner
    // one.
    int Enter(wxDialog* dialog) override {
        seen.push_back(dialog->GetTitle());
        return answer ? answer(dialog) : wxID_CANCEL;
    }
    // The base class demands an override; Enter leaves nothing behind that would have to be undone
    // here.
    void Exit(wxDialog*) override {}
};

// Gives each test its own temporary root for settings, desktop entries and saved files, a fresh
// application object, and a host frame with an empty panel to activate the control in. The
// environment, the message sink, the dialog hook and the application object are process-wide, so
// SetUp has to set each one again and TearDown has to take the sink and the hook away before the
// members behind them die.
class ControlWindow : public testing::Test {
protected:
    // The order matters: the environment variables come before the registration that writes
    // through them, and the registration comes before InitInstance and before any control is
    // created by its ProgID. The sink and the hook are in place before the first call that could
    // show a message or a dialog.
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "sorvia-ui-test-XXXXXX").string();
        // mkdtemp replaces the six X characters in the buffer it is given, so the string has to be
        // writable and is copied to m_dir only after the call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        // The last argument, 1, overwrites the value a previous test left in the same process;
        // without it every later test would use the first test's folder, which has been deleted by
        // then.
        setenv("SUITE_SETTINGS_DIR", (m_dir / "settings").c_str(), 1);
        // Registration also writes desktop entries and mimeapps.list: keep them in the test's folder.
        setenv("XDG_DATA_HOME", (m_dir / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (m_dir / "config").c_str(), 1);
        // Message boxes are recorded in m_messages instead of shown. The sink keeps a pointer to a
        // member of this fixture, which is why TearDown resets it.
        desktop::SetMessageSink(&m_messages);
        m_hook.Register();
        std::string error;
        ASSERT_EQ(component::RegisterLibrary(SORVIAXF_LIBRARY, &error), 0) << error;
        // The application object outlives a test, so it is replaced by a new one: a busy flag, hit
        // count or slide delay set by the previous test would otherwise leak into this one.
        ThePalometApp() = CPalometApp();
        ThePalometApp().InitInstance();
        m_frame = new wxFrame(nullptr, wxID_ANY, "test host", wxDefaultPosition, wxSize(900, 700));
        m_area = new wxPanel(m_frame);
        // Open adds the control's window to this sizer, which stretches it over the panel. The
        // view then has a real size, on which the zoom and scroll tests depend.
        m_area->SetSizer(new wxBoxSizer(wxVERTICAL));
        m_frame->Show();
    }

    // Takes things down in the reverse of their use: the control's reference goes first, then the
    // frame that held its window. Destroy leaves the deletion of a frame to the event loop, so
    // Flush runs while the hook and the sink are still installed and can catch whatever the
    // closing windows ask.
    void TearDown() override {
        m_control.Release();
        m_frame->Destroy();
        Flush();
        m_hook.Unregister();
        desktop::SetMessageSink(nullptr);
        // The error_code overload reports a failed deletion through `ec` instead of throwing, so a
        // leftover file does not turn a passed test into a failed one.
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }

    // Creates the control, puts SRC and activates it; `loadFirst` lets the document arrive before
    // the window is made.
    CActiveXDocControl* Open(const std::filesystem::path& file, bool loadFirst = false) {
        // The event sink is attached before SRC is put, so that no ready state change can be
        // missed. The parameter is a path, yet tests also pass web addresses: on this platform a
        // path hands its characters back unchanged, including the two slashes after "http:".
        EXPECT_EQ(component::Create("SORVIA.SorviaCtrl.1", m_control), component::CreateStatus::Ok);
        m_control.Advise([this](std::int32_t id, std::span<const component::Value> args) {
            // The size test comes first because the argument is read by index. The new state is
            // the event's single argument, and each change is appended, so a state reported twice
            // shows up as two entries.
            if (id == CPalometCtrl::kDispReadyStateChange && args.size() == 1)
                m_readyStates.push_back(std::get<std::int32_t>(args[0]));
        });
        EXPECT_TRUE(m_control.PutString(CPalometCtrl::kDispSrc, file.string()));
        if (loadFirst)
            Flush();
        // The window crosses the component boundary as void*. Such a pointer may be cast back only
        // to the type it was converted from, hence wxWindow* on the way in and on the way out, and
        // dynamic_cast for the step to the control's class. If activation fails the pointer stays
        // null and so does the result, which each caller checks.
        void* window = nullptr;
        EXPECT_TRUE(m_control.Activate(static_cast<wxWindow*>(m_area), &window));
        auto* control = dynamic_cast<CActiveXDocControl*>(static_cast<wxWindow*>(window));
        if (control) {
            m_area->GetSizer()->Add(control, 1, wxEXPAND);
            m_area->Layout();
            // Read before the Flush below, which lets the document load: this is the text a user
            // sees first. It is "Contacting" when the document is still to come and "Page 1/3"
            // when `loadFirst` let it arrive beforehand.
            m_statusBeforeLoad = control->GetFrame()->GetStatusText();
        }
        Flush();
        return control;
    }

    // The fixture makes each page one pixel wider than the one before: 1275, 1276 and 1277. A test
    // can therefore tell from the width alone which page is shown or saved.
    std::filesystem::path ThreePages() {
        const auto path = m_dir / "g4-3pages.tif";
        viewertest::WriteTiff(path, viewertest::kG4, 3, 1275, 1650);
        return path;
    }

    // Reads the settings store and not the application object, so it proves that a value was
    // written out. When the key cannot be opened the result is an empty string, which differs from
    // every value the tests expect.
    std::string Preference(const char* name) {
        settings::Key key;
        std::string value;
        if (settings::Key::Open(settings::Hive::CurrentUser, CPalometApp::kPreferencesKey, key) ==
            settings::Status::Ok)
            key.GetString(name, value);
        return value;
    }

    // Sends the menu event straight to the frame's handler and returns when the handler has
    // finished, dialogs and local saves included. The toolbar is bypassed, so a disabled button
    // does not stop the command; tests use this to see what the handler itself refuses.
    static void Command(CActiveXDocControl* control, int id) {
        wxCommandEvent event(wxEVT_MENU, WxId(id));
        control->GetFrame()->GetEventHandler()->ProcessEvent(event);
    }

    // Root of everything a test writes; removed with all its contents in TearDown.
    std::filesystem::path m_dir;
    // Must outlive its use as the process-wide sink, so TearDown unhooks it before the fixture is
    // destroyed.
    desktop::RecordingMessageSink m_messages;
    DialogHook m_hook;
    // Owned by wxWidgets: it ends through Destroy, not delete, and takes m_area and the control's
    // window with it.
    wxFrame* m_frame = nullptr;
    wxPanel* m_area = nullptr;
    // The host's reference to the control. Releasing it is how the tests close the control, in two
    // of them while a playback is still running.
    component::Object m_control;
    // Each ready state reported through the event, in order. A normal load leaves exactly {4}.
    std::vector<int> m_readyStates;
    wxString m_statusBeforeLoad;
};

// Pins down two spellings of the page text: loading writes "Page 1 / 3", while a paging command
// writes "Page 2 of 3". It also follows the enabled state of the paging buttons at both ends of
// the document.
TEST_F(ControlWindow, ThreePageDocumentPagesLocally) {
    CActiveXDocControl* control = Open(ThreePages());
    ASSERT_NE(control, nullptr);
    CMainFrame* frame = control->GetFrame();
    EXPECT_EQ(m_statusBeforeLoad, "Contacting");
    EXPECT_EQ(frame->GetStatusText(), "Page 1 / 3");
    EXPECT_EQ(m_readyStates, std::vector<int>{4});
    EXPECT_EQ(m_control.CallInt(CPalometCtrl::kDispReadyState, {}, -1), -1); // a property, not a method
    component::Value state;
    ASSERT_TRUE(m_control.Invoke(CPalometCtrl::kDispReadyState, component::CallKind::PropertyGet, {}, state));
    EXPECT_EQ(std::get<std::int32_t>(state), 4);

    CVEKView* view = frame->GetActiveView();
    // The buttons' enabled state is brought up to date by this call, so it has to precede each
    // look at the toolbar; without it the check would see the state from before the last command.
    control->UpdateCommands();
    EXPECT_FALSE(frame->GetToolBar()->GetToolEnabled(WxId(ID_PREVIOUS_PAGE)));
    EXPECT_TRUE(frame->GetToolBar()->GetToolEnabled(WxId(ID_NEXT_PAGE)));
    Command(control, ID_NEXT_PAGE);
    EXPECT_EQ(frame->GetStatusText(), "Page 2 of 3");
    // 1276 is the width of the fixture's second page, so the image has changed along with the
    // text.
    EXPECT_EQ(view->GetImageWindow()->GetImage().Width(), 1276);
    Command(control, ID_PREVIOUS_PAGE);
    Command(control, ID_PREVIOUS_PAGE); // on page 1 it stays and writes the text again
    EXPECT_EQ(frame->GetStatusText(), "Page 1 of 3");
    EXPECT_EQ(view->m_nCurrentPage, 1);
    Command(control, ID_LAST_PAGE);
    EXPECT_EQ(frame->GetStatusText(), "Page 3 of 3");
    control->UpdateCommands();
    EXPECT_FALSE(frame->GetToolBar()->GetToolEnabled(WxId(ID_NEXT_PAGE)));
    EXPECT_TRUE(frame->GetToolBar()->GetToolEnabled(WxId(ID_FIRST_PAGE)));
}

// Goes to page 3 through the dialog, then asks for a page past the end. The hook plays the user:
// it fills the page field and returns OK, and the command continues as after a real dialog.
TEST_F(ControlWindow, GoToPageOfALocalDocument) {
    CActiveXDocControl* control = Open(ThreePages());
    ASSERT_NE(control, nullptr);
    bool sectionsOff = false;
    m_hook.answer = [&](wxDialog* dialog) {
        auto* go = dynamic_cast<CGoToPageDlg*>(dialog);
        if (!go)
            return int{wxID_CANCEL};
        // A local document has no sections to choose.
        sectionsOff = !go->GetRadio(1)->IsEnabled() && !go->GetRadio(4)->IsEnabled();
        go->GetPageEdit()->SetValue(3);
        return int{wxID_OK};
    };
    Command(control, ID_GOTO_PAGE);
    EXPECT_TRUE(sectionsOff);
    EXPECT_EQ(control->GetFrame()->GetStatusText(), "Page 3 of 3");
    // A page past the end is refused with its message; the page shown stays.
    m_hook.answer = [](wxDialog* dialog) {
        if (auto* go = dynamic_cast<CGoToPageDlg*>(dialog))
            go->GetPageEdit()->SetValue(9999);
        return int{wxID_OK};
    };
    // Going back to page 1 first makes the refusal visible: the text must read "Page 1 of 3",
    // which neither the earlier "Page 3 of 3" nor a jump to the last page would give.
    Command(control, ID_FIRST_PAGE);
    Command(control, ID_GOTO_PAGE);
    EXPECT_EQ(control->GetFrame()->GetStatusText(), "Page 1 of 3");
    ASSERT_EQ(m_messages.shown.size(), 1u);
    EXPECT_EQ(m_messages.shown[0].text,
              "The requested page number exceeds the total number of pages in this Multi-Page File");
}

// Drives one view through zoom step, wheel, pan, zoom rectangle and reload. The steps build on
// each other: the zoom step enlarges the page so that there is room to scroll, and the reload at
// the end must bring back the fitted zoom measured at the start.
TEST_F(ControlWindow, ZoomPanWheelAndReload) {
    CActiveXDocControl* control = Open(ThreePages());
    ASSERT_NE(control, nullptr);
    CVEKView* view = control->GetFrame()->GetActiveView();
    ImageWindow* image = view->GetImageWindow();
    // Display_Style 6: the page fits the width.
    EXPECT_EQ(image->GetZoomMode(), kZoomFitWidth);
    // Kept for the comparison after the reload. The frame is 900 pixels wide and the page 1275, so
    // fitting the width gives at most about 70 percent.
    const int fitted = image->GetZoomPercent();
    EXPECT_LT(fitted, 100);

    Command(control, ID_ZOOM_IN);
    EXPECT_EQ(image->GetZoomPercent(), ZoomStepIn(fitted));
    // The zoom step fills the view's undo state, and with it the Reload button becomes enabled.
    // Reload empties it again, as the last check of this test shows.
    EXPECT_TRUE(view->m_undo.has_value());
    control->UpdateCommands();
    EXPECT_TRUE(control->GetFrame()->GetToolBar()->GetToolEnabled(WxId(ID_RELOAD)));

    // The wheel scrolls 50 pixels per notification, whatever its size.
    image->Scroll(0, 0);
    // -120 is one wheel notch and -1200 is ten; both must move the page by the same kWheelStep. A
    // negative rotation scrolls down, so the difference is positive.
    for (int rotation : {-120, -1200}) {
        const int before = image->GetScrollPixels().y;
        wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
        wheel.m_wheelRotation = rotation;
        wheel.m_wheelDelta = 120;
        image->GetEventHandler()->ProcessEvent(wheel);
        EXPECT_EQ(image->GetScrollPixels().y - before, ImageWindow::kWheelStep);
    }
    // A sideways swipe does not move the page up or down.
    for (int rotation : {-120, 120}) {
        const int before = image->GetScrollPixels().y;
        wxMouseEvent swipe(wxEVT_MOUSEWHEEL);
        swipe.m_wheelRotation = rotation;
        swipe.m_wheelDelta = 120;
        swipe.m_wheelAxis = wxMOUSE_WHEEL_HORIZONTAL;
        image->GetEventHandler()->ProcessEvent(swipe);
        EXPECT_EQ(image->GetScrollPixels().y, before) << rotation;
    }

    Command(control, ID_PAN_TOOL);
    EXPECT_EQ(image->GetToolType(), ImageWindow::kToolPan);
    const wxPoint before = image->GetScrollPixels();
    // Press, move and release are sent as separate events, as the window system would send them. A
    // motion event carries its own button state, so SetLeftDown(true) is what makes the move a
    // drag instead of a plain hover.
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    down.SetPosition({300, 300});
    image->GetEventHandler()->ProcessEvent(down);
    wxMouseEvent move(wxEVT_MOTION);
    move.SetPosition({300, 200});
    move.SetLeftDown(true);
    image->GetEventHandler()->ProcessEvent(move);
    wxMouseEvent up(wxEVT_LEFT_UP);
    up.SetPosition({300, 200});
    image->GetEventHandler()->ProcessEvent(up);
    EXPECT_EQ(image->GetScrollPixels().y, before.y + 100); // dragging up pulls the page up
    // The same command a second time puts the tool away again.
    Command(control, ID_PAN_TOOL);
    EXPECT_EQ(image->GetToolType(), ImageWindow::kToolNone);

    // A square zoom rectangle a fifth of the window wide fills the window with what it framed.
    Command(control, ID_ZOOM_REGIONAL);
    EXPECT_EQ(image->GetToolType(), ImageWindow::kToolZoomRect);
    // The framed square must fit the window whole, so the shorter side of the window sets the
    // limit. With a client area of 880 by 600 the square is 880 / 5 = 176 wide, and a zoom of 66
    // percent grows to 66 * 600 / 176 = 225. The integer division by 5 is the same one used for
    // the drag below, so the expectation matches the rectangle actually drawn.
    const int clientWidth = image->GetClientSize().x;
    const int side = std::min(clientWidth, image->GetClientSize().y);
    const double expected = image->GetZoomPercent() * static_cast<double>(side) / (clientWidth / 5);
    wxMouseEvent rectDown(wxEVT_LEFT_DOWN);
    rectDown.SetPosition({50, 50});
    image->GetEventHandler()->ProcessEvent(rectDown);
    wxMouseEvent rectMove(wxEVT_MOTION);
    rectMove.SetPosition({50 + clientWidth / 5, 50 + clientWidth / 5});
    rectMove.SetLeftDown(true);
    image->GetEventHandler()->ProcessEvent(rectMove);
    wxMouseEvent rectUp(wxEVT_LEFT_UP);
    // The release happens where the last move ended, so the rectangle keeps the size the
    // expectation was computed from.
    rectUp.SetPosition(rectMove.GetPosition());
    image->GetEventHandler()->ProcessEvent(rectUp);
    // The zoom is a whole percentage and the rectangle is made of whole pixels, so three percent
    // is allowed for rounding.
    EXPECT_NEAR(image->GetZoomPercent(), expected, expected * 0.03);

    Command(control, ID_RELOAD);
    EXPECT_EQ(image->GetZoomMode(), kZoomFitWidth);
    EXPECT_EQ(image->GetZoomPercent(), fitted);
    EXPECT_FALSE(view->m_undo.has_value());
}

// Each shape drawn with the mouse, then Copy Region; Copy Entire Image puts the whole page there.
TEST_F(ControlWindow, RegionsAndEntireImageReachTheClipboard) {
    CActiveXDocControl* control = Open(ThreePages());
    ASSERT_NE(control, nullptr);
    CVEKView* view = control->GetFrame()->GetActiveView();
    ImageWindow* image = view->GetImageWindow();
    // At 100 percent and scrolled to the origin a window pixel is an image pixel. A drag from
    // (10,10) to (110,70) then frames 101 by 61 pixels, because the first and the last pixel both
    // belong to the region.
    image->SetZoomPercent(100);
    image->Scroll(0, 0);
    // Sends one mouse event with its position and button state to the image window. The button
    // state is given for each event because the synthetic event does not take it from the real
    // mouse.
    auto mouse = [&](wxEventType type, wxPoint at, bool down) {
        wxMouseEvent e(type);
        e.SetPosition(at);
        e.SetLeftDown(down);
        image->GetEventHandler()->ProcessEvent(e);
    };
    // Returns an empty size when the clipboard cannot be opened or holds no bitmap, so a failed
    // copy shows as a wrong size. The locker closes the clipboard when the function returns, which
    // leaves it free for the next copy command.
    auto clipboardSize = [] {
        wxClipboardLocker locker;
        wxBitmapDataObject data;
        if (!locker || !wxTheClipboard->GetData(data))
            return wxSize();
        return data.GetBitmap().GetSize();
    };
    // The five shapes are laid out over the same corners, so one bounding size serves them all.
    struct Case {
        int command;
        wxSize size;
    } cases[] = {{ID_REGION_RECTANGLE, {101, 61}},
                 {ID_REGION_ROUNDED, {101, 61}},
                 {ID_REGION_ELLIPSE, {101, 61}},
                 {ID_REGION_FREEHAND, {101, 61}},
                 {ID_REGION_POLYGON, {101, 61}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        Command(control, c.command);
        EXPECT_TRUE(view->m_bRegionMode);
        // A polygon is built from clicks, one per corner, and closed by a double click. The double
        // click repeats the last corner, (10,70), so it does not enlarge the bounds.
        if (c.command == ID_REGION_POLYGON) {
            for (wxPoint p : {wxPoint(10, 10), wxPoint(110, 10), wxPoint(110, 70), wxPoint(10, 70)}) {
                mouse(wxEVT_LEFT_DOWN, p, true);
                mouse(wxEVT_LEFT_UP, p, false);
            }
            mouse(wxEVT_LEFT_DCLICK, {10, 70}, true);
        } else if (c.command == ID_REGION_FREEHAND) {
            // The freehand line visits the four corners while the button stays down, so its bounds
            // equal those of the other shapes.
            mouse(wxEVT_LEFT_DOWN, {10, 10}, true);
            mouse(wxEVT_MOTION, {110, 10}, true);
            mouse(wxEVT_MOTION, {110, 70}, true);
            mouse(wxEVT_MOTION, {10, 70}, true);
            mouse(wxEVT_LEFT_UP, {10, 70}, false);
        } else {
            // The extra move to (60,40) makes sure that the region follows the pointer to its last
            // position and does not keep the first one it saw.
            mouse(wxEVT_LEFT_DOWN, {10, 10}, true);
            mouse(wxEVT_MOTION, {60, 40}, true);
            mouse(wxEVT_MOTION, {110, 70}, true);
            mouse(wxEVT_LEFT_UP, {110, 70}, false);
        }
        ASSERT_TRUE(image->HasRegion());
        Command(control, ID_COPY_REGION);
        EXPECT_EQ(clipboardSize(), c.size);
    }
    // Copying the whole page ends region mode and drops the region. The size on the clipboard is
    // then that of page 1.
    Command(control, ID_COPY_IMAGE);
    EXPECT_FALSE(view->m_bRegionMode);
    EXPECT_FALSE(image->HasRegion());
    EXPECT_EQ(clipboardSize(), wxSize(1275, 1650));
}

// A document path longer than any fixed buffer still names the document.
TEST_F(ControlWindow, LongCachePathIsKeptWhole) {
    // Four folder names of 90 characters and their separators make 364 characters before the
    // temporary root and the file name are counted. Each name stays well under the usual limit of
    // 255 for one path component, so the file system accepts the path.
    std::filesystem::path folder = m_dir;
    for (int i = 0; i < 4; ++i)
        folder /= std::string(90, static_cast<char>('a' + i));
    std::filesystem::create_directories(folder);
    const auto path = folder / "g4-2pages.tif";
    ASSERT_GT(path.string().size(), 360u);
    viewertest::WriteTiff(path, viewertest::kG4, 2);
    CActiveXDocControl* control = Open(path);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->GetFrame()->GetStatusText(), "Page 1 / 2");
    EXPECT_EQ(control->GetFrame()->GetActiveView()->GetDocument().GetPathName(), path);
}

// The file is a valid two-page TIFF, so nothing but its name can keep it from being opened. The
// view stays without file and image and shows a text of its own.
TEST_F(ControlWindow, SlideListCacheNameIsNeverOpened) {
    const auto path = m_dir / "show.sld.tif";
    viewertest::WriteTiff(path, viewertest::kG4, 2);
    CActiveXDocControl* control = Open(path, true);
    ASSERT_NE(control, nullptr);
    CVEKView* view = control->GetFrame()->GetActiveView();
    EXPECT_FALSE(view->GetDocument().HasFile());
    EXPECT_FALSE(view->GetImageWindow()->HasImage());
    EXPECT_EQ(control->GetFrame()->GetStatusText(), "Showing 1/1");
}

// Here the document has arrived before there is a window, so the text is already final at
// activation. It is written "Page 1/3", without the spaces of the text that follows a load into an
// open window.
TEST_F(ControlWindow, CreatedAfterTheDocumentArrivedShowsTheFinalText) {
    CActiveXDocControl* control = Open(ThreePages(), true);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(m_statusBeforeLoad, "Page 1/3");
    EXPECT_TRUE(control->GetFrame()->GetActiveView()->GetImageWindow()->HasImage());
}

TEST_F(ControlWindow, CustomizeToolbarWritesTheFlagsAndRebuilds) {
    CActiveXDocControl* control = Open(ThreePages());
    ASSERT_NE(control, nullptr);
    // SetFlags fills the dialog with the basic set and the print-and-save box is cleared
    // afterwards; in the other order the basic set would be applied over the change. The basic set
    // itself accounts for the zoom group being off and the multi-page group being on in the checks
    // below.
    m_hook.answer = [](wxDialog* dialog) {
        auto* help = dynamic_cast<CToolbarHelpDlg*>(dialog);
        if (!help)
            return int{wxID_CANCEL};
        help->SetFlags(ToolbarFlags::Basic());
        help->GetCheck(0)->SetValue(false); // no print and save
        return int{wxID_OK};
    };
    Command(control, ID_CUSTOMIZE_TOOLBAR);
    EXPECT_EQ(Preference("ZoomCheck"), "No");
    EXPECT_EQ(Preference("SavePrintCheck"), "No");
    EXPECT_EQ(Preference("MultiPageCheck"), "Yes");
    // Fetched after the command, since the command rebuilds the toolbar. Groups that were switched
    // off must be gone from it, not merely disabled.
    CEditToolBar* bar = control->GetFrame()->GetToolBar();
    EXPECT_EQ(bar->FindById(WxId(ID_ZOOM_IN)), nullptr);
    EXPECT_EQ(bar->FindById(WxId(ID_FILE_PRINT)), nullptr);
    EXPECT_NE(bar->FindById(WxId(ID_NEXT_PAGE)), nullptr);
    EXPECT_EQ(bar->GetStatusText(), "Page 1 / 3"); // the status edit keeps its text
}

// 57 stands for a count unlike both the starting value and the reset value 1. OK must leave it
// alone, and the reset must change the application object as well as the stored setting.
TEST_F(ControlWindow, HitCountResetWritesOne) {
    CActiveXDocControl* control = Open(ThreePages());
    ASSERT_NE(control, nullptr);
    ThePalometApp().m_nHitCount = 57;
    // The count is shown in a field the user cannot change; OK stores nothing.
    wxString shown;
    bool editable = true;
    m_hook.answer = [&](wxDialog* dialog) {
        if (auto* field = dynamic_cast<wxTextCtrl*>(dialog->FindWindow(1000))) {
            shown = field->GetValue();
            editable = field->IsEditable();
        }
        return int{wxID_OK};
    };
    Command(control, ID_HIT_COUNT);
    EXPECT_EQ(shown, "57");
    EXPECT_FALSE(editable);
    EXPECT_EQ(ThePalometApp().m_nHitCount, 57);
    // The reset is signalled by the dialog's result, so returning the reset id is all that a press
    // on the button has to do here.
    m_hook.answer = [](wxDialog*) { return int{CHitCountDlg::kResetId}; };
    Command(control, ID_HIT_COUNT);
    EXPECT_EQ(ThePalometApp().m_nHitCount, 1);
    EXPECT_EQ(Preference("USPTO_HitCount"), "1");
}

// Reads the information dialog for page 2, then checks how the busy flag affects menus and
// toolbar. Moving to the second page first keeps the page number from matching a field that was
// simply left at 1.
TEST_F(ControlWindow, ImageInformationAndBusyMenus) {
    CActiveXDocControl* control = Open(ThreePages());
    ASSERT_NE(control, nullptr);
    Command(control, ID_NEXT_PAGE);
    wxString format, page, of;
    // The fields are copied out while the dialog exists; once the command has returned the dialog
    // may be gone.
    m_hook.answer = [&](wxDialog* dialog) {
        if (auto* info = dynamic_cast<CFileInfoDlg*>(dialog)) {
            format = info->FieldText(1002);
            page = info->FieldText(1012);
            of = info->FieldText(1013);
        }
        return int{wxID_OK};
    };
    Command(control, ID_IMAGE_INFO);
    EXPECT_EQ(format, "TIFF, CCITT, group 4.");
    EXPECT_EQ(page, "2");
    EXPECT_EQ(of, "3");

    // Image Information, as its menus ask: only when idle.
    auto infoEnabled = [&] {
        // An update event that no handler touches would still answer GetEnabled. GetSetEnabled
        // tells whether a handler really decided, so a lost update rule cannot pass as "enabled".
        wxUpdateUIEvent update(WxId(ID_IMAGE_INFO));
        control->GetFrame()->GetEventHandler()->ProcessEvent(update);
        EXPECT_TRUE(update.GetSetEnabled()) << "no update rule answered for Image Information";
        return update.GetEnabled();
    };
    EXPECT_TRUE(infoEnabled());
    ThePalometApp().m_bBusy = true;
    EXPECT_FALSE(infoEnabled());
    ThePalometApp().m_bBusy = false;

    CEditToolBar* bar = control->GetFrame()->GetToolBar();
    control->UpdateCommands();
    EXPECT_TRUE(bar->GetToolEnabled(WxId(ID_PREF_MENU)));
    ThePalometApp().m_bBusy = true;
    // The busy flag is set directly on the application object, so the toolbar learns of it only
    // through this call.
    control->UpdateCommands();
    EXPECT_FALSE(bar->GetToolEnabled(WxId(ID_PREF_MENU)));
    EXPECT_FALSE(bar->GetToolEnabled(WxId(ID_CLIPBOARD_MENU)));
    ThePalometApp().m_bBusy = false;
}

TEST_F(ControlWindow, DisplayOptionsAndNewFeaturesWriteTheirValues) {
    CActiveXDocControl* control = Open(ThreePages());
    ASSERT_NE(control, nullptr);
    // Chooses in the dialog and closes it as its "Save Settings" button does (the dialog is
    // never shown, so the button's own EndModal cannot run).
    auto saveWith = [](int style, int speed) {
        // The values are captured by copy because the returned function runs later, when the
        // parameters of the outer one no longer exist.
        return [style, speed](wxDialog* dialog) {
            auto* settings = dynamic_cast<CDisplaySettingsDlg*>(dialog);
            if (!settings)
                return int{wxID_CANCEL};
            settings->SetValues(style, speed);
            settings->SaveSettings();
            return int{wxID_OK};
        };
    };
    // Style 3 fits the page to the window's height, and the open view follows at once, without a
    // new document.
    m_hook.answer = saveWith(3, 2);
    Command(control, ID_DISPLAY_OPTIONS);
    EXPECT_EQ(Preference("Display_Style"), "3");
    EXPECT_EQ(Preference("Slide_Delay"), "2");
    EXPECT_EQ(control->GetFrame()->GetActiveView()->GetImageWindow()->GetZoomMode(), kZoomFitHeight);

    // The values are written once, by "Save Settings": with no speed chosen the stored delay is
    // left as it is, even one the program cannot read.
    {
        // The key lives in a block of its own, so it is closed before the dialog writes to the
        // same place.
        settings::Key key;
        ASSERT_EQ(settings::Key::Open(settings::Hive::CurrentUser, CPalometApp::kPreferencesKey, key),
                  settings::Status::Ok);
        ASSERT_EQ(key.SetString("Slide_Delay", "medium"), settings::Status::Ok);
    }
    // A speed of -1 stands for "no speed chosen". The style is written, while the delay keeps the
    // word "medium" put there just before; had it been written, the word would be gone.
    m_hook.answer = saveWith(4, -1);
    Command(control, ID_DISPLAY_OPTIONS);
    EXPECT_EQ(Preference("Display_Style"), "4");
    EXPECT_EQ(Preference("Slide_Delay"), "medium");

    // "Defaults" chooses the dynamic style at medium speed; Cancel keeps what is stored.
    m_hook.answer = [](wxDialog* dialog) {
        if (auto* settings = dynamic_cast<CDisplaySettingsDlg*>(dialog)) {
            // A command event travels from the button up to its parents, so the dialog's own
            // handler for "Defaults" runs just as after a real click.
            wxCommandEvent click(wxEVT_BUTTON, CDisplaySettingsDlg::kDefaultsId);
            settings->FindWindow(CDisplaySettingsDlg::kDefaultsId)->GetEventHandler()->ProcessEvent(click);
            EXPECT_EQ(settings->GetStyle(), 6);
            EXPECT_EQ(settings->GetSpeed(), 1);
        }
        return int{wxID_CANCEL};
    };
    Command(control, ID_DISPLAY_OPTIONS);
    // The dialog held style 6 when it was cancelled, yet the stored 4 remains.
    EXPECT_EQ(Preference("Display_Style"), "4");

    // Starts as "No" and becomes "Yes" once the dialog has been answered with OK.
    EXPECT_EQ(Preference("Initial_Help"), "No");
    m_hook.answer = [](wxDialog*) { return int{wxID_OK}; };
    Command(control, ID_NEW_FEATURES);
    EXPECT_EQ(Preference("Initial_Help"), "Yes");
}

TEST_F(ControlWindow, NewFeaturesShowsThreePicturesBesideTheirLines) {
    CNewFeaturesDlg dialog(m_frame);
    // Shown without going modal, because the positions compared below exist only after the layout
    // has run, and a modal dialog would be answered by the hook before that.
    dialog.Show();
    std::vector<wxStaticText*> lines;
    for (wxWindow* child : dialog.GetChildren())
        if (auto* text = dynamic_cast<wxStaticText*>(child))
            lines.push_back(text);
    ASSERT_EQ(lines.size(), std::size(kNewFeatureLines));
    const std::pair<const char*, std::size_t> pictures[] = {{"USERPREF", 5}, {"LENT", 6}, {"BRV", 7}};
    for (auto [name, line] : pictures) {
        auto* bitmap = dynamic_cast<wxStaticBitmap*>(wxWindow::FindWindowByName(name, &dialog));
        ASSERT_NE(bitmap, nullptr) << name;
        EXPECT_TRUE(bitmap->GetBitmap().IsOk()) << name;
        // Beside its line: left of it, and level with it.
        const wxRect picture = bitmap->GetRect(), text = lines[line]->GetRect();
        EXPECT_LT(picture.GetRight(), text.GetLeft()) << name;
        // The vertical centre of the picture must fall between the top and bottom of its text.
        // Comparing the tops would fail for a picture taller than one line.
        const int middle = picture.GetTop() + picture.GetHeight() / 2;
        EXPECT_TRUE(middle >= text.GetTop() && middle <= text.GetBottom())
            << name << " stands at " << middle << ", its line from " << text.GetTop() << " to "
            << text.GetBottom();
    }
    dialog.Hide();
}

// Fixes the content and the order of both popup menus, and checks that the how-to command answers
// with an information message.
TEST_F(ControlWindow, PopupMenusHoldTheirCommandsInOrder) {
    CActiveXDocControl* control = Open(ThreePages());
    ASSERT_NE(control, nullptr);
    // Translates wxWidgets ids back to command ids and deletes the menu: a menu that is attached
    // to no menu bar or parent belongs to whoever asked for it.
    auto ids = [](wxMenu* menu) {
        std::vector<int> out;
        for (wxMenuItem* item : menu->GetMenuItems())
            out.push_back(CommandOf(item->GetId()));
        delete menu;
        return out;
    };
    EXPECT_EQ(ids(control->GetFrame()->CreatePrefMenu()),
              (std::vector<int>{ID_PRINT_OPTIONS, ID_SAVE_OPTIONS, ID_DISPLAY_OPTIONS, ID_HIT_COUNT,
                                ID_CUSTOMIZE_TOOLBAR, ID_IMAGE_INFO, ID_NEW_FEATURES, ID_ABOUT}));
    EXPECT_EQ(ids(control->GetFrame()->CreateClipboardMenu()),
              (std::vector<int>{ID_CLIPBOARD_HOWTO, ID_CANCEL_REGION, ID_REGION_RECTANGLE, ID_REGION_ROUNDED,
                                ID_REGION_ELLIPSE, ID_REGION_FREEHAND, ID_REGION_POLYGON, ID_COPY_REGION,
                                ID_COPY_IMAGE}));
    Command(control, ID_CLIPBOARD_HOWTO);
    ASSERT_EQ(m_messages.shown.size(), 1u);
    EXPECT_EQ(m_messages.shown[0].icon, desktop::Icon::Information);
    // rfind with position 0 looks only at the beginning of the string, so this means "starts with"
    // and leaves the rest of the help text free to change.
    EXPECT_EQ(m_messages.shown[0].text.rfind("You can copy a PART or the ENTIRE image", 0), 0u);
}

// The document is a TIFF with a compression the control declines. Exactly one message may appear,
// and the window stays open with an empty view.
TEST_F(ControlWindow, RefusedFormatShowsItsMessage) {
    const auto path = m_dir / "lzw.tif";
    viewertest::WriteTiff(path, {COMPRESSION_LZW, PHOTOMETRIC_RGB, 3, 8});
    CActiveXDocControl* control = Open(path);
    ASSERT_NE(control, nullptr);
    ASSERT_EQ(m_messages.shown.size(), 1u);
    EXPECT_EQ(m_messages.shown[0].text, "Sorvia does not support LZW TIFF and GIF.");
    EXPECT_FALSE(control->GetFrame()->GetActiveView()->GetImageWindow()->HasImage());
}

TEST_F(ControlWindow, HostReportsAnUnregisteredControl) {
    // Undoes the registration from SetUp, so the ProgID can no longer be found when the host tries
    // to create its control.
    component::UnregisterLibrary(SORVIAXF_LIBRARY);
    // Made with new and ended by Destroy, because a top-level window is deleted by the event loop
    // and not by its scope.
    auto* host = new HostFrame;
    EXPECT_FALSE(host->CreateControl());
    ASSERT_EQ(m_messages.shown.size(), 1u);
    // The message names the command that registers the component built beside the host.
    EXPECT_EQ(m_messages.shown[0].text.rfind(HostFrame::kNoHandlerMessage, 0), 0u);
    EXPECT_NE(m_messages.shown[0].text.find("regcomponent " + std::filesystem::path(SORVIAXF_LIBRARY)
                                                                 .lexically_normal()
                                                                 .string()),
              std::string::npos)
        << m_messages.shown[0].text;
    host->Destroy();
}

// Uses the real host window in place of the fixture's frame. The hook and the sink from SetUp
// still apply, so the properties dialog is answered as well.
TEST_F(ControlWindow, HostReloadAndProperties) {
    auto* host = new HostFrame;
    ASSERT_TRUE(host->CreateControl());
    host->Open(ThreePages().string());
    host->Show();
    Flush();
    EXPECT_EQ(host->ReadyState(), 4);
    auto* control = dynamic_cast<CActiveXDocControl*>(host->ControlWindow());
    ASSERT_NE(control, nullptr);
    // Leaves page 1 so that the reload has something to reset; otherwise "Page 1 / 3" would prove
    // nothing.
    Command(control, ID_NEXT_PAGE);
    host->Reload();
    Flush();
    EXPECT_EQ(control->GetFrame()->GetStatusText(), "Page 1 / 3");
    EXPECT_EQ(control->GetFrame()->GetActiveView()->m_nCurrentPage, 1);
    // The file changed to a single page between the two loads.
    viewertest::WriteTiff(m_dir / "g4-3pages.tif", viewertest::kG4, 1);
    // The same path now holds one page, and the text changes to the single-image form "Image 1/1"
    // with paging off. This shows that the file is read anew and that the page count of the first
    // load is not kept.
    host->Reload();
    Flush();
    EXPECT_EQ(control->GetFrame()->GetStatusText(), "Image 1/1");
    EXPECT_FALSE(control->GetFrame()->GetActiveView()->m_bMultiPage);
    host->ShowProperties();
    ASSERT_FALSE(m_hook.seen.empty());
    EXPECT_EQ(m_hook.seen.back(), "General");
    // Closes the host inside the test and lets the event loop delete it, so its control is gone
    // before TearDown removes the folder with the document.
    host->Close(true);
    Flush();
}

// Runs the GUI until the control's transfer has ended with "100% complete"; false only when
// the wait runs into the hang limit.
bool ArrivesComplete(CActiveXDocControl* control) {
    // Waits for two things, because either alone can be true too early: the transfer may have
    // stopped before the final text is written, and the text may still be left from an earlier
    // document. A caller that loads a second document therefore clears the status text first.
    const testsupport::HangGuard guard;
    while (control->GetControl().m_dataPath.Running() ||
           control->GetFrame()->GetStatusText() != "100% complete") {
        if (guard.Expired())
            return false;
        // Yield lets the transfer's events and timers run, and the short sleep keeps the wait from
        // using a whole processor.
        wxTheApp->Yield(true);
        wxMilliSleep(5);
    }
    return true;
}

// A SRC naming a web address arrives over the network data path: its progress texts, then the
// document in the view and "100% complete"; the ready state goes 3 to 4 once.
TEST_F(ControlWindow, WebAddressArrivesOverTheNetwork) {
    officesim::Simulator sim;
    const std::string page = officesim::MakeLabelledG4Tiff("PAGE 1", 1700, 2200);
    sim.Get("/doc.tif", [&](const officesim::Request&) { return officesim::Response::Tiff(page); });
    ASSERT_TRUE(sim.Start());
    CActiveXDocControl* control = Open(sim.BaseUrl() + "/doc.tif");
    ASSERT_NE(control, nullptr);
    ArrivesComplete(control);
    EXPECT_EQ(control->GetFrame()->GetStatusText(), "100% complete");
    // One entry means that state 4 was reported once, although the document arrived in pieces.
    EXPECT_EQ(m_readyStates, (std::vector<int>{4}));
    EXPECT_TRUE(control->GetFrame()->GetActiveView()->GetDocument().HasFile());
    EXPECT_EQ(sim.CountRequests("/doc.tif"), 1u);
}

// Puts a value under the control's preferences key.
void PutPreference(const char* name, const std::string& value) {
    // Create is used where Preference uses Open: it also works when the key does not exist yet. A
    // failed ASSERT in a helper ends the helper and not the calling test, though the test is still
    // marked as failed. The running application object is not told of the new value.
    settings::Key key;
    ASSERT_EQ(settings::Key::Create(settings::Hive::CurrentUser, CPalometApp::kPreferencesKey, key),
              settings::Status::Ok);
    ASSERT_EQ(key.SetString(name, value), settings::Status::Ok);
}

// A display style another window stored while this one was open sizes the next page that
// arrives over the network.
TEST_F(ControlWindow, DisplayStyleStoredElsewhereSizesTheNextPage) {
    officesim::Simulator sim;
    const std::string page = officesim::MakeLabelledG4Tiff("PAGE 1", 1700, 2200);
    sim.Get("/doc.tif", [&](const officesim::Request&) { return officesim::Response::Tiff(page); });
    ASSERT_TRUE(sim.Start());
    CActiveXDocControl* control = Open(sim.BaseUrl() + "/doc.tif");
    ASSERT_NE(control, nullptr);
    ImageWindow* image = control->GetFrame()->GetActiveView()->GetImageWindow();
    auto arrived = [&] { return ArrivesComplete(control); };
    ASSERT_TRUE(arrived()) << "the first page did not arrive";
    EXPECT_EQ(image->GetZoomMode(), kZoomFitWidth); // the registered style 6
    // Written to the store behind the application's back, which is what another window does. The
    // style in memory is still the old one until the next page arrives.
    PutPreference("Display_Style", "2");
    // Removes the "100% complete" of the first page; the wait below would otherwise be over before
    // the second page had begun.
    control->GetFrame()->SetStatusText("");
    // The added query makes this a different address from the first, while the simulator serves it
    // from the same path.
    ASSERT_TRUE(m_control.PutString(CPalometCtrl::kDispSrc, sim.BaseUrl() + "/doc.tif?again"));
    ASSERT_TRUE(arrived()) << "the second page did not arrive";
    // The new style must be both read back into the application object and applied to the view:
    // style 2 stretches the image.
    EXPECT_EQ(ThePalometApp().m_nDisplayStyle, 2);
    EXPECT_EQ(image->GetZoomMode(), kZoomStretch);
}

// Page widths of a TIFF and its hidden neighbours (a temporary file left behind).
std::vector<int> PageWidths(const std::filesystem::path& file) {
    // Opens the file with the viewer's own reader. A file that cannot be opened gives an empty
    // list, so a comparison with the expected widths fails without an exception.
    raster::ViewerDocument document;
    std::vector<int> widths;
    if (document.Open(file) != raster::kOk)
        return widths;
    for (int p = 0; p < document.PageCount(); ++p) {
        raster::ViewerFileInfo info;
        document.Info(p, info);
        widths.push_back(info.width);
    }
    return widths;
}

// Lists names that begin with a dot in this folder alone, without its subfolders. A save that
// leaves its temporary file behind shows up here.
std::vector<std::string> HiddenFiles(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().starts_with("."))
            names.push_back(entry.path().filename().string());
    return names;
}

// Installs an answer to the save file question for the length of a scope. The hook is static and
// the answers capture locals by reference, so it has to be cleared before those locals go. It is
// cleared, not restored: while two of these are alive the newer one answers, and the first to end
// leaves no answer at all.
struct SaveFileAnswer {
    explicit SaveFileAnswer(std::function<int(CVEKView::SaveFileRequest&)> answer) {
        CVEKView::SaveFileHook() = std::move(answer);
    }
    ~SaveFileAnswer() { CVEKView::SaveFileHook() = nullptr; }
};

// Saves a document over the file it is being read from, then again under another name. The second
// page is shown beforehand, so the return to page 1 after the save is visible.
TEST_F(ControlWindow, LocalMultiPageFileIsSavedOverItselfPageByPage) {
    const std::filesystem::path file = ThreePages();
    PutPreference("SAVE_Dir", (m_dir / "save").string());
    // In these tests format 1 writes the TIFF alone, 0 the TIFF and a PDF, and 2 the PDF alone.
    PutPreference("SAVE_Format", "1");
    CActiveXDocControl* control = Open(file);
    ASSERT_NE(control, nullptr);
    CMainFrame* frame = control->GetFrame();
    Command(control, ID_NEXT_PAGE);
    CVEKView::SaveFileRequest seen;
    SaveFileAnswer answer([&](CVEKView::SaveFileRequest& r) {
        // The request is copied before it is changed, so the checks below see what the program
        // offered and not what was chosen.
        seen = r;
        r.chosen = file;
        return int{wxID_OK};
    });
    control->UpdateCommands();
    EXPECT_TRUE(frame->GetToolBar()->GetToolEnabled(WxId(ID_FILE_SAVE)));
    Command(control, ID_FILE_SAVE);
    EXPECT_EQ(seen.title, "Saveas TIFF");
    EXPECT_EQ(seen.offered, m_dir / "save" / "g4-3pages");
    EXPECT_TRUE(seen.tiffOnly);
    // The widths show that all three pages are there and in order, although source and target were
    // the same file.
    EXPECT_EQ(PageWidths(file), (std::vector<int>{1275, 1276, 1277}));
    EXPECT_TRUE(HiddenFiles(m_dir).empty());
    EXPECT_FALSE(std::filesystem::exists(m_dir / "g4-3pages.pdf")) << "TIFF only";
    EXPECT_EQ(frame->GetStatusText(), "Page 1 of 3 ");
    CVEKView* view = frame->GetActiveView();
    EXPECT_EQ(view->m_nCurrentPage, 1);
    // Paging to the end reads from the file that has just been replaced, so a view still holding
    // on to the old file would be noticed here.
    Command(control, ID_LAST_PAGE);
    EXPECT_EQ(view->GetImageWindow()->GetImage().Width(), 1277) << "the replaced file pages on";
    EXPECT_FALSE(ThePalometApp().m_bBusy);

    // TIFF and PDF, a name without extension: the TIFF filter adds ".tif".
    PutPreference("SAVE_Format", "0");
    // Takes over from the first answer, which is still in scope. The chosen name has no extension,
    // and the file is expected as "copy.tif" with "copy.pdf" beside it.
    SaveFileAnswer copy([&](CVEKView::SaveFileRequest& r) {
        r.chosen = m_dir / "save" / "copy";
        return int{wxID_OK};
    });
    Command(control, ID_FILE_SAVE);
    EXPECT_EQ(PageWidths(m_dir / "save" / "copy.tif"), (std::vector<int>{1275, 1276, 1277}));
    EXPECT_TRUE(std::filesystem::exists(m_dir / "save" / "copy.pdf"));
    EXPECT_EQ(view->GetDocument().GetPathName(), file) << "the view keeps its own file";
}

// A cancelled save reports itself in the status text. is_empty throws for a folder that does not
// exist, so the check also relies on the save folder being made before the question is asked.
TEST_F(ControlWindow, CancelledSaveWritesNothing) {
    PutPreference("SAVE_Dir", (m_dir / "save").string());
    CActiveXDocControl* control = Open(ThreePages());
    ASSERT_NE(control, nullptr);
    SaveFileAnswer answer([](CVEKView::SaveFileRequest&) { return int{wxID_CANCEL}; });
    Command(control, ID_FILE_SAVE);
    EXPECT_EQ(control->GetFrame()->GetStatusText(), "Save Cancelled..");
    EXPECT_TRUE(std::filesystem::is_empty(m_dir / "save"));
}

// A single image is not limited to TIFF, so the request allows other filters; filter 1 gives a PNG
// and adds ".png". Unlike the saved copy of a multi-page file, the new file becomes the document
// the view shows.
TEST_F(ControlWindow, SingleImageSavedAsPngBecomesTheShownFile) {
    const auto path = m_dir / "one.tif";
    // One page of 200 by 100 pixels; the width of 200 identifies it again in the PNG.
    viewertest::WriteTiff(path, viewertest::kG4, 1, 200, 100);
    PutPreference("SAVE_Dir", (m_dir / "save").string());
    CActiveXDocControl* control = Open(path);
    ASSERT_NE(control, nullptr);
    SaveFileAnswer answer([&](CVEKView::SaveFileRequest& r) {
        EXPECT_FALSE(r.tiffOnly);
        r.chosen = m_dir / "save" / "one";
        r.filter = 1;
        return int{wxID_OK};
    });
    Command(control, ID_FILE_SAVE);
    EXPECT_EQ(PageWidths(m_dir / "save" / "one.png"), std::vector<int>{200});
    EXPECT_FALSE(std::filesystem::exists(m_dir / "save" / "one.pdf")) << "only a TIFF becomes a PDF";
    EXPECT_EQ(control->GetFrame()->GetActiveView()->GetDocument().GetPathName(), m_dir / "save" / "one.png");
}

// Starts from values that differ from the defaults, so each default written by the dialog can be
// told from a value that was never touched.
TEST_F(ControlWindow, SaveOptionsSettingsWriteTheDialogsValues) {
    PutPreference("SAVE_Dir", (m_dir / "elsewhere").string());
    PutPreference("SAVE_Direct", "Yes");
    CActiveXDocControl* control = Open(ThreePages());
    ASSERT_NE(control, nullptr);
    wxString okLabel;
    // One function answers two nested dialogs. ModifyFormat opens the format dialog from inside
    // the answer for Save Options, so this function is entered a second time before the first call
    // has returned, and the format dialog has to be recognized there.
    m_hook.answer = [&](wxDialog* dialog) {
        if (auto* format = dynamic_cast<CSaveFormatDlg*>(dialog)) {
            format->SetFormat(2);
            return int{wxID_OK};
        }
        auto* options = dynamic_cast<CSaveOptionsDlg*>(dialog);
        if (!options)
            return int{wxID_CANCEL};
        // The same dialog serves saving and settings; the label on its OK button shows that it was
        // opened for settings.
        okLabel = options->OkButton()->GetLabel();
        options->ShowDefaults();
        options->ModifyFormat();
        return int{wxID_OK};
    };
    Command(control, ID_SAVE_OPTIONS);
    EXPECT_EQ(okLabel, "Save Settings");
    EXPECT_EQ(Preference("SAVE_Format"), "2");
    EXPECT_EQ(Preference("SAVE_Dir"), CPalometApp::DefaultSaveDir());
    EXPECT_EQ(Preference("SAVE_Direct"), "No");
    EXPECT_EQ(Preference("SAVE_Range"), "1") << "no patent: the current page";
    EXPECT_EQ(Preference("SAVE_Style"), "1");
    EXPECT_EQ(Preference("SAVE_ViewFormat"), "1") << "PDF only opens the PDF";
    // The settings mode must be off again, or the next real save would find the dialog still in
    // it.
    EXPECT_FALSE(ThePalometApp().m_bSettingsMode);
}

// True when `window` or one of its children is a static text reading `label`.
bool ShowsText(wxWindow* window, const wxString& label) {
    // Compares the whole label and then searches the children depth first, so a text nested in
    // panels is found too.
    if (auto* text = dynamic_cast<wxStaticText*>(window); text && text->GetLabel() == label)
        return true;
    for (wxWindow* child : window->GetChildren())
        if (ShowsText(child, label))
            return true;
    return false;
}

// Modify Folder opens the folder dialog at the stored save folder; its OK writes the folder and
// the separate-folder choice at once (even when Save Options is then cancelled) and shows the
// folder, its Cancel changes nothing.
TEST_F(ControlWindow, ModifyFolderWritesTheChosenFolderAtOnce) {
    const std::filesystem::path before = m_dir / "before";
    std::filesystem::create_directories(before);
    PutPreference("SAVE_Dir", before.string());
    PutPreference("SAVE_Seperate", "No");
    CActiveXDocControl* control = Open(ThreePages());
    ASSERT_NE(control, nullptr);
    // The cancelled case has to come first: both cases expect the folder dialog to start at
    // `before`, and the accepted one changes the stored folder for good.
    const struct {
        const char* name;
        int answer;
        std::filesystem::path dir;
        const char* separate;
    } cases[] = {
        {"cancel", wxID_CANCEL, before, "No"},
        {"ok", wxID_OK, m_dir / "chosen", "Yes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset for each case, since the flag lives in the application object and is expected to
        // be set by the accepted case alone.
        ThePalometApp().m_bFolderChanged = false;
        bool labelled = false;
        wxString start, shown;
        m_hook.seen.clear();
        m_hook.answer = [&](wxDialog* dialog) {
            if (dialog->GetTitle() == "Save Directory Selection") {
                // The folder dialog's edit box, in which a path can be typed.
                auto* edit = dynamic_cast<wxTextCtrl*>(dialog->FindWindow(14148));
                if (!edit)
                    return int{wxID_CANCEL};
                labelled = ShowsText(dialog, "Your Current Save Directory:");
                // The starting folder is read before the new one is typed over it.
                start = edit->GetValue();
                edit->SetValue((m_dir / "chosen").string());
                return c.answer;
            }
            auto* options = dynamic_cast<CSaveOptionsDlg*>(dialog);
            if (!options)
                return int{wxID_CANCEL};
            // Ticked without its own write: only the folder's OK stores it.
            static_cast<wxCheckBox*>(options->FindWindow(1130))->SetValue(true);
            wxWindow* button = options->FindWindow(32985 - 30000);
            // The event names the button as its source, as a real click would, so a handler that
            // looks at the event object finds it. The call returns after the nested folder dialog
            // has been answered.
            wxCommandEvent click(wxEVT_BUTTON, button->GetId());
            click.SetEventObject(button);
            button->GetEventHandler()->ProcessEvent(click);
            shown = static_cast<wxTextCtrl*>(options->FindWindow(1151))->GetValue();
            // Save Options itself is cancelled in both cases, so whatever has changed in the store
            // was written by the folder dialog's OK.
            return int{wxID_CANCEL};
        };
        Command(control, ID_SAVE_OPTIONS);
        // The function refers to variables of this loop pass, so it is removed before they go out
        // of scope.
        m_hook.answer = nullptr;
        // Two dialogs, the options first and the folder dialog inside it. A missing second title
        // would mean that the button had not opened anything.
        ASSERT_EQ(m_hook.seen.size(), 2u);
        EXPECT_EQ(m_hook.seen[1], "Save Directory Selection");
        EXPECT_TRUE(labelled);
        EXPECT_EQ(start, before.string());
        EXPECT_EQ(shown, c.dir.string());
        EXPECT_EQ(Preference("SAVE_Dir"), c.dir.string());
        EXPECT_EQ(Preference("SAVE_Seperate"), c.separate);
        EXPECT_EQ(ThePalometApp().m_strSaveDir, c.dir.string());
        EXPECT_EQ(ThePalometApp().m_bFolderChanged, c.answer == wxID_OK);
    }
}

// Calls `watch` for each slide of a playback, from inside the running command. The hook is static,
// so it is cleared with the scope, before the variables that the function captured are destroyed.
struct SlideWatch {
    explicit SlideWatch(std::function<void(CVEKView&)> watch) { CVEKView::SlideHook() = std::move(watch); }
    ~SlideWatch() { CVEKView::SlideHook() = nullptr; }
};

// A slide pause longer than the test may run: only closing the window can end the playback.
constexpr int kEndlessSlideDelay = 24 * 3600; // seconds

// The guard of a wait that nothing but a hang prolongs, for a wait the test cannot leave from
// inside (a window's pause whose window is gone): at the hang limit it fails the test, saying
// what did not happen, and ends the program, as ctest would a little later without the reason.
class HangExit {
public:
    // The timer fires from the event loop, and the pause being guarded keeps that loop turning.
    // Its handler captures `this`, so the object has to stay where it was made. _Exit runs no
    // destructors and flushes no streams, which is why stdout is flushed by hand after the failure
    // has been reported.
    explicit HangExit(std::string what) : m_what(std::move(what)) {
        m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            ADD_FAILURE() << m_what;
            std::fflush(stdout);
            std::_Exit(1);
        });
        // The timer takes whole milliseconds, so the shared limit is converted first. It is a
        // one-shot timer and ends with this object when the guarded call returns in time.
        m_timer.StartOnce(static_cast<int>(std::chrono::milliseconds(testsupport::kHangLimit).count()));
    }

private:
    std::string m_what;
    wxTimer m_timer;
};

// Plays a local document to its end and then stops a second run half-way. The play command returns
// when the playback is over, so the texts gathered by the watch are complete on the next line.
TEST_F(ControlWindow, LocalPlaybackShowsEverySlideAndStops) {
    PutPreference("Slide_Delay", "0");
    CActiveXDocControl* control = Open(ThreePages());
    ASSERT_NE(control, nullptr);
    // The delay was stored after the application object had read its settings, so they are read
    // again here; otherwise the playback would use the earlier delay.
    ThePalometApp().ReadDisplayPreferences();
    CMainFrame* frame = control->GetFrame();
    CVEKView* view = frame->GetActiveView();
    std::vector<wxString> texts;
    {
        SlideWatch watch([&](CVEKView&) { texts.push_back(frame->GetStatusText()); });
        Command(control, ID_PLAYBACK_PLAY);
    }
    // Page 1 is already on the screen, so the slides begin at page 2. When they run out the view
    // returns to page 1 with the ordinary page text.
    EXPECT_EQ(texts, (std::vector<wxString>{"Page 2/3-SLIDE", "Page 3/3-SLIDE"}));
    EXPECT_EQ(frame->GetStatusText(), "Page 1 of 3");
    EXPECT_FALSE(view->m_bPlayback || view->m_bPlaying || ThePalometApp().m_bBusy);

    // Stop on the second slide keeps it; Stop is enabled while playing, Play is not.
    bool stopEnabled = false, playEnabled = true;
    {
        // Stop is sent from inside the slide for page 2, the first of this run. Page 3 is then not
        // shown, and the view remains on page 2 instead of returning to page 1.
        SlideWatch watch([&](CVEKView&) {
            control->UpdateCommands();
            stopEnabled = frame->GetToolBar()->GetToolEnabled(WxId(ID_PLAYBACK_STOP));
            playEnabled = frame->GetToolBar()->GetToolEnabled(WxId(ID_PLAYBACK_PLAY));
            Command(control, ID_PLAYBACK_STOP);
        });
        Command(control, ID_PLAYBACK_PLAY);
    }
    EXPECT_TRUE(stopEnabled);
    EXPECT_FALSE(playEnabled);
    EXPECT_EQ(view->m_nCurrentPage, 2);
    EXPECT_EQ(view->m_nStopPage, 2);
    EXPECT_EQ(frame->GetStatusText(), "Page 2/3-SLIDE");
}

// Closes the control during the pause between two slides. With a pause of a whole day, the command
// can return in time only if the closing ends it.
TEST_F(ControlWindow, ClosingDuringPlaybackEndsIt) {
    PutPreference("Slide_Delay", "2");
    CActiveXDocControl* control = Open(ThreePages());
    ASSERT_NE(control, nullptr);
    ThePalometApp().ReadDisplayPreferences();
    // Set after the preferences have been read, because reading them would replace it with the
    // stored delay.
    ThePalometApp().m_nSlideDelay = kEndlessSlideDelay;
    int slides = 0;
    SlideWatch watch([this, &slides](CVEKView&) {
        ++slides;
        // The release is queued and not done here: the watch is called from the view's own
        // playback code, and destroying the view on the spot would pull it away from under that
        // code. The queued call runs once the pause handles events.
        wxTheApp->CallAfter([this] { m_control.Release(); });
    });
    const HangExit guard("closing the window did not end the playback's pause");
    Command(control, ID_PLAYBACK_PLAY);
    // One slide means that the playback did not go on after the release. From here on the control
    // is gone, so the checks use only local values and the application object.
    EXPECT_EQ(slides, 1);
    EXPECT_FALSE(ThePalometApp().m_bBusy);
}

// The program's path holds a space and an apostrophe, which a shell would split or misread. The
// script writes its own path into a marker file, so its appearance proves that the program was
// started.
TEST_F(ControlWindow, ProgramsStartWithoutAShell) {
    CActiveXDocControl* control = Open(ThreePages());
    ASSERT_NE(control, nullptr);
    const std::filesystem::path folder = m_dir / "my programs";
    std::filesystem::create_directories(folder);
    const std::filesystem::path program = folder / "it's brevant";
    const std::filesystem::path marker = m_dir / "started";
    {
        std::FILE* f = std::fopen(program.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fprintf(f, "#!/bin/sh\necho \"$0\" > '%s'\n", marker.c_str());
        // The script has to be closed before it is run: Linux refuses to execute a file that is
        // still open for writing.
        std::fclose(f);
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    }
    ThePalometApp().m_strBrevantInstallDir = program.string();
    Command(control, ID_OPEN_BREVANT);
    // The program runs as a process of its own, so its marker is polled for. No events are needed
    // here, and sleeping is enough.
    const testsupport::HangGuard guard;
    while (!std::filesystem::exists(marker) && !guard.Expired())
        wxMilliSleep(10);
    EXPECT_TRUE(std::filesystem::exists(marker)) << "the program was not started";
    EXPECT_TRUE(m_messages.shown.empty());

    // With both install paths empty, one command does nothing and the other reports the failure.
    // The silent one runs first, so that the list of messages is still empty when it is checked.
    ThePalometApp().m_strBrevantInstallDir.clear();
    ThePalometApp().m_strLentaraInstallDir.clear();
    Command(control, ID_OPEN_LENTARA); // fails silently
    EXPECT_TRUE(m_messages.shown.empty());
    Command(control, ID_OPEN_BREVANT);
    ASSERT_EQ(m_messages.shown.size(), 1u);
    EXPECT_EQ(m_messages.shown[0].text, "Could not Locate Brevant. Please Re-install Sorvia");
}

// The two tools exclude each other: choosing one releases the other, and choosing the active one
// again releases it.
TEST_F(ControlWindow, ToolbarShowsTheActiveToolPressed) {
    CActiveXDocControl* control = Open(ThreePages());
    ASSERT_NE(control, nullptr);
    wxToolBar* bar = control->GetFrame()->GetToolBar();
    const int tools[] = {ID_PAN_TOOL, ID_ZOOM_REGIONAL};
    // Returns those of the two tools whose buttons are down, after the toolbar has been brought up
    // to date. Comparing the whole list also catches two buttons pressed at once.
    auto pressed = [&] {
        control->UpdateCommands();
        std::vector<int> on;
        for (int id : tools)
            if (bar->GetToolState(WxId(id)))
                on.push_back(id);
        return on;
    };
    EXPECT_EQ(pressed(), std::vector<int>{});
    Command(control, ID_PAN_TOOL);
    EXPECT_EQ(pressed(), std::vector<int>{ID_PAN_TOOL});
    Command(control, ID_ZOOM_REGIONAL);
    EXPECT_EQ(pressed(), std::vector<int>{ID_ZOOM_REGIONAL});
    // A zoom step leaves the tool as it was.
    Command(control, ID_ZOOM_IN);
    EXPECT_EQ(pressed(), std::vector<int>{ID_ZOOM_REGIONAL});
    Command(control, ID_ZOOM_REGIONAL);
    EXPECT_EQ(pressed(), std::vector<int>{});
}

// The map counts the buttons by picture size. A single entry, 24x24 with 19 buttons, means that no
// button deviates.
TEST_F(ControlWindow, ToolbarButtonsAreTwentyFourPixelsSquare) {
    CActiveXDocControl* control = Open(ThreePages());
    ASSERT_NE(control, nullptr);
    CEditToolBar* bar = control->GetFrame()->GetToolBar();
    EXPECT_EQ(bar->GetButtonSize(), 24);
    EXPECT_EQ(bar->GetToolBitmapSize(), wxSize(24, 24));
    EXPECT_EQ(testsupport::ButtonPictureSizes(*bar), (std::map<std::string, int>{{"24x24", 19}}));
}

// Each button has a text of two parts with a line feed between them. The part after it becomes the
// tooltip, wxWidgets' short help, and the part before it the status bar prompt, the long help.
TEST_F(ControlWindow, ToolTipIsTheTextAfterTheLineFeed) {
    CActiveXDocControl* control = Open(ThreePages());
    ASSERT_NE(control, nullptr);
    wxToolBar* bar = control->GetFrame()->GetToolBar();
    const struct {
        int id;
        const char *tip, *prompt;
    } cases[] = {
        {ID_GOTO_PAGE, "Browse to any Page or Section", "GoTo"},
        {ID_PREF_MENU, "User Preferences", "Pref"},
        {ID_ABORT, "Abort the current image download or a lengthy saving", "Abort"},
        {ID_PLAYBACK_PLAY, "Plays all images in this Patent as a Slide Show", "PlayBack"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bar->GetToolShortHelp(WxId(c.id)), c.tip);
        EXPECT_EQ(bar->GetToolLongHelp(WxId(c.id)), c.prompt);
    }
}

// Reads the file as raw bytes; a file that cannot be opened gives an empty string. The binary mode
// matters because the result is searched for a label inside a TIFF.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A patent of the simulated image server, shown as the browser shows it: the control gets the
// address of its first page image and pages through it itself.
class PatentWindow : public ControlWindow {
protected:
    static constexpr const char* kNumber = "5146634";

    // Extends the base setup with a simulated server. The documents are configured first, then the
    // handlers registered, then the server started, because the host map needs the port that is
    // known only after the start.
    void SetUp() override {
        ControlWindow::SetUp();
        {
            // The server's threads read this configuration too, so it is changed under the lock,
            // and the lock ends with the block. The section starts give these ranges for twelve
            // pages: front page 1, drawings 2 to 5, specifications 6 to 9, claims 10 to 12.
            auto lock = m_pages.Lock();
            officesim::UsptoDocument doc;
            doc.pages = 12;
            doc.sections = {{"Front Page", 1}, {"Drawings", 2}, {"Specifications", 6}, {"Claims", 10}};
            m_pages.config.documents[kNumber] = doc;
            m_pages.config.pagesDirectoryFirst = true;
        }
        m_pages.Register(m_sim);
        ASSERT_TRUE(m_sim.Start());
        // Sends each host name the simulator stands for to this machine at its port. The control
        // can then be given the ordinary addresses, and no request leaves the computer.
        std::vector<http::HostMapping> map;
        for (const auto& host : m_sim.Hosts())
            map.push_back(http::HostMapping{host, 0, "127.0.0.1", m_sim.Port()});
        http::SetHostMap(map);
        // Every report dialog is answered with OK; its heading is kept.
        m_hook.answer = [this](wxDialog* dialog) {
            if (auto* heading = dialog->FindWindow(1088))
                m_headings.push_back(static_cast<wxStaticText*>(heading)->GetLabel().ToStdString());
            return wxID_OK;
        };
    }

    // Answers that are being held back are let go first, so that neither the closing control nor
    // the server has to wait for them. The server stops after the control is gone, and the host
    // map is cleared last because it is process-wide.
    void TearDown() override {
        m_pages.ReleaseStalls();
        m_sim.ReleaseStalls();
        ControlWindow::TearDown();
        m_sim.Stop();
        http::SetHostMap({});
    }

    // The address of one page image: page 2 gives "Docid=US5146634&PageNum=2". The control takes
    // the patent and the page from it.
    static std::string PageAddress(int page) {
        return std::string("http://") + officesim::kUsptoImageHost1 + "/.DImg?Docid=US" + kNumber +
               "&PageNum=" + std::to_string(page) + "&IDKey=A1B2C3D4&ImgFormat=tif";
    }

    // Opens page 1 and waits for the index: the view is ready on "FRONT PAGE".
    CActiveXDocControl* OpenPatent(bool loadFirst = false) {
        CActiveXDocControl* control = Open(PageAddress(1), loadFirst);
        if (!control)
            return nullptr;
        // The observer can be attached only once the control exists, so texts from before this
        // line are not in m_statuses.
        Observe(control);
        // Needs both conditions: the index must have been read, and no transfer may be left
        // running. A timeout is recorded as a failure, but the control is still returned, so the
        // test's own checks add to the picture.
        EXPECT_TRUE(WaitFor([&] { return View(control)->IsUsptoDocument() && Idle(control); }));
        return control;
    }

    void Observe(CActiveXDocControl* control) {
        // Adds each status text to a list. Progress texts replace each other quickly in the status
        // bar, so looking there could miss them.
        control->GetControl().GetWebTransfer()->m_onStatus = [this](const std::string& text) {
            m_statuses.push_back(text);
        };
    }

    // Tests the condition before handling any event, so a condition that already holds returns at
    // once. It must therefore describe something that has not happened yet. False means that the
    // hang limit was reached.
    template <typename Pred> static bool WaitFor(Pred pred) {
        const testsupport::HangGuard guard;
        while (!pred()) {
            if (guard.Expired())
                return false;
            wxTheApp->Yield(true);
            wxMilliSleep(2);
        }
        return true;
    }

    static CVEKView* View(CActiveXDocControl* control) { return control->GetFrame()->GetActiveView(); }
    // A transfer that has stopped is not enough; it must also be complete.
    static bool Idle(CActiveXDocControl* control) {
        return !control->GetControl().m_dataPath.Running() && control->GetControl().m_dataPath.Complete();
    }
    static std::string Status(CActiveXDocControl* control) {
        return control->GetFrame()->GetStatusText().ToStdString();
    }
    // Runs a paging command and waits until its page has arrived.
    bool Page(CActiveXDocControl* control, int id) {
        // Relies on the command having started its transfer by the time it returns. Otherwise the
        // completed state of the page before would satisfy the wait immediately.
        Command(control, id);
        return WaitFor([&] { return Idle(control); });
    }

    // The shown image is the simulator's page `page` of the patent, row for row.
    static bool Shows(CActiveXDocControl* control, int page) {
        // Makes the page again from its label and decodes it with the program's own decoder, so
        // the comparison is between pixels and not between files. The sizes are compared first,
        // because std::equal takes the length from the first range alone.
        const std::string tiff =
            officesim::MakeLabelledG4Tiff("US" + std::string(kNumber) + " P" + std::to_string(page));
        raster::Image expected;
        if (raster::Decode(raster::FileFormat::Tiff,
                           {reinterpret_cast<const std::uint8_t*>(tiff.data()), tiff.size()}, 0,
                           expected) != 0)
            return false;
        const raster::Image& shown = View(control)->GetImageWindow()->GetImage();
        return shown.Width() == expected.Width() && shown.Height() == expected.Height() &&
               std::equal(shown.Pixels().begin(), shown.Pixels().end(), expected.Pixels().begin());
    }

    size_t Requests(const std::string& path, const std::string& param = {}, const std::string& value = {}) {
        // Counts under the lock, since the server adds to the list from its own threads. Without
        // `param` each request for the path counts; with it, a request lacking that parameter does
        // not, even if `value` is empty.
        auto lock = m_pages.Lock();
        return std::count_if(m_pages.requests.begin(), m_pages.requests.end(),
                             [&](const officesim::UsptoRequest& r) {
                                 if (r.path != path)
                                     return false;
                                 if (param.empty())
                                     return true;
                                 const auto it = r.params.find(param);
                                 return it != r.params.end() && it->second == value;
                             });
    }

    bool SawStatusStartingWith(const std::string& prefix) const {
        // Progress texts end in a byte count that varies from run to run, so only their beginning
        // is compared, such as "Read 2/12-".
        return std::any_of(m_statuses.begin(), m_statuses.end(),
                           [&](const std::string& s) { return s.rfind(prefix, 0) == 0; });
    }

    // Declared before the simulator that serves it. Members are destroyed in reverse order, so the
    // simulator goes first.
    officesim::UsptoPages m_pages;
    officesim::Simulator m_sim;
    std::vector<std::string> m_statuses;
    // Headings of the report dialogs in order. An empty list at the end means that no transfer was
    // reported as failed.
    std::vector<std::string> m_headings;
};

// The first page's address gives the patent: one index fetch, "FRONT PAGE"; Next reads page 2
// with its progress text and shows it; First, Last and Go To page and section follow, each
// section page fetched once. The ready state went to 4 once, for the first page.
TEST_F(PatentWindow, PagesThroughTwelvePagesAndItsSections) {
    CActiveXDocControl* control = OpenPatent();
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(Status(control), "FRONT PAGE");
    EXPECT_EQ(Requests("/.piw"), 1u);
    EXPECT_TRUE(Shows(control, 1));
    EXPECT_EQ(View(control)->UsptoRuns().pageCount, 12);
    // Sized for patent pages once: Display_Style 6 fits the width, with the pan tool.
    EXPECT_TRUE(control->GetControl().Fitted());
    EXPECT_EQ(View(control)->GetImageWindow()->GetZoomMode(), kZoomFitWidth);
    EXPECT_EQ(View(control)->GetImageWindow()->GetToolType(), ImageWindow::kToolPan);

    ASSERT_TRUE(Page(control, ID_NEXT_PAGE));
    EXPECT_TRUE(SawStatusStartingWith("Request 2/12")) << m_statuses.size();
    EXPECT_TRUE(SawStatusStartingWith("Read 2/12-"));
    EXPECT_EQ(Status(control), "Page 2");
    EXPECT_TRUE(Shows(control, 2));
    EXPECT_TRUE(View(control)->ShownAsTiff());
    // The file behind the view is checked as well as the picture: it must hold the second page's
    // own TIFF, since saving and printing work with a page and not with the screen.
    EXPECT_EQ(officesim::ReadTiffLabel(ReadFile(View(control)->ShownPageFile())), "US5146634 P2");

    ASSERT_TRUE(Page(control, ID_FIRST_PAGE));
    EXPECT_EQ(Status(control), "FRONT PAGE");
    EXPECT_TRUE(Shows(control, 1));
    ASSERT_TRUE(Page(control, ID_LAST_PAGE));
    EXPECT_EQ(Status(control), "LAST PAGE");
    EXPECT_TRUE(Shows(control, 12));
    ASSERT_TRUE(Page(control, ID_PREVIOUS_PAGE));
    EXPECT_EQ(Status(control), "Page 11");

    // Go To page 5.
    m_hook.answer = [](wxDialog* dialog) {
        if (auto* go = dynamic_cast<CGoToPageDlg*>(dialog)) {
            go->GetPageEdit()->SetValue(5);
            return wxID_OK;
        }
        return wxID_CANCEL;
    };
    ASSERT_TRUE(Page(control, ID_GOTO_PAGE));
    EXPECT_EQ(Status(control), "Page 5");
    EXPECT_TRUE(Shows(control, 5));
    // Go To worked out every section's range: each section page once.
    for (const char* section : {"2", "3", "4"})
        EXPECT_EQ(Requests("/.piw", "SectionNum", section), 1u) << section;
    // The last page of a section is one less than the first page of the next: the specifications
    // start at 6, so the drawings, at index 1, end at 5. The claims, at index 3, start at 10.
    EXPECT_EQ(ThePalometApp().m_nSectionFirst[3], 10);
    EXPECT_EQ(ThePalometApp().m_nSectionLast[1], 5);

    // Go To Claims and then Drawings: no section page again.
    for (const auto& [choice, page, text] :
         {std::tuple{4, 10, "Claims - 10"}, std::tuple{2, 2, "Drawings - 2"}}) {
        // The init-capture makes a copy of the structured binding for the function. Choice 4 is
        // the claims and choice 2 the drawings, and each opens at the section's first page.
        m_hook.answer = [choice = choice](wxDialog* dialog) {
            if (auto* go = dynamic_cast<CGoToPageDlg*>(dialog)) {
                go->GetRadio(choice)->SetValue(true);
                return wxID_OK;
            }
            return wxID_CANCEL;
        };
        ASSERT_TRUE(Page(control, ID_GOTO_PAGE));
        EXPECT_EQ(Status(control), text);
        EXPECT_TRUE(Shows(control, page));
    }
    // The counts are still one each: the ranges worked out for the first Go To are used again.
    for (const char* section : {"2", "3", "4"})
        EXPECT_EQ(Requests("/.piw", "SectionNum", section), 1u) << section;
    EXPECT_EQ(Requests("/.piw", "SectionNum", ""), 0u);
    EXPECT_EQ(m_readyStates, (std::vector<int>{4}));
    EXPECT_TRUE(m_headings.empty());
}

// Image Information on a patent's page gives the page among the patent's pages, not the one
// page the image server sent.
TEST_F(PatentWindow, ImageInformationCountsThePatentsPages) {
    // The server sends each page as a file of one page, so the total of 12 can come only from the
    // index.
    CActiveXDocControl* control = OpenPatent();
    ASSERT_NE(control, nullptr);
    wxString page, of;
    m_hook.answer = [&](wxDialog* dialog) {
        if (auto* info = dynamic_cast<CFileInfoDlg*>(dialog)) {
            page = info->FieldText(1012);
            of = info->FieldText(1013);
        }
        return int{wxID_OK};
    };
    // Begins with the page already shown, and pages forward from the second pass on.
    for (const int expected : {1, 2, 3}) {
        if (expected > 1) {
            ASSERT_TRUE(Page(control, ID_NEXT_PAGE));
        }
        Command(control, ID_IMAGE_INFO);
        EXPECT_EQ(page, wxString::Format("%d", expected));
        EXPECT_EQ(of, "12");
    }
}

// A dense page (every row differs) in strips of 64 rows, directory first, as raw bytes.
std::string DensePage() {
    const auto path =
        std::filesystem::temp_directory_path() / ("dense-" + std::to_string(::getpid()) + ".tif");
    // The process number in the name keeps test processes that run side by side from writing to
    // the same file.
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    const int width = 1728, height = 2200;
    testsupport::SetG4PageFields(tif, width, height);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 64);
    // One bit per pixel, rounded up to whole bytes: (1728 + 7) / 8 = 216.
    std::vector<std::uint8_t> row((width + 7) / 8);
    for (int y = 0; y < height; ++y) {
        std::fill(row.begin(), row.end(), 0);
        // The run of pixels moves by 37 with each row and wraps at 1608. Row 1 has 91 pixels from
        // 37 on; row 50 has 94 from 1850 - 1608 = 242 on. The furthest pixel is 1607 + 90 + 22 - 1
        // = 1718, inside the row of 1728. Neighbouring rows differ, so the compression cannot
        // shrink them to almost nothing and the file is long enough to be cut part-way.
        const int start = (y * 37) % (width - 120);
        for (int x = start; x < start + 90 + (y % 23); ++x)
            row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        TIFFWriteScanline(tif, row.data(), y, 0);
    }
    // libtiff writes the directory when the file is closed, so the bytes are read back after this.
    // They are then rearranged with the directory in front, which lets a reader decode the strips
    // that have arrived while the rest is still missing.
    TIFFClose(tif);
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    const auto moved = testsupport::DirectoryFirstTiff(bytes);
    return std::string(moved.begin(), moved.end());
}

// A page whose answer stalls part-way shows the rows that arrived and nothing below; Abort
// reports "READING ABORTED" and the status says so. The page can be read whole afterwards.
TEST_F(PatentWindow, StalledPageShowsItsTopAndAbortReports) {
    const std::string dense = DensePage();
    const std::string first = officesim::MakeLabelledG4Tiff("US" + std::string(kNumber) + " P1");
    // Replaces the usual page handler: page 2 is the dense page, and any other page is the
    // labelled first one.
    m_sim.Get("/.DImg", [&](const officesim::Request& request) {
        return officesim::Response::Tiff(request.Param("PageNum") == "2" ? dense : first);
    });
    CActiveXDocControl* control = OpenPatent();
    ASSERT_NE(control, nullptr);
    officesim::Fault stall;
    // Two fifths of the bytes are sent and then the answer stops. The fault is set after page 1
    // has arrived and applies to one request, so the later attempt at page 2 gets through.
    stall.stallAfter = dense.size() * 2 / 5;
    stall.times = 1;
    m_sim.SetFault("/.DImg", stall);
    Command(control, ID_NEXT_PAGE);
    // Waits for the text with the exact number of bytes sent, which means that everything before
    // the stall has been received.
    ASSERT_TRUE(WaitFor([&] {
        const std::string status = Status(control);
        return status == "Read 2/12-" + std::to_string(*stall.stallAfter);
    }));
    Flush();
    // The rows that arrived are page 2's; the rest is white.
    raster::Image expected;
    ASSERT_EQ(raster::Decode(raster::FileFormat::Tiff,
                             {reinterpret_cast<const std::uint8_t*>(dense.data()), dense.size()}, 0,
                             expected),
              0);
    // Refers to the window's own image and is not a copy: the last comparison of this test uses it
    // again after the page has been read whole.
    const raster::Image& shown = View(control)->GetImageWindow()->GetImage();
    ASSERT_EQ(shown.Height(), expected.Height());
    // Counts the rows from the top that agree with the full page. Two fifths of 2200 rows is about
    // 880, and strips of 64 rows make that about 832; the limits of 300 and 1500 leave room for
    // uneven compression.
    int rows = 0;
    while (rows < shown.Height() && std::memcmp(shown.Row(rows), expected.Row(rows), shown.Stride()) == 0)
        ++rows;
    EXPECT_GT(rows, 300);
    EXPECT_LT(rows, 1500);
    // Starts one strip further down, since the strip in which the data broke off may be partly
    // drawn. From there on each byte must be 0xFF, which is white.
    for (int y = rows + 64; y < shown.Height(); ++y)
        ASSERT_TRUE(std::all_of(shown.Row(y), shown.Row(y) + shown.Stride(), [](std::uint8_t b) {
            return b == 0xFF;
        })) << y;
    // Takes a picture of the screen when the variable names a folder. Ordinary runs skip it.
    if (const char* dir = std::getenv("SORVIA_SHOT_DIR")) {
        EXPECT_EQ(std::system(("import -window root " + std::string(dir) + "/stalled-page.png").c_str()), 0);
    }

    control->UpdateCommands();
    EXPECT_TRUE(control->GetFrame()->GetToolBar()->GetToolEnabled(WxId(ID_ABORT)));
    Command(control, ID_ABORT);
    ASSERT_TRUE(WaitFor([&] { return Idle(control); }));
    EXPECT_EQ(m_headings, (std::vector<std::string>{"READING ABORTED"}));
    EXPECT_EQ(Status(control), "Aborted");
    EXPECT_FALSE(View(control)->ShownAsTiff());
    m_sim.ReleaseStalls();

    // Goes by way of page 1, so that page 2 is requested again as a normal step forward. The
    // single heading from the abort must remain the only one.
    ASSERT_TRUE(Page(control, ID_FIRST_PAGE));
    ASSERT_TRUE(Page(control, ID_NEXT_PAGE));
    EXPECT_EQ(Status(control), "Page 2");
    EXPECT_TRUE(View(control)->ShownAsTiff());
    EXPECT_TRUE(std::equal(shown.Pixels().begin(), shown.Pixels().end(), expected.Pixels().begin()));
    EXPECT_EQ(m_headings.size(), 1u);
}

// Answers that are no page give their reports and leave the patent usable.
TEST_F(PatentWindow, FaultyAnswersGiveTheirReports) {
    CActiveXDocControl* control = OpenPatent();
    ASSERT_NE(control, nullptr);
    // Each case arranges a fault on the server and names what should appear: a report dialog, a
    // message box, or neither where the text is empty.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* heading; // the report dialog's, or empty
        const char* message; // the message box's, or empty
    };
    const Case cases[] = {
        {"cut",
         [&] {
             auto lock = m_pages.Lock();
             m_pages.config.documents[kNumber].pageFaults[2] = "cut";
         },
         "NETWORK  ERROR", ""},
        {"redirect",
         [&] {
             officesim::Fault moved;
             moved.redirectTo = "/moved.tif";
             moved.times = 1;
             m_sim.SetFault("/.DImg", moved);
         },
         "NETWORK  ERROR", ""},
        {"html",
         [&] {
             auto lock = m_pages.Lock();
             m_pages.config.documents[kNumber].pageFaults[2] = "html";
         },
         "", "Invalid Mime Type"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The lock has to end before c.arrange() runs, because two of the arrangements take
            // the same lock themselves.
            auto lock = m_pages.Lock();
            m_pages.config.documents[kNumber].pageFaults.clear();
        }
        m_sim.ClearFaults();
        c.arrange();
        m_headings.clear();
        m_messages.shown.clear();
        ASSERT_TRUE(Page(control, ID_NEXT_PAGE));
        // An empty text marks a kind of report that must not appear or is not looked at in this
        // case.
        if (*c.heading) {
            EXPECT_EQ(m_headings, (std::vector<std::string>{c.heading}));
            EXPECT_EQ(Status(control).rfind("Please use the Arrow Buttons", 0), 0u) << Status(control);
        } else {
            EXPECT_TRUE(m_headings.empty());
        }
        if (*c.message) {
            ASSERT_FALSE(m_messages.shown.empty());
            EXPECT_EQ(m_messages.shown.back().text, c.message);
        }
        // The page being shown must not count as a TIFF after a failed answer, whichever way it
        // failed.
        EXPECT_FALSE(View(control)->ShownAsTiff());
        // Back to page 1 for the next case.
        {
            auto lock = m_pages.Lock();
            m_pages.config.documents[kNumber].pageFaults.clear();
        }
        m_sim.ClearFaults();
        // Succeeds only with the faults cleared, since it fetches a page again. It also shows that
        // the patent can still be paged after each kind of failure.
        ASSERT_TRUE(Page(control, ID_FIRST_PAGE));
        EXPECT_TRUE(Shows(control, 1));
    }
}

// An index page saying "not found": its message and "Error..."; the patent stays unpaged.
TEST_F(PatentWindow, PatentNotFoundOnTheIndex) {
    // Answers the index request with a page that holds no patent. The page image itself still
    // arrives, so the failure comes from the index alone.
    m_sim.Get("/.piw", [](const officesim::Request&) {
        return officesim::Response::Html("<html><body>Patent not found.</body></html>");
    });
    CActiveXDocControl* control = Open(PageAddress(1));
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(WaitFor([&] { return Status(control) == "Error..."; }));
    ASSERT_FALSE(m_messages.shown.empty());
    EXPECT_EQ(m_messages.shown.back().text, std::string(kNotFoundMessage));
    EXPECT_FALSE(View(control)->IsUsptoDocument());
    // Without an index there is no page count, so Next has to be disabled.
    EXPECT_FALSE(IsCommandEnabled(ID_NEXT_PAGE, View(control)->CommandState()));
}

// A control activated after its patent page arrived shows the page's text at once, then reads
// the index.
TEST_F(PatentWindow, ActivatedAfterTheDownloadShowsItsTextAtOnce) {
    // Done by hand and not through Open, because between putting SRC and activating, the page has
    // to arrive over the network, which takes longer than a few rounds of Flush.
    ASSERT_EQ(component::Create("SORVIA.SorviaCtrl.1", m_control), component::CreateStatus::Ok);
    m_control.Advise([this](std::int32_t id, std::span<const component::Value> args) {
        if (id == CPalometCtrl::kDispReadyStateChange && args.size() == 1)
            m_readyStates.push_back(std::get<std::int32_t>(args[0]));
    });
    ASSERT_TRUE(m_control.PutString(CPalometCtrl::kDispSrc, PageAddress(1)));
    // The request shows that the server was asked, and the ready state that the control has the
    // whole page.
    ASSERT_TRUE(WaitFor([&] { return Requests("/.DImg") == 1 && m_readyStates == std::vector<int>{4}; }));
    Flush();
    void* window = nullptr;
    ASSERT_TRUE(m_control.Activate(static_cast<wxWindow*>(m_area), &window));
    auto* control = dynamic_cast<CActiveXDocControl*>(static_cast<wxWindow*>(window));
    ASSERT_NE(control, nullptr);
    m_area->GetSizer()->Add(control, 1, wxEXPAND);
    m_area->Layout();
    // Read before any further event is handled: the text comes from the page's address. The index
    // changes it to "FRONT PAGE" afterwards.
    EXPECT_EQ(Status(control), "Page 1");
    ASSERT_TRUE(WaitFor([&] { return View(control)->IsUsptoDocument(); }));
    EXPECT_EQ(Status(control), "FRONT PAGE");
    EXPECT_TRUE(Shows(control, 1));
}

// The host's reload with another patent's address: the first patent is forgotten, the second
// one's index read.
TEST_F(PatentWindow, ReloadWithAnotherPatentReadsItsIndex) {
    CActiveXDocControl* control = OpenPatent();
    ASSERT_NE(control, nullptr);
    // Leaves page 1, so that the current page of 1 at the end shows the first patent's position
    // was dropped.
    ASSERT_TRUE(Page(control, ID_NEXT_PAGE));
    const component::Value none[] = {};
    component::Value result;
    ASSERT_TRUE(m_control.Invoke(CPalometCtrl::kDispResetState, component::CallKind::Method,
                                 std::span(none, 0), result));
    const std::string other = std::string("http://") + officesim::kUsptoImageHost1 +
                              "/.DImg?Docid=US5146620&PageNum=1&IDKey=A1B2C3D4&ImgFormat=tif";
    ASSERT_TRUE(m_control.PutString(CPalometCtrl::kDispSrc, other));
    // The second index request is the sign that the new patent is being read; the view counts as a
    // patent document already because of the first one.
    ASSERT_TRUE(
        WaitFor([&] { return Requests("/.piw") == 2 && View(control)->IsUsptoDocument() && Idle(control); }));
    EXPECT_EQ(Status(control), "FRONT PAGE");
    // The second patent has 9 pages where the first had 12, so a page count kept from the first
    // would be noticed.
    EXPECT_EQ(View(control)->UsptoRuns().pageCount, 9);
    EXPECT_EQ(View(control)->UsptoRuns().currentPage, 1);
    EXPECT_EQ(officesim::ReadTiffLabel(ReadFile(View(control)->ShownPageFile())), "US5146620 P1");
}

// Closing the host while the control waits for its stalled index page: the wait unwinds, the
// transfer stops without a report, and the control goes once nothing of it is on the stack.
TEST_F(PatentWindow, ClosingTheHostDuringAStalledIndexUnwinds) {
    // The index request is accepted but gets no answer, so the control remains in its wait for it.
    officesim::Fault stall;
    stall.stall = true;
    m_sim.SetFault("/.piw", stall);
    auto* host = new HostFrame;
    ASSERT_TRUE(host->CreateControl(PageAddress(1)));
    host->Open(PageAddress(1));
    host->Show();
    // Becomes null when the host is destroyed. That makes it possible to ask whether the window
    // still exists without touching a deleted object.
    wxWeakRef<HostFrame> alive(host);
    // The close arrives from inside the nested wait for the index, as a click on the window's
    // close box would.
    bool closed = false;
    // A timer is used because it also fires inside the control's own nested wait. It waits until
    // the index has been requested and closes the host once.
    wxTimer closer;
    closer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (alive && !closed && Requests("/.piw") == 1) {
            closed = true;
            alive->Close(true);
        }
    });
    closer.Start(20);
    // The host can go only after the nested wait has returned, so its disappearance shows that the
    // calls have unwound.
    EXPECT_TRUE(WaitFor([&] { return !alive; }));
    closer.Stop();
    Flush();
    EXPECT_TRUE(closed);
    EXPECT_TRUE(m_headings.empty());
    EXPECT_EQ(Requests("/.piw"), 1u);
}

// The labels of a saved TIFF's pages.
std::vector<std::string> SavedLabels(const std::filesystem::path& tiff) {
    // A page whose label cannot be read gives "?", so the list keeps one entry for each page and a
    // bad page shows at its position.
    const std::string bytes = testsupport::ReadFile(tiff);
    std::vector<std::string> labels;
    for (std::size_t i = 0; i < officesim::CountTiffPages(bytes); ++i)
        labels.push_back(officesim::ReadTiffLabel(bytes, static_cast<int>(i)).value_or("?"));
    return labels;
}

// Both ends are included: 3 and 5 give three labels. These match the labels the simulator draws on
// the patent's pages.
std::vector<std::string> PatentLabels(int first, int last) {
    std::vector<std::string> labels;
    for (int p = first; p <= last; ++p)
        labels.push_back("US5146634 P" + std::to_string(p));
    return labels;
}

// Adds the settings for saves to the patent's server: a save folder inside the test's root, TIFF
// alone, and no viewer opened afterwards. The file question is answered with the name the program
// offers.
class PatentSave : public PatentWindow {
protected:
    void SetUp() override {
        PatentWindow::SetUp();
        PutPreference("SAVE_Dir", (m_dir / "save").string());
        PutPreference("SAVE_View", "No");
        PutPreference("SAVE_Format", "1");
        CVEKView::SaveFileHook() = [](CVEKView::SaveFileRequest& r) {
            r.chosen = r.offered;
            return int{wxID_OK};
        };
    }
    // The hook is static, so it is taken away before the rest of the fixture goes.
    void TearDown() override {
        CVEKView::SaveFileHook() = nullptr;
        PatentWindow::TearDown();
    }
    // The folder named after the patent number, inside the save folder, where these tests find
    // their files.
    std::filesystem::path Folder() const { return m_dir / "save" / kNumber; }
    // Save with the Save Options dialog answered by `choose` (then Continue..).
    void SaveWith(CActiveXDocControl* control, std::function<void(CSaveOptionsDlg&)> choose) {
        // Puts a function in front of the present hook: it answers Save Options itself and hands
        // any other dialog to the earlier one, so report headings are still collected. The save
        // runs to its end inside Command, and the earlier hook can be put back right after it.
        auto report = m_hook.answer;
        m_hook.answer = [choose, report](wxDialog* dialog) {
            if (auto* options = dynamic_cast<CSaveOptionsDlg*>(dialog)) {
                choose(*options);
                return int{wxID_OK};
            }
            return report(dialog);
        };
        Command(control, ID_FILE_SAVE);
        m_hook.answer = report;
    }
};

TEST_F(PatentSave, DirectMergedSaveWritesEveryPageAndItsPdf) {
    PutPreference("SAVE_Direct", "Yes");
    PutPreference("SAVE_Format", "0");
    // Ranges are chosen per save in Save Options, which a direct save skips: a stored range
    // still saves the whole patent.
    PutPreference("SAVE_Range", "2");
    CActiveXDocControl* control = OpenPatent();
    ASSERT_NE(control, nullptr);
    Command(control, ID_FILE_SAVE);
    // The labels prove that each of the twelve pages is there once and in order, which a page
    // count alone would not.
    EXPECT_EQ(SavedLabels(Folder() / "5146634.tif"), PatentLabels(1, 12));
    EXPECT_TRUE(std::filesystem::exists(Folder() / "5146634.pdf"));
    EXPECT_EQ(Status(control), "Save Done:Page-1");
    EXPECT_TRUE(Shows(control, 1)) << "the page shown before the run comes back";
    EXPECT_TRUE(m_headings.empty());
    EXPECT_FALSE(ThePalometApp().m_bBusy);
    ASSERT_TRUE(Page(control, ID_NEXT_PAGE));
    EXPECT_EQ(Status(control), "Page 2") << "paging goes on after the save";
}

// Works through the ranges of Save Options one after another with the same open patent, so each
// save also has to leave the control ready for the next.
TEST_F(PatentSave, RangesPerPageAndTheCurrentPage) {
    CActiveXDocControl* control = OpenPatent();
    ASSERT_NE(control, nullptr);
    SaveWith(control, [](CSaveOptionsDlg& d) {
        d.ChooseRange(kSaveRange);
        d.FromEdit()->SetValue(3);
        d.ToEdit()->SetValue(5);
    });
    EXPECT_EQ(SavedLabels(Folder() / "5146634.tif"), PatentLabels(3, 5));

    // The first range ends at 13 of 12 pages, and the second starts after it ends. Each must give
    // one message of its own.
    struct Refused {
        int from, to;
        const char* message;
    } refused[] = {{3, 13, "Requested End Page is Out of Range."},
                   {5, 3, "The Range is Invalid Please Select the correct Range. "}};
    for (const Refused& r : refused) {
        m_messages.shown.clear();
        SaveWith(control, [&](CSaveOptionsDlg& d) {
            d.ChooseRange(kSaveRange);
            d.FromEdit()->SetValue(r.from);
            d.ToEdit()->SetValue(r.to);
        });
        ASSERT_EQ(m_messages.shown.size(), 1u);
        EXPECT_EQ(m_messages.shown[0].text, r.message);
    }
    // From = To = the current page: that page alone, through the single-page save.
    SaveWith(control, [](CSaveOptionsDlg& d) {
        d.ChooseRange(kSaveRange);
        d.FromEdit()->SetValue(1);
        d.ToEdit()->SetValue(1);
    });
    EXPECT_EQ(SavedLabels(Folder() / "5146634-1.tif"), PatentLabels(1, 1));
    EXPECT_EQ(Status(control), "Saved Page 1 ");
    // All pages, one file each.
    SaveWith(control, [](CSaveOptionsDlg& d) {
        // One file per page takes the page number into the name, from "5146634-1.tif" to
        // "5146634-12.tif", and each file holds that page alone.
        d.ChooseRange(kSaveAll);
        d.FindWindow(1096)->GetEventHandler(); // the per-page radio exists
        static_cast<wxRadioButton*>(d.FindWindow(1096))->SetValue(true);
    });
    for (int p = 1; p <= 12; ++p)
        EXPECT_EQ(SavedLabels(Folder() / ("5146634-" + std::to_string(p) + ".tif")), PatentLabels(p, p)) << p;
    EXPECT_TRUE(m_headings.empty());
}

TEST_F(PatentSave, SectionsGiveTheirFourFiles) {
    CActiveXDocControl* control = OpenPatent();
    ASSERT_NE(control, nullptr);
    // Starts as true, so the check below fails unless the dialog really had OK disabled before a
    // section was ticked.
    bool okWhileNoneChosen = true;
    SaveWith(control, [&](CSaveOptionsDlg& d) {
        d.ChooseRange(kSaveSections);
        okWhileNoneChosen = d.OkButton()->IsEnabled();
        for (int s = 0; s < 4; ++s) {
            // SetValue changes the box without sending an event. The click is sent afterwards, so
            // that the dialog notices the choice and can enable OK.
            d.SectionCheck(s)->SetValue(true);
            wxCommandEvent click(wxEVT_CHECKBOX, d.SectionCheck(s)->GetId());
            click.SetInt(1);
            click.SetEventObject(d.SectionCheck(s));
            d.SectionCheck(s)->GetEventHandler()->ProcessEvent(click);
        }
    });
    EXPECT_FALSE(okWhileNoneChosen);
    // The file names follow the four sections, and the page ranges come from their starts at 1, 2,
    // 6 and 10, with the last one running to page 12.
    EXPECT_EQ(SavedLabels(Folder() / "5146634-pg1.tif"), PatentLabels(1, 1));
    EXPECT_EQ(SavedLabels(Folder() / "5146634-drw.tif"), PatentLabels(2, 5));
    EXPECT_EQ(SavedLabels(Folder() / "5146634-spe.tif"), PatentLabels(6, 9));
    EXPECT_EQ(SavedLabels(Folder() / "5146634-clm.tif"), PatentLabels(10, 12));
    EXPECT_EQ(Status(control), "Save Done:Page-1");
}

TEST_F(PatentSave, HtmlPageKeepsTheEarlierSaveAndCancelWritesNothing) {
    PutPreference("SAVE_Direct", "Yes");
    PutPreference("SAVE_Format", "0");
    {
        auto lock = m_pages.Lock();
        // Page 7 is in the middle of the patent, so several pages have been fetched when the save
        // fails.
        m_pages.config.documents[kNumber].pageFaults[7] = "html";
    }
    std::filesystem::create_directories(Folder());
    // Stands for the result of an earlier save. Its text is no TIFF, so any write to the file
    // would be noticed.
    testsupport::WriteFile(Folder() / "5146634.tif", "an earlier save");
    CActiveXDocControl* control = OpenPatent();
    ASSERT_NE(control, nullptr);
    Command(control, ID_FILE_SAVE);
    EXPECT_EQ(testsupport::ReadFile(Folder() / "5146634.tif"), "an earlier save");
    EXPECT_FALSE(std::filesystem::exists(Folder() / "5146634.pdf"));
    ASSERT_FALSE(m_headings.empty());
    EXPECT_EQ(m_headings.back(), "NETWORK  ERROR");

    PutPreference("SAVE_Direct", "No");
    CVEKView::SaveFileHook() = [](CVEKView::SaveFileRequest&) { return int{wxID_CANCEL}; };
    // Nothing is changed in Save Options; the save is then cancelled at the file question. The
    // earlier file has to survive this as well.
    SaveWith(control, [](CSaveOptionsDlg&) {});
    EXPECT_EQ(Status(control), "Save Cancelled..");
    EXPECT_EQ(testsupport::ReadFile(Folder() / "5146634.tif"), "an earlier save");
}

// A page that comes as an HTML page or is cut off is reported, and the save then reads as
// aborted, never as done.
TEST_F(PatentSave, APageThatFailsEndsTheSaveAsAborted) {
    PutPreference("SAVE_Direct", "Yes");
    PutPreference("SAVE_Format", "1");
    CActiveXDocControl* control = OpenPatent();
    ASSERT_NE(control, nullptr);
    for (const char* fault : {"html", "cut"}) {
        SCOPED_TRACE(fault);
        {
            auto lock = m_pages.Lock();
            // The faults of the pass before are cleared first, and page 7 then gets the fault of
            // this pass.
            m_pages.config.documents[kNumber].pageFaults.clear();
            m_pages.config.documents[kNumber].pageFaults[7] = fault;
        }
        m_headings.clear();
        m_messages.shown.clear();
        Command(control, ID_FILE_SAVE);
        ASSERT_FALSE(m_headings.empty());
        EXPECT_EQ(m_headings.back(), "NETWORK  ERROR");
        EXPECT_EQ(Status(control), "Save Abort:Page-1");
        EXPECT_FALSE(std::filesystem::exists(Folder() / "5146634.tif"));
        // The busy flag must be off after a failed save, since menus and toolbar stay disabled
        // while it is set.
        EXPECT_FALSE(ThePalometApp().m_bBusy);
    }
    // A save that gets every page is done again.
    {
        auto lock = m_pages.Lock();
        m_pages.config.documents[kNumber].pageFaults.clear();
    }
    // The same save without a fault reads "Done", which shows that the failures left nothing
    // behind that would stop a later one.
    Command(control, ID_FILE_SAVE);
    EXPECT_EQ(Status(control), "Save Done:Page-1");
}

TEST_F(PatentSave, AbortMidSaveKeepsTheEarlierFile) {
    PutPreference("SAVE_Direct", "Yes");
    PutPreference("SAVE_Format", "0");
    {
        auto lock = m_pages.Lock();
        // The answer for page 4 is held back, which gives the abort a fixed moment: pages 1 to 3
        // have been fetched and the fourth is under way.
        m_pages.config.documents[kNumber].pageFaults[4] = "stall";
    }
    std::filesystem::create_directories(Folder());
    testsupport::WriteFile(Folder() / "5146634.tif", "an earlier save");
    CActiveXDocControl* control = OpenPatent();
    ASSERT_NE(control, nullptr);
    bool pressed = false;
    wxTimer aborter;
    // The save occupies the command below until it ends, so the abort has to come from a timer. It
    // is sent once, and only while a transfer is running for the save's page 4.
    aborter.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (!pressed && control->GetControl().m_dataPath.Running() &&
            View(control)->UsptoRuns().saveCounter == 4) {
            pressed = true;
            Command(control, ID_ABORT);
        }
    });
    aborter.Start(20);
    Command(control, ID_FILE_SAVE);
    aborter.Stop();
    EXPECT_TRUE(pressed);
    EXPECT_EQ(Status(control), "Save Abort:Page-1");
    EXPECT_EQ(testsupport::ReadFile(Folder() / "5146634.tif"), "an earlier save");
    EXPECT_FALSE(std::filesystem::exists(Folder() / "5146634.pdf"));
    EXPECT_EQ(Requests("/.DImg", "PageNum", "5"), 0u) << "nothing is fetched after the abort";
    EXPECT_FALSE(ThePalometApp().m_bBusy);
}

TEST_F(PatentWindow, PlaybackFetchesEveryPageAndReturnsToTheFirst) {
    {
        auto lock = m_pages.Lock();
        // Shortened to five pages before the control reads the index. The sections have to change
        // with it, as the old ones start at pages that no longer exist.
        m_pages.config.documents[kNumber].pages = 5;
        m_pages.config.documents[kNumber].sections = {{"Front Page", 1}, {"Drawings", 2}};
    }
    PutPreference("Slide_Delay", "0");
    CActiveXDocControl* control = OpenPatent();
    ASSERT_NE(control, nullptr);
    ThePalometApp().ReadDisplayPreferences();
    std::vector<int> shown;
    {
        SlideWatch watch([&](CVEKView& view) { shown.push_back(view.UsptoRuns().currentPage); });
        Command(control, ID_PLAYBACK_PLAY);
    }
    // Unlike the playback of a local file, this one begins with page 1 as a slide of its own.
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 4, 5}));
    // The return to page 1 is a transfer too, so it is waited for before the picture is compared.
    ASSERT_TRUE(WaitFor([&] { return Idle(control); }));
    EXPECT_TRUE(Shows(control, 1));
    EXPECT_FALSE(ThePalometApp().m_bBusy);

    // Stop on page 2 keeps it.
    {
        SlideWatch watch([&](CVEKView& view) {
            if (view.UsptoRuns().currentPage == 2)
                Command(control, ID_PLAYBACK_STOP);
        });
        Command(control, ID_PLAYBACK_PLAY);
    }
    // Stopping leaves page 2 as the current page, with its picture shown.
    ASSERT_TRUE(WaitFor([&] { return Idle(control); }));
    EXPECT_EQ(View(control)->UsptoRuns().currentPage, 2);
    EXPECT_TRUE(Shows(control, 2));
}

TEST_F(PatentWindow, ClosingDuringPlaybackUnwinds) {
    PutPreference("Slide_Delay", "2");
    CActiveXDocControl* control = OpenPatent();
    ASSERT_NE(control, nullptr);
    ThePalometApp().ReadDisplayPreferences();
    ThePalometApp().m_nSlideDelay = kEndlessSlideDelay;
    // As with the local playback, the release is queued, because the slide is reported from code
    // of the view that is about to be destroyed.
    SlideWatch watch([this](CVEKView&) { wxTheApp->CallAfter([this] { m_control.Release(); }); });
    const HangExit guard("closing the window did not end the playback's pause");
    Command(control, ID_PLAYBACK_PLAY);
    EXPECT_EQ(Requests("/.DImg"), 2u) << "the shown page, then the first slide, and nothing after it";
}

// The shown image is the simulator's TIFF page labelled `label`, row for row.
bool ShowsLabel(CActiveXDocControl* control, const std::string& label) {
    // Takes the whole label, where the patent fixture's own check builds it from a page number;
    // applications on the PAIR host are labelled differently. The sizes are compared before the
    // pixels, since std::equal relies on both being equally long.
    const std::string tiff = officesim::MakeLabelledG4Tiff(label);
    raster::Image expected;
    if (raster::Decode(raster::FileFormat::Tiff,
                       {reinterpret_cast<const std::uint8_t*>(tiff.data()), tiff.size()}, 0, expected) != 0)
        return false;
    const raster::Image& shown = control->GetFrame()->GetActiveView()->GetImageWindow()->GetImage();
    return shown.Width() == expected.Width() && shown.Height() == expected.Height() &&
           std::equal(shown.Pixels().begin(), shown.Pixels().end(), expected.Pixels().begin());
}

// An application file on the simulated PAIR host, browsed as the PAIR site pages: every page is
// a new SRC. The control reads each page's number from its address and pages nothing itself.
class PairWindow : public PatentWindow {
protected:
    static constexpr const char* kApp = "10123456";

    // The server is already running when the application is added, so the lock is needed. It has
    // three pages, and the text says what the server sends for a page after the last.
    void SetUp() override {
        PatentWindow::SetUp();
        auto lock = m_pages.Lock();
        m_pages.config.pairApplications[kApp] = officesim::PairApplication{3, "placeholder"};
    }
    // The index counts from zero: PairPage(0) is the address of page 1.
    static std::string PairPage(int index) { return officesim::UsptoPages::PairPageAddress(kApp, index); }
    // A new SRC; waits until its page has arrived.
    bool Browse(CActiveXDocControl* control, const std::string& address) {
        // The new address may still be connecting while the state of the previous page reads as
        // complete. The wait therefore also requires the text "Connecting...." to be gone.
        if (!m_control.PutString(CPalometCtrl::kDispSrc, address))
            return false;
        return WaitFor([&] { return Idle(control) && Status(control) != "Connecting...."; });
    }
    static std::string Label(int page) { return std::string(kApp) + " P" + std::to_string(page); }
};

// Pages 1 to 3 show with "Page n" and the PAIR commands; the page after the last (the
// placeholder TIFF or an HTML page) leaves page 3 shown with "LASTPAGE", without a report.
TEST_F(PairWindow, PagesToTheEndOfTheApplication) {
    CActiveXDocControl* control = Open(PairPage(0));
    ASSERT_NE(control, nullptr);
    for (const char* pastEnd : {"placeholder", "html"}) {
        SCOPED_TRACE(pastEnd);
        {
            auto lock = m_pages.Lock();
            m_pages.config.pairApplications[kApp].pastEnd = pastEnd;
        }
        ASSERT_TRUE(Browse(control, PairPage(0)));
        for (int page = 1; page <= 3; ++page) {
            if (page > 1) {
                ASSERT_TRUE(Browse(control, PairPage(page - 1)));
            }
            EXPECT_EQ(Status(control), "Page " + std::to_string(page));
            EXPECT_TRUE(ShowsLabel(control, Label(page)));
            EXPECT_EQ(View(control)->UsptoRuns().currentPage, page);
            EXPECT_TRUE(View(control)->m_bMultiPage);
            EXPECT_TRUE(ThePalometApp().m_bPairMode);
            const ViewCommandState state = View(control)->CommandState();
            EXPECT_FALSE(IsCommandEnabled(ID_NEXT_PAGE, state)) << "the PAIR site pages, not the control";
            EXPECT_FALSE(IsCommandEnabled(ID_GOTO_PAGE, state));
        }
        // Index 3 asks for a fourth page of three. The answer is not shown: page 3 and its number
        // stay, and only the text changes.
        ASSERT_TRUE(Browse(control, PairPage(3)));
        EXPECT_EQ(Status(control), "LASTPAGE");
        EXPECT_TRUE(ShowsLabel(control, Label(3)));
        EXPECT_EQ(View(control)->UsptoRuns().currentPage, 3);
        EXPECT_TRUE(m_headings.empty());
        EXPECT_TRUE(m_messages.shown.empty());
        EXPECT_EQ(Requests("/.piw"), 0u) << "no index page for an application file";
    }
}

// A PAIR address whose page information cannot be read in full: each part that fails gives its
// message and the rest is still read. The page arrives and is shown either way. A page number
// that cannot be read is not cut from elsewhere in the address: the new address counts from
// page 1, as every new address does. Such a page has no name to be saved under: Save is
// disabled and refused (nothing is written, not even directly), while it still prints.
TEST_F(PairWindow, EachUnreadablePartOfThePageInformationIsReported) {
    PutPreference("SAVE_Dir", (m_dir / "save").string());
    // Direct saving asks nothing, so if the refusal did not work a file would be written at once.
    PutPreference("SAVE_Direct", "Yes");
    PutPreference("SAVE_View", "No");
    PutPreference("SAVE_Format", "1");
    CActiveXDocControl* control = Open(PairPage(1));
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(WaitFor([&] { return Idle(control) && Status(control) == "Page 2"; }));
    const std::string host = std::string("http://") + officesim::kUsptoPairHost + officesim::kUsptoPairPath;
    const std::string app = kApp;
    // Every address asks the simulator for the third page; "%3d" and "%41" are what the server
    // decodes but the control's markers do not match.
    const struct {
        std::string address;
        std::vector<std::string> messages;
        int page; // the view's page afterwards
    } cases[] = {
        {host + "?AppId=" + app + "&request=docid%3D" + app + "%26pageno%3d2%26type%3Dtif",
         {"PAIR_Info Error-1"},
         1},
        {host + "?AppId=" + app + "&request=docid%3D" + app + "%26pageno%3D2", {"PAIR_Info Error-2"}, 1},
        {host + "?%41ppId=" + app + "&request=docid%3D" + app + "%26pageno%3D2%26type%3Dtif",
         {"PAIR_Info Error-3"},
         3},
        {host + "?request=docid%3D" + app + "%26pageno%3D2%26&AppId=" + app, {"PAIR_Info Error-4"}, 3},
        {host + "?%41ppId=" + app + "&request=docid%3D" + app + "%26pageno%3d2%26type%3Dtif",
         {"PAIR_Info Error-1", "PAIR_Info Error-3"},
         1},
        {host + "?request=docid%3D" + app + "%26pageno%3D2&AppId=" + app,
         {"PAIR_Info Error-2", "PAIR_Info Error-4"},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        // Each case starts from a page that reads without trouble, which also shows that Save is
        // enabled again after the case before.
        ASSERT_TRUE(Browse(control, PairPage(1)));
        ASSERT_EQ(Status(control), "Page 2");
        wxToolBarBase* toolbar = control->GetFrame()->GetToolBar();
        control->UpdateCommands();
        EXPECT_TRUE(toolbar->GetToolEnabled(WxId(ID_FILE_SAVE)));
        m_messages.shown.clear();
        ASSERT_TRUE(Browse(control, c.address));
        control->UpdateCommands();
        EXPECT_FALSE(toolbar->GetToolEnabled(WxId(ID_FILE_SAVE)));
        EXPECT_TRUE(toolbar->GetToolEnabled(WxId(ID_FILE_PRINT)));
        // The command goes past the disabled button, so this checks that the save itself refuses.
        // Even the save folder must not have been made.
        Command(control, ID_FILE_SAVE);
        EXPECT_FALSE(std::filesystem::exists(m_dir / "save"));
        EXPECT_FALSE(ThePalometApp().m_bBusy);
        // The messages are compared as one list, so their order and number count as well. An
        // address with two unreadable parts gives two.
        std::vector<std::string> shown;
        for (const auto& message : m_messages.shown)
            shown.push_back(message.text);
        EXPECT_EQ(shown, c.messages);
        // The picture is the third page in each case, because the server understood the address,
        // even where the control had to count from page 1.
        EXPECT_TRUE(ShowsLabel(control, Label(3)));
        EXPECT_EQ(View(control)->UsptoRuns().currentPage, c.page);
        EXPECT_EQ(Status(control), "Page " + std::to_string(c.page));
        EXPECT_TRUE(View(control)->m_bReady);
        EXPECT_TRUE(m_headings.empty());
    }
}

// A PAIR page is saved as the page shown, in the application's folder: through Save Options
// (no page count, the current page as the only range), and directly even when the stored range
// is every page. Nothing is fetched for it.
TEST_F(PairWindow, APageIsSavedAsTheShownPageInTheApplicationsFolder) {
    PutPreference("SAVE_Dir", (m_dir / "save").string());
    PutPreference("SAVE_Seperate", "Yes");
    PutPreference("SAVE_View", "No");
    PutPreference("SAVE_Format", "1");
    PutPreference("SAVE_Range", "0");
    CVEKView::SaveFileHook() = [](CVEKView::SaveFileRequest& r) {
        r.chosen = r.offered;
        return int{wxID_OK};
    };
    CActiveXDocControl* control = Open(PairPage(1));
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(WaitFor([&] { return Idle(control) && Status(control) == "Page 2"; }));
    const std::filesystem::path folder = m_dir / "save" / kApp;
    const std::filesystem::path file = folder / (std::string(kApp) + "-2.tif");
    // The requests so far; both saves must leave the number as it is, since the page is already
    // here.
    const size_t fetched = Requests(officesim::kUsptoPairPath);

    PutPreference("SAVE_Direct", "No");
    // The initial values differ from the expected ones, so a dialog that never appeared would not
    // pass.
    wxString pagesText;
    int rangeShown = -1;
    bool rangesEnabled = true;
    auto report = m_hook.answer;
    m_hook.answer = [&](wxDialog* dialog) {
        if (auto* options = dynamic_cast<CSaveOptionsDlg*>(dialog)) {
            pagesText = static_cast<wxStaticText*>(options->FindWindow(1129))->GetLabel();
            rangeShown = options->Model().Values().range;
            rangesEnabled = options->RangeRadio(kSaveAll)->IsEnabled();
            return int{wxID_OK};
        }
        return report(dialog);
    };
    Command(control, ID_FILE_SAVE);
    m_hook.answer = report;
    EXPECT_EQ(pagesText, " ");
    EXPECT_EQ(rangeShown, kSaveCurrent);
    EXPECT_FALSE(rangesEnabled);
    EXPECT_EQ(SavedLabels(file), std::vector<std::string>{Label(2)});
    EXPECT_EQ(Status(control), "Saved Page 2 ");

    // Removed so that the file found after the direct save is certainly a new one.
    std::filesystem::remove(file);
    PutPreference("SAVE_Direct", "Yes");
    Command(control, ID_FILE_SAVE);
    EXPECT_EQ(SavedLabels(file), std::vector<std::string>{Label(2)});
    // Counts the entries of the folder. One means that the stored range of every page was not
    // followed.
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1)
        << "only the page shown";
    EXPECT_EQ(Requests(officesim::kUsptoPairPath), fetched) << "nothing fetched for the save";
    EXPECT_TRUE(m_headings.empty());
    EXPECT_TRUE(m_messages.shown.empty());
    EXPECT_FALSE(ThePalometApp().m_bBusy);
    CVEKView::SaveFileHook() = nullptr;
}

} // namespace

namespace {
// Exists so that wxWidgets has an application object. No main loop is entered: the tests handle
// events themselves through Yield.
class TestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};
} // namespace

// Registers the application class without defining main, because the program brings its own, which
// hands control to the test framework.
wxIMPLEMENT_APP_NO_MAIN(TestApp);

// Googletest takes its own options out of argv before wxWidgets parses the rest. The toolkit is
// then started by hand and stays up for all tests, since they share one application object.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Listing the tests needs no window, so it is done before the toolkit starts and works on a
    // machine without a display.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    // Fails when no display can be opened. The text says how to supply one, and the result 1 makes
    // the run count as failed.
    if (!wxEntryStart(argc, argv)) {
        std::fputs("These tests need a display (run them under xvfb-run).\n", stderr);
        return 1;
    }
    // wxEntryStart does not call OnInit by itself, so it is called here. The image handlers are
    // loaded before any test, as reading and writing formats such as PNG depends on them.
    wxTheApp->CallOnInit();
    wxInitAllImageHandlers();
    // The result is kept until the toolkit has been shut down in the reverse order of its start.
    const int rc = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return rc;
}
