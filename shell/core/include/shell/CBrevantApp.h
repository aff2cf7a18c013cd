// The one application object of Brevant: start-up and shut-down (GUI-free part), the
// user's preferences, the program-wide state the office modules share, and a few services
// (message box, page files to the trash, writing the preferences back).
//
// Every part of the program reaches it as `theApp`. The ui half runs it as:
//     int rc = theApp.Run([](CBrevantApp& app) { /* create the main window, set
//         app.m_pMainDlg, run the event loop */ return 0; });
#pragma once

#include "shell/CPdfComponent.h"
#include "shell/CRaskelComponent.h"

#include <functional>
#include <string>

class MainWindow;

// The support address named in the missing-component messages.
inline constexpr const char* kBrevantSupportAddress = "support@brevant.example";

class CBrevantApp {
public:
    // Exit code of the program when start-up fails (preferences key or save folder missing,
    // main window not created).
    static constexpr int kStartUpFailedExitCode = 1;

    // Path of the preferences key in the CurrentUser hive.
    static constexpr const char* kPreferencesKey = "Software\\Quillon\\Brevant\\Preferences";

    CBrevantApp();
    ~CBrevantApp();
    CBrevantApp(const CBrevantApp&) = delete;
    CBrevantApp& operator=(const CBrevantApp&) = delete;

    // --- Start-up and shut-down --------------------------------------------------------

    // Loads the preferences and the save folder and creates the two components. false
    // (after the error-1000 or error-1001 message) when the program must end. A component
    // that cannot be created is reported and start-up goes on without it.
    bool StartUp();
    // Releases the image component, then the PDF component. Safe to call twice.
    void ShutDown();
    // StartUp; on success runs `mainWindow` (creates the window, runs the event loop, returns
    // its exit code) and then ShutDown. Returns kStartUpFailedExitCode when start-up fails.
    int Run(const std::function<int(CBrevantApp&)>& mainWindow);

    // --- Preferences ---------------------------------------------------------------------

    // Checks that the preferences key exists and stores its path in m_strPrefsKey; when it
    // is missing or unreadable shows the error-1000 message and returns false. A damaged
    // store's file and line are added to the message and written to standard error.
    bool GetPreferencesKey();
    // Reads every preference value. A value missing under an existing key reads as 0 or
    // empty. false when the key is missing (after the error-1000 message).
    bool LoadPreferences();
    // Writes the numbers and the download-option strings back (not Save_Dir, not Version).
    // A key that cannot be opened or a value that cannot be written is reported through
    // ShowMessage and gives false.
    bool SavePreferences();
    // Re-reads Save_Dir into m_strSaveDir. When the key cannot be read shows the error-1001
    // message (with the store's file and line when the store is damaged), keeps the old
    // m_strSaveDir and returns false. During start-up the message announces the exit; at any
    // later time it says that Brevant goes on with the folder it has.
    bool LoadSaveDir();

    // Stores a folder the user chose as the new Save_Dir (with a closing "/" unless it has
    // one) and sets m_bSaveDirChanged, also when the value could not be written; m_strSaveDir
    // is left alone until the office pages re-read it. A failed write is reported and gives
    // false.
    bool StoreSaveDir(const std::string& chosen);

    // --- Components ----------------------------------------------------------------------

    // Create the dispatch objects by ProgID. A component that is not registered (or whose
    // registered library is missing) is reported with the "Error Registering the Required
    // ... Component" message; any other failure leaves the driver empty silently. true when
    // the driver holds an object.
    bool CreateImageComponent();
    bool CreatePdfComponent();

    // --- Services ------------------------------------------------------------------------

    // Moves the regular files matching `mask` (a folder, "/", and a file pattern whose only
    // wildcard is one "*") to the trash. Never deletes for good: a file the trash refuses
    // stays. Returns the number of files moved; a mask without "*" in its file part, or
    // with wildcards in its folder part, moves nothing.
    int DeleteFiles(const std::string& mask);
    // An OK message box with `text` (through desktop::Messages()).
    void ShowMessage(const std::string& text);
    // Sets m_bBusy and tells the main window (when there is one) so it greys its menu.
    void SetBusy(bool busy);

    // --- Program-wide state --------------------------------------------------------------

    std::string m_strPrefsKey;
    std::string m_strSaveDir; // ends with "/"
    int m_bSaveDirChanged = 0;
    std::string m_strLastDocument;
    std::string m_strPatentFolder;
    std::string m_strEpoBiblioHtml;
    std::string m_strEpoDescriptionHtml;
    std::string m_strEpoClaimsHtml;
    std::string m_strCipoAbstractHtml;
    std::string m_strCipoClaimsHtml;
    std::string m_strDepatisBiblioHtml;
    int m_bBusy = 0;
    MainWindow* m_pMainDlg = nullptr; // not owned
    CRaskelComponent m_imageComponent;
    CPdfComponent m_pdfComponent;
    int m_nCipoPartCount = 0;
    std::string m_strPageFileMask;

    // --- Preferences (value name without the m_n / m_str prefix) -------------------------

    int m_nStarting_Database = 0; // 0 EPO, 1 DEPATIS, 2 CIPO, 3 USPTO
    int m_nSD_U = 0;              // USPTO start mode: 0 Search, 1 Download
    int m_nS_U = 0;               // USPTO start database: 0 Issued, 1 Applied
    int m_nV_U = 0;               // USPTO: view after download
    int m_nSD_E = 0;              // EPO start mode
    int m_nS_E = 0;               // EPO start database: 0 Worldwide, 1 EP, 2 WIPO
    int m_nV_E = 0;               // EPO: open the merged PDF after download
    int m_nH_E = 0;               // EPO: open the HTML files after download
    int m_nSD_D = 0;              // DEPATIS start mode
    int m_nV_D = 0;
    int m_nH_D = 0;
    int m_nSD_C = 0; // CIPO start mode
    int m_nV_C = 0;
    int m_nH_C = 0;
    std::string m_strDL_C; // download-option strings (DownloadOptions.h)
    std::string m_strDL_E;
    std::string m_strDL_D;
    std::string m_strDL_U;

private:
    bool m_bStartingUp = false; // StartUp is reading the save folder: a failure ends the program
};

// The process's single application object.
extern CBrevantApp theApp;
