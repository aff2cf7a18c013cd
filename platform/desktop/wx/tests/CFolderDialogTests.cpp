// The folder dialog driven as a user would, under a display (xvfb-run).
#include "desktopwx/CFolderDialog.h"

#include "desktop/Desktop.h"
#include "testing/RecordingMessageSink.h"
#include "testing/TempFolder.h"
#include "testing/WxTestMain.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dirctrl.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// wx's own handler asks on a modal dialog whether to go on, which nobody answers in a test run.
void FailTestOnWxAssert(const wxString& file, int line, const wxString& function, const wxString& condition,
                        const wxString& message) {
    ADD_FAILURE_AT(file.utf8_string().c_str(), line)
        << "wx assertion \"" << condition.utf8_string() << "\" failed in " << function.utf8_string() << ": "
        << message.utf8_string();
}

// A fresh folder per test, every message recorded instead of shown, and no window left over.
class FolderDialog : public testing::Test {
protected:
    void SetUp() override {
        wxSetAssertHandler(FailTestOnWxAssert);
        desktop::SetMessageSink(&m_messages);
    }
    void TearDown() override {
        for (wxWindow* window : wxTopLevelWindows)
            window->Destroy();
        Flush();
        desktop::SetMessageSink(nullptr);
    }

    // Runs `step` from the event loop once the next modal dialog is up.
    static void WhenIdle(std::function<void()> step) { wxTheApp->CallAfter(std::move(step)); }

    // The shown top-level window of type T, or nullptr.
    template <class T> static T* FindTopLevel() {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* found = dynamic_cast<T*>(window); found && found->IsShown())
                return found;
        return nullptr;
    }

    // Sends a button click as the user's click would. A user cannot click a control that is
    // hidden or disabled: then the test fails instead and nothing is sent.
    static bool Click(wxWindow* button) {
        if (!button || !button->IsShownOnScreen() || !button->IsEnabled()) {
            ADD_FAILURE() << "click on a control that is missing, hidden or disabled";
            return false;
        }
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
        return true;
    }

    // Processes pending events and idle handlers a few times.
    static void Flush() {
        for (int i = 0; i < 5; ++i) {
            wxTheApp->ProcessPendingEvents();
            wxTheApp->ProcessIdle();
        }
    }

    testsupport::TempFolder m_temp{"folder-dialog"};
    const std::filesystem::path m_dir = m_temp.Path();
    desktop::RecordingMessageSink m_messages;
};

TEST_F(FolderDialog, InvalidPathsKeepItOpenAndAValidOneIsCreatedLevelByLevel) {
    std::ofstream(m_dir / "plainfile") << "x";
    const std::string nested = (m_dir / "New" / "Sub").string();
    struct Bad {
        std::string path;
        const char* message;
    };
    const Bad bad[] = {
        {"relative/folder", "is invalid. Please reenter."},
        {(m_dir / "ends.").string(), "is invalid. Please reenter."},
        {(m_dir / "trailing").string() + "/", "is invalid. Please reenter."},
        {(m_dir / "plainfile" / "below").string(), "can not be created. Please double check."},
    };
    std::vector<bool> stayedOpen;
    WhenIdle([&] {
        CFolderDialog* dialog = FindTopLevel<CFolderDialog>();
        ASSERT_NE(dialog, nullptr);
        for (const Bad& b : bad) {
            dialog->GetEdit()->SetValue(b.path);
            Click(dialog->GetOkButton());
            stayedOpen.push_back(dialog->IsModal());
        }
        dialog->GetEdit()->SetValue(nested);
        Click(dialog->GetOkButton());
        if (dialog->IsModal())
            dialog->EndModal(wxID_CANCEL);
    });
    CFolderDialog dialog("Save Directory Selection", "Your Current Save Directory:", m_dir.string(), nullptr);
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_EQ(dialog.GetFolderPath(), nested);
    EXPECT_TRUE(std::filesystem::is_directory(nested));
    EXPECT_EQ(stayedOpen, std::vector<bool>(std::size(bad), true));
    ASSERT_EQ(m_messages.shown.size(), std::size(bad));
    for (size_t i = 0; i < std::size(bad); ++i) {
        EXPECT_NE(m_messages.shown[i].text.find(bad[i].message), std::string::npos) << bad[i].path;
        EXPECT_NE(m_messages.shown[i].text.find(bad[i].path), std::string::npos) << bad[i].path;
    }
}

TEST_F(FolderDialog, TheTreeFillsTheEditBoxAndAnEmptyBoxDisablesOk) {
    std::filesystem::create_directories(m_dir / "a" / "b");
    CFolderDialog dialog("Save Directory Selection", "Your Current Save Directory:", m_dir.string(), nullptr);
    EXPECT_EQ(dialog.GetEdit()->GetValue(), m_dir.string());
    EXPECT_TRUE(dialog.GetOkButton()->IsEnabled());
    dialog.GetTree()->SetPath((m_dir / "a" / "b").string());
    Flush();
    EXPECT_EQ(dialog.GetEdit()->GetValue(), (m_dir / "a" / "b").string());
    dialog.GetEdit()->SetValue("");
    EXPECT_FALSE(dialog.GetOkButton()->IsEnabled());
    dialog.GetEdit()->SetValue("/tmp");
    EXPECT_TRUE(dialog.GetOkButton()->IsEnabled());
}

TEST_F(FolderDialog, AStartFolderThatDoesNotExistYetIsOfferedInTheEditBox) {
    const std::string missing = (m_dir / "Brevant Patents").string();
    CFolderDialog dialog("Save Directory Selection", "Your Current Save Directory:", missing + "/", nullptr);
    EXPECT_EQ(dialog.GetEdit()->GetValue(), missing);
    EXPECT_EQ(dialog.GetEdit()->GetId(), CFolderDialog::kEditId);
    EXPECT_TRUE(dialog.GetOkButton()->IsEnabled());
    // Confirming it creates it.
    WhenIdle([] {
        CFolderDialog* shown = FindTopLevel<CFolderDialog>();
        ASSERT_NE(shown, nullptr);
        Click(shown->GetOkButton());
        if (shown->IsModal())
            shown->EndModal(wxID_CANCEL);
    });
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_EQ(dialog.GetFolderPath(), missing);
    EXPECT_TRUE(std::filesystem::is_directory(missing));
}

} // namespace

int main(int argc, char** argv) {
    return testsupport::RunWxTests(argc, argv);
}
