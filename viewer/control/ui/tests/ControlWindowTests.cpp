// The viewer control as a host sees it: created by its ProgID from a private settings root,
// given SRC, activated in a frame. Every modal dialog is answered by a hook, so no test waits.
#include "SorviaHost.h"
#include "component/Component.h"
#include "desktop/Desktop.h"
#include "settings/SettingsStore.h"
#include "testing/RecordingMessageSink.h"
#include "viewercontrolui/CMainFrame.h"
#include "viewercontrolui/CPalometCtrl.h"
#include "viewercontrolui/CVEKView.h"
#include "viewercontrolui/ControlDialogs.h"
#include "viewercontrolui/WebTransfer.h"
#include "viewershared/CPalometApp.h"
#include "viewershared/CommandIds.h"
#include "viewersharedui/CEditToolBar.h"

#include "../../shared/core/tests/TiffFixture.h"
#include "officesim/Fixtures.h"
#include "officesim/Simulator.h"

#include <gtest/gtest.h>
#include <wx/app.h>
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

#include <cstdlib>
#include <functional>

using namespace viewer;

namespace {

void Flush() {
    for (int i = 0; i < 5; ++i) {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->Yield(true);
    }
}

// Answers every modal dialog at once: with what `answer` returns, or Cancel.
class DialogHook : public wxModalDialogHook {
public:
    std::function<int(wxDialog*)> answer;
    std::vector<wxString> seen;

protected:
    int Enter(wxDialog* dialog) override {
        seen.push_back(dialog->GetTitle());
        return answer ? answer(dialog) : wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

class ControlWindow : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/sorvia-ui-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        setenv("SUITE_SETTINGS_DIR", (m_dir / "settings").c_str(), 1);
        // Registration also writes desktop entries and mimeapps.list: keep them in the test's folder.
        setenv("XDG_DATA_HOME", (m_dir / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (m_dir / "config").c_str(), 1);
        desktop::SetMessageSink(&m_messages);
        m_hook.Register();
        std::string error;
        ASSERT_EQ(component::RegisterLibrary(SORVIAXF_LIBRARY, &error), 0) << error;
        ThePalometApp() = CPalometApp();
        ThePalometApp().InitInstance();
        m_frame = new wxFrame(nullptr, wxID_ANY, "test host", wxDefaultPosition, wxSize(900, 700));
        m_area = new wxPanel(m_frame);
        m_area->SetSizer(new wxBoxSizer(wxVERTICAL));
        m_frame->Show();
    }

    void TearDown() override {
        m_control.Release();
        m_frame->Destroy();
        Flush();
        m_hook.Unregister();
        desktop::SetMessageSink(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }

    // Creates the control, puts SRC and activates it; `loadFirst` lets the document arrive before
    // the window is made.
    CActiveXDocControl* Open(const std::filesystem::path& file, bool loadFirst = false) {
        EXPECT_EQ(component::Create("SORVIA.SorviaCtrl.1", m_control), component::CreateStatus::Ok);
        m_control.Advise([this](std::int32_t id, std::span<const component::Value> args) {
            if (id == CPalometCtrl::kDispReadyStateChange && args.size() == 1)
                m_readyStates.push_back(std::get<std::int32_t>(args[0]));
        });
        EXPECT_TRUE(m_control.PutString(CPalometCtrl::kDispSrc, file.string()));
        if (loadFirst)
            Flush();
        void* window = nullptr;
        EXPECT_TRUE(m_control.Activate(static_cast<wxWindow*>(m_area), &window));
        auto* control = dynamic_cast<CActiveXDocControl*>(static_cast<wxWindow*>(window));
        if (control) {
            m_area->GetSizer()->Add(control, 1, wxEXPAND);
            m_area->Layout();
            m_statusBeforeLoad = control->GetFrame()->GetStatusText();
        }
        Flush();
        return control;
    }

    std::filesystem::path ThreePages() {
        const auto path = m_dir / "g4-3pages.tif";
        viewertest::WriteTiff(path, viewertest::kG4, 3, 1275, 1650);
        return path;
    }

    std::string Preference(const char* name) {
        settings::Key key;
        std::string value;
        if (settings::Key::Open(settings::Hive::CurrentUser, CPalometApp::kPreferencesKey, key) ==
            settings::Status::Ok)
            key.GetString(name, value);
        return value;
    }

    static void Command(CActiveXDocControl* control, int id) {
        wxCommandEvent event(wxEVT_MENU, WxId(id));
        control->GetFrame()->GetEventHandler()->ProcessEvent(event);
    }

    std::filesystem::path m_dir;
    desktop::RecordingMessageSink m_messages;
    DialogHook m_hook;
    wxFrame* m_frame = nullptr;
    wxPanel* m_area = nullptr;
    component::Object m_control;
    std::vector<int> m_readyStates;
    wxString m_statusBeforeLoad;
};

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
    control->UpdateCommands();
    EXPECT_FALSE(frame->GetToolBar()->GetToolEnabled(WxId(ID_PREVIOUS_PAGE)));
    EXPECT_TRUE(frame->GetToolBar()->GetToolEnabled(WxId(ID_NEXT_PAGE)));
    Command(control, ID_NEXT_PAGE);
    EXPECT_EQ(frame->GetStatusText(), "Page 2 of 3");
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
    // A page past the end goes to the last page.
    m_hook.answer = [](wxDialog* dialog) {
        if (auto* go = dynamic_cast<CGoToPageDlg*>(dialog))
            go->GetPageEdit()->SetValue(9999);
        return int{wxID_OK};
    };
    Command(control, ID_FIRST_PAGE);
    Command(control, ID_GOTO_PAGE);
    EXPECT_EQ(control->GetFrame()->GetStatusText(), "Page 3 of 3");
}

TEST_F(ControlWindow, ZoomPanWheelAndReload) {
    CActiveXDocControl* control = Open(ThreePages());
    ASSERT_NE(control, nullptr);
    CVEKView* view = control->GetFrame()->GetActiveView();
    ImageWindow* image = view->GetImageWindow();
    // Display_Style 6: the page fits the width.
    EXPECT_EQ(image->GetZoomMode(), kZoomFitWidth);
    const int fitted = image->GetZoomPercent();
    EXPECT_LT(fitted, 100);

    Command(control, ID_ZOOM_IN);
    EXPECT_EQ(image->GetZoomPercent(), ZoomStepIn(fitted));
    EXPECT_TRUE(view->m_undo.has_value());
    control->UpdateCommands();
    EXPECT_TRUE(control->GetFrame()->GetToolBar()->GetToolEnabled(WxId(ID_RELOAD)));

    // The wheel scrolls 50 pixels per notification, whatever its size.
    image->Scroll(0, 0);
    for (int rotation : {-120, -1200}) {
        const int before = image->GetScrollPixels().y;
        wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
        wheel.m_wheelRotation = rotation;
        wheel.m_wheelDelta = 120;
        image->GetEventHandler()->ProcessEvent(wheel);
        EXPECT_EQ(image->GetScrollPixels().y - before, ImageWindow::kWheelStep);
    }

    Command(control, ID_PAN_TOOL);
    EXPECT_EQ(image->GetToolType(), ImageWindow::kToolPan);
    const wxPoint before = image->GetScrollPixels();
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
    Command(control, ID_PAN_TOOL);
    EXPECT_EQ(image->GetToolType(), ImageWindow::kToolNone);

    // A square zoom rectangle a fifth of the window wide fills the window with what it framed.
    Command(control, ID_ZOOM_REGIONAL);
    EXPECT_EQ(image->GetToolType(), ImageWindow::kToolZoomRect);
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
    rectUp.SetPosition(rectMove.GetPosition());
    image->GetEventHandler()->ProcessEvent(rectUp);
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
    image->SetZoomPercent(100);
    image->Scroll(0, 0);
    auto mouse = [&](wxEventType type, wxPoint at, bool down) {
        wxMouseEvent e(type);
        e.SetPosition(at);
        e.SetLeftDown(down);
        image->GetEventHandler()->ProcessEvent(e);
    };
    auto clipboardSize = [] {
        wxClipboardLocker locker;
        wxBitmapDataObject data;
        if (!locker || !wxTheClipboard->GetData(data))
            return wxSize();
        return data.GetBitmap().GetSize();
    };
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
        if (c.command == ID_REGION_POLYGON) {
            for (wxPoint p : {wxPoint(10, 10), wxPoint(110, 10), wxPoint(110, 70), wxPoint(10, 70)}) {
                mouse(wxEVT_LEFT_DOWN, p, true);
                mouse(wxEVT_LEFT_UP, p, false);
            }
            mouse(wxEVT_LEFT_DCLICK, {10, 70}, true);
        } else if (c.command == ID_REGION_FREEHAND) {
            mouse(wxEVT_LEFT_DOWN, {10, 10}, true);
            mouse(wxEVT_MOTION, {110, 10}, true);
            mouse(wxEVT_MOTION, {110, 70}, true);
            mouse(wxEVT_MOTION, {10, 70}, true);
            mouse(wxEVT_LEFT_UP, {10, 70}, false);
        } else {
            mouse(wxEVT_LEFT_DOWN, {10, 10}, true);
            mouse(wxEVT_MOTION, {60, 40}, true);
            mouse(wxEVT_MOTION, {110, 70}, true);
            mouse(wxEVT_LEFT_UP, {110, 70}, false);
        }
        ASSERT_TRUE(image->HasRegion());
        Command(control, ID_COPY_REGION);
        EXPECT_EQ(clipboardSize(), c.size);
    }
    Command(control, ID_COPY_IMAGE);
    EXPECT_FALSE(view->m_bRegionMode);
    EXPECT_FALSE(image->HasRegion());
    EXPECT_EQ(clipboardSize(), wxSize(1275, 1650));
}

// A document path longer than any fixed buffer still names the document.
TEST_F(ControlWindow, LongCachePathIsKeptWhole) {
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

TEST_F(ControlWindow, CreatedAfterTheDocumentArrivedShowsTheFinalText) {
    CActiveXDocControl* control = Open(ThreePages(), true);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(m_statusBeforeLoad, "Page 1/3");
    EXPECT_TRUE(control->GetFrame()->GetActiveView()->GetImageWindow()->HasImage());
}

TEST_F(ControlWindow, CustomizeToolbarWritesTheFlagsAndRebuilds) {
    CActiveXDocControl* control = Open(ThreePages());
    ASSERT_NE(control, nullptr);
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
    CEditToolBar* bar = control->GetFrame()->GetToolBar();
    EXPECT_EQ(bar->FindById(WxId(ID_ZOOM_IN)), nullptr);
    EXPECT_EQ(bar->FindById(WxId(ID_FILE_PRINT)), nullptr);
    EXPECT_NE(bar->FindById(WxId(ID_NEXT_PAGE)), nullptr);
    EXPECT_EQ(bar->GetStatusText(), "Page 1 / 3"); // the status edit keeps its text
}

TEST_F(ControlWindow, HitCountResetWritesOne) {
    CActiveXDocControl* control = Open(ThreePages());
    ASSERT_NE(control, nullptr);
    ThePalometApp().m_nHitCount = 57;
    m_hook.answer = [](wxDialog*) { return int{wxID_OK}; }; // OK stores nothing
    Command(control, ID_HIT_COUNT);
    EXPECT_EQ(ThePalometApp().m_nHitCount, 57);
    m_hook.answer = [](wxDialog*) { return int{CHitCountDlg::kResetId}; };
    Command(control, ID_HIT_COUNT);
    EXPECT_EQ(ThePalometApp().m_nHitCount, 1);
    EXPECT_EQ(Preference("USPTO_HitCount"), "1");
}

TEST_F(ControlWindow, ImageInformationAndBusyMenus) {
    CActiveXDocControl* control = Open(ThreePages());
    ASSERT_NE(control, nullptr);
    Command(control, ID_NEXT_PAGE);
    wxString format, page, of;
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

    CEditToolBar* bar = control->GetFrame()->GetToolBar();
    control->UpdateCommands();
    EXPECT_TRUE(bar->GetToolEnabled(WxId(ID_PREF_MENU)));
    ThePalometApp().m_bBusy = true;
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
        return [style, speed](wxDialog* dialog) {
            auto* settings = dynamic_cast<CDisplaySettingsDlg*>(dialog);
            if (!settings)
                return int{wxID_CANCEL};
            settings->SetValues(style, speed);
            settings->SaveSettings();
            return int{wxID_OK};
        };
    };
    m_hook.answer = saveWith(3, 2);
    Command(control, ID_DISPLAY_OPTIONS);
    EXPECT_EQ(Preference("Display_Style"), "3");
    EXPECT_EQ(Preference("Slide_Delay"), "2");
    EXPECT_EQ(control->GetFrame()->GetActiveView()->GetImageWindow()->GetZoomMode(), kZoomFitHeight);

    // The values are written once, by "Save Settings": with no speed chosen the stored delay is
    // left as it is, even one the program cannot read.
    {
        settings::Key key;
        ASSERT_EQ(settings::Key::Open(settings::Hive::CurrentUser, CPalometApp::kPreferencesKey, key),
                  settings::Status::Ok);
        ASSERT_EQ(key.SetString("Slide_Delay", "medium"), settings::Status::Ok);
    }
    m_hook.answer = saveWith(4, -1);
    Command(control, ID_DISPLAY_OPTIONS);
    EXPECT_EQ(Preference("Display_Style"), "4");
    EXPECT_EQ(Preference("Slide_Delay"), "medium");

    // "Defaults" chooses the dynamic style at medium speed; Cancel keeps what is stored.
    m_hook.answer = [](wxDialog* dialog) {
        if (auto* settings = dynamic_cast<CDisplaySettingsDlg*>(dialog)) {
            wxCommandEvent click(wxEVT_BUTTON, CDisplaySettingsDlg::kDefaultsId);
            settings->FindWindow(CDisplaySettingsDlg::kDefaultsId)->GetEventHandler()->ProcessEvent(click);
            EXPECT_EQ(settings->GetStyle(), 6);
            EXPECT_EQ(settings->GetSpeed(), 1);
        }
        return int{wxID_CANCEL};
    };
    Command(control, ID_DISPLAY_OPTIONS);
    EXPECT_EQ(Preference("Display_Style"), "4");

    EXPECT_EQ(Preference("Initial_Help"), "No");
    m_hook.answer = [](wxDialog*) { return int{wxID_OK}; };
    Command(control, ID_NEW_FEATURES);
    EXPECT_EQ(Preference("Initial_Help"), "Yes");
}

TEST_F(ControlWindow, PopupMenusHoldTheirCommandsInOrder) {
    CActiveXDocControl* control = Open(ThreePages());
    ASSERT_NE(control, nullptr);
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
    EXPECT_EQ(m_messages.shown[0].text.rfind("You can copy a PART or the ENTIRE image", 0), 0u);
}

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
    component::UnregisterLibrary(SORVIAXF_LIBRARY);
    auto* host = new HostFrame;
    EXPECT_FALSE(host->CreateControl());
    ASSERT_EQ(m_messages.shown.size(), 1u);
    EXPECT_EQ(m_messages.shown[0].text, HostFrame::kNoHandlerMessage);
    host->Destroy();
}

TEST_F(ControlWindow, HostReloadAndProperties) {
    auto* host = new HostFrame;
    ASSERT_TRUE(host->CreateControl());
    host->Open(ThreePages().string());
    host->Show();
    Flush();
    EXPECT_EQ(host->ReadyState(), 4);
    auto* control = dynamic_cast<CActiveXDocControl*>(host->ControlWindow());
    ASSERT_NE(control, nullptr);
    Command(control, ID_NEXT_PAGE);
    host->Reload();
    Flush();
    EXPECT_EQ(control->GetFrame()->GetStatusText(), "Page 1 / 3");
    EXPECT_EQ(control->GetFrame()->GetActiveView()->m_nCurrentPage, 1);
    // The file changed to a single page between the two loads.
    viewertest::WriteTiff(m_dir / "g4-3pages.tif", viewertest::kG4, 1);
    host->Reload();
    Flush();
    EXPECT_EQ(control->GetFrame()->GetStatusText(), "Image 1/1");
    EXPECT_FALSE(control->GetFrame()->GetActiveView()->m_bMultiPage);
    host->ShowProperties();
    ASSERT_FALSE(m_hook.seen.empty());
    EXPECT_EQ(m_hook.seen.back(), "General");
    host->Close(true);
    Flush();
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
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (control->GetFrame()->GetStatusText() != "100% complete" &&
           std::chrono::steady_clock::now() < deadline) {
        wxTheApp->Yield(true);
        wxMilliSleep(5);
    }
    EXPECT_EQ(control->GetFrame()->GetStatusText(), "100% complete");
    EXPECT_EQ(m_readyStates, (std::vector<int>{4}));
    EXPECT_TRUE(control->GetFrame()->GetActiveView()->GetDocument().HasFile());
    EXPECT_EQ(sim.CountRequests("/doc.tif"), 1u);
}

} // namespace

namespace {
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
    if (!wxEntryStart(argc, argv)) {
        std::fputs("These tests need a display (run them under xvfb-run).\n", stderr);
        return 1;
    }
    wxTheApp->CallOnInit();
    wxInitAllImageHandlers();
    const int rc = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return rc;
}
