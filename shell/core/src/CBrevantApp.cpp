#include "shell/CBrevantApp.h"

#include "shell/MainWindow.h"

#include "component/Component.h"
#include "desktop/Desktop.h"
#include "settings/SettingsStore.h"

#include <cmath>
#include <filesystem>
#include <iostream>
#include <limits>
#include <string_view>
#include <system_error>

CBrevantApp theApp;

namespace {

const char* const kCompanyWord = "Quillon";
const char* const kProductWord = "Brevant";

std::string PreferencesKeyPath() {
    return std::string("Software\\") + kCompanyWord + "\\" + kProductWord + "\\Preferences";
}

// The text for a preferences key that cannot be read. `ending` closes it: what the program
// does next. A damaged or unreadable store adds the store's own account (file and line), so
// the user can mend the file; a key that is simply missing needs none.
std::string PreferencesError(int number, settings::Status status, const std::string& ending) {
    std::string text =
        "Unable to  Locate Brevant Preference Settings from the Registry. \nWIN 2000/NT/XP Users "
        "should install the product as ADMIN.\nPlease Contact Tech Support  with this error "
        "number-" +
        std::to_string(number);
    if (status == settings::Status::Damaged || status == settings::Status::IoError)
        text += "\n\n" + settings::Describe(status);
    return text + "\n\n" + ending;
}

const char* const kExiting = "Exiting Brevant........";

// A damaged store is also written to standard error: the message box may never be seen
// when the program was started from a script.
void ReportToStandardError(settings::Status status) {
    if (status == settings::Status::Damaged || status == settings::Status::IoError)
        std::cerr << "Brevant: " << settings::Describe(status) << '\n';
}

// Numbers are stored as decimal text and read the way the program always read them: as a
// floating-point number truncated towards zero ("1.9" -> 1, "-1" -> -1, "" -> 0).
int ReadNumber(const settings::Key& key, std::string_view name) {
    std::string text;
    if (key.GetString(name, text) != settings::Status::Ok)
        return 0;
    const double value = std::trunc(settings::ReadLeadingNumber(text));
    if (std::isnan(value))
        return 0;
    if (value <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (value >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

std::string ReadText(const settings::Key& key, std::string_view name) {
    std::string text;
    if (key.GetString(name, text) != settings::Status::Ok)
        text.clear();
    return text;
}

// A component that is not registered, or whose registered library is gone, is the case the
// user can act on (reinstall); other failures only leave the driver empty.
bool IsMissingComponent(component::CreateStatus status) {
    return status == component::CreateStatus::NotRegistered ||
           status == component::CreateStatus::LibraryMissing;
}

std::string ComponentMessage(const char* kind) {
    return std::string("Error Registering the Required ") + kind +
           " Component. Please contact Brevant Technical support at " + kBrevantSupportAddress;
}

// Before the preferences were loaded there is no key path yet; nothing may be written then.
settings::Status OpenForWriting(const std::string& path, settings::Key& key) {
    if (path.empty())
        return settings::Status::NotFound;
    return settings::Key::Open(settings::Hive::CurrentUser, path, key);
}

} // namespace

CBrevantApp::CBrevantApp() = default;
CBrevantApp::~CBrevantApp() = default;

bool CBrevantApp::StartUp() {
    m_bSaveDirChanged = 0;
    if (!LoadPreferences())
        return false;
    m_bStartingUp = true;
    const bool saveDirRead = LoadSaveDir();
    m_bStartingUp = false;
    if (!saveDirRead)
        return false;
    CreateImageComponent();
    CreatePdfComponent();
    return true;
}

void CBrevantApp::ShutDown() {
    m_imageComponent.ReleaseDispatch();
    m_pdfComponent.ReleaseDispatch();
}

int CBrevantApp::Run(const std::function<int(CBrevantApp&)>& mainWindow) {
    if (!StartUp())
        return kStartUpFailedExitCode;
    int result = kStartUpFailedExitCode;
    try {
        result = mainWindow(*this);
    } catch (...) {
        ShutDown();
        throw;
    }
    ShutDown();
    return result;
}

bool CBrevantApp::GetPreferencesKey() {
    const std::string path = PreferencesKeyPath();
    settings::Key key;
    if (const settings::Status status = settings::Key::Open(settings::Hive::CurrentUser, path, key);
        status != settings::Status::Ok) {
        ReportToStandardError(status);
        ShowMessage(PreferencesError(1000, status, kExiting));
        return false;
    }
    m_strPrefsKey = path;
    return true;
}

bool CBrevantApp::LoadPreferences() {
    if (!GetPreferencesKey())
        return false;
    settings::Key key;
    if (settings::Key::Open(settings::Hive::CurrentUser, m_strPrefsKey, key) != settings::Status::Ok)
        return false;

    m_nStarting_Database = ReadNumber(key, "Starting_Database");
    m_nSD_U = ReadNumber(key, "SD_U");
    m_nS_U = ReadNumber(key, "S_U");
    m_nV_U = ReadNumber(key, "V_U");
    m_nSD_E = ReadNumber(key, "SD_E");
    m_nS_E = ReadNumber(key, "S_E");
    m_nV_E = ReadNumber(key, "V_E");
    m_nH_E = ReadNumber(key, "H_E");
    m_nSD_D = ReadNumber(key, "SD_D");
    m_nV_D = ReadNumber(key, "V_D");
    m_nH_D = ReadNumber(key, "H_D");
    m_nSD_C = ReadNumber(key, "SD_C");
    m_nV_C = ReadNumber(key, "V_C");
    m_nH_C = ReadNumber(key, "H_C");
    m_strDL_C = ReadText(key, "DL_C");
    m_strDL_E = ReadText(key, "DL_E");
    m_strDL_U = ReadText(key, "DL_U");
    m_strDL_D = ReadText(key, "DL_D");
    (void)ReadText(key, "Version"); // kept by the installation, not used
    return true;
}

bool CBrevantApp::SavePreferences() {
    settings::Key key;
    settings::Status status = OpenForWriting(m_strPrefsKey, key);
    if (status == settings::Status::Ok) {
        const std::pair<const char*, int> numbers[] = {
            {"Starting_Database", m_nStarting_Database},
            {"SD_U", m_nSD_U},
            {"S_U", m_nS_U},
            {"V_U", m_nV_U},
            {"SD_E", m_nSD_E},
            {"S_E", m_nS_E},
            {"V_E", m_nV_E},
            {"H_E", m_nH_E},
            {"SD_C", m_nSD_C},
            {"V_C", m_nV_C},
            {"H_C", m_nH_C},
            {"SD_D", m_nSD_D},
            {"V_D", m_nV_D},
            {"H_D", m_nH_D},
        };
        for (const auto& [name, value] : numbers) {
            status = key.SetString(name, std::to_string(value));
            if (status != settings::Status::Ok)
                break;
        }
        const std::pair<const char*, const std::string*> texts[] = {
            {"DL_C", &m_strDL_C},
            {"DL_E", &m_strDL_E},
            {"DL_U", &m_strDL_U},
            {"DL_D", &m_strDL_D},
        };
        for (const auto& [name, value] : texts) {
            if (status != settings::Status::Ok)
                break;
            status = key.SetString(name, *value);
        }
    }
    if (status != settings::Status::Ok) {
        ShowMessage("Unable to save the Brevant Preference Settings.\n" + settings::Describe(status));
        return false;
    }
    return true;
}

bool CBrevantApp::LoadSaveDir() {
    // The key is opened here directly rather than through GetPreferencesKey, whose failure
    // is the start-up error 1000: a save folder that cannot be read is always error 1001.
    const std::string path = PreferencesKeyPath();
    settings::Key key;
    if (const settings::Status status = settings::Key::Open(settings::Hive::CurrentUser, path, key);
        status != settings::Status::Ok) {
        ReportToStandardError(status);
        // At start-up the program ends; later it goes on with the folder it has, and the
        // text says so instead of announcing an exit that does not happen.
        const std::string ending = m_bStartingUp
                                       ? std::string(kExiting)
                                       : "Brevant goes on with the save folder it has: " +
                                             (m_strSaveDir.empty() ? std::string("(none)") : m_strSaveDir);
        ShowMessage(PreferencesError(1001, status, ending));
        return false;
    }
    m_strPrefsKey = path;
    m_strSaveDir = ReadText(key, "Save_Dir");
    return true;
}

bool CBrevantApp::StoreSaveDir(const std::string& chosen) {
    m_bSaveDirChanged = 1;
    settings::Key key;
    settings::Status status = OpenForWriting(m_strPrefsKey, key);
    if (status == settings::Status::Ok)
        status = key.SetString("Save_Dir", !chosen.empty() && chosen.back() == '/' ? chosen : chosen + "/");
    if (status != settings::Status::Ok) {
        ShowMessage("Unable to save the Brevant Save Directory.\n" + settings::Describe(status));
        return false;
    }
    return true;
}

bool CBrevantApp::CreateImageComponent() {
    m_imageComponent.ReleaseDispatch();
    const component::CreateStatus status =
        component::Create(CRaskelComponent::kProgId, m_imageComponent.Object());
    if (IsMissingComponent(status))
        ShowMessage(ComponentMessage("TIFF"));
    return status == component::CreateStatus::Ok;
}

bool CBrevantApp::CreatePdfComponent() {
    m_pdfComponent.ReleaseDispatch();
    const component::CreateStatus status = component::Create(CPdfComponent::kProgId, m_pdfComponent.Object());
    if (IsMissingComponent(status))
        ShowMessage(ComponentMessage("PDF"));
    return status == component::CreateStatus::Ok;
}

int CBrevantApp::DeleteFiles(const std::string& mask) {
    namespace fs = std::filesystem;
    const std::string::size_type slash = mask.rfind('/');
    if (slash == std::string::npos)
        return 0;
    const std::string folder = mask.substr(0, slash + 1);
    const std::string pattern = mask.substr(slash + 1);
    const std::string::size_type star = pattern.find('*');
    if (folder.find_first_of("*?") != std::string::npos || star == std::string::npos ||
        pattern.find_first_of("*?", star + 1) != std::string::npos || pattern.find('?') != std::string::npos)
        return 0;
    const std::string prefix = pattern.substr(0, star);
    const std::string suffix = pattern.substr(star + 1);

    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec)
        return 0;
    std::vector<fs::path> matches;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec)
            break;
        const std::string name = it->path().filename().string();
        if (name.size() < prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        // Regular files only: a link or a folder that happens to match stays where it is.
        std::error_code statError;
        if (it->symlink_status(statError).type() != fs::file_type::regular)
            continue;
        matches.push_back(it->path());
    }
    int moved = 0;
    for (const fs::path& file : matches)
        if (desktop::MoveToTrash(file))
            ++moved;
    return moved;
}

void CBrevantApp::ShowMessage(const std::string& text) {
    desktop::Messages().Show(text, "Brevant", desktop::Buttons::Ok, desktop::Icon::None);
}

void CBrevantApp::SetBusy(bool busy) {
    m_bBusy = busy ? 1 : 0;
    if (m_pMainDlg)
        m_pMainDlg->UpdateBusyState(busy);
}
