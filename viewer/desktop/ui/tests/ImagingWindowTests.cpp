// The Imaging menu and tools under a display (xvfb-run): commands through the menu with Undo and
// Redo, the dialogs' texts and what a cancel leaves, the clipboard, and results past the size
// cap. Dialogs are answered by the test, so none waits on a user. With LENTARA_DIALOG_SHOTS set
// to a folder, each dialog kind is also saved there as a screenshot (run under xvfb-run -s
// "-screen 0 1366x768x24" to see what the user sees).
#include "TiffFixture.h"
#include "lentara/CommandIds.h"
#include "lentara/ImagingCommands.h"
#include "lentaraui/CMainFrame.h"
#include "lentaraui/CVEKApp.h"
#include "lentaraui/CVEKView.h"
#include "lentaraui/ImagingDialogs.h"
#include "lentaraui/ImagingTools.h"
#include "testing/RecordingMessageSink.h"
#include "testing/SettingsRootTest.h"
#include "testing/TempFolder.h"
#include "viewersharedui/ImageWindow.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/menu.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

using namespace lentara;
namespace fs = std::filesystem;

// No main loop runs in these tests, so queued events and idle work are driven by hand. Several
// rounds are made because handling one event can queue another.
void Pump() {
    for (int i = 0; i < 5; ++i) {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
    }
}

// Gives the pixel as 0xRRGGBB whatever the depth: a 1-bit value is black for 0 and white for 1,
// and an 8-bit value goes through the palette, where {255, 128, 0} becomes 0xFF8000. Other depths
// are returned as stored.
std::uint32_t Colour(const raster::Image& img, int x, int y) {
    const std::uint32_t v = img.Get(x, y);
    if (img.Bits() == 1)
        return v ? 0xFFFFFF : 0;
    if (img.Bits() == 8) {
        const raster::Rgb c = img.Palette()[v];
        return std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b;
    }
    return v;
}

// Compares colours and not raw values, so two 8-bit images with differently ordered palettes can
// still match. The size and depth must be equal.
bool SamePixels(const raster::Image& a, const raster::Image& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height() || a.Bits() != b.Bits())
        return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (Colour(a, x, y) != Colour(b, x, y))
                return false;
    return true;
}

// The id of a menu entry reached through submenu labels, e.g. {"Orientation", "Rotate", "90 Clockwise"}.
int MenuId(wxMenu& menu, std::vector<wxString> path) {
    // Goes down one menu level per label. GetItemLabelText drops mnemonics and accelerators, so
    // paths use the plain text. An unknown label, a missing submenu or an empty path gives
    // wxID_NONE, and of two entries with the same label the later one is taken.
    wxMenu* at = &menu;
    for (std::size_t i = 0; i < path.size(); ++i) {
        wxMenuItem* found = nullptr;
        for (wxMenuItem* item : at->GetMenuItems())
            if (item->GetItemLabelText() == path[i])
                found = item;
        if (!found)
            return wxID_NONE;
        if (i + 1 == path.size())
            return found->GetId();
        at = found->GetSubMenu();
        if (!at)
            return wxID_NONE;
    }
    return wxID_NONE;
}

// Starts a whole application on a freshly written TIFF for each test and sends it commands, update
// events and mouse events directly. Dialogs end in OnDialog and messages in m_messages, so a test
// can answer the first and check the second.
class ImagingWindowTest : public testsupport::SettingsRootTest {
protected:
    void SetUp() override {
        SettingsRootTest::SetUp();
        desktop::SetMessageSink(&m_messages);
        WriteDefaultPrefs();
        viewertest::WriteTiff(Path("one.tif"), viewertest::kG4, 1, 200, 100);
        m_app = std::make_unique<CVEKApp>();
        // Installed before InitInstance, so a dialog opened at start-up is answered too. The
        // lambda looks up OnDialog at each call, which lets a test replace the answer at any time.
        m_app->showDialog = [this](wxDialog& dialog) {
            ++m_dialogs;
            return OnDialog(dialog);
        };
        ASSERT_TRUE(m_app->InitInstance({Path("one.tif").string()}, false));
        Frame().SetClientSize(900, 600);
        Pump();
    }
    void TearDown() override {
        // The application goes first, while the sink can still take its messages. Pump then runs
        // deletions that wx has put off, and the sink is unset before m_messages is destroyed.
        m_app.reset();
        Pump();
        desktop::SetMessageSink(nullptr);
        SettingsRootTest::TearDown();
    }
    fs::path Path(const std::string& name) const { return m_dir.Path() / name; }
    CMainFrame& Frame() { return *m_app->GetMainFrame(); }
    ImageWindow& Window() { return *Frame().GetImageWindow(); }
    ViewSession& Session() { return m_app->GetView()->Session(); }
    const raster::Image& Shown() { return Window().GetImage(); }
    void Command(int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        Frame().ProcessWindowEvent(event);
        Pump();
    }
    // If no handler called Enable, wx would leave the item as it is, so this counts as enabled. An
    // id without any handler therefore passes as enabled too.
    bool Enabled(int id) {
        wxUpdateUIEvent event(id);
        event.SetEventObject(&Frame());
        Frame().ProcessWindowEvent(event);
        return !event.GetSetEnabled() || event.GetEnabled();
    }
    // Goes straight to the image window in its own coordinates. The down flag matters for motion
    // events, where it makes the difference between a drag and a plain move.
    void Mouse(wxEventType type, wxPoint at, bool down) {
        wxMouseEvent e(type);
        e.SetPosition(at);
        e.SetLeftDown(down);
        Window().GetEventHandler()->ProcessEvent(e);
    }
    // Stricter than Enabled: without a handler that sets the check mark, the answer is false.
    bool Checked(int id) {
        wxUpdateUIEvent event(id);
        Frame().ProcessWindowEvent(event);
        return event.GetSetChecked() && event.GetChecked();
    }

    std::function<int(wxDialog&)> OnDialog = [](wxDialog&) { return wxID_OK; };
    int m_dialogs = 0;
    testsupport::TempFolder m_dir{"lentara-imaging-window"};
    desktop::RecordingMessageSink m_messages;
    std::unique_ptr<CVEKApp> m_app;
};

TEST_F(ImagingWindowTest, Rotate90ThroughTheMenuThenUndoAndRedo) {
    // The menu is never attached to a frame, so the test owns it and must delete it.
    std::unique_ptr<wxMenu> menu(Frame().Imaging().CreateImagingMenu());
    const int rotate = MenuId(*menu, {"Orientation", "Rotate", "90 Clockwise"});
    ASSERT_EQ(rotate, WxId(ID_ROTATE_90));
    EXPECT_TRUE(Enabled(WxId(ID_PROCESS_MENU)));
    // Has to be a copy: Shown returns a reference to the image that the command is about to
    // change.
    const raster::Image before = Shown();
    const wxSize shownSize = Window().GetScaledSize();

    Command(rotate);
    ASSERT_EQ(Shown().Width(), before.Height());
    // A clockwise turn takes the top left pixel to the top right corner. Width and height alone
    // would also fit a turn the other way.
    EXPECT_EQ(Colour(Shown(), Shown().Width() - 1, 0), Colour(before, 0, 0)) << "clockwise";
    EXPECT_NE(Window().GetScaledSize(), shownSize) << "the view follows the new size";
    EXPECT_TRUE(Enabled(WxId(ID_UNDO)) && Enabled(WxId(ID_ORIGINAL)));
    EXPECT_FALSE(Enabled(WxId(ID_EDIT_REDO)));

    Command(WxId(ID_UNDO));
    EXPECT_TRUE(SamePixels(Shown(), before));
    EXPECT_EQ(Window().GetScaledSize(), shownSize);
    EXPECT_FALSE(Enabled(WxId(ID_UNDO)));
    EXPECT_TRUE(Enabled(WxId(ID_EDIT_REDO)));

    Command(WxId(ID_EDIT_REDO));
    EXPECT_EQ(Shown().Width(), before.Height());
    EXPECT_TRUE(Enabled(WxId(ID_UNDO)));
    EXPECT_TRUE(m_messages.shown.empty());
}

TEST_F(ImagingWindowTest, MosaicDialogTextsAndACancelLeavesImageAndUndo) {
    // Gives Undo something to hold, so that a cancelled dialog that overwrote it would be noticed.
    Command(WxId(ID_INVERT));
    const raster::Image inverted = Shown();
    wxString caption, ok, second;
    OnDialog = [&](wxDialog& dialog) {
        // A cast to a reference throws if another kind of dialog comes up, so the test fails
        // instead of reading the wrong controls.
        auto& d = dynamic_cast<CImagingDlg&>(dialog);
        caption = d.GetTitle();
        ok = d.m_ok->GetLabel();
        second = d.m_button2->GetLabel();
        return wxID_CANCEL;
    };
    Command(WxId(ID_MOSAIC));
    EXPECT_EQ(caption, "Feature----------Mosaic");
    EXPECT_EQ(ok, "Apply");
    EXPECT_EQ(second, "Mosaic??");
    EXPECT_TRUE(SamePixels(Shown(), inverted));
    // Fill's colour chooser cancelled: the same.
    int asked = 0;
    Frame().Imaging().chooseColour = [&]() -> std::optional<wxColour> {
        ++asked;
        return std::nullopt;
    };
    Command(WxId(ID_FILL));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(SamePixels(Shown(), inverted));
    // Undo still takes back the inversion: the cancel did not overwrite the undo level.
    Command(WxId(ID_UNDO));
    // Redo follows at once, because the steps below start from the inverted image again.
    EXPECT_FALSE(SamePixels(Shown(), inverted));
    Command(WxId(ID_EDIT_REDO));

    OnDialog = [](wxDialog& dialog) {
        dynamic_cast<CImagingDlg&>(dialog).m_level->SetValue(20);
        return wxID_OK;
    };
    Command(WxId(ID_MOSAIC));
    EXPECT_FALSE(SamePixels(Shown(), inverted));
    Command(WxId(ID_UNDO));
    EXPECT_TRUE(SamePixels(Shown(), inverted));

    Frame().Imaging().chooseColour = [] { return std::optional<wxColour>(wxColour(255, 0, 0)); };
    Command(WxId(ID_FILL));
    // Red can't be held in a black and white page, so Fill has to raise the depth. Get then
    // returns the stored 24-bit value, 0xFF0000 for wxColour(255, 0, 0).
    EXPECT_EQ(Shown().Bits(), 24);
    EXPECT_EQ(Shown().Get(3, 4), 0xFF0000u);
}

TEST_F(ImagingWindowTest, RegionCopyReadsBackFromTheClipboardAndPastesWhereItIsPlaced) {
    // A black box in the middle of a white page, so the copy shows what lay under the shape.
    raster::Image page;
    ASSERT_TRUE(page.Allocate(200, 100, 1));
    // The black box covers x 20 to 59 and y 10 to 49; a value of 1 is white.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            page.Set(x, y, !(x >= 20 && x < 60 && y >= 10 && y < 50));
    Session().ReplaceShown(page, false);
    // The session's image was replaced behind the window's back, so the views have to be told
    // before the region is set on it.
    m_app->GetView()->GetDocument()->UpdateAllViews();
    Pump();

    // Both corners belong to the region: 59 - 20 + 1 = 40, hence the 40 by 40 copy. It matches the
    // black box exactly, so white in a corner can't come from the page and must be the fill
    // outside the ellipse.
    Window().SetRegion(viewer::RegionShape::Box(viewer::kRegionEllipse, {20, 10}, {59, 49}));
    Command(WxId(ID_COPY));
    wxImage copied;
    {
        // The locker closes the clipboard at the end of this block, before the paste needs to open
        // it.
        wxClipboardLocker locker;
        ASSERT_TRUE(!!locker);
        ASSERT_TRUE(wxTheClipboard->IsSupported(wxDF_BITMAP));
        wxBitmapDataObject data;
        ASSERT_TRUE(wxTheClipboard->GetData(data));
        copied = data.GetBitmap().ConvertToImage();
    }
    ASSERT_EQ(copied.GetWidth(), 40);
    ASSERT_EQ(copied.GetHeight(), 40);
    EXPECT_EQ(copied.GetRed(0, 0), 255) << "white outside the ellipse";
    // Pixel (20, 20) of the copy is (40, 30) on the page, near the middle of the black box.
    EXPECT_EQ(copied.GetRed(20, 20), 0) << "the page inside it";

    Command(WxId(ID_PASTE_REGION));
    ASSERT_TRUE(Window().HasFloater());
    EXPECT_FALSE(Enabled(WxId(ID_UNDO))) << "no Undo while a picture floats";
    EXPECT_FALSE(Enabled(WxId(ID_INVERT)));
    // Dragged by the mouse at 100 %, placed by a double click on it.
    Window().SetZoomPercent(100);
    // At 100 % and scrolled to the origin, a window pixel is an image pixel, so the drag below can
    // be checked in page coordinates.
    Window().Scroll(0, 0);
    ASSERT_EQ(Window().GetFloaterPosition(), (viewer::RegionPoint{0, 0}));
    Mouse(wxEVT_LEFT_DOWN, {5, 5}, true);
    Mouse(wxEVT_MOTION, {80, 30}, true);
    // Pressed at (5, 5) and now at (155, 55), the piece has moved by (150, 50). The stop at (80,
    // 30) would show up if the offsets were added up twice.
    Mouse(wxEVT_MOTION, {155, 55}, true);
    Mouse(wxEVT_LEFT_UP, {155, 55}, false);
    EXPECT_EQ(Window().GetFloaterPosition(), (viewer::RegionPoint{150, 50}));
    Mouse(wxEVT_LEFT_DCLICK, {160, 60}, false);
    Pump();
    EXPECT_FALSE(Window().HasFloater());
    EXPECT_EQ(Shown().Bits(), 1) << "a black and white piece keeps the page 1-bit";
    // The piece lies at (150, 50), so this is its pixel (20, 20), black inside the ellipse. Its
    // corner, checked next, stays white.
    EXPECT_EQ(Shown().Get(170, 70), 0u);
    EXPECT_EQ(Shown().Get(150, 50), 1u);
    Command(WxId(ID_UNDO));
    EXPECT_EQ(Shown().Get(170, 70), 1u);
}

TEST_F(ImagingWindowTest, AResultPastTheSizeCapIsRefusedAndTheImageStays) {
    const raster::Image before = Shown();
    OnDialog = [](wxDialog& dialog) {
        auto& d = dynamic_cast<CImagingDlg&>(dialog);
        // Cleared first, since with the aspect kept, setting one side could change the other.
        d.m_keepAspect->SetValue(false);
        d.m_width->SetValue(raster::kMaxSide);
        d.m_height->SetValue(raster::kMaxSide);
        return wxID_OK;
    };
    Command(WxId(ID_RESIZE));
    ASSERT_EQ(m_messages.shown.size(), 1u);
    EXPECT_EQ(m_messages.shown[0].text, FailureMessage(raster::kNoMemory));
    EXPECT_TRUE(SamePixels(Shown(), before));
    // A refused command must not leave an undo level behind.
    EXPECT_FALSE(Enabled(WxId(ID_UNDO)));
}

TEST_F(ImagingWindowTest, ToolTogglesAndZoomLeavesTheUndoLevel) {
    EXPECT_EQ(Window().GetToolType(), ImageWindow::kToolPan) << "a file opens with the pan tool";
    Command(WxId(ID_ROTATE_90));
    const raster::Image turned = Shown();
    struct Step {
        int id;
        ImageWindow::ToolType tool;
    } steps[] = {
        {ID_ZOOM, ImageWindow::kToolZoom},         {ID_ZOOM, ImageWindow::kToolNone},
        {ID_ZOOM, ImageWindow::kToolZoom},         {ID_PAN, ImageWindow::kToolPan},
        {ID_ZOOM, ImageWindow::kToolZoom},         {ID_ZOOM_RECT, ImageWindow::kToolZoomRect},
        {ID_MAGNIFY, ImageWindow::kToolMagnifier}, {ID_MAGNIFY, ImageWindow::kToolNone},
    };
    // The steps build on each other, so their order counts: choosing the active tool again
    // switches it off, while choosing another one replaces it. The menu entry is expected to be
    // checked just when its tool ends up on.
    for (const Step& s : steps) {
        Command(WxId(s.id));
        EXPECT_EQ(Window().GetToolType(), s.tool) << s.id;
        EXPECT_EQ(Checked(WxId(s.id)), s.tool != ImageWindow::kToolNone) << s.id;
    }
    // Zoom: a left click zooms in by a fifth, a right click out; the magnifier's lens shows while
    // the button is held.
    Command(WxId(ID_ZOOM));
    Window().SetZoomPercent(100);
    Mouse(wxEVT_LEFT_DOWN, {50, 40}, true);
    Mouse(wxEVT_LEFT_UP, {50, 40}, false);
    EXPECT_EQ(Window().GetZoomPercent(), 120);
    Mouse(wxEVT_RIGHT_DOWN, {50, 40}, false);
    // Zooming out divides by 1.2 and so returns from 120 to 100; taking a fifth off 120 would give
    // 96.
    EXPECT_EQ(Window().GetZoomPercent(), 100);
    Command(WxId(ID_MAGNIFY));
    Mouse(wxEVT_LEFT_DOWN, {50, 40}, true);
    EXPECT_TRUE(Window().IsMagnifying());
    Mouse(wxEVT_LEFT_UP, {50, 40}, false);
    EXPECT_FALSE(Window().IsMagnifying());
    EXPECT_EQ(Window().GetZoomPercent(), 100) << "the lens leaves the zoom alone";
    Command(WxId(ID_REGION_TRIANGLE));
    EXPECT_TRUE(Checked(WxId(ID_REGION_TRIANGLE)));
    EXPECT_FALSE(Checked(WxId(ID_REGION_ELLIPSE)));
    EXPECT_FALSE(Enabled(WxId(ID_CANCEL_TOOL)));
    // The zoom tool changes the view only: Undo still takes back the turn.
    Command(WxId(ID_UNDO));
    EXPECT_FALSE(SamePixels(Shown(), turned));
    Command(WxId(ID_ORIGINAL));
    EXPECT_EQ(Window().GetToolType(), ImageWindow::kToolNone);
    // Both flags are true here although no tool is active, so they don't tell which tool is on.
    EXPECT_TRUE(Frame().Imaging().m_bZoom && Frame().Imaging().m_bPan);
}

// Every dialog kind at its default size fits a 1366x768 screen with every control inside it.
TEST_F(ImagingWindowTest, DialogsFitTheScreenAndShowWhole) {
    const char* shots = std::getenv("LENTARA_DIALOG_SHOTS");
    for (int id :
         {ID_ROTATE_ANGLE, ID_SHEAR, ID_RESIZE, ID_COLOR_DEPTH, ID_HALFTONE_PRINT, ID_MOSAIC, ID_GAMMA}) {
        // An id added to the list must be known to FindImagingCommand, as its result is
        // dereferenced at once.
        const ImagingCommand* command = FindImagingCommand(id);
        CImagingDlg dialog(&Frame(), *command, Shown());
        const wxSize size = dialog.GetSize();
        EXPECT_LE(size.x, 1366) << command->menuText;
        // Leaves 68 pixels of the 768 free.
        EXPECT_LE(size.y, 700) << command->menuText;
        // Child rectangles are relative to the client area, so this one starts at (0, 0) and not
        // at the dialog's place on screen.
        const wxRect client(wxPoint(0, 0), dialog.GetClientSize());
        for (wxWindow* child : dialog.GetChildren()) {
            EXPECT_TRUE(client.Contains(child->GetRect())) << command->menuText << ": " << child->GetLabel();
            // Narrower than its best size, a control would cut off its text. One pixel of
            // difference is let through.
            EXPECT_GE(child->GetSize().x, child->GetBestSize().x - 1)
                << command->menuText << ": " << child->GetLabel();
        }
        if (shots) {
            dialog.Show();
            // Gives the dialog 400 ms to be mapped and drawn. Yield handles the display's events
            // and Pump the queued and idle ones.
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
            while (std::chrono::steady_clock::now() < end) {
                wxTheApp->Yield(true);
                Pump();
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            const std::string file = std::string(shots) + "/imaging-" + std::to_string(id) + ".png";
            // ImageMagick's import captures the whole display, not just the dialog. It has to be
            // installed when shots are asked for, or the check below fails.
            const std::string command = "import -window root '" + file + "'";
            EXPECT_EQ(std::system(command.c_str()), 0);
            dialog.Hide();
        }
    }
}

} // namespace
