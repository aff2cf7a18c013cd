/*
 * Checks the folder dialog both unshown, by reading its controls after changing them, and running
 * modally. In the modal tests a WhenIdle callback types paths and clicks OK; it has to be queued
 * before ShowModal, which blocks until the dialog ends. Refusals are read from m_messages and
 * created folders from the disk under m_dir.
 */
#include "GuiTest.h"

#include "shellui/CFolderDialog.h"

#include <wx/dirctrl.h>
#include <wx/textctrl.h>

#include <fstream>

using FolderDialog = GuiTest;

TEST_F(FolderDialog, InvalidPathsKeepItOpenAndAValidOneIsCreatedLevelByLevel) {
    // A regular file, so no folder can be created below it. The temporary stream closes at the end
    // of this statement.
    std::ofstream(m_dir / "plainfile") << "x";
    const std::string nested = (m_dir / "New" / "Sub").string();
    struct Bad {
        std::string path;
        const char* message;
    };
    // The first three are refused for their form: relative, ending in a dot, ending in a
    // separator. The last is well formed and fails only when it is created.
    const Bad bad[] = {
        {"relative/folder", "is invalid. Please reenter."},
        {(m_dir / "ends.").string(), "is invalid. Please reenter."},
        {(m_dir / "trailing").string() + "/", "is invalid. Please reenter."},
        {(m_dir / "plainfile" / "below").string(), "can not be created. Please double check."},
    };
    std::vector<bool> stayedOpen;
    // Capturing by reference works because ShowModal runs the callback while these locals still
    // exist. The dialog is declared later, so it is looked up.
    WhenIdle([&] {
        CFolderDialog* dialog = FindTopLevel<CFolderDialog>();
        ASSERT_NE(dialog, nullptr);
        for (const Bad& b : bad) {
            dialog->GetEdit()->SetValue(b.path);
            Click(dialog->GetOkButton());
            // Still being modal after OK means that the path was refused.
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
    // One message for each bad path and none for the good one, in the order tried, so index i
    // pairs them.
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
    // The tree's selection reaches the edit box through events, while the SetValue calls below
    // take effect on the OK button at once.
    Flush();
    EXPECT_EQ(dialog.GetEdit()->GetValue(), (m_dir / "a" / "b").string());
    dialog.GetEdit()->SetValue("");
    EXPECT_FALSE(dialog.GetOkButton()->IsEnabled());
    dialog.GetEdit()->SetValue("/tmp");
    EXPECT_TRUE(dialog.GetOkButton()->IsEnabled());
}

TEST_F(FolderDialog, AStartFolderThatDoesNotExistYetIsOfferedInTheEditBox) {
    const std::string missing = (m_dir / "Brevant Patents").string();
    // The trailing separator must be dropped for the edit box, because OK refuses a path that ends
    // in one.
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
