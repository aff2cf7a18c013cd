/*
 * Passes what an office page asks for on to theApp, to the main window theApp points to, or to the
 * desktop and settings layers; the class keeps no state of its own. Calls meant for the window
 * read theApp.m_pMainDlg afresh and have no effect while it is null, except opening a file, which
 * then goes to the desktop. Preferences and last files are found through small tables of pointers
 * into theApp, so reads and writes reach the live members. A preference in neither table lives in
 * the settings store of the current user.
 */
#include "app/AppOfficeShell.h"

#include "ascii/Ascii.h"

#include "desktop/Desktop.h"
#include "settings/SettingsStore.h"
#include "shell/CBrevantApp.h"
#include "shell/MainWindow.h"

#include <cstddef>
#include <utility>

namespace {

// The member that `key` names in `members`; nullptr when none does.
template <class Key, class Member, size_t N, class Name>
Member* Find(const std::pair<Key, Member*> (&members)[N], const Name& key) {
    for (const auto& [name, member] : members) {
        // The tables hold C strings, so the name must come as a std::string: two char pointers
        // would compare addresses, not text.
        if (key == name)
            return member;
    }
    return nullptr;
}

// Preference names are compared in upper case.
int* IntPreference(const std::string& name) {
    // The pointers lead to theApp's own members, so a caller changes the preference by writing
    // through the result. S_D, S_C and H_U have no entry, so those names go on to the settings
    // store.
    const std::pair<const char*, int*> members[] = {
        {"SD_E", &theApp.m_nSD_E}, {"S_E", &theApp.m_nS_E},   {"V_E", &theApp.m_nV_E},
        {"H_E", &theApp.m_nH_E},   {"SD_D", &theApp.m_nSD_D}, {"V_D", &theApp.m_nV_D},
        {"H_D", &theApp.m_nH_D},   {"SD_C", &theApp.m_nSD_C}, {"V_C", &theApp.m_nV_C},
        {"H_C", &theApp.m_nH_C},   {"SD_U", &theApp.m_nSD_U}, {"S_U", &theApp.m_nS_U},
        {"V_U", &theApp.m_nV_U},
    };
    return Find(members, name);
}

std::string* TextPreference(const std::string& name) {
    const std::pair<const char*, std::string*> members[] = {
        {"DL_E", &theApp.m_strDL_E},
        {"DL_D", &theApp.m_strDL_D},
        {"DL_C", &theApp.m_strDL_C},
        {"DL_U", &theApp.m_strDL_U},
    };
    return Find(members, name);
}

std::string* LastFileMember(offices::LastFile which) {
    using offices::LastFile;
    const std::pair<LastFile, std::string*> members[] = {
        {LastFile::Document, &theApp.m_strLastDocument},
        {LastFile::PatentFolder, &theApp.m_strPatentFolder},
        {LastFile::PageFileMask, &theApp.m_strPageFileMask},
        {LastFile::EpoBiblioHtml, &theApp.m_strEpoBiblioHtml},
        {LastFile::EpoDescriptionHtml, &theApp.m_strEpoDescriptionHtml},
        {LastFile::EpoClaimsHtml, &theApp.m_strEpoClaimsHtml},
        {LastFile::DepatisBiblioHtml, &theApp.m_strDepatisBiblioHtml},
        {LastFile::CipoAbstractHtml, &theApp.m_strCipoAbstractHtml},
        {LastFile::CipoClaimsHtml, &theApp.m_strCipoClaimsHtml},
    };
    return Find(members, which);
}

} // namespace

void AppOfficeShell::SetStatusPane(int pane, std::string_view text) {
    // Pane 0 is the title; any other number sets the message, so panes 1 and 3 write the same
    // text.
    if (MainWindow* main = theApp.m_pMainDlg) {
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
    // The flag turns round here: lock = true becomes EnableOtherTabs(false, office).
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
    // Only the window takes the quiet flag; the desktop's default program is started without it.
    if (MainWindow* main = theApp.m_pMainDlg)
        return main->OpenPatentFile(file.string(), quiet);
    return desktop::OpenWithDefault(file);
}

void AppOfficeShell::SetBusy(bool busy) {
    theApp.SetBusy(busy);
}

bool AppOfficeShell::IsBusy() const {
    return theApp.m_bBusy != 0;
}

std::filesystem::path AppOfficeShell::SaveDir() {
    // Clearing the flag after the reload makes later calls return the stored folder until the flag
    // is set again.
    if (theApp.m_bSaveDirChanged) {
        theApp.LoadSaveDir();
        theApp.m_bSaveDirChanged = 0;
    }
    return std::filesystem::path(theApp.m_strSaveDir);
}

std::string AppOfficeShell::Preference(std::string_view name, std::string_view fallback) const {
    // Upper case serves the member tables only, so "sd_e" finds SD_E; the store below is asked for
    // the name as the caller wrote it.
    const std::string key = ascii::Upper(name);
    // A member's value is returned as it stands, even 0 or an empty text; the fallback counts only
    // for names looked up in the store.
    if (int* value = IntPreference(key))
        return std::to_string(*value);
    if (std::string* text = TextPreference(key))
        return *text;
    settings::Key store;
    std::string value;
    // A key that does not open, a value that cannot be read and an empty value all lead to the
    // fallback.
    if (settings::Key::Open(settings::Hive::CurrentUser, CBrevantApp::kPreferencesKey, store) ==
            settings::Status::Ok &&
        store.GetString(name, value) == settings::Status::Ok && !value.empty())
        return value;
    return std::string(fallback);
}

void AppOfficeShell::SetPreference(std::string_view name, std::string_view value) {
    const std::string key = ascii::Upper(name);
    // A member is changed in memory only; this method writes nothing to the store for it.
    if (int* member = IntPreference(key)) {
        *member = static_cast<int>(settings::ReadLeadingInteger(value));
        return;
    }
    if (std::string* text = TextPreference(key)) {
        *text = std::string(value);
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
    // Neither a separator nor a dot is added: prefix "2000003-" with extension ".pdf" gives the
    // pattern "2000003-*.pdf" inside the folder.
    return theApp.DeleteFiles((folder / (std::string(prefix) + "*" + std::string(extension))).string());
}

// A patent folder given as "/save/X" is kept as "/save/X/", while an empty path stays empty and
// does not turn into the root.
void AppOfficeShell::SetLastFile(offices::LastFile which, const std::filesystem::path& file) {
    std::string* member = LastFileMember(which);
    if (!member)
        return;
    *member = file.string();
    // The application keeps its patent folder with a closing separator.
    if (which == offices::LastFile::PatentFolder && !member->empty() && member->back() != '/')
        *member += '/';
}

std::filesystem::path AppOfficeShell::GetLastFile(offices::LastFile which) const {
    const std::string* member = LastFileMember(which);
    // The patent folder comes back with its closing separator, so filename() on it is empty. A
    // value without a member gives an empty path.
    return member ? std::filesystem::path(*member) : std::filesystem::path();
}

CPdfComponent& AppOfficeShell::PdfComponent() {
    return theApp.m_pdfComponent;
}

CRaskelComponent& AppOfficeShell::ImageComponent() {
    return theApp.m_imageComponent;
}
