// The office shell of the running program: the main window (through theApp.m_pMainDlg), the
// application object, the settings store and the desktop services, for all four offices.
#pragma once

#include "offices/OfficeShell.h"

class AppOfficeShell : public offices::OfficeShell {
public:
    void SetStatusPane(int pane, std::string_view text) override;
    void SetCaption(std::string_view text) override;
    void SetCurrentOffice(int office) override;
    bool IsInitializing() const override;
    void LockOtherTabs(int office, bool lock) override;
    void SearchAnimation(bool run) override;
    void DownloadAnimation(bool run) override;
    bool OpenPatentFile(const std::filesystem::path& file, bool quiet) override;
    void SetBusy(bool busy) override;
    bool IsBusy() const override;
    // The save folder, re-read first when the user chose a new one.
    std::filesystem::path SaveDir() override;
    // The offices' preference members of the application (SD_x, S_x, V_x, H_x and DL_x of the
    // four offices); any other name from the preferences key.
    std::string Preference(std::string_view name, std::string_view fallback) const override;
    void SetPreference(std::string_view name, std::string_view value) override;
    void ShowMessage(std::string_view text) override;
    int DeleteFiles(const std::filesystem::path& folder, std::string_view prefix,
                    std::string_view extension) override;
    // The last-download members of the application.
    void SetLastFile(offices::LastFile which, const std::filesystem::path& file) override;
    std::filesystem::path GetLastFile(offices::LastFile which) const override;
    CPdfComponent& PdfComponent() override;
    CRaskelComponent& ImageComponent() override;
};
