// The desktop viewer's application object: preferences, recent files, the document manager with
// its one template, the main frame, the command line and File Open. The wx application of the
// program owns one; tests make their own and replace the choosers, so no test waits on a dialog.
#pragma once

#include "lentara/FileAssociations.h"
#include "lentara/LentaraPreferences.h"
#include "lentara/RecentFiles.h"
#include "lentara/ViewSession.h"

#include <wx/string.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class CMainFrame;
class CVEKView;
class LentaraDocManager;
class wxDialog;
class wxWindow;
class wxDocTemplate;

// The frame's title; the file's name follows it after " - ".
inline constexpr const char* kFrameTitle =
    "Desktop TIFF Image Viewer and TIFFtoPDF Convertor by Palomet Enterprises, Inc.";

class CVEKApp {
public:
    CVEKApp();
    ~CVEKApp();
    CVEKApp(const CVEKApp&) = delete;
    CVEKApp& operator=(const CVEKApp&) = delete;

    // Preferences, the template, the frame (maximised unless `maximise` is false) and the file
    // of the command line. False when that file does not open, which ends the program.
    bool InitInstance(const std::vector<std::string>& args, bool maximise = true);
    // Closes the frame and the document.
    void ExitInstance();

    // File Open: the chooser, then the document.
    void OnFileOpen();
    // File New: an empty document.
    void OnFileNew();
    // Opens through the template; Play is stopped first. A file that fails leaves the recent list.
    bool OpenDocumentFile(const std::string& path);
    void OnRecentFile(std::size_t index);

    // Dialog stand-ins for tests. Each returns nothing when cancelled.
    struct SaveChoice {
        std::string path;
        int entry = 0;
    };
    std::function<std::optional<std::string>()> chooseOpenFile;
    std::function<std::optional<SaveChoice>(const wxString& name,
                                            const std::vector<lentara::SaveEntry>& entries, int preselected)>
        chooseSaveFile;
    std::function<std::optional<int>(int current)> askPage;
    // Runs a modal dialog (ShowModal by default); tests look at it instead.
    std::function<int(wxDialog&)> showDialog;
    // Brevant's launch (desktop::StartProgram by default).
    std::function<bool(const std::string& program)> startProgram;

    // The start-up check of the TIFF associations: dialog 131 only when one is not ours
    // (LentaraAssociations.cpp).
    void CheckAssociationsAtStartup();
    // Dialog 131 over `parent` for the flags found, then the chosen repairs.
    void RunAssociationDialog(lentara::AssociationSettings& settings, int whenToCheck, wxWindow* parent);

    lentara::LentaraPreferences m_prefs;
    lentara::AssociationFlags m_associations;
    lentara::RecentFiles m_recent;
    CMainFrame* GetMainFrame() const { return m_frame; }
    CVEKView* GetView() const;

    // The four filters of File Open, in order.
    static wxString OpenFilters();

private:
    LentaraDocManager* m_docManager = nullptr;
    wxDocTemplate* m_template = nullptr;
    CMainFrame* m_frame = nullptr;
};

// The application object of the running program (the one made last).
CVEKApp& TheApp();
