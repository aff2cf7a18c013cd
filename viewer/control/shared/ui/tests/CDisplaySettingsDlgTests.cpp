// The Display Settings dialog in a window: controls from the preferences, Defaults, and Save
// Settings writing both values and taking local TIFF files back for the desktop viewer.
#include "viewersharedui/CDisplaySettingsDlg.h"

#include "settings/SettingsStore.h"
#include "testing/SettingsRootTest.h"
#include "viewershared/CPalometApp.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/timer.h>

#include <cstdlib>

namespace {

using settings::Hive;
using settings::Key;
using settings::Status;

class DisplaySettingsDialog : public testsupport::SettingsRootTest {
protected:
    void SetUp() override {
        SettingsRootTest::SetUp();
        // The data and configuration folders are moved under the test's own root, so registering
        // file types does not touch the user's real desktop settings. The base SetUp runs first
        // because m_root is used here.
        setenv("XDG_DATA_HOME", (m_root / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (m_root / "config").c_str(), 1);
    }
    void TearDown() override {
        unsetenv("XDG_DATA_HOME");
        unsetenv("XDG_CONFIG_HOME");
        SettingsRootTest::TearDown();
    }
    // A failed assertion returns from this helper only; the calling test is marked as failed but
    // carries on.
    static void Put(Hive hive, const std::string& path, std::string_view name, std::string_view value) {
        Key key;
        ASSERT_EQ(Key::Create(hive, path, key), Status::Ok);
        ASSERT_EQ(key.SetString(name, value), Status::Ok);
    }
    static std::string Get(Hive hive, const std::string& path, std::string_view name) {
        Key key;
        std::string value;
        if (Key::Open(hive, path, key) != Status::Ok || key.GetString(name, value) != Status::Ok)
            return "<none>";
        return value;
    }
    // The event is handled before this returns, so callers can check the result on the next line.
    // The id must belong to a control in the dialog, because the window found is used without a
    // test.
    static void Click(wxDialog& dialog, int id) {
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(dialog.FindWindow(id));
        dialog.FindWindow(id)->GetEventHandler()->ProcessEvent(click);
    }
};

TEST_F(DisplaySettingsDialog, ControlsStartFromThePreferences) {
    struct Case {
        int style, speed;
        bool pair;
        int checkedId, selection;
    };
    const Case cases[] = {
        {4, 2, false, 1107, 2},
        {6, -1, false, 1109, wxNOT_FOUND},
        {0, 1, true, 1017, 1},
        // Out-of-range values from a damaged key fall back to the first style and no speed.
        {9, 7, false, 1017, wxNOT_FOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        CDisplaySettingsDlg dialog(nullptr, c.style, c.speed, c.pair);
        EXPECT_TRUE(static_cast<wxRadioButton*>(dialog.FindWindow(c.checkedId))->GetValue());
        auto* speed = static_cast<wxComboBox*>(dialog.FindWindow(CDisplaySettingsDlg::kSpeedId));
        EXPECT_EQ(speed->GetSelection(), c.selection);
        // In PAIR mode the speed cannot be chosen.
        EXPECT_EQ(speed->IsEnabled(), !c.pair);
        EXPECT_EQ(dialog.FindWindow(CDisplaySettingsDlg::kSpeedLabelId)->GetLabel(), "PlayBack Speed");
        // Defaults must give style 6 and speed 1 from each starting row, including the PAIR row
        // where the speed box is disabled.
        Click(dialog, CDisplaySettingsDlg::kDefaultsId);
        EXPECT_EQ(dialog.GetStyle(), 6);
        EXPECT_EQ(dialog.GetSpeed(), 1);
    }
}

TEST_F(DisplaySettingsDialog, SaveSettingsWritesBothValuesAndTakesTiffFilesBack) {
    ASSERT_EQ(RegisterSorviaPreferences(), 1);
    // Another program took .tif and .tiff after the registration.
    Put(Hive::ClassesRoot, ".tif", "", "Other.Tiff");
    Put(Hive::ClassesRoot, ".tiff", "", "Other.Tiff");
    // Only .tif gets a per-user choice as well; .tiff is taken over in the classes hive alone.
    const std::string tifExts = std::string(viewer::DisplaySettings::kFileExtsKey) + "\\.tif";
    Put(Hive::CurrentUser, tifExts, "Progid", "Other.Tiff");

    CDisplaySettingsDlg dialog(nullptr, 6, 1, false);
    // Never wait on the dialog: give up after a few seconds.
    wxTimer guard;
    // Ending with wxID_CANCEL makes the ShowModal check fail instead of leaving the test run
    // hanging.
    guard.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { dialog.EndModal(wxID_CANCEL); });
    guard.StartOnce(5000);
    // ShowModal blocks, so the clicks are queued beforehand and run from the dialog's own event
    // loop.
    wxTheApp->CallAfter([&] {
        // These differ from the 6 and 1 given to the constructor, so the stored "2" and "0" can
        // only come from the new values.
        dialog.SetValues(2, 0);
        Click(dialog, wxID_OK);
    });
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    guard.Stop();
    const std::string prefs(CPalometApp::kPreferencesKey);
    EXPECT_EQ(Get(Hive::CurrentUser, prefs, "Display_Style"), "2");
    EXPECT_EQ(Get(Hive::CurrentUser, prefs, "Slide_Delay"), "0");
    for (const char* ext : {".tif", ".tiff"}) {
        EXPECT_EQ(Get(Hive::ClassesRoot, ext, ""), "LENTARA.TIFF") << ext;
        // The program that held the extension is remembered beside the new owner, here and in the
        // per-user key under U_Progid.
        EXPECT_EQ(Get(Hive::ClassesRoot, ext, "Lentara_DEFAULT"), "Other.Tiff") << ext;
    }
    EXPECT_EQ(Get(Hive::CurrentUser, tifExts, "Progid"), "LENTARA.TIFF");
    EXPECT_EQ(Get(Hive::CurrentUser, tifExts, "U_Progid"), "Other.Tiff");
}

} // namespace
