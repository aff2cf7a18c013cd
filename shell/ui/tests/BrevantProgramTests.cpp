/*
 * Runs the program, or just its main window, with prepared preferences and checks the starting
 * tab, a failed start, closing, and missing components. RunBrevant returns after the program has
 * ended, so a test that needs the window sets a WhenIdle callback beforehand. The callback notes
 * what it sees in local flags and sends Exit; the assertions follow once RunBrevant is back.
 * Message boxes are checked through m_messages.
 */
#include "GuiTest.h"

#include "component/Component.h"
#include "model/MainWindowTexts.h"
#include "shell/CBrevantApp.h"
#include "shellui/BrevantProgram.h"
#include "shellui/CBrevantDlg.h"

#include <wx/app.h>

#include <filesystem>

using BrevantProgram = GuiTest;

namespace {

// Registers the stand-in components built beside the test (see FakeComponent.cpp).
void RegisterFakeComponents() {
    // A failed ASSERT here leaves just this helper; the test that called it goes on.
    const std::filesystem::path libs = FAKE_COMPONENT_DIR;
    for (const char* name : {"libfake_image_component.so", "libfake_pdf_component.so"}) {
        std::string error;
        ASSERT_EQ(component::RegisterLibrary(libs / name, &error), 0) << error;
    }
}

} // namespace

TEST_F(BrevantProgram, StartTabIsTheOfficeOfStartingDatabase) {
    struct Case {
        const char* stored;
        int tab;
        const char* pane3;
    };
    // The stored text need not be a valid number of an office: 7 and -1 fall back to the first
    // tab, and 2.9 is cut to 2, not rounded to 3.
    const Case cases[] = {
        {"0", 0, "EPO"}, {"1", 1, "DEPATIS"}, {"2", 2, "CIPO"},   {"3", 3, "USPTO"},
        {"7", 0, "EPO"}, {"-1", 0, "EPO"},    {"2.9", 2, "CIPO"},
    };
    for (const Case& c : cases) {
        WritePreferences(c.stored);
        ASSERT_TRUE(theApp.LoadPreferences());
        CBrevantDlg* dialog = CreateMainWindow(theApp, CreatePlaceholderOfficePages);
        Flush();
        EXPECT_EQ(dialog->GetSheet().GetActiveIndex(), c.tab) << c.stored;
        EXPECT_EQ(dialog->GetSheet().GetActivePage(), dialog->GetSheet().GetPage(c.tab));
        EXPECT_EQ(dialog->GetBar()->GetStatusText(CModelessMain::kOfficePane), c.pane3) << c.stored;
        EXPECT_FALSE(dialog->IsInitializing());
        // A top-level window is deleted later, from the event loop, so the Flush is needed to be
        // rid of it before the next case creates its own.
        dialog->Destroy();
        Flush();
    }
}

TEST_F(BrevantProgram, MissingPreferencesKeyShowsTheMessageAndEnds) {
    // No preferences are written before this call, which is what makes the start fail.
    const int rc = RunBrevant(CreatePlaceholderOfficePages);
    EXPECT_EQ(rc, CBrevantApp::kStartUpFailedExitCode);
    ASSERT_EQ(m_messages.shown.size(), 1u);
    EXPECT_NE(m_messages.shown[0].text.find("Unable to  Locate Brevant Preference Settings"),
              std::string::npos);
    EXPECT_NE(m_messages.shown[0].text.find("error number-1000"), std::string::npos);
    EXPECT_EQ(FindTopLevel<CBrevantDlg>(), nullptr);
    EXPECT_EQ(theApp.m_pMainDlg, nullptr);
}

TEST_F(BrevantProgram, CloseBoxExplainsExitAndExitEndsAndReleasesBothComponents) {
    WritePreferences("3");
    RegisterFakeComponents();
    bool sawWindow = false;
    bool componentsWhileRunning = false;
    bool survivedCloseBox = false;
    WhenIdle([&] {
        CBrevantDlg* dialog = FindTopLevel<CBrevantDlg>();
        sawWindow = dialog && dialog->GetSheet().GetActiveIndex() == 3;
        componentsWhileRunning = theApp.m_imageComponent.IsCreated() && theApp.m_pdfComponent.IsCreated();
        // Without a window nothing would send Exit, and RunBrevant would not return; ending the
        // loop lets the test fail instead of hang.
        if (!dialog) {
            wxTheApp->ExitMainLoop();
            return;
        }
        // The title-bar close button: the window stays and says that Exit closes it.
        dialog->Close();
        Flush();
        // A destroyed window can still be found until it is deleted, so the pointer alone would
        // not prove that it stayed open.
        survivedCloseBox = FindTopLevel<CBrevantDlg>() == dialog && !dialog->IsBeingDeleted();
        // Exit, as the menu sends it.
        wxCommandEvent exit(wxEVT_MENU, wxID_EXIT);
        dialog->GetEventHandler()->ProcessEvent(exit);
    });
    const int rc = RunBrevant(CreatePlaceholderOfficePages);
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(sawWindow);
    EXPECT_TRUE(componentsWhileRunning);
    EXPECT_TRUE(survivedCloseBox);
    // The single message is the one about the close box, so neither component was reported as
    // missing.
    ASSERT_EQ(m_messages.shown.size(), 1u);
    EXPECT_EQ(m_messages.shown[0].text, shellui::kCloseBoxText);
    EXPECT_FALSE(theApp.m_imageComponent.IsCreated());
    EXPECT_FALSE(theApp.m_pdfComponent.IsCreated());
    EXPECT_TRUE(std::filesystem::exists(m_dir / "settings" / "Raskel50Vic.ClsRaskel50.released"));
    EXPECT_TRUE(std::filesystem::exists(m_dir / "settings" / "iSED.QuickPDF.released"));
    EXPECT_EQ(FindTopLevel<CBrevantDlg>(), nullptr);
}

TEST_F(BrevantProgram, AMissingComponentIsReportedAndTheWindowStillOpens) {
    WritePreferences("0");
    bool sawWindow = false;
    WhenIdle([&] {
        CBrevantDlg* dialog = FindTopLevel<CBrevantDlg>();
        sawWindow = dialog != nullptr;
        if (!dialog) {
            wxTheApp->ExitMainLoop();
            return;
        }
        wxCommandEvent exit(wxEVT_MENU, wxID_EXIT);
        dialog->GetEventHandler()->ProcessEvent(exit);
    });
    EXPECT_EQ(RunBrevant(CreatePlaceholderOfficePages), 0);
    EXPECT_TRUE(sawWindow);
    // The fake components are not registered in this test, so both are missing: one message for
    // each, TIFF before PDF, and the exit code is still 0.
    ASSERT_EQ(m_messages.shown.size(), 2u);
    EXPECT_NE(m_messages.shown[0].text.find("Required TIFF Component"), std::string::npos);
    EXPECT_NE(m_messages.shown[1].text.find("Required PDF Component"), std::string::npos);
}
