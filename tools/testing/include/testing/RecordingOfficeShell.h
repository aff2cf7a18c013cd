// An office shell for page tests: records everything the page asks of the main window and the
// application. Pane texts keep their history. Files "sent to the trash" are moved into
// `trashDir` (created on demand) so tests can count them; with `refuseTrash` they stay, as on a
// mount without a trash. It is also an event pump: a test
// installs it with desktop::SetEventPump so the downloader's waits reach onPump.
#pragma once

#include "desktop/Desktop.h"
#include "offices/OfficeShell.h"
#include "shell/CPdfComponent.h"
#include "shell/CRaskelComponent.h"

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace offices {

class RecordingOfficeShell : public OfficeShell, public desktop::EventPump {
public:
    void SetStatusPane(int pane, std::string_view text) override;
    void SetCaption(std::string_view text) override { caption = std::string(text); }
    void SetCurrentOffice(int office) override { currentOffice = office; }
    bool IsInitializing() const override { return initializing; }
    void LockOtherTabs(int office, bool lock) override;
    void SearchAnimation(bool run) override { searchAnimation = run; }
    void DownloadAnimation(bool run) override { downloadAnimation = run; }
    bool OpenPatentFile(const std::filesystem::path& file, bool quiet) override;
    void Pump() override;

    void SetBusy(bool busy) override { busyFlag = busy; }
    bool IsBusy() const override { return busyFlag; }
    std::filesystem::path SaveDir() override { return saveDir; }
    std::string Preference(std::string_view name, std::string_view fallback) const override;
    void SetPreference(std::string_view name, std::string_view value) override;
    void ShowMessage(std::string_view text) override { messages.emplace_back(text); }
    int DeleteFiles(const std::filesystem::path& folder, std::string_view prefix,
                    std::string_view extension) override;
    void SetLastFile(LastFile which, const std::filesystem::path& file) override;
    std::filesystem::path GetLastFile(LastFile which) const override;
    CPdfComponent& PdfComponent() override { return pdf ? *pdf : ownPdf; }
    CRaskelComponent& ImageComponent() override { return image ? *image : ownImage; }

    std::string panes[2];
    std::vector<std::string> paneHistory[2];
    std::string caption;
    int currentOffice = -1;
    bool initializing = false;
    bool tabsLocked = false;
    int lockCalls = 0, unlockCalls = 0;
    bool searchAnimation = false, downloadAnimation = false;
    bool busyFlag = false;
    std::filesystem::path saveDir;
    std::filesystem::path trashDir;
    std::map<std::string, std::string, std::less<>> preferences;
    std::map<LastFile, std::filesystem::path> lastFiles;
    std::vector<std::string> messages;
    std::vector<std::filesystem::path> opened;
    std::vector<std::filesystem::path> trashed;
    bool refuseTrash = false;
    // Called on every pump: lets a test press a button while the page waits for a fetch.
    std::function<void()> onPump;
    // The components merges run on; the shell's own (never created) ones when not set.
    CPdfComponent* pdf = nullptr;
    CRaskelComponent* image = nullptr;

private:
    CPdfComponent ownPdf;
    CRaskelComponent ownImage;
};

} // namespace offices
