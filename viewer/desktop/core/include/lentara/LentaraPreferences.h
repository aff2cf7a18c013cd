// The desktop viewer's preferences under HKCU Software\Palomet\Lentara\Preferences: finding and
// creating the key, the values in memory and their readers. No window: messages go through
// desktop::Messages().
#pragma once

#include <string>
#include <string_view>

namespace lentara {

inline constexpr std::string_view kProgramName = "Lentara";
inline constexpr std::string_view kVersion = "8.0";
inline constexpr std::string_view kPreferencesKey = "Software\\Palomet\\Lentara\\Preferences";
inline constexpr std::string_view kBrevantKey = "Software\\Quillon\\Brevant\\Preferences";
inline constexpr std::string_view kSupportAddress = "support@palomet.example";

inline constexpr std::string_view kCreatingMessage = "Setting  PREFERENCES in the Registry. You might have "
                                                     "to Restart Lentara  to take the changes into effect.";
inline constexpr std::string_view kCannotCreateMessage =
    "Unable to SET PREFERENCES in the Registry. You do not have sufficient permissions.";

// Flags are on only for exactly "Yes".
bool IsYes(std::string_view value);

struct LentaraPreferences {
    // Display.
    int displayStyle = 0; // 0..5
    int slideSpeed = 0;   // 0 fast, 1 medium, 2 slow
    bool tiffAssociated = false;
    // Installed components and the start-up check.
    bool browserControlInstalled = false; // SorviaX
    bool otherWebViewerInstalled = false; // SorviaN
    bool checkAtStartup = false;          // Initial_Check
    int mergeStyle = 0;
    // Print.
    int printStyle = 0; // 0 "Fit To Page", 1 "Image DPI", 2 "Printer DPI", 3 "Specify Size"
    bool headerFileName = false, headerUrlName = false, headerImageInfo = false, headerPrintInfo = false;
    bool footerPageNum = false, footerDate = false;
    int vertAlign = 0, horzAlign = 0; // 0 top/left, 1 centre, 2 bottom/right
    bool maintainAspect = false, landscape = false;
    double leftMargin = 0, rightMargin = 0, topMargin = 0, bottomMargin = 0;
    double heightSize = 0, widthSize = 0;
    // The key once found (or created); empty otherwise.
    std::string keyPath;
    // Install_Dir of the patent search program; empty when missing.
    std::string brevantPath;

    // Opens the key for reading; on success keeps its path.
    bool FindPrefsKey();
    // The first start: the message, then the own defaults. On success the new key's path is kept,
    // so later reads and writes of this run go to it.
    bool CreatePrefs();
    // Start-up: find or create the key, then the installed components and the search program.
    void Load();

    bool ReadInstalledComponents();
    bool ReadInitialCheck();
    bool ReadDisplayPrefs();
    bool ReadPrintPrefs();
    bool ReadMergeStyle();
    bool WriteMergeStyle();
    void ReadBrevantFolder();
};

// Writes the own defaults under the key, creating it. False when it cannot be created or written.
bool WriteDefaultPrefs();

// Numbers of the key: read and written without regard to the locale. ParseNumber gives false for
// text that does not start with a number; FormatNumber writes two decimals.
bool ParseNumber(std::string_view text, double& value);
std::string FormatNumber(double value);

} // namespace lentara
