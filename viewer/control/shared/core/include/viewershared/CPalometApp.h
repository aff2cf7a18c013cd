// The application object of the viewer control: its preferences under
// Software\Palomet\SorviaX\Preferences, the other programs' folders, the save folder and the run
// flags the control's parts share. No window: messages go through desktop::Messages().
#pragma once

#include "viewershared/ToolbarModel.h"

#include <filesystem>
#include <string>
#include <string_view>

// Writes the control's default preferences (the values registration writes). Returns 1, or 0
// when the key cannot be created or a value cannot be written.
int RegisterSorviaPreferences();

class CPalometApp {
public:
    static constexpr std::string_view kPreferencesKey = "Software\\Palomet\\SorviaX\\Preferences";
    static constexpr std::string_view kBrevantKey = "Software\\Quillon\\Brevant\\Preferences";
    static constexpr std::string_view kLentaraKey = "Software\\Palomet\\Lentara\\Preferences";
    static constexpr std::string_view kVersion = "8.0";
    static constexpr std::string_view kSupportAddress = "support@palomet.example";
    // Shown when the key can be neither opened nor created.
    static constexpr std::string_view kNoPreferencesMessage =
        "Unable to GET PREFERENCES from the Registry. You do not have sufficient permissions. Please "
        "re-install the product with Power User or ADMIN privileges";
    static constexpr std::string_view kSaveFolderMessage =
        "Please Set the Save Directory from the Preferences Menu AND Click the Refresh/Reload Button from "
        "your Browser Menu";

    // Start: the key is opened, or created with the defaults when missing (a failure shows
    // kNoPreferencesMessage and the built-in values stay); then the hit count, Initial_Help, the
    // display preferences, both Install_Dir values and the save preferences are read.
    void InitInstance();

    bool OpenPreferencesKey();
    bool CreateDefaultPreferences();

    // Readers. Those that report return false after showing the message with the support address
    // when the key cannot be opened; the others keep their values silently. A value that is
    // missing or matches none of its choices leaves the member unchanged; flags are on only for
    // exactly "Yes".
    bool ReadHitCount();
    bool ReadInitialHelp();
    bool ReadDisplayPreferences();
    bool ReadPrintPreferences();
    bool ReadSavePreferences();
    bool ReadSaveFolder();
    bool ReadSaveFormat();
    bool ReadToolbarPreferences();
    bool ReadBrevantFolder();
    bool ReadLentaraFolder();

    // Writers; false when the key cannot be opened for writing or a value fails.
    bool WriteHitCount();
    bool WriteInitialHelp();
    bool WriteSaveFolder();
    bool WriteSaveFormat();
    bool WriteSavePreferences();
    bool WriteSaveView();
    bool WriteToolbarPreferences();

    // The save folder: SAVE_Dir, with "/<number>" when the number is not empty, a document folder
    // is wanted and SAVE_Seperate is on (SAVE_Dir and SAVE_Seperate are read again first when the
    // folder was changed). The folder is created when missing; a failure shows the folder rules'
    // message, then kSaveFolderMessage, and gives false. A number that is not a valid folder name
    // is refused the same way, so a server's text never adds levels to the path.
    bool ComposeSaveFolder(std::string_view number, bool useDocumentFolder);

    // Sends the file to the trash; false when that is not possible (the file stays).
    bool RecycleFile(const std::filesystem::path& path);

    // A plain message box with an OK button.
    void ShowMessage(std::string_view text);

    // Display.
    int m_nDisplayStyle = 6;
    int m_nSlideDelay = 0;
    // Print.
    int m_nPrintStyle = 1; // 0 "Fit To Page", 1 "Image DPI", 2 "Printer DPI", 3 "Specify Size"
    bool m_bHeaderFileName = false, m_bHeaderUrlName = false, m_bHeaderImageInfo = false,
         m_bHeaderPrintInfo = false;
    bool m_bFooterPageNum = false, m_bFooterDate = false;
    double m_dLeftMargin = 1, m_dRightMargin = 1, m_dTopMargin = 1, m_dBottomMargin = 1;
    double m_dWidthSize = 4, m_dHeightSize = 4;
    int m_nHorzAlign = 1; // 0 left, 1 centre, 2 right
    int m_nVertAlign = 1; // 0 top, 1 centre, 2 bottom
    bool m_bMaintainAspect = true, m_bLandscape = true;
    bool m_bPrintDirect = false, m_bPrintSave = false, m_bPrintSaveOpen = false;
    // Save.
    int m_nSaveFormat = 0; // 0 TIFF and PDF, 1 TIFF only, 2 PDF only
    int m_nSaveStyle = 0;  // 0 merged, 1 one file per page
    int m_nSaveRange = 0;  // 0 all, 1 current page, 2 range, 3 sections (written, not read back)
    bool m_bSaveDirect = false;
    std::string m_strSaveDir; // SAVE_Dir, kept whole
    bool m_bSaveSeparate = true;
    bool m_bSaveView = true;
    int m_nSaveViewFormat = 0;
    std::string m_strSaveFolder;      // composed
    std::string m_strSaveFolderSlash; // the same with a trailing "/"
    // Toolbar, hit count, help.
    viewer::ToolbarFlags m_toolbar;
    int m_nHitCount = 1;
    bool m_bInitialHelp = false;
    // Other programs.
    std::string m_strBrevantInstallDir, m_strLentaraInstallDir;
    // Shared run state.
    bool m_bBusy = false, m_bPairMode = false, m_bPatentDocument = false, m_bSettingsMode = false;
    bool m_bSectionNameChosen = false, m_bFolderChanged = false;
    int m_nSectionFirst[4] = {0, 0, 0, 0}, m_nSectionLast[4] = {0, 0, 0, 0};
    void* m_pActiveView = nullptr;

    // The default save root: the home folder's "Sorvia".
    static std::string DefaultSaveDir();

private:
    bool m_bKeyOpen = false;
};

// The one application object of the control's module.
CPalometApp& ThePalometApp();
