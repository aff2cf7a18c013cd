// The Print Options dialog and the bitmap progress bar as windows. Needs a display (xvfb-run);
// every test has a time limit.
#include "settings/SettingsStore.h"
#include "testing/RecordingMessageSink.h"
#include "viewersharedui/CBitmapProgressCtrl.h"
#include "viewersharedui/CPrintOptionsDlg.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/textctrl.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using namespace viewer;

constexpr const char* kKey = "Software\\Test\\Print";

// Letter at 300 dpi; the printer reaches to 50 dots (1/6 inch) from every edge.
std::optional<PrinterMetrics> Letter() {
    return PrinterMetrics::ForSheet(8.5, 11, 1.0 / 6, 1.0 / 6, 1.0 / 6, 1.0 / 6);
}

// A one-bit page at 200 dpi: 600 by 900 dots is 3.00 by 4.50 inches, the natural size the style
// test expects.
raster::Image Page(int w, int h) {
    raster::Image image;
    image.Allocate(w, h, 1);
    image.resolution = {200, 200, raster::ResolutionUnit::Inch};
    return image;
}

// Handling one event can queue others, such as a paint after a resize, so several passes are made.
void Flush() {
    for (int i = 0; i < 10; ++i)
        wxTheApp->Yield(true);
}

class PrintOptionsWindow : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "print-options-XXXXXX").string();
        // mkdtemp replaces the X's in the buffer it is given, so the folder name is read from
        // pattern only afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        // Set before the first key is created, so that the settings land in the temporary folder.
        setenv("SUITE_SETTINGS_DIR", (m_dir / "settings").c_str(), 1);
        settings::Key key;
        ASSERT_EQ(settings::Key::Create(settings::Hive::CurrentUser, kKey, key), settings::Status::Ok);
        // A marker value that no test enters: while it is still stored, the dialog has not written
        // the left margin.
        ASSERT_EQ(key.SetString("Left_Margin", "9.99"), settings::Status::Ok);
    }
    void TearDown() override {
        // The dialog goes before the folder that holds its settings. It is null if a test failed
        // before making one.
        if (m_dialog)
            m_dialog->Destroy();
        Flush();
        std::error_code ec;
        // The error_code form does not throw for a file that cannot be removed, so clean-up does
        // not turn into a test failure.
        fs::remove_all(m_dir, ec);
    }
    // The form's callback supplies the fixed Letter metrics, so results do not depend on an
    // installed printer. The fixture keeps the pointer and destroys the dialog in TearDown; a test
    // should call this once, since a second call would replace that pointer.
    CPrintOptionsDlg* Make(const raster::Image& image, bool printModes = true) {
        CPrintOptionsDlg::Form form{kKey, printModes, "Print Options", 0xFFBBBB, [] { return Letter(); }};
        PrintOptionsValues values;
        values.printSave = true;
        m_dialog = new CPrintOptionsDlg(nullptr, form, values, image);
        m_dialog->Show();
        Flush();
        return m_dialog;
    }
    // A value that was not written is expected to read as an empty string, which the test without
    // print modes relies on.
    std::string Stored(const char* name) {
        settings::Key key;
        std::string v;
        settings::Key::Open(settings::Hive::CurrentUser, kKey, key);
        key.GetString(name, v);
        return v;
    }
    fs::path m_dir;
    CPrintOptionsDlg* m_dialog = nullptr;
};

TEST_F(PrintOptionsWindow, SpinsSnapAndOnlySaveWrites) {
    CPrintOptionsDlg* d = Make(Page(600, 900));
    d->SpinMargin(kLeft, 1);
    // The printer's limit of 1/6 inch, 0.1667, shown with two decimals.
    EXPECT_EQ(d->MarginEdit(kLeft)->GetValue(), "0.17");
    d->MarginEdit(kTop)->SetValue("0.50");
    // Typing reaches the model at once; only the stored settings wait for Save Settings.
    EXPECT_DOUBLE_EQ(d->Model().values.settings.topMargin, 0.5);
    EXPECT_EQ(Stored("Left_Margin"), "9.99"); // nothing written before Save Settings
    d->OnSaveSettings();
    EXPECT_EQ(Stored("Left_Margin"), "0.17");
    EXPECT_EQ(Stored("Top_Margin"), "0.50");
    // Make switched printSave on, and it is stored as text.
    EXPECT_EQ(Stored("PRINT_SAVE"), "Yes");
}

// Text that is no number, in a margin, the width or the height: Save Settings says so and the
// dialog stays open; nothing made up from the text is written. Once corrected it saves.
TEST_F(PrintOptionsWindow, AnEditWithoutANumberIsReportedAndTheDialogStays) {
    desktop::RecordingMessageSink messages;
    // Messages are recorded instead of shown, so no box blocks the test and the wording can be
    // compared.
    desktop::SetMessageSink(&messages);
    CPrintOptionsDlg* d = Make(Page(600, 900));
    d->StyleChoice()->SetSelection(kSpecifySize);
    // Selecting an entry from code sends no event, so the handler is called directly. This style
    // brings in the width and height fields the cases need.
    d->OnSelChangePrintStyle();
    d->MarginEdit(kTop)->SetValue("0.50");
    // A first good save gives each field a stored value, which must survive the bad text below.
    d->OnSaveSettings();
    const std::string width = Stored("Width_Size");
    const std::string height = Stored("Height_Size");
    const struct {
        wxTextCtrl* edit;
        const char* name;
        std::string kept;
    } cases[] = {{d->MarginEdit(kLeft), "Left_Margin", Stored("Left_Margin")},
                 {d->MarginEdit(kBottom), "Bottom_Margin", Stored("Bottom_Margin")},
                 {d->WidthEdit(), "Width_Size", width},
                 {d->HeightEdit(), "Height_Size", height}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A successful save hides the dialog, so each round has to show it again.
        d->Show();
        const wxString before = c.edit->GetValue();
        messages.shown.clear();
        c.edit->SetValue("abc");
        d->OnSaveSettings();
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, "Please enter a number.");
        EXPECT_TRUE(d->IsShown()) << "the dialog stays open";
        EXPECT_EQ(Stored(c.name), c.kept) << "no 0.00 for the text";
        EXPECT_EQ(Stored("Top_Margin"), "0.50");
        // Putting the old text back proves that the dialog recovers, and leaves the fields valid
        // for the next case.
        c.edit->SetValue(before);
        messages.shown.clear();
        d->OnSaveSettings();
        EXPECT_TRUE(messages.shown.empty());
        EXPECT_FALSE(d->IsShown());
    }
    // The recorder is a local object, so the global pointer to it is cleared before it goes out of
    // scope.
    desktop::SetMessageSink(nullptr);
}

TEST_F(PrintOptionsWindow, StyleDefaultsAndPrintPlusSave) {
    CPrintOptionsDlg* d = Make(Page(600, 900));
    EXPECT_FALSE(d->WidthEdit()->IsShown());
    d->StyleChoice()->SetSelection(kSpecifySize);
    d->OnSelChangePrintStyle();
    EXPECT_TRUE(d->WidthEdit()->IsShown());
    // 600 / 200 and 900 / 200 dots per inch give 3.00 by 4.50.
    EXPECT_EQ(d->WidthEdit()->GetValue(), "3.00"); // the natural size
    EXPECT_EQ(d->HeightEdit()->GetValue(), "4.50");
    // The image's proportions are kept: 2.00 * 900 / 600 is 3.00. Setting the text from code sends
    // the same event as typing, which is why the other field reacts.
    d->WidthEdit()->SetValue("2.00"); // typed: the height follows
    EXPECT_EQ(d->HeightEdit()->GetValue(), "3.00");
    d->HeightEdit()->SetValue("12.00"); // would need 8 inches of width: the width stays
    EXPECT_EQ(d->WidthEdit()->GetValue(), "2.00");
    d->OnDefaults();
    EXPECT_EQ(d->StyleChoice()->GetSelection(), kImageDpi);
    EXPECT_FALSE(d->WidthEdit()->IsShown());
    EXPECT_EQ(d->MarginEdit(kRight)->GetValue(), "1.00");

    wxCheckBox* save = d->Check(1068);
    wxCheckBox* open = d->Check(1069);
    ASSERT_TRUE(save && open);
    save->SetValue(true);
    // Setting a check box from code sends no event either, so its handler is called by hand.
    d->OnPrintSaveCheck();
    open->SetValue(true);
    EXPECT_TRUE(open->IsEnabled());
    save->SetValue(false);
    d->OnPrintSaveCheck();
    EXPECT_FALSE(open->IsEnabled());
    // Clearing the first box both disables the second and takes its tick away, so no hidden choice
    // is left behind.
    EXPECT_FALSE(open->GetValue());
}

TEST_F(PrintOptionsWindow, PreviewTurnsForWideImagesAndHeadersLowerTheImage) {
    CPrintOptionsDlg* d = Make(Page(900, 600));
    CPrintOptionsDlg::PreviewGeometry g = d->ComputePreview();
    EXPECT_GT(g.page.width, g.page.height);
    d->Check(1064)->SetValue(false);
    // ComputePreview works from the model, so a changed check box has to be read into it first.
    // Without the tick the page stays upright even for this wide image.
    d->ReadControls();
    g = d->ComputePreview();
    EXPECT_LT(g.page.width, g.page.height);
    EXPECT_TRUE(g.page.Contains(g.image));
    // Taken before the header line is switched on, to compare the image's position with and
    // without it.
    const int top = g.image.y;
    d->Check(1026)->SetValue(true); // File Info
    d->ReadControls();
    EXPECT_GT(d->ComputePreview().image.y, top);
}

TEST_F(PrintOptionsWindow, WithoutPrintModesThereAreNoModeControls) {
    CPrintOptionsDlg* d = Make(Page(600, 900), false);
    EXPECT_EQ(d->Check(1067), nullptr);
    EXPECT_EQ(d->Check(1068), nullptr);
    d->OnSaveSettings();
    // Make still passes printSave as true, but without the mode controls it is not stored.
    EXPECT_EQ(Stored("PRINT_SAVE"), "");
}

TEST(BitmapProgress, TilesOnlyTheFilledPart) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bar");
    auto* bar = new CBitmapProgressCtrl(frame, wxID_ANY, wxDefaultPosition, wxSize(204, 24));
    frame->SetClientSize(300, 60);
    bar->SetSize(0, 0, 204, 24);
    const wxBitmap tile = PrintProgressTile();
    // A null pointer is accepted and means no bitmap, while an invalid bitmap is refused with 0.
    EXPECT_EQ(bar->SetBitmap(nullptr), 1);
    EXPECT_FALSE(bar->HasBitmap());
    wxBitmap broken;
    EXPECT_EQ(bar->SetBitmap(&broken), 0);
    EXPECT_EQ(bar->SetBitmap(&tile), 1);
    bar->SetRange(0, 10);
    // Position 5 of 10 fills about half the bar; the exact edge is asked from FilledPart below.
    bar->SetPos(5);
    frame->Show();
    Flush();
    bar->Update();
    // Measured after the frame is shown, since a frame may resize its only child. The picture and
    // the filled part both use this size.
    const wxSize client = bar->GetClientSize();
    wxBitmap shot(client.x, client.y);
    {
        // The bitmap stays selected into the memory DC until the DC is destroyed, so this block
        // ends before the pixels are read.
        wxMemoryDC memory(shot);
        bar->Draw(memory);
    }
    const wxImage pixels = shot.ConvertToImage();
    const int right = bar->State().FilledPart(client.x, client.y).rightEdge;
    // Inside the filled part the tile's blue; past it the background.
    EXPECT_GT(pixels.GetBlue(10, client.y / 2), pixels.GetRed(10, client.y / 2) + 60);
    // The two samples lie well inside the fill and ten pixels past its edge. A lead of 60 for blue
    // over red tells the tile from a nearly grey background without relying on exact theme
    // colours.
    EXPECT_LT(pixels.GetBlue(right + 10, client.y / 2), pixels.GetRed(right + 10, client.y / 2) + 60);
    frame->Destroy();
    Flush();
}

class TestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

} // namespace

wxIMPLEMENT_APP_NO_MAIN(TestApp);

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    // Creates the application object as well as opening the display, so wxTheApp is used only
    // after this succeeds.
    if (!wxEntryStart(argc, argv)) {
        std::fputs("These tests need a display (run them under xvfb-run).\n", stderr);
        return 1;
    }
    wxTheApp->CallOnInit();
    const int rc = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return rc;
}
