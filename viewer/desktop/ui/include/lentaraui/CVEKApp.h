// The desktop viewer's application object: preferences, recent files, the document manager with
// its one template, the main frame, the command line and File Open. The wx application of the
// program owns one; tests make their own and replace the choosers, so no test waits on a dialog.
#pragma once

#include "lentara/FileAssociations.h"
#include "lentara/LentaraPreferences.h"
#include "lentara/RecentFiles.h"
#include "lentara/ViewSession.h"
#include "lentaraui/CMainFrame.h"
#include "lentaraui/CVEKView.h"

#include <wx/string.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class LentaraDocManager;
class wxDialog;
class wxWindow;
class wxDocTemplate;

// The application object owns the frame and, through the document manager, the document and its
// view. They call back only through the interfaces they declare: CMainFrame::Owner (which serves
// the frame's CImagingTools::Host too) and CVEKView::Program.
class CVEKApp : public CMainFrame::Owner, public CVEKView::Program {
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
    void OnFileOpen() override;
    // File New: an empty document.
    void OnFileNew() override;
    // Opens through the template; Play is stopped first. A file that fails leaves the recent list.
    bool OpenDocumentFile(const std::string& path);
    void OnRecentFile(std::size_t index) override;

    // Dialog stand-ins for tests. Each returns nothing when cancelled.
    std::function<std::optional<std::string>()> chooseOpenFile;
    std::function<std::optional<SaveChoice>(const wxString& name,
                                            const std::vector<lentara::SaveEntry>& entries, int preselected)>
        chooseSaveFile;
    // Empty: the Go To Page dialog.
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
    // The frame's and its image tools' calls.
    void StopPlay() override;
    lentara::ViewSession* ImagingSession() override;
    void ImageChanged() override;
    int RunModal(wxDialog& dialog) override { return showDialog(dialog); }
    // The view's calls.
    lentara::LentaraPreferences& Prefs() override { return m_prefs; }
    std::optional<SaveChoice> ChooseSaveFile(const wxString& name,
                                             const std::vector<lentara::SaveEntry>& entries,
                                             int preselected) override {
        return chooseSaveFile(name, entries, preselected);
    }
    std::optional<int> AskPage(int current) override;
    bool StartProgram(const std::string& program) override { return startProgram(program); }
    void FixFileAssociations(wxWindow* parent) override;

    LentaraDocManager* m_docManager = nullptr;
    wxDocTemplate* m_template = nullptr;
    CMainFrame* m_frame = nullptr;
};
