// The display settings of the viewer control and the registration operations both viewers share:
// the web handler of image/tiff, full-page viewing of .tif and .tiff, the desktop viewer's
// "LENTARA.TIFF" program type and its association with local TIFF files, the default preferences
// of both viewers, and the browser version check.
//
// The keys live in the settings store (ClassesRoot, CurrentUser, LocalMachine). Beside them the
// freedesktop side is kept: lentara.desktop and sorvia-host.desktop in the user's applications
// folder and the image/tiff lines of the user's mimeapps.list, a default found there before kept
// in the store and put back at unregistration.
//
// This half has no window: the control's dialog CDisplaySettingsDlg
// (viewersharedui/CDisplaySettingsDlg.h) derives from it, so the operations keep their names
// there, and the component's registration and the desktop viewer's repairs run them on a temporary
// object. Messages go through desktop::Messages().
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace viewer {

class DisplaySettings {
public:
    static constexpr std::string_view kControlClassId = "{7C3A5E21-4B9D-4F0A-8E61-2D5B9C0A7E01}";
    static constexpr std::string_view kControlProgId = "SORVIA.SorviaCtrl.1";
    static constexpr std::string_view kLentaraProgId = "LENTARA.TIFF";
    static constexpr std::string_view kMimeKey = "MIME\\DataBase\\Content Type\\image/tiff";
    static constexpr std::string_view kFileExtsKey =
        "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts";
    static constexpr std::string_view kLentaraPreferencesKey = "Software\\Palomet\\Lentara\\Preferences";
    // Where the user's earlier image/tiff default of mimeapps.list is kept while ours is set.
    static constexpr std::string_view kDesktopDefaultKey = "Software\\Palomet\\Lentara\\Associations";
    static constexpr std::string_view kDesktopDefaultValue = "U_Default";
    static constexpr std::string_view kLentaraDesktopId = "lentara.desktop";
    static constexpr std::string_view kHostDesktopId = "sorvia-host.desktop";
    static constexpr std::string_view kBrowserKey = "SOFTWARE\\Microsoft\\Internet Explorer";

    static constexpr std::string_view kMimeTypeMessage =
        "Cannot register Sorvia for MIME Type. Win2000/NT/XP .You should install with ADMIN rights.";
    static constexpr std::string_view kFullPageMessage =
        "Cannot register Sorvia as a FullPage Viewer. Win2000/NT/XP .You should install with ADMIN rights.";
    static constexpr std::string_view kSorviaPreferencesMessage =
        "Cannot register Sorvia Preferences. Win2000/NT/XP .You should install with ADMIN rights.";
    static constexpr std::string_view kLentaraPreferencesMessage =
        "Cannot register Lentara Preferences. Win2000/NT/XP .You should install with ADMIN rights.";
    static constexpr std::string_view kBrowserAdviceMessage =
        "Your IE Version is 5.0. You might have to download IE 5.1 SP2 (ONLY IF you want to use Sorvia at "
        "the "
        "USPTO.)\nPlease go to the end of the FAQ section from Start->Programs->palomet->Sorvia->FAQ for "
        "explaination and instructions on how to install IE 5.1 SP2.";

    // The program folder starts as InstalledProgramFolder().
    DisplaySettings();
    virtual ~DisplaySettings() = default;

    // Display style 0-6 (initial 0) and speed index 0-2, -1 for none chosen (initial -1).
    int m_nDisplayStyle = 0;
    int m_nSpeedIndex = -1;
    // The folder of the installed programs (lentara, sorvia-host). Empty or missing: the program
    // commands, icon and desktop entries are left as they are.
    std::filesystem::path m_programFolder;

    // "Defaults": style 6, speed Medium.
    void SetDefaults();
    // "Save Settings": Display_Style and Slide_Delay (no speed chosen: not written), each with its
    // own opening of the control's key (a key that cannot be opened skips the value), then local TIFF
    // files are associated with the desktop viewer again.
    void SaveSettings();

    // Registration operations: nonzero for success unless noted.
    int RegisterMimeType();             // 0 only when the MIME key cannot be created or written
    int UnregisterMimeType();           // 0
    int RegisterFullPageViewer();       // 0 when the control's class key is missing or unwritable
    int RegisterLocalFileCommands();    // 1
    int UnregisterLocalFileCommands();  // 0; the LENTARA.TIFF keys go, lentara.desktop stays
    int RegisterSorviaPreferences();    // 0 when the key cannot be written
    int RegisterLentaraPreferences();   // 0 when the key cannot be written
    int UnregisterSorviaPreferences();  // 0
    int UnregisterLentaraPreferences(); // 1, 0 when the key cannot be opened
    int RegisterMimeExtensions();       // 1
    int UnregisterMimeExtensions();     // 0
    int RegisterExplorerFileExts();     // 1
    int UnregisterExplorerFileExts();   // 0
    // Shows the browser advice for a version 5 browser of build 3313 or older; a missing version,
    // one with fewer than three dots or a build that is not a number shows nothing. Returns 0.
    int CheckIeVersion();

    // Whether m_programFolder names an existing folder.
    bool HasProgramFolder() const;
    std::filesystem::path LentaraProgram() const;
    std::filesystem::path HostProgram() const;
    std::filesystem::path LentaraIcon() const;
};

// The folder of the installed programs for a library in the lib folder beside it: <lib>/../bin.
std::filesystem::path ProgramFolderBeside(const std::filesystem::path& library);
// The same for the library holding this code; empty when it cannot be told.
std::filesystem::path InstalledProgramFolder();

// Component categories, kept as keys: "Component Categories\<catid>" with the description under
// value "409" (cut to 127 characters), and "CLSID\<clsid>\Implemented Categories\<catid>".
inline constexpr int kSOk = 0;
inline constexpr int kEFail = static_cast<int>(0x80004005u);
inline constexpr int kSelfRegEClass = static_cast<int>(0x80040201u);
inline constexpr std::string_view kCatidSafeForScripting = "{7DD95801-9882-11CF-9FA9-00AA006C42C4}";
inline constexpr std::string_view kCatidSafeForInitializing = "{7DD95802-9882-11CF-9FA9-00AA006C42C4}";
int CreateComponentCategory(std::string_view catid, std::string_view description);
int RegisterClsidInCategory(std::string_view clsid, std::string_view catid);

// The control's registration after its class keys are written: the class's own data, the
// categories, the seven registration operations (each failure shows its message and the next
// runs) and the browser version check. `programFolder` is where lentara and sorvia-host are
// installed. kSOk, or kSelfRegEClass when the class data cannot be written.
int DllRegisterServer(const std::filesystem::path& programFolder);
// Steps 3 and 4 of the above alone: the seven operations with their messages, then the browser
// version check.
void RunRegistrationSteps(const std::filesystem::path& programFolder);
// The six unregistration operations, then lentara.desktop; the class keys go with the classes.
// Returns kSOk.
int DllUnregisterServer();

// The class registered to show an image/tiff document in full page: the MIME key's CLSID with a
// library under InprocServer32 and, for a local file, EnableFullPage for its extension (.tif or
// .tiff; other local files need either). False, with both outputs cleared, when there is none.
bool FindFullPageHandler(std::string_view address, std::string& classId, std::string& library);

} // namespace viewer
