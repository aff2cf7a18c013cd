/*
 * Keeps the viewers' preferences in memory, backed by text values under one per-user settings key,
 * and prepares the folder that pages are saved in. InitInstance must run first: it writes the
 * defaults when the key does not open, then loads some of the groups; print, toolbar and
 * save-format readers are left to callers. Readers change a member only when its value is present
 * and, for choices, recognised, so earlier values serve as fallbacks. Writers create the key if
 * needed and store flags and numbers in the form the readers match. ComposeSaveFolder turns the
 * save directory into the actual target, and ThePalometApp hands out the shared instance.
 */
#include "viewershared/CPalometApp.h"

#include "desktop/Desktop.h"
#include "files/FolderRules.h"
#include "settings/SettingsStore.h"

#include <cstdlib>
#include <initializer_list>
#include <utility>

namespace {

using settings::Key;
using settings::Status;

constexpr std::string_view kCaption = "Sorvia";

// Must match the exact "Yes" that ReadFlag compares with.
const char* YesNo(bool on) {
    return on ? "Yes" : "No";
}

// False when the value is missing.
bool Get(const Key& key, std::string_view name, std::string& value) {
    // Any status but Ok counts as missing, so callers keep the value they already have.
    return key.GetString(name, value) == Status::Ok;
}

// A missing value leaves the flag alone, but present text other than exactly "Yes" clears it,
// "yes" included.
void ReadFlag(const Key& key, std::string_view name, bool& flag) {
    std::string v;
    if (Get(key, name, v))
        flag = v == "Yes";
}

// Sets `member` to the index of the matching choice; any other text leaves it.
void ReadChoice(const Key& key, std::string_view name, std::initializer_list<std::string_view> choices,
                int& member) {
    std::string v;
    if (!Get(key, name, v))
        return;
    // The position in the list is the number stored, so the order of `choices` matters: "Center"
    // in {"Left", "Center", "Right"} gives 1.
    int i = 0;
    for (std::string_view c : choices) {
        if (v == c) {
            member = i;
            return;
        }
        ++i;
    }
}

void ReadLength(const Key& key, std::string_view name, double& member) {
    std::string v;
    if (Get(key, name, v))
        member = settings::ReadLeadingNumber(v);
}

bool OpenForReading(Key& key) {
    return Key::Open(settings::Hive::CurrentUser, CPalometApp::kPreferencesKey, key) == Status::Ok;
}

// Tries every value even after one fails; true only if all were stored.
bool WriteValues(std::initializer_list<std::pair<std::string_view, std::string>> values) {
    Key key;
    if (Key::Create(settings::Hive::CurrentUser, CPalometApp::kPreferencesKey, key) != Status::Ok)
        return false;
    bool ok = true;
    // SetString stands left of `&& ok` on purpose: the other way round, the first failure would
    // skip the remaining writes.
    for (const auto& [name, value] : values)
        ok = key.SetString(name, value) == Status::Ok && ok;
    return ok;
}

// In the order of m_nPrintStyle: the default "Image DPI" is 1.
constexpr std::string_view kPrintStyles[] = {"Fit To Page", "Image DPI", "Printer DPI", "Specify Size"};

} // namespace

// Writes every default over whatever the key holds. Returns 1 on success and 0 at the first
// failure, when the values before it stay written.
int RegisterSorviaPreferences() {
    Key key;
    if (Key::Create(settings::Hive::CurrentUser, CPalometApp::kPreferencesKey, key) != Status::Ok)
        return 0;
    // Each text has to be one its reader accepts: a listed choice, Yes or No, or a number.
    // SAVE_Dir is worked out at run time from the user's home.
    const std::pair<std::string_view, std::string> values[] = {
        {"Display_Style", "6"},       {"USPTO_HitCount", "1"},   {"Initial_Help", "No"},
        {"Print_Style", "Image DPI"}, {"Left_Margin", "1.00"},   {"Right_Margin", "1.00"},
        {"Top_Margin", "1.00"},       {"Bottom_Margin", "1.00"}, {"Width_Size", "4.00"},
        {"Height_Size", "4.00"},      {"Horz_Align", "Center"},  {"Vert_Align", "Center"},
        {"H_FileName", "No"},         {"H_URLName", "No"},       {"H_ImageInfo", "No"},
        {"H_PrintInfo", "No"},        {"F_PageNum", "No"},       {"F_Date", "No"},
        {"Maintain_AR", "Yes"},       {"Mode_Landscape", "Yes"}, {"PRINT_Direct", "No"},
        {"PRINT_SAVE", "No"},         {"PRINT_SAVE_OPEN", "No"}, {"SAVE_Dir", CPalometApp::DefaultSaveDir()},
        {"SAVE_Seperate", "Yes"},     {"SAVE_Format", "0"},      {"SAVE_Style", "0"},
        {"SAVE_Range", "0"},          {"SAVE_Direct", "No"},     {"SAVE_View", "Yes"},
        {"SAVE_ViewFormat", "0"},     {"SavePrintCheck", "Yes"}, {"MultiPageCheck", "Yes"},
        {"AppsCheck", "Yes"},         {"PlayBackCheck", "Yes"},  {"PreferencesCheck", "Yes"},
        {"AbortCheck", "Yes"},        {"ZoomCheck", "Yes"},      {"ClipboardCheck", "Yes"},
        {"EditCheck", "Yes"},         {"PanCheck", "Yes"},
    };
    for (const auto& [name, value] : values)
        if (key.SetString(name, value) != Status::Ok)
            return 0;
    return 1;
}

// The result always ends in the 7 characters "/Sorvia", which ComposeSaveFolder cuts off to get
// the home folder back.
std::string CPalometApp::DefaultSaveDir() {
    const char* home = std::getenv("HOME");
    // A HOME that is unset, empty or relative is replaced by /tmp, so the path is always absolute.
    std::string root = home && *home == '/' ? home : "/tmp";
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    // A root of "/" is dropped here to avoid a double slash; "/home/ann/" has become "/home/ann"
    // above and gives "/home/ann/Sorvia".
    return (root == "/" ? "" : root) + "/Sorvia";
}

void CPalometApp::ShowMessage(std::string_view text) {
    desktop::Messages().Show(text, kCaption, desktop::Buttons::Ok, desktop::Icon::None);
}

void CPalometApp::InitInstance() {
    m_bPairMode = m_bPatentDocument = m_bSettingsMode = m_bBusy = false;
    // Set before the preferences are read, so it remains when SAVE_Dir is missing or empty.
    if (m_strSaveDir.empty())
        m_strSaveDir = DefaultSaveDir();
    // Failing to create the defaults is reported but does not stop the start; the second open only
    // brings m_bKeyOpen up to date.
    if (!OpenPreferencesKey()) {
        if (!CreateDefaultPreferences())
            ShowMessage(kNoPreferencesMessage);
        OpenPreferencesKey();
    }
    ReadHitCount();
    ReadInitialHelp();
    ReadDisplayPreferences();
    ReadBrevantFolder();
    ReadLentaraFolder();
    ReadSavePreferences();
}

// Records whether the key can be opened; the readers do not use this Key but open their own.
bool CPalometApp::OpenPreferencesKey() {
    Key key;
    m_bKeyOpen = OpenForReading(key);
    return m_bKeyOpen;
}

bool CPalometApp::CreateDefaultPreferences() {
    return RegisterSorviaPreferences() == 1;
}

namespace {
// Opens the key for a reader that reports; shows the message with the support address on failure.
bool OpenReporting(CPalometApp& app, Key& key) {
    if (OpenForReading(key))
        return true;
    app.ShowMessage(std::string(CPalometApp::kNoPreferencesMessage) + ". For further help email " +
                    std::string(CPalometApp::kSupportAddress));
    return false;
}
} // namespace

bool CPalometApp::ReadHitCount() {
    Key key;
    if (!OpenReporting(*this, key))
        return false;
    std::string v;
    if (Get(key, "USPTO_HitCount", v)) {
        const long n = settings::ReadLeadingInteger(v);
        // Limited to a thousand million either way so that the long fits an int: 5000000000
        // becomes 1000000000.
        m_nHitCount = n > 1000000000 ? 1000000000 : n < -1000000000 ? -1000000000 : static_cast<int>(n);
    }
    return true;
}

bool CPalometApp::ReadInitialHelp() {
    Key key;
    // Fails without a message, unlike the readers that go through OpenReporting.
    if (!OpenForReading(key))
        return false;
    ReadFlag(key, "Initial_Help", m_bInitialHelp);
    return true;
}

bool CPalometApp::ReadDisplayPreferences() {
    Key key;
    if (!OpenReporting(*this, key))
        return false;
    // The choices are the digits in order, so the index equals the stored number; "7" leaves the
    // style as it was.
    ReadChoice(key, "Display_Style", {"0", "1", "2", "3", "4", "5", "6"}, m_nDisplayStyle);
    ReadChoice(key, "Slide_Delay", {"0", "1", "2"}, m_nSlideDelay);
    return true;
}

bool CPalometApp::ReadPrintPreferences() {
    Key key;
    if (!OpenReporting(*this, key))
        return false;
    // Print styles and alignments are stored as words and kept as indexes, unlike the display and
    // save choices, which are stored as digits.
    ReadChoice(key, "Print_Style", {kPrintStyles[0], kPrintStyles[1], kPrintStyles[2], kPrintStyles[3]},
               m_nPrintStyle);
    ReadLength(key, "Left_Margin", m_dLeftMargin);
    ReadLength(key, "Right_Margin", m_dRightMargin);
    ReadLength(key, "Top_Margin", m_dTopMargin);
    ReadLength(key, "Bottom_Margin", m_dBottomMargin);
    ReadLength(key, "Width_Size", m_dWidthSize);
    ReadLength(key, "Height_Size", m_dHeightSize);
    ReadChoice(key, "Horz_Align", {"Left", "Center", "Right"}, m_nHorzAlign);
    ReadChoice(key, "Vert_Align", {"Top", "Center", "Bottom"}, m_nVertAlign);
    ReadFlag(key, "H_FileName", m_bHeaderFileName);
    ReadFlag(key, "H_URLName", m_bHeaderUrlName);
    ReadFlag(key, "H_ImageInfo", m_bHeaderImageInfo);
    ReadFlag(key, "H_PrintInfo", m_bHeaderPrintInfo);
    ReadFlag(key, "F_PageNum", m_bFooterPageNum);
    ReadFlag(key, "F_Date", m_bFooterDate);
    ReadFlag(key, "Maintain_AR", m_bMaintainAspect);
    ReadFlag(key, "Mode_Landscape", m_bLandscape);
    ReadFlag(key, "PRINT_Direct", m_bPrintDirect);
    ReadFlag(key, "PRINT_SAVE", m_bPrintSave);
    ReadFlag(key, "PRINT_SAVE_OPEN", m_bPrintSaveOpen);
    return true;
}

bool CPalometApp::ReadSavePreferences() {
    Key key;
    if (!OpenForReading(key))
        return false;
    ReadChoice(key, "SAVE_Range", {"0", "1", "2"}, m_nSaveRange);
    ReadChoice(key, "SAVE_Style", {"0", "1"}, m_nSaveStyle);
    std::string dir;
    // An empty SAVE_Dir is ignored, so the folder already in memory stays.
    if (Get(key, "SAVE_Dir", dir) && !dir.empty())
        m_strSaveDir = dir;
    ReadFlag(key, "SAVE_Seperate", m_bSaveSeparate);
    ReadFlag(key, "SAVE_Direct", m_bSaveDirect);
    ReadChoice(key, "SAVE_Format", {"0", "1", "2"}, m_nSaveFormat);
    ReadFlag(key, "SAVE_View", m_bSaveView);
    ReadChoice(key, "SAVE_ViewFormat", {"0", "1"}, m_nSaveViewFormat);
    return true;
}

// Rereads only the folder and its subfolder flag, leaving the other save choices in memory
// untouched.
bool CPalometApp::ReadSaveFolder() {
    Key key;
    if (!OpenForReading(key))
        return false;
    std::string dir;
    if (Get(key, "SAVE_Dir", dir) && !dir.empty())
        m_strSaveDir = dir;
    ReadFlag(key, "SAVE_Seperate", m_bSaveSeparate);
    return true;
}

bool CPalometApp::ReadSaveFormat() {
    Key key;
    if (!OpenReporting(*this, key))
        return false;
    ReadChoice(key, "SAVE_Format", {"0", "1", "2"}, m_nSaveFormat);
    return true;
}

bool CPalometApp::ReadToolbarPreferences() {
    Key key;
    if (!OpenReporting(*this, key))
        return false;
    // One index serves both the value name and the flag, so kToolbarFlagNames must keep the order
    // of ToolbarFlags.
    for (int i = 0; i < 10; ++i)
        ReadFlag(key, viewer::kToolbarFlagNames[i], m_toolbar[i]);
    return true;
}

namespace {
// True means the key opened, even if Install_Dir is missing and `member` is unchanged.
bool ReadInstallDir(std::string_view keyPath, std::string& member) {
    Key key;
    if (Key::Open(settings::Hive::CurrentUser, keyPath, key) != Status::Ok)
        return false;
    std::string v;
    if (Get(key, "Install_Dir", v))
        member = v;
    return true;
}
} // namespace

bool CPalometApp::ReadBrevantFolder() {
    return ReadInstallDir(kBrevantKey, m_strBrevantInstallDir);
}

bool CPalometApp::ReadLentaraFolder() {
    return ReadInstallDir(kLentaraKey, m_strLentaraInstallDir);
}

bool CPalometApp::WriteHitCount() {
    return WriteValues({{"USPTO_HitCount", std::to_string(m_nHitCount)}});
}

bool CPalometApp::WriteInitialHelp() {
    // Set before writing, so it holds for this run even if the write fails.
    m_bInitialHelp = true;
    return WriteValues({{"Initial_Help", "Yes"}});
}

bool CPalometApp::WriteSaveFolder() {
    return WriteValues({{"SAVE_Seperate", YesNo(m_bSaveSeparate)}, {"SAVE_Dir", m_strSaveDir}});
}

bool CPalometApp::WriteSaveFormat() {
    return WriteValues({{"SAVE_Format", std::to_string(m_nSaveFormat)}});
}

// Stores the same eight values that ReadSavePreferences loads; a new save preference belongs in
// both.
bool CPalometApp::WriteSavePreferences() {
    return WriteValues({{"SAVE_Range", std::to_string(m_nSaveRange)},
                        {"SAVE_Style", std::to_string(m_nSaveStyle)},
                        {"SAVE_Seperate", YesNo(m_bSaveSeparate)},
                        {"SAVE_Dir", m_strSaveDir},
                        {"SAVE_Direct", YesNo(m_bSaveDirect)},
                        {"SAVE_Format", std::to_string(m_nSaveFormat)},
                        {"SAVE_View", YesNo(m_bSaveView)},
                        {"SAVE_ViewFormat", std::to_string(m_nSaveViewFormat)}});
}

bool CPalometApp::WriteSaveView() {
    return WriteValues({{"SAVE_View", YesNo(m_bSaveView)}});
}

bool CPalometApp::WriteToolbarPreferences() {
    Key key;
    if (Key::Create(settings::Hive::CurrentUser, kPreferencesKey, key) != Status::Ok)
        return false;
    bool ok = true;
    // As in WriteValues, the write comes before `&& ok` so that one failure does not skip the
    // other flags.
    for (int i = 0; i < 10; ++i)
        ok = key.SetString(viewer::kToolbarFlagNames[i], YesNo(m_toolbar[i])) == Status::Ok && ok;
    return ok;
}

// Works out the save folder, publishes it in two members and makes sure it is usable. True only
// when EnsureFolder reports Ok.
bool CPalometApp::ComposeSaveFolder(std::string_view number, bool useDocumentFolder) {
    if (m_bFolderChanged)
        ReadSaveFolder();
    std::string folder = m_strSaveDir;
    // Only a leading "~/" is expanded: with home /home/ann, "~/Scans" becomes "/home/ann" +
    // "/Scans". The 7 is the length of the "/Sorvia" that DefaultSaveDir appends, so the two must
    // change together.
    if (folder.size() >= 2 && folder[0] == '~' && folder[1] == '/') {
        const std::string home = DefaultSaveDir();
        folder = home.substr(0, home.size() - 7) + folder.substr(1);
    }
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    bool validNumber = true;
    if (!number.empty() && useDocumentFolder && m_bSaveSeparate) {
        validNumber = FolderRules::IsValidFolderName(number);
        // Appended even when the name is invalid, so the warning below can show the whole path.
        folder += (folder == "/" ? "" : "/") + std::string(number);
    }
    // Both members are set before the checks and hold the new path even when false is returned.
    // The root keeps its single slash in both.
    m_strSaveFolder = folder;
    m_strSaveFolderSlash = folder == "/" ? folder : folder + "/";
    // Starts as Invalid so that a refused number, which never reaches EnsureFolder, still ends in
    // the failure branch after its own warning.
    int result = FolderRules::Invalid;
    if (validNumber) {
        result = FolderRules::EnsureFolder(folder, kCaption);
    } else {
        desktop::Messages().Show("The folder:\n\n" + folder + "\n\nis invalid. Please reenter.", kCaption,
                                 desktop::Buttons::Ok, desktop::Icon::Warning);
    }
    if (result != FolderRules::Ok) {
        ShowMessage(kSaveFolderMessage);
        return false;
    }
    return true;
}

bool CPalometApp::RecycleFile(const std::filesystem::path& path) {
    return desktop::MoveToTrash(path);
}

CPalometApp& ThePalometApp() {
    // Built on the first call, and the same object for every caller afterwards.
    static CPalometApp app;
    return app;
}
