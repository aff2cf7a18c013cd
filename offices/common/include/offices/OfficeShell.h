// What an office page needs from the main window and the application object.
//
// The page core reaches the status panes, the tab lock, the animations, the busy flag,
// the preferences, the save folder, the last-download files and the desktop services only
// through this interface. It holds no data: the program passes its application adapter, tests
// pass a recording shell (tools/testing) and read back what the page did.
#pragma once

#include "offices/LastFiles.h"

#include <filesystem>
#include <string>
#include <string_view>

class CPdfComponent;
class CRaskelComponent;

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
    // The save folder (re-read first when the user chose a new one); every office folder lies
    // inside it.
    virtual std::filesystem::path SaveDir() = 0;
    // A named preference or setting as text; `fallback` when it is not stored.
    virtual std::string Preference(std::string_view name, std::string_view fallback) const = 0;
    virtual void SetPreference(std::string_view name, std::string_view value) = 0;
    virtual void ShowMessage(std::string_view text) = 0;
    // Sends every regular file of `folder` whose name starts with `prefix` and ends with
    // `extension` to the trash. Returns how many files went. Never deletes for good: a file
    // the trash refuses stays where it is.
    virtual int DeleteFiles(const std::filesystem::path& folder, std::string_view prefix,
                            std::string_view extension) = 0;
    // The application's record of the last download; empty when none is set.
    virtual void SetLastFile(LastFile which, const std::filesystem::path& file) = 0;
    virtual std::filesystem::path GetLastFile(LastFile which) const = 0;
    // The components the merges run on. A component that could not be created is still
    // returned: its calls fail and the merge reports it.
    virtual CPdfComponent& PdfComponent() = 0;
    virtual CRaskelComponent& ImageComponent() = 0;
};

} // namespace offices
