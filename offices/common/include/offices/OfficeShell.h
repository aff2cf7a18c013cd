// What an office page needs from the main window and the application object.
//
// The page core reaches the status panes, the tab lock, the animations, the busy flag,
// the preferences, the save folder and the desktop services only through this interface.
// The program passes an adapter over its main window and application object; tests pass
// RecordingOfficeShell and read back what the page did.
#pragma once

#include "desktop/Desktop.h"

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace offices {

class OfficeShell {
public:
    virtual ~OfficeShell() = default;

    // Main window.
    virtual void SetStatusPane(int pane, std::string_view text) = 0;
    virtual void SetCaption(std::string_view text) = 0;
    virtual void SetCurrentOffice(int office) = 0;
    virtual bool IsInitializing() const = 0;
    // Disables (lock) or enables every tab but `office`.
    virtual void LockOtherTabs(int office, bool lock) = 0;
    virtual void SearchAnimation(bool run) = 0;
    virtual void DownloadAnimation(bool run) = 0;
    // Opens a finished file with the desktop's viewer; false (after telling the user unless
    // `quiet`) when no viewer could be started.
    virtual bool OpenPatentFile(const std::filesystem::path& file, bool quiet) = 0;

    // Application object.
    virtual void SetBusy(bool busy) = 0;
    virtual bool IsBusy() const = 0;
    // The save folder; every office folder lies inside it.
    virtual std::filesystem::path SaveDir() = 0;
    // A named preference or setting as text; `fallback` when it is not stored.
    virtual std::string Preference(std::string_view name, std::string_view fallback) const = 0;
    virtual void SetPreference(std::string_view name, std::string_view value) = 0;
    virtual void ShowMessage(std::string_view text) = 0;
    // Sends every file matching the mask (a folder, a file-name prefix and "*" + extension)
    // to the trash. Returns how many files went.
    virtual int DeleteFiles(const std::filesystem::path& folder, std::string_view prefix,
                            std::string_view extension) = 0;

    // Called after the page changed the file members below, so the program can publish them.
    virtual void FilesChanged() {}

    // Files of the last download, read by whoever opens them afterwards.
    std::filesystem::path m_strLastDocument;
    std::filesystem::path m_strPatentFolder;
    std::filesystem::path m_strEpoBiblioHtml, m_strEpoDescriptionHtml, m_strEpoClaimsHtml;
    std::filesystem::path m_strCipoAbstractHtml, m_strCipoClaimsHtml;
};

// Records everything; pane texts keep their history. Files "sent to the trash" are moved
// into `trashDir` (created on demand) so tests can count them. It is also an event pump: a
// test installs it with desktop::SetEventPump so the downloader's waits reach onPump.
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
    std::vector<std::string> messages;
    std::vector<std::filesystem::path> opened;
    std::vector<std::filesystem::path> trashed;
    // Called on every pump: lets a test press a button while the page waits for a fetch.
    std::function<void()> onPump;
};

} // namespace offices
