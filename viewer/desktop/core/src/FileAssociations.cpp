/*
 * Checks whether .tif and .tiff files and web TIFF documents are tied to this viewer, and repairs
 * those ties in the settings store and, for local files, on the desktop side too. Checks only
 * raise flags in AssociationFlags, so several can run in sequence on one object; CheckAtStartup
 * and CheckFromMenu choose which ones run. ApplyAssociationChoices then passes the flags to the
 * chosen repairs, which write, read the result back and keep the flag when a write is found
 * missing.
 */
#include "lentara/FileAssociations.h"

#include "desktop/Desktop.h"
#include "desktop/Freedesktop.h"
#include "settings/SettingsStore.h"

namespace lentara {

namespace {

namespace fs = std::filesystem;
using settings::Hive;
using settings::Key;
using settings::Status;
using viewer::DisplaySettings;

constexpr std::string_view kExtensions[] = {".tif", ".tiff"};

// The value, or nullopt when the key or the value cannot be read.
std::optional<std::string> Read(Hive hive, std::string_view path, std::string_view name) {
    Key key;
    std::string value;
    if (Key::Open(hive, path, key) != Status::Ok || key.GetString(name, value) != Status::Ok)
        return std::nullopt;
    return value;
}

// The comparison is exact and case-sensitive, and a value that could not be read is not ours.
bool IsOurs(const std::optional<std::string>& value, std::string_view ours) {
    return value && *value == ours;
}

std::string FileExtsKey(std::string_view extension) {
    return std::string(DisplaySettings::kFileExtsKey) + "\\" + std::string(extension);
}

std::string ClassKey() {
    return "CLSID\\" + std::string(DisplaySettings::kControlClassId);
}

void Inform(std::string_view text) {
    desktop::Messages().Show(text, kProgramName, desktop::Buttons::Ok, desktop::Icon::Information);
}

void ReportUnwritten() {
    desktop::Messages().Show(kCannotCreateMessage, kProgramName, desktop::Buttons::Ok, desktop::Icon::Error);
}

} // namespace

const char* const kQuickTimeInstructions =
    "QuickTime is currently your Default TIFF Viewer for Web based(internet) TIFF Files\n\n"
    "To set Sorvia as your Default TIFF Viewer(Leave this Screen till you complete all the Steps and Close "
    "it)\n"
    "1. From Start->All Programs->QuickTime, Select QuickTime Player\n"
    "2. Open Edit->Preferences->QuickTime Preferences\n"
    "3. Select Browser and click on MIME Settings Button\n"
    "4. Expand Images -Still image files , Locate TIFF Image and UNCKECK it\n"
    "NETSCAPE USERS: After you followed the above steps, Open your Windows Explorer and delete npq*.dlls "
    "from "
    "your Browser's Plug-in Folder.\n";

AssociationSettings::AssociationSettings() {
    defaultTiffApplication = [] { return desktop::DefaultApplicationFor("image/tiff"); };
}

void AssociationSettings::CheckLocalTiffAssociation(AssociationFlags& flags) const {
    for (std::string_view extension : kExtensions) {
        Key key;
        if (Key::Open(Hive::ClassesRoot, extension, key) != Status::Ok) {
            flags.localNotOurs = true;
            continue;
        }
        // A key whose default value cannot be read names no other owner, so it is left alone; the
        // desktop's own default application below still catches another program taking the type.
        std::string value;
        if (key.GetString("", value) == Status::Ok && value != kLentaraProgId)
            flags.localNotOurs = true;
    }
    // An unset callable is skipped, since calling an empty std::function throws.
    if (defaultTiffApplication && defaultTiffApplication() != kLentaraDesktopId)
        flags.localNotOurs = true;
}

void AssociationSettings::CheckExplorerProgId(AssociationFlags& flags) const {
    for (std::string_view extension : kExtensions)
        if (!IsOurs(Read(Hive::CurrentUser, FileExtsKey(extension), "Progid"), kLentaraProgId))
            flags.localNotOurs = true;
}

void AssociationSettings::CheckTiffMimeClsid(AssociationFlags& flags) const {
    if (!IsOurs(Read(Hive::ClassesRoot, kMimeKey, "CLSID"), kControlClassId))
        flags.webNotOurs = true;
}

void AssociationSettings::CheckPluginOwnsTiff(AssociationFlags& flags) const {
    Key key;
    if (Key::Open(Hive::ClassesRoot, ClassKey() + "\\EnablePlugin", key) == Status::Ok)
        flags.webNotOurs = true;
}

// Any readable value counts as a claim, whatever its text.
void AssociationSettings::CheckQuickTimeOwnsTiff(AssociationFlags& flags) const {
    if (Read(Hive::LocalMachine, kQuickTimeKey, "image/tiff"))
        flags.webNotOurs = true;
}

// Judges the repair by reading the store again, as FixLocalAssociation does not use the results of
// its Register calls. One missing or different value is enough for false.
bool AssociationSettings::LocalAssociationWritten() const {
    for (std::string_view extension : kExtensions) {
        if (!IsOurs(Read(Hive::ClassesRoot, extension, ""), kLentaraProgId) ||
            !IsOurs(Read(Hive::CurrentUser, FileExtsKey(extension), "Progid"), kLentaraProgId))
            return false;
    }
    // Only the presence of a readable default value matters here; its text is not compared.
    if (!Read(Hive::ClassesRoot, std::string(kLentaraProgId) + "\\shell\\open", ""))
        return false;
    if (!HasProgramFolder())
        return true; // the desktop side is only written with a known program
    std::error_code ec;
    const auto current =
        desktop::ReadMimeApps(desktop::MimeAppsFile(), desktop::kDefaultApplications, "image/tiff");
    // The desktop entry must exist and this program must come first in the image/tiff list. rfind
    // with position 0 tests the start of the text, and the added semicolon stops a longer id from
    // matching: "lentara.desktop;other.desktop;" passes, "lentara.desktop.old;" does not. current
    // is tested before it is dereferenced.
    return fs::exists(desktop::ApplicationsFolder() / kLentaraDesktopId, ec) && current &&
           desktop::ListWithout(*current, "").rfind(std::string(kLentaraDesktopId) + ";", 0) == 0;
}

bool AssociationSettings::FixLocalAssociation(AssociationFlags& flags) {
    RegisterMimeExtensions();
    RegisterLocalFileCommands();
    RegisterExplorerFileExts();
    if (!LocalAssociationWritten()) {
        ReportUnwritten();
        return false;
    }
    flags.localNotOurs = false;
    Inform(kLocalFixedMessage);
    return true;
}

// Gives 1 both when the keys were absent and when they are gone afterwards. The result rests on
// opening the key again, not on the single deletions, so a missing subkey is no failure.
int AssociationSettings::RemovePluginTiffKeys() {
    const std::string plugin = ClassKey() + "\\EnablePlugin";
    Key key;
    if (Key::Open(Hive::ClassesRoot, plugin, key) != Status::Ok)
        return 1;
    // Children come before their parents: \MIME\image/tiff goes ahead of \MIME.
    for (const char* sub : {"\\.tif", "\\.tiff", "\\MIME\\image/tiff", "\\MIME", ""})
        Key::Delete(Hive::ClassesRoot, plugin + sub);
    return Key::Open(Hive::ClassesRoot, plugin, key) == Status::Ok ? 0 : 1;
}

bool AssociationSettings::FixWebAssociation(AssociationFlags& flags, bool sorviaX, bool sorviaN) {
    bool written = true;
    if (sorviaX) {
        // The chain stops at the first failure, so the plug-in keys stay untouched when the MIME
        // type could not be registered. The CLSID is read back last to confirm what the store now
        // holds.
        written = RegisterMimeType() != 0 && RemovePluginTiffKeys() == 1 &&
                  IsOurs(Read(Hive::ClassesRoot, kMimeKey, "CLSID"), kControlClassId);
    }
    // These instructions appear even when the control's keys were not written, ahead of the error
    // message.
    if (sorviaN)
        Inform(kQuickTimeInstructions);
    if (!written) {
        ReportUnwritten();
        return false;
    }
    flags.webNotOurs = false;
    if (sorviaX)
        Inform(kWebFixedMessage);
    return true;
}

void AssociationSettings::SaveDisplaySettings(const std::string& keyPath, int style, int speed, bool tiff) {
    Key key;
    if (!keyPath.empty() && Key::Open(Hive::CurrentUser, keyPath, key) == Status::Ok) {
        // A value out of range is not written, so style 6 leaves the stored Display_Style as it
        // was.
        if (style >= 0 && style <= 5)
            key.SetString("Display_Style", std::to_string(style));
        if (speed >= 0 && speed <= 2)
            key.SetString("Slide_Delay", std::to_string(speed));
    }
    // F_TIFF goes to the fixed preferences key even when keyPath is empty or names another key.
    // The association work below runs whether or not either key could be opened.
    Key prefs;
    if (Key::Open(Hive::CurrentUser, kPreferencesKey, prefs) == Status::Ok)
        prefs.SetString("F_TIFF", tiff ? "Yes" : "No");
    if (tiff) {
        RegisterMimeExtensions();
        RegisterLocalFileCommands();
        RegisterExplorerFileExts();
    } else {
        UnregisterMimeExtensions();
        UnregisterLocalFileCommands();
        UnregisterExplorerFileExts();
    }
}

AssociationFlags CheckAtStartup(AssociationSettings& settings, bool sorviaX) {
    AssociationFlags flags;
    settings.CheckLocalTiffAssociation(flags);
    settings.CheckExplorerProgId(flags);
    if (sorviaX) {
        settings.CheckTiffMimeClsid(flags);
        settings.CheckPluginOwnsTiff(flags);
    }
    return flags;
}

AssociationFlags CheckFromMenu(AssociationSettings& settings, bool sorviaX, bool sorviaN) {
    AssociationFlags flags;
    settings.CheckLocalTiffAssociation(flags);
    if (sorviaX) {
        settings.CheckTiffMimeClsid(flags);
        settings.CheckPluginOwnsTiff(flags);
    }
    if (sorviaN)
        settings.CheckQuickTimeOwnsTiff(flags);
    return flags;
}

// The repairs clear flags in the caller's object, so it can tell afterwards which side is still
// not ours. A failed repair does not stop the other one or the writing of Initial_Check.
void ApplyAssociationChoices(AssociationSettings& settings, AssociationFlags& flags, bool local, bool web,
                             int whenToCheck, const LentaraPreferences& prefs) {
    if (local)
        settings.FixLocalAssociation(flags);
    if (web)
        settings.FixWebAssociation(flags, prefs.browserControlInstalled, prefs.otherWebViewerInstalled);
    Key key;
    if (!prefs.keyPath.empty() && Key::Open(Hive::CurrentUser, prefs.keyPath, key) == Status::Ok)
        key.SetString("Initial_Check", whenToCheck == 0 ? "Yes" : "No");
}

} // namespace lentara
