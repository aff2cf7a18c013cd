/*
 * Runs the office preferences dialog for three offices and checks what ends up in theApp and in
 * the settings store. A WhenIdle callback, queued before RunOfficePreferences blocks, works the
 * controls and closes the dialog with OK or Cancel. The fixture writes and loads known preferences
 * first, so a changed value stands out.
 */
#include "GuiTest.h"

#include "shell/CBrevantApp.h"
#include "shellui/CPrefsDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>

using Control = OfficePrefsModel::Control;

namespace {

class PrefsDialogTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        WritePreferences("0");
        ASSERT_TRUE(theApp.LoadPreferences());
    }

    // Sets a check or radio as a click would and lets the dialog react.
    static void Set(OfficePrefsDialog* dialog, wxWindow* control, bool value = true) {
        // SetValue on a wx check box or radio button sends no event, so the dialog is told of the
        // click by hand below. Without that call the dependent controls would not update.
        if (auto* check = dynamic_cast<wxCheckBox*>(control))
            check->SetValue(value);
        else if (auto* radio = dynamic_cast<wxRadioButton*>(control))
            radio->SetValue(value);
        dialog->OnControlClicked(control);
    }
};

} // namespace

TEST_F(PrefsDialogTest, UsptoSectionsAreStoredInTokenOrder) {
    struct Case {
        std::vector<size_t> clicked; // section checks in click order (Front, Drw, Spec, Clm)
        const char* stored;
    };
    const Case cases[] = {
        {{3}, "IMY-FUN-CLMY"},
        {{3, 2, 0}, "IMY-FUN-PG1Y-SPECY-CLMY"},
    };
    for (const Case& c : cases) {
        // Reset for each case, because the previous one left its chosen sections in theApp.
        theApp.m_strDL_U = "IMY"; // whole document: no section chosen yet
        // Starts as true so that the check after the dialog also fails if the callback never ran.
        bool okBeforeSection = true;
        WhenIdle([&] {
            auto* dialog = FindTopLevel<OfficePrefsDialog>();
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->GetTitle(), "USPTO Preferences....");
            Set(dialog, dialog->GetControl(Control::ScopeSections));
            okBeforeSection = dialog->GetControl(Control::OkButton)->IsEnabled();
            // The second case clicks Clm, Spec, Front, yet the tokens are stored as PG1Y, SPECY,
            // CLMY. Drw is not clicked and leaves no token.
            for (size_t i : c.clicked)
                Set(dialog, dialog->GetSectionCheck(i));
            EXPECT_TRUE(dialog->GetControl(Control::OkButton)->IsEnabled());
            Click(dialog->GetControl(Control::OkButton));
        });
        EXPECT_TRUE(RunOfficePreferences(Office::Uspto, nullptr, theApp, 3));
        EXPECT_FALSE(okBeforeSection) << "OK stays disabled until a section is chosen";
        EXPECT_EQ(theApp.m_strDL_U, c.stored);
        EXPECT_EQ(ReadPreference("DL_U"), c.stored);
    }
}

TEST_F(PrefsDialogTest, DontChangeAfterDefaultsStoresNothing) {
    theApp.m_nV_E = 0;
    WhenIdle([&] {
        auto* dialog = FindTopLevel<OfficePrefsDialog>();
        ASSERT_NE(dialog, nullptr);
        // The defaults button ticks the check box on screen, which proves that it had an effect
        // before Cancel discards it.
        Click(dialog->FindWindow(PrefsLayout(Office::Epo).defaults.id));
        EXPECT_TRUE(dialog->GetOpenAfterCheck(0)->GetValue());
        Click(dialog->FindWindow(wxID_CANCEL));
    });
    // Cancel makes the call return false, and both the value in memory and the stored ones stay as
    // they were.
    EXPECT_FALSE(RunOfficePreferences(Office::Epo, nullptr, theApp, 0));
    EXPECT_EQ(theApp.m_nV_E, 0);
    EXPECT_EQ(ReadPreference("V_E"), "0");
    EXPECT_EQ(ReadPreference("DL_E"), "IMY");
}

TEST_F(PrefsDialogTest, StartWithAndImagesOffAreSavedForTheOffice) {
    bool changedSeen = false;
    WhenIdle([&] {
        auto* dialog = FindTopLevel<OfficePrefsDialog>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->GetTitle(), "Depatis Preferences...");
        Set(dialog, dialog->GetControl(Control::StartWith));
        Set(dialog, dialog->GetControl(Control::Images), false);
        // Turning images off disables the choices that depend on it, and the stored token becomes
        // "IMN" with no sections.
        EXPECT_FALSE(dialog->GetControl(Control::ScopeSections)->IsEnabled());
        EXPECT_FALSE(dialog->GetSectionCheck(0)->IsEnabled());
        EXPECT_FALSE(dialog->GetControl(Control::Html)->IsEnabled());
        Click(dialog->GetControl(Control::OkButton));
    });
    EXPECT_TRUE(RunOfficePreferences(Office::Depatis, nullptr, theApp, 1, &changedSeen));
    // The stored number is the index passed to RunOfficePreferences, 1; the fixture had written
    // "0".
    EXPECT_EQ(ReadPreference("Starting_Database"), "1");
    EXPECT_EQ(ReadPreference("DL_D"), "IMN");
}
