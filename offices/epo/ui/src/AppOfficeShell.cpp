/*
 * Carries out what an office page asks of its surroundings by passing it on to the global
 * application object and its main window. Calls that need the window look it up afresh each time
 * and do nothing, or use a fallback, while there is none. Preferences live in two places: a fixed
 * set of names maps to members of theApp, and the others go to the settings store.
 */
#include "epoui/AppOfficeShell.h"

#include "desktop/Desktop.h"
#include "settings/SettingsStore.h"
#include "shell/CBrevantApp.h"
#include "shell/MainWindow.h"

#include <algorithm>
#include <cctype>

namespace {

std::string Upper(std::string_view text) {
    std::string out(text);
    // The cast to unsigned char is needed because std::toupper is undefined for negative values,
    // which a plain char may hold.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return out;
}

// Gives the live member behind a numeric preference, or null for other names. Reading and writing
// both go through it, so they cannot disagree on a name. The name must already be in upper case.
int* IntPreference(const std::string& name) {
    if (name == "SD_E")
        return &theApp.m_nSD_E;
    if (name == "S_E")
        return &theApp.m_nS_E;
    if (name == "V_E")
        return &theApp.m_nV_E;
    if (name == "H_E")
        return &theApp.m_nH_E;
    if (name == "SD_C")
        return &theApp.m_nSD_C;
    if (name == "V_C")
        return &theApp.m_nV_C;
    if (name == "H_C")
        return &theApp.m_nH_C;
    return nullptr;
}

} // namespace

void AppOfficeShell::SetStatusPane(int pane, std::string_view text) {
    if (MainWindow* main = theApp.m_pMainDlg) {
        // Pane 0 is the title; any other pane number goes to the message.
        if (pane == 0)
            main->SetStatusTitle(std::string(text));
        else
            main->SetStatusMessage(std::string(text));
    }
}

void AppOfficeShell::SetCaption(std::string_view text) {
    if (MainWindow* main = theApp.m_pMainDlg)
        main->SetCaption(std::string(text));
}

void AppOfficeShell::SetCurrentOffice(int office) {
    if (MainWindow* main = theApp.m_pMainDlg)
        main->SetCurrentOffice(office);
}

bool AppOfficeShell::IsInitializing() const {
    MainWindow* main = theApp.m_pMainDlg;
    return main && main->IsInitializing();
}

void AppOfficeShell::LockOtherTabs(int office, bool lock) {
    // The sense is turned round: locking means enabling the other tabs with false.
    if (MainWindow* main = theApp.m_pMainDlg)
        main->EnableOtherTabs(!lock, office);
}

void AppOfficeShell::SearchAnimation(bool run) {
    if (MainWindow* main = theApp.m_pMainDlg)
        main->PlaySearchAnimation(run);
}

void AppOfficeShell::DownloadAnimation(bool run) {
    if (MainWindow* main = theApp.m_pMainDlg)
        main->PlayDownloadAnimation(run);
}

bool AppOfficeShell::OpenPatentFile(const std::filesystem::path& file, bool quiet) {
    if (MainWindow* main = theApp.m_pMainDlg)
        return main->OpenPatentFile(file.string(), quiet);
    // Without a main window the file goes to the desktop's default program.
    return desktop::OpenWithDefault(file);
}

void AppOfficeShell::SetBusy(bool busy) {
    theApp.SetBusy(busy);
}

bool AppOfficeShell::IsBusy() const {
    return theApp.m_bBusy != 0;
}

std::filesystem::path AppOfficeShell::SaveDir() {
    // The folder is reloaded only when marked as changed, and the mark is then cleared, so
    // repeated calls do not load it again.
    if (theApp.m_bSaveDirChanged) {
        theApp.LoadSaveDir();
        theApp.m_bSaveDirChanged = 0;
    }
    return std::filesystem::path(theApp.m_strSaveDir);
}

// Names held by theApp are answered first and never yield the fallback, even when the value is 0
// or empty. For other names the fallback covers a key that cannot be opened, a missing value and
// an empty one.
std::string AppOfficeShell::Preference(std::string_view name, std::string_view fallback) const {
    const std::string key = Upper(name);
    if (int* value = IntPreference(key))
        return std::to_string(*value);
    if (key == "DL_E")
        return theApp.m_strDL_E;
    if (key == "DL_C")
        return theApp.m_strDL_C;
    settings::Key store;
    std::string value;
    // The store is asked with the name as given; the upper-case key serves only the comparisons
    // above.
    if (settings::Key::Open(settings::Hive::CurrentUser, CBrevantApp::kPreferencesKey, store) ==
            settings::Status::Ok &&
        store.GetString(name, value) == settings::Status::Ok && !value.empty())
        return value;
    return std::string(fallback);
}

// A name held by theApp changes only in memory here and returns before the store is touched. Other
// names are written to the store, and if its key cannot be created the value is dropped silently.
void AppOfficeShell::SetPreference(std::string_view name, std::string_view value) {
    const std::string key = Upper(name);
    if (int* member = IntPreference(key)) {
        *member = static_cast<int>(settings::ReadLeadingInteger(value));
        return;
    }
    if (key == "DL_E") {
        theApp.m_strDL_E = std::string(value);
        return;
    }
    if (key == "DL_C") {
        theApp.m_strDL_C = std::string(value);
        return;
    }
    settings::Key store;
    if (settings::Key::Create(settings::Hive::CurrentUser, CBrevantApp::kPreferencesKey, store) ==
        settings::Status::Ok)
        store.SetString(name, value);
}

void AppOfficeShell::ShowMessage(std::string_view text) {
    theApp.ShowMessage(std::string(text));
}

int AppOfficeShell::DeleteFiles(const std::filesystem::path& folder, std::string_view prefix,
                                std::string_view extension) {
    // Builds one wildcard pattern: prefix "a" and extension ".htm" give "a*.htm" inside the
    // folder.
    return theApp.DeleteFiles((folder / (std::string(prefix) + "*" + std::string(extension))).string());
}

void AppOfficeShell::FilesChanged() {
    // An empty folder leaves the application's earlier one in place, whereas the file paths below
    // are copied even when empty and so clear old values. The folder gets a closing slash, so
    // "x/y" becomes "x/y/".
    if (!m_strPatentFolder.empty())
        theApp.m_strPatentFolder = m_strPatentFolder.string() + "/";
    theApp.m_strLastDocument = m_strLastDocument.string();
    theApp.m_strEpoBiblioHtml = m_strEpoBiblioHtml.string();
    theApp.m_strEpoDescriptionHtml = m_strEpoDescriptionHtml.string();
    theApp.m_strEpoClaimsHtml = m_strEpoClaimsHtml.string();
    theApp.m_strCipoAbstractHtml = m_strCipoAbstractHtml.string();
    theApp.m_strCipoClaimsHtml = m_strCipoClaimsHtml.string();
}
