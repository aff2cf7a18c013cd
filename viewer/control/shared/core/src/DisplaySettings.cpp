/*
 * Registers the TIFF viewer with the desktop and takes that registration back. Two stores are
 * written side by side: a settings store with hives and keys, and the freedesktop files, namely
 * desktop entries and mimeapps.list. DllRegisterServer completes the control class and hands over
 * to RunRegistrationSteps, which runs the Register steps on one DisplaySettings object;
 * DllUnregisterServer runs the Unregister steps. A foreign value is saved under a second name
 * before ours replaces it, so that the matching Unregister step can put it back.
 * FindFullPageHandler reads back what registration stored.
 */
#include "viewershared/DisplaySettings.h"

#include "desktop/Desktop.h"
#include "desktop/Freedesktop.h"
#include "settings/SettingsStore.h"
#include "viewershared/CPalometApp.h"

#include <charconv>
#include <dlfcn.h>
#include <utility>

namespace viewer {

namespace {

namespace fs = std::filesystem;
using settings::Hive;
using settings::Key;
using settings::Status;

// Title of the message boxes that ShowFailure opens.
constexpr std::string_view kCaption = "Sorvia";
// The per-extension steps walk this list when registering and when unregistering, so an extension
// added here is handled on both sides. The EnableFullPage and EnablePlugin keys spell their
// extensions out and have to be extended by hand.
constexpr std::string_view kExtensions[] = {".tif", ".tiff"};

// Path relative to the ClassesRoot hive; the server, full page and plugin keys of the control are
// built by appending to it.
std::string ClassKey() {
    return "CLSID\\" + std::string(DisplaySettings::kControlClassId);
}

// Folds a missing value and a read error into one false. RegisterExplorerFileExts asks the key
// directly because it has to tell the two apart.
bool ReadValue(const Key& key, std::string_view name, std::string& value) {
    return key.GetString(name, value) == Status::Ok;
}

// An empty value name stands for the default value of the key. The key is created first, so
// callers need not build the path beforehand.
bool SetDefault(Hive hive, const std::string& path, std::string_view value) {
    Key key;
    return Key::Create(hive, path, key) == Status::Ok && key.SetString("", value) == Status::Ok;
}

// The freedesktop side never stops a registration step: what fails goes to the system log.
void Note(const std::string& error) {
    if (!error.empty())
        desktop::Messages().Log(error);
}

void RemoveFile(const fs::path& file) {
    // The error_code overload does not throw, and a file that does not exist is no error for it,
    // so removing an entry that was never written logs nothing.
    std::error_code ec;
    fs::remove(file, ec);
    if (ec)
        Note("Cannot remove " + file.string() + ": " + ec.message());
}

// The first desktop id of a mimeapps.list value: the one GIO opens the type with.
std::string FirstId(std::string_view list) {
    const std::string items = desktop::ListWithout(list, "");
    // Without a semicolon find gives npos and substr takes the whole text; an empty list gives an
    // empty id.
    return items.substr(0, items.find(';'));
}

// Cuts UTF-8 text to `limit` characters without splitting one.
std::string CutCharacters(std::string_view text, size_t limit) {
    size_t count = 0, i = 0;
    for (; i < text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character, so only lead bytes are counted. The
        // loop stops at the lead byte of the first character too many: with a limit of 2, "aéb"
        // (bytes 61 C3 A9 62) stops at index 3 and keeps "aé".
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (count == limit)
                break;
            ++count;
        }
    }
    return std::string(text.substr(0, i));
}

// The program of an Exec line, always in double quotes.
std::string QuotedExecPath(const fs::path& program) {
    const std::string quoted = desktop::QuoteExecArgument(program.string());
    // Quotes are added only where QuoteExecArgument left them out, so a path is not wrapped twice.
    // front() needs a non-empty text, which holds for a path that ends in a program name.
    return quoted.front() == '"' ? quoted : "\"" + quoted + "\"";
}

void ShowFailure(std::string_view text) {
    desktop::Messages().Show(text, kCaption, desktop::Buttons::Ok, desktop::Icon::Warning);
}

} // namespace

// Works on the text of the path alone, without touching the disk: /opt/v/lib/libx.so gives
// /opt/v/lib/../bin, normalized to /opt/v/bin. The empty path is handled first because it would
// otherwise turn into the relative path ../bin.
fs::path ProgramFolderBeside(const fs::path& library) {
    if (library.empty())
        return {};
    return (library.parent_path() / ".." / "bin").lexically_normal();
}

// Asks the dynamic linker which loaded object holds the address of a function defined here, and
// looks for the programs beside that object. canonical resolves symbolic links, so a linked
// library leads to the bin folder next to the real file. Each failure gives an empty path, which
// HasProgramFolder reports as no folder.
fs::path InstalledProgramFolder() {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&ProgramFolderBeside), &info) == 0 || !info.dli_fname)
        return {};
    std::error_code ec;
    const fs::path library = fs::canonical(info.dli_fname, ec);
    return ec ? fs::path() : ProgramFolderBeside(library);
}

// This is only a starting value: RunRegistrationSteps overwrites it with the folder its caller
// hands in.
DisplaySettings::DisplaySettings() : m_programFolder(InstalledProgramFolder()) {}

// A relative folder counts as none, because the paths built from it are stored for other programs,
// which need not share this working directory. With the error_code a folder that cannot be
// examined counts as missing instead of throwing.
bool DisplaySettings::HasProgramFolder() const {
    std::error_code ec;
    return !m_programFolder.empty() && m_programFolder.is_absolute() && fs::is_directory(m_programFolder, ec);
}

// Neither this path nor the two built below is checked on disk. The registration steps test
// HasProgramFolder before they store any of them.
fs::path DisplaySettings::LentaraProgram() const {
    return m_programFolder / "lentara";
}

fs::path DisplaySettings::HostProgram() const {
    return m_programFolder / "sorvia-host";
}

// From /opt/v/bin this gives /opt/v/share/icons/hicolor/scalable/apps/lentara.svg. The desktop
// entries of both programs use this one icon.
fs::path DisplaySettings::LentaraIcon() const {
    return (m_programFolder / ".." / "share" / "icons" / "hicolor" / "scalable" / "apps" / "lentara.svg")
        .lexically_normal();
}

// Both values lie inside the ranges SaveSettings accepts. Only the fields change here; nothing is
// stored until SaveSettings runs.
void DisplaySettings::SetDefaults() {
    m_nDisplayStyle = 6;
    m_nSpeedIndex = 1;
}

// A value outside its range is skipped, which leaves the stored one in place. The preferences key
// is opened and not created, so neither value is written while that key does not exist.
void DisplaySettings::SaveSettings() {
    if (m_nDisplayStyle >= 0 && m_nDisplayStyle <= 6) {
        Key key;
        if (Key::Open(Hive::CurrentUser, CPalometApp::kPreferencesKey, key) == Status::Ok)
            key.SetString("Display_Style", std::to_string(m_nDisplayStyle));
    }
    if (m_nSpeedIndex >= 0 && m_nSpeedIndex <= 2) {
        Key key;
        if (Key::Open(Hive::CurrentUser, CPalometApp::kPreferencesKey, key) == Status::Ok)
            key.SetString("Slide_Delay", std::to_string(m_nSpeedIndex));
    }
    // These steps run on every save, whether or not the two values were stored, so file types that
    // another program has claimed since the last registration come back to this one.
    RegisterMimeExtensions();
    RegisterLocalFileCommands();
    RegisterExplorerFileExts();
}

// The result is 0 only when the MIME key cannot be created or the CLSID cannot be written. Trouble
// with the desktop files is logged and leaves the result alone.
int DisplaySettings::RegisterMimeType() {
    Key key;
    if (Key::Create(Hive::ClassesRoot, kMimeKey, key) != Status::Ok)
        return 0;
    key.SetString("Extension", ".tif");
    std::string clsid;
    int result = 1;
    const bool found = ReadValue(key, "CLSID", clsid);
    // A foreign CLSID is kept as U_CLSID before ours replaces it. When ours is already there the
    // block is skipped; otherwise a second registration would save our own id as the earlier one
    // and lose the foreign one.
    if (!found || clsid != kControlClassId) {
        if (found)
            key.SetString("U_CLSID", clsid);
        if (key.SetString("CLSID", kControlClassId) != Status::Ok)
            result = 0;
    }
    std::string error;
    // Exec and Icon need the program folder, so the entry is written only with one; the
    // association further down is added in both cases. In the Exec line %u stands for one URL.
    if (HasProgramFolder()) {
        desktop::WriteDesktopEntry(desktop::ApplicationsFolder() / kHostDesktopId,
                                   {{"Type", "Application"},
                                    {"Name", "Sorvia"},
                                    {"Comment", "TIFF documents of the web in full page"},
                                    {"Exec", desktop::QuoteExecArgument(HostProgram().string()) + " %u"},
                                    {"Icon", LentaraIcon().string()},
                                    {"Terminal", "false"},
                                    {"MimeType", "image/tiff;"}},
                                   &error);
        Note(error);
    }
    const auto added =
        desktop::ReadMimeApps(desktop::MimeAppsFile(), desktop::kAddedAssociations, "image/tiff");
    // A missing list counts as empty. If the list already names the host, the file is not
    // rewritten, so repeated registration adds no second entry.
    if (!added || !desktop::ListHas(*added, kHostDesktopId)) {
        desktop::WriteMimeApps(desktop::MimeAppsFile(), desktop::kAddedAssociations, "image/tiff",
                               desktop::ListWith(added.value_or(""), kHostDesktopId), &error);
        Note(error);
    }
    return result;
}

int DisplaySettings::UnregisterMimeType() {
    Key key;
    if (Key::Open(Hive::ClassesRoot, kMimeKey, key) == Status::Ok) {
        std::string saved, clsid;
        // A saved CLSID goes back and its copy is deleted, so a later run cannot restore it a
        // second time. Without a copy only our own id is deleted; one that another program has
        // written stays.
        if (ReadValue(key, "U_CLSID", saved)) {
            key.SetString("CLSID", saved);
            key.DeleteValue("U_CLSID");
        } else if (ReadValue(key, "CLSID", clsid) && clsid == kControlClassId) {
            key.DeleteValue("CLSID");
        }
    }
    const auto added =
        desktop::ReadMimeApps(desktop::MimeAppsFile(), desktop::kAddedAssociations, "image/tiff");
    // Only the host's id is taken out, and the other programs keep their association. When none is
    // left, nullopt is passed in place of an empty list.
    if (added && desktop::ListHas(*added, kHostDesktopId)) {
        const std::string rest = desktop::ListWithout(*added, kHostDesktopId);
        std::string error;
        desktop::WriteMimeApps(desktop::MimeAppsFile(), desktop::kAddedAssociations, "image/tiff",
                               rest.empty() ? std::nullopt : std::optional<std::string>(rest), &error);
        Note(error);
    }
    RemoveFile(desktop::ApplicationsFolder() / kHostDesktopId);
    return 0;
}

// The control's class key has to exist already: it is opened, not created, and without it the
// result is 0. The EnableFullPage subkeys carry no value; FindFullPageHandler only tests whether
// they can be opened.
int DisplaySettings::RegisterFullPageViewer() {
    const std::string classKey = ClassKey();
    Key key;
    if (Key::Open(Hive::ClassesRoot, classKey, key) != Status::Ok)
        return 0;
    Key fullPage;
    if (Key::Create(Hive::ClassesRoot, classKey + "\\EnableFullPage\\.tiff", fullPage) != Status::Ok ||
        Key::Create(Hive::ClassesRoot, classKey + "\\EnableFullPage\\.tif", fullPage) != Status::Ok)
        return 0;
    const std::string plugin = classKey + "\\EnablePlugin";
    Key pluginKey;
    if (Key::Open(Hive::ClassesRoot, plugin, pluginKey) == Status::Ok) {
        // Children are deleted before their parents, and the empty suffix at the end stands for
        // EnablePlugin itself. A new subkey has to be listed before the key it lies in.
        for (const char* sub : {"\\.tif", "\\.tiff", "\\MIME\\image/tiff", "\\MIME", ""})
            Key::Delete(Hive::ClassesRoot, plugin + sub);
    }
    return 1;
}

// Texts that name no path are written in any case, and the parts that point at the program only
// with a program folder. The result is 1 on both paths and says nothing about the single writes.
int DisplaySettings::RegisterLocalFileCommands() {
    const std::string verb = std::string(kControlProgId) + "\\shell";
    // By Windows convention the default value of a shell key names the default verb, and the
    // default value of the verb's key is the text shown for it.
    SetDefault(Hive::ClassesRoot, verb, "Open");
    SetDefault(Hive::ClassesRoot, verb + "\\open", "Open With Lentara");
    const std::string progId(kLentaraProgId);
    SetDefault(Hive::ClassesRoot, progId, "Lentara TIFF Image");
    SetDefault(Hive::ClassesRoot, progId + "\\shell", "Open");
    SetDefault(Hive::ClassesRoot, progId + "\\shell\\open", "Open With Lentara");
    // Without the program folder an empty command would break opening every TIFF file: the
    // command, the icon and the desktop entry stay as they are.
    if (!HasProgramFolder())
        return 1;
    SetDefault(Hive::ClassesRoot, progId + "\\DefaultIcon", LentaraIcon().string());
    // The quotes keep a path with blanks in one piece, and %1 marks the place of the file name.
    // With /opt/v/bin as the folder the value is "/opt/v/bin/lentara" "%1".
    SetDefault(Hive::ClassesRoot, progId + "\\shell\\open\\command",
               "\"" + LentaraProgram().string() + "\" \"%1\"");
    std::string error;
    // In this entry %f stands for one local file, where the host's entry takes a URL.
    desktop::WriteDesktopEntry(desktop::ApplicationsFolder() / kLentaraDesktopId,
                               {{"Type", "Application"},
                                {"Name", "Lentara"},
                                {"GenericName", "TIFF Image Viewer"},
                                {"Comment", "Desktop TIFF Image Viewer and TIFFtoPDF Convertor"},
                                {"Exec", QuotedExecPath(LentaraProgram()) + " %f"},
                                {"Icon", LentaraIcon().string()},
                                {"Terminal", "false"},
                                {"MimeType", "image/tiff;"},
                                {"Categories", "Graphics;Viewer;"}},
                               &error);
    Note(error);
    return 1;
}

int DisplaySettings::UnregisterLocalFileCommands() {
    const std::string progId(kLentaraProgId);
    Key key;
    if (Key::Open(Hive::ClassesRoot, progId, key) == Status::Ok) {
        // The deepest keys go first and the prog id itself last, through the empty suffix, so no
        // listed child is left when the turn of its parent comes.
        for (const char* sub : {"\\DefaultIcon", "\\shell\\open\\command", "\\shell\\open", "\\shell", ""})
            Key::Delete(Hive::ClassesRoot, progId + sub);
    }
    // lentara.desktop stays: it is the program's own entry (menus, "Open With") and what a
    // later repair writes the default against; taking the default back is the job of
    // UnregisterExplorerFileExts. Only the control's unregistration removes the entry.
    return 0;
}

int DisplaySettings::RegisterSorviaPreferences() {
    // The leading :: selects the free function of the global namespace; without it the method
    // would call itself without end.
    return ::RegisterSorviaPreferences();
}

int DisplaySettings::RegisterLentaraPreferences() {
    Key key;
    if (Key::Create(Hive::CurrentUser, kLentaraPreferencesKey, key) != Status::Ok)
        return 0;
    static constexpr std::pair<std::string_view, std::string_view> kDefaults[] = {
        {"Bottom_Margin", "1.00"}, {"Display_Style", "5"},    {"Slide_Delay", "1"},
        {"F_Date", "No"},          {"F_PageNum", "No"},       {"Height_Size", "4.00"},
        {"Horz_Align", "Center"},  {"H_FileName", "No"},      {"H_ImageInfo", "No"},
        {"H_PrintInfo", "No"},     {"H_URLName", "No"},       {"Left_Margin", "1.00"},
        {"Maintain_AR", "Yes"},    {"Mode_Landscape", "Yes"}, {"Print_Style", "Image DPI"},
        {"Right_Margin", "1.00"},  {"Top_Margin", "1.00"},    {"Vert_Align", "Center"},
        {"Width_Size", "4.00"},    {"F_TIFF", "Yes"},         {"SorviaX", "Yes"},
        {"Initial_Check", "Yes"},  {"Merge_Style", "0"},
    };
    // The values are written without looking at what is there, so registering again resets the
    // user's own choices. The first failed write ends the loop with 0, and the values before it
    // stay stored.
    for (const auto& [name, value] : kDefaults)
        if (key.SetString(name, value) != Status::Ok)
            return 0;
    return 1;
}

// The whole key goes, and with it the display style and slide delay that SaveSettings stored
// there.
int DisplaySettings::UnregisterSorviaPreferences() {
    Key::Delete(Hive::CurrentUser, CPalometApp::kPreferencesKey);
    Key::Delete(Hive::CurrentUser, "Software\\Palomet\\SorviaX");
    return 0;
}

// Keeps the key and the other preferences and only turns two flags to No. The key is created if
// missing, so the flags are stored even then. If the first write fails, the second is not tried.
int DisplaySettings::UnregisterLentaraPreferences() {
    Key key;
    if (Key::Create(Hive::CurrentUser, kLentaraPreferencesKey, key) != Status::Ok)
        return 0;
    const bool ok =
        key.SetString("SorviaX", "No") == Status::Ok && key.SetString("F_TIFF", "No") == Status::Ok;
    return ok ? 1 : 0;
}

int DisplaySettings::RegisterMimeExtensions() {
    for (std::string_view extension : kExtensions) {
        Key key;
        if (Key::Create(Hive::ClassesRoot, extension, key) != Status::Ok)
            continue;
        key.SetString("Content Type", "image/tiff");
        std::string current;
        // The earlier owner is saved only if it is neither empty nor ours, since a second run
        // would otherwise replace the saved name with our own. An extension owned by "Foo.Image"
        // ends up with our prog id and with "Foo.Image" in Lentara_DEFAULT.
        if (ReadValue(key, "", current) && !current.empty() && current != kLentaraProgId)
            key.SetString("Lentara_DEFAULT", current);
        key.SetString("", kLentaraProgId);
        std::string perceived;
        // Only the exact value "image" is renamed, because UnregisterMimeExtensions turns the new
        // name back into just that; another perceived type stays untouched.
        if (ReadValue(key, "PerceivedType", perceived) && perceived == "image")
            key.SetString("PerceivedType", "image_DEFAULT");
    }
    return 1;
}

int DisplaySettings::UnregisterMimeExtensions() {
    for (std::string_view extension : kExtensions) {
        Key key;
        if (Key::Open(Hive::ClassesRoot, extension, key) != Status::Ok)
            continue;
        std::string current, saved, perceived;
        // The earlier owner returns only while the extension still belongs to us. If another
        // program has taken it since, its claim stays, and so does the saved name.
        if (ReadValue(key, "", current) && current == kLentaraProgId) {
            if (ReadValue(key, "Lentara_DEFAULT", saved)) {
                key.SetString("", saved);
                key.DeleteValue("Lentara_DEFAULT");
            } else {
                // With nothing saved the default value is emptied, not deleted. A later
                // registration treats an empty owner as none and does not save it.
                key.SetString("", "");
            }
        }
        if (ReadValue(key, "PerceivedType", perceived) && perceived == "image_DEFAULT")
            key.SetString("PerceivedType", "image");
    }
    return 0;
}

int DisplaySettings::RegisterExplorerFileExts() {
    for (std::string_view extension : kExtensions) {
        Key key;
        if (Key::Create(Hive::CurrentUser, std::string(kFileExtsKey) + "\\" + std::string(extension), key) !=
            Status::Ok)
            continue;
        std::string progId;
        // The full status is needed here: only NotFound allows a plain write. On another error the
        // Progid is left alone, because a choice that could not be read could not be saved either.
        const Status read = key.GetString("Progid", progId);
        if (read == Status::NotFound) {
            key.SetString("Progid", kLentaraProgId);
        } else if (read == Status::Ok && progId != kLentaraProgId) {
            key.SetString("U_Progid", progId);
            key.SetString("Progid", kLentaraProgId);
        }
    }
    // The user's default application for TIFF files: an earlier one is kept to be put back.
    const auto file = desktop::MimeAppsFile();
    const auto current = desktop::ReadMimeApps(file, desktop::kDefaultApplications, "image/tiff");
    // Stopping here also keeps our own id from being saved as the earlier default when
    // registration runs twice.
    if (current && FirstId(*current) == kLentaraDesktopId)
        return 1;
    std::string error;
    // The complete list is saved, not only its first id, so unregistering also brings back the
    // applications that followed it.
    if (current && !FirstId(*current).empty()) {
        Key saved;
        if (Key::Create(Hive::CurrentUser, kDesktopDefaultKey, saved) != Status::Ok ||
            saved.SetString(kDesktopDefaultValue, *current) != Status::Ok) {
            // Without a place to keep it, the earlier default is not overwritten.
            Note("Cannot keep the earlier default application of image/tiff; it stays the default.");
            return 1;
        }
    }
    desktop::WriteMimeApps(file, desktop::kDefaultApplications, "image/tiff",
                           std::string(kLentaraDesktopId) + ";", &error);
    Note(error);
    return 1;
}

int DisplaySettings::UnregisterExplorerFileExts() {
    for (std::string_view extension : kExtensions) {
        Key key;
        if (Key::Open(Hive::CurrentUser, std::string(kFileExtsKey) + "\\" + std::string(extension), key) !=
            Status::Ok)
            continue;
        std::string saved, progId;
        // A saved prog id goes back whatever the current one is. Without a copy only our own is
        // deleted, and another program's stays.
        if (ReadValue(key, "U_Progid", saved)) {
            key.SetString("Progid", saved);
            key.DeleteValue("U_Progid");
        } else if (ReadValue(key, "Progid", progId) && progId == kLentaraProgId) {
            key.DeleteValue("Progid");
        }
    }
    const auto file = desktop::MimeAppsFile();
    std::string error;
    const auto current = desktop::ReadMimeApps(file, desktop::kDefaultApplications, "image/tiff");
    Key savedKey;
    std::string saved;
    if (Key::Open(Hive::CurrentUser, kDesktopDefaultKey, savedKey) == Status::Ok &&
        ReadValue(savedKey, kDesktopDefaultValue, saved)) {
        // A default the user chose after ours stays: the saved one only replaces our own.
        const bool ours = current && FirstId(*current) == kLentaraDesktopId;
        // The saved list is dropped when the default is no longer ours, or once it has been
        // written back. If writing fails it is kept, so a later run can try again.
        if (!ours || desktop::WriteMimeApps(file, desktop::kDefaultApplications, "image/tiff", saved, &error))
            savedKey.DeleteValue(kDesktopDefaultValue);
        Note(error);
        return 0;
    }
    // Reached only when no earlier default was saved. Our id is taken out wherever it stands in
    // the list, not just at its front.
    if (current && desktop::ListHas(*current, kLentaraDesktopId)) {
        const std::string rest = desktop::ListWithout(*current, kLentaraDesktopId);
        desktop::WriteMimeApps(file, desktop::kDefaultApplications, "image/tiff",
                               rest.empty() ? std::nullopt : std::optional<std::string>(rest), &error);
        Note(error);
    }
    return 0;
}

// The result is 0 on each path; the only effect is the message box for an old build.
int DisplaySettings::CheckIeVersion() {
    Key key;
    std::string version;
    if (Key::Open(Hive::LocalMachine, kBrowserKey, key) != Status::Ok ||
        !ReadValue(key, "Version", version) || version.empty() || version[0] != '5')
        return 0;
    // Cuts out the field between the second and third dot. A missing dot passes npos along, so one
    // test at the end covers all three. In 5.00.2614.3500 the dots are at 1, 4 and 9 and the field
    // is 2614; that is not above 3313, so the advice is shown.
    const size_t first = version.find('.');
    const size_t second = first == std::string::npos ? first : version.find('.', first + 1);
    const size_t third = second == std::string::npos ? second : version.find('.', second + 1);
    if (third == std::string::npos)
        return 0;
    const std::string_view field = std::string_view(version).substr(second + 1, third - second - 1);
    long build = 0;
    const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), build);
    // The number has to fill the whole field, so 26a4 is refused although from_chars reads 26 from
    // it. A number too large for long is reported through ec.
    if (ec != std::errc() || end != field.data() + field.size() || field.empty())
        return 0;
    if (build <= 3313)
        ShowFailure(kBrowserAdviceMessage);
    return 0;
}

// The limit of 127 counts characters, not bytes, so a longer description is not cut in the middle
// of a UTF-8 sequence.
int CreateComponentCategory(std::string_view catid, std::string_view description) {
    Key key;
    if (Key::Create(Hive::ClassesRoot, "Component Categories\\" + std::string(catid), key) != Status::Ok ||
        key.SetString("409", CutCharacters(description, 127)) != Status::Ok)
        return kEFail;
    return kSOk;
}

// The key's existence is the whole entry; no value is written into it.
int RegisterClsidInCategory(std::string_view clsid, std::string_view catid) {
    Key key;
    const std::string path =
        "CLSID\\" + std::string(clsid) + "\\Implemented Categories\\" + std::string(catid);
    return Key::Create(Hive::ClassesRoot, path, key) == Status::Ok ? kSOk : kEFail;
}

// InprocServer32 has to be there already, since it is opened and not created. The first failure in
// the chain returns kSelfRegEClass before a single registration step has run; the values written
// up to then stay.
int DllRegisterServer(const fs::path& programFolder) {
    // The control class's own data beside what the component layer wrote.
    const std::string classKey = ClassKey();
    Key inproc;
    if (Key::Open(Hive::ClassesRoot, classKey + "\\InprocServer32", inproc) != Status::Ok ||
        inproc.SetString("ThreadingModel", "Apartment") != Status::Ok ||
        !SetDefault(Hive::ClassesRoot, classKey + "\\Control", "") ||
        !SetDefault(Hive::ClassesRoot, classKey + "\\Insertable", "") ||
        !SetDefault(Hive::ClassesRoot, classKey + "\\MiscStatus", "0") ||
        !SetDefault(Hive::ClassesRoot, classKey + "\\MiscStatus\\1", "131473") ||
        !SetDefault(Hive::ClassesRoot, classKey + "\\Version", "1.0"))
        return kSelfRegEClass;
    const std::pair<std::string_view, std::string_view> categories[] = {
        {kCatidSafeForScripting, "Controls that are safely scriptable"},
        {kCatidSafeForInitializing, "Controls safely initializable from persistent data"},
    };
    // The class is entered into a category only after the category itself has been stored. A
    // failure here is passed over and does not change the result.
    for (const auto& [catid, description] : categories)
        if (CreateComponentCategory(catid, description) == kSOk)
            RegisterClsidInCategory(DisplaySettings::kControlClassId, catid);
    // From here on trouble is shown or logged by the steps themselves, and the result is kSOk all
    // the same.
    RunRegistrationSteps(programFolder);
    return kSOk;
}

// The folder handed in replaces the one the constructor found, even if it is empty; the steps then
// leave out what needs a program path. A failed step shows its message and the next one still
// runs.
void RunRegistrationSteps(const fs::path& programFolder) {
    DisplaySettings dlg;
    dlg.m_programFolder = programFolder;
    if (!dlg.RegisterMimeType())
        ShowFailure(DisplaySettings::kMimeTypeMessage);
    if (!dlg.RegisterFullPageViewer())
        ShowFailure(DisplaySettings::kFullPageMessage);
    if (!dlg.RegisterSorviaPreferences())
        ShowFailure(DisplaySettings::kSorviaPreferencesMessage);
    if (!dlg.RegisterLentaraPreferences())
        ShowFailure(DisplaySettings::kLentaraPreferencesMessage);
    dlg.RegisterMimeExtensions();
    dlg.RegisterLocalFileCommands();
    dlg.RegisterExplorerFileExts();
    dlg.CheckIeVersion();
}

int DllUnregisterServer() {
    DisplaySettings dlg;
    dlg.UnregisterSorviaPreferences();
    dlg.UnregisterLentaraPreferences();
    dlg.UnregisterMimeType();
    dlg.UnregisterMimeExtensions();
    dlg.UnregisterLocalFileCommands();
    dlg.UnregisterExplorerFileExts();
    // The entry goes after UnregisterExplorerFileExts has dealt with the default application that
    // refers to it.
    RemoveFile(desktop::ApplicationsFolder() / DisplaySettings::kLentaraDesktopId);
    return kSOk;
}

// Follows the stored keys from the MIME type to the class id and from there to the library path.
// Both results are cleared first and filled only at the very end, so they are empty whenever false
// is returned.
bool FindFullPageHandler(std::string_view address, std::string& classId, std::string& library) {
    classId.clear();
    library.clear();
    Key mime, server;
    std::string id, path;
    // A backslash in the id would add levels to the key path built from it, so such an id is
    // refused like an empty one.
    if (Key::Open(Hive::ClassesRoot, DisplaySettings::kMimeKey, mime) != Status::Ok ||
        !ReadValue(mime, "CLSID", id) || id.empty() || id.find('\\') != std::string::npos)
        return false;
    const std::string classKey = "CLSID\\" + id;
    if (Key::Open(Hive::ClassesRoot, classKey + "\\InprocServer32", server) != Status::Ok ||
        !ReadValue(server, "", path) || path.empty())
        return false;
    // Only a local address is held against the EnableFullPage keys; an empty one or one with ://
    // passes on the MIME type alone. For /home/Scan.TIF the extension becomes .tif, lowered for
    // ASCII letters only, so the locale plays no part.
    if (address.find("://") == std::string_view::npos && !address.empty()) {
        std::string extension = fs::path(address).extension().string();
        for (char& c : extension)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        Key fullPage;
        auto enabled = [&](std::string_view ext) {
            return Key::Open(Hive::ClassesRoot, classKey + "\\EnableFullPage\\" + std::string(ext),
                             fullPage) == Status::Ok;
        };
        // A TIFF extension has to be enabled itself; for a name with another extension, or none,
        // either of the two keys is enough.
        const bool ok = (extension == ".tif" || extension == ".tiff") ? enabled(extension)
                                                                      : enabled(".tif") || enabled(".tiff");
        if (!ok)
            return false;
    }
    classId = std::move(id);
    library = std::move(path);
    return true;
}

} // namespace viewer
