#include "lentaraui/CVEKApp.h"

#include "desktop/Desktop.h"
#include "desktopwx/WxText.h"
#include "lentaraui/LentaraDialogs.h"

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/display.h>
#include <wx/evtloop.h>
#include <wx/filedlg.h>
#include <wx/gdicmn.h>
#include <wx/utils.h>

#include <memory>
#include <optional>

using desktopwx::FromWx;
using desktopwx::ToWx;

// One document at a time, no history of the framework's own (the recent files live in the
// settings store), and the frame's title made of the program's title and the file's name.
class LentaraDocManager : public wxDocManager {
public:
    LentaraDocManager() : wxDocManager(0, true) { SetMaxDocsOpen(1); }
    wxFileHistory* OnCreateFileHistory() override { return nullptr; }
    wxString MakeFrameTitle(wxDocument* doc) override {
        wxString title(kFrameTitle);
        if (doc)
            title << " - " << doc->GetUserReadableName();
        return title;
    }
};

namespace {

// Makes the document and its view with what they are given instead of a default constructor: the
// preferences, the frame and the application's services.
class LentaraDocTemplate : public wxDocTemplate {
public:
    LentaraDocTemplate(wxDocManager* manager, CVEKApp& app)
        : wxDocTemplate(manager, kFrameTitle, "*.*", wxString(), wxString(), "Lentara.Document",
                        "Lentara View", wxCLASSINFO(CLentaraDoc), wxCLASSINFO(CVEKView)),
          m_app(app) {}
    wxDocument* DoCreateDocument() override { return new CLentaraDoc(m_app.m_prefs); }
    wxView* DoCreateView() override {
        CMainFrame* frame = m_app.GetMainFrame();
        return frame ? new CVEKView(*frame, m_app) : nullptr;
    }

private:
    CVEKApp& m_app;
};

// Lets the toolkit map and paint a window that was just shown, before a long load blocks the
// thread. Only window events run here: no click or key can start a second command meanwhile.
void PaintNow(wxWindow& window) {
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    std::unique_ptr<wxEventLoopBase> temporary;
    std::optional<wxEventLoopActivator> activate;
    if (!loop && wxTheApp && wxTheApp->GetTraits()) {
        // Start-up runs before the main loop does.
        temporary.reset(wxTheApp->GetTraits()->CreateEventLoop());
        activate.emplace(temporary.get());
        loop = temporary.get();
    }
    if (loop)
        loop->YieldFor(wxEVT_CATEGORY_UI);
    window.Update();
}
} // namespace

CVEKApp::CVEKApp() {
    chooseOpenFile = [this]() -> std::optional<std::string> {
        wxFileDialog dialog(m_frame, "Lentara", wxString(), wxString(), OpenFilters(),
                            wxFD_OPEN | wxFD_FILE_MUST_EXIST);
        if (dialog.ShowModal() != wxID_OK)
            return std::nullopt;
        return FromWx(dialog.GetPath());
    };
    chooseSaveFile = [this](const wxString& name, const std::vector<lentara::SaveEntry>& entries,
                            int preselected) -> std::optional<SaveChoice> {
        wxString filters;
        for (const lentara::SaveEntry& entry : entries) {
            if (!filters.empty())
                filters << "|";
            const char* pattern = entry.format == raster::FileFormat::Jpeg  ? "*.jpg"
                                  : entry.format == raster::FileFormat::Bmp ? "*.bmp"
                                                                            : "*.tif";
            filters << ToWx(entry.label) << "|" << pattern;
        }
        wxFileDialog dialog(m_frame, "Save As", wxString(), name, filters, wxFD_SAVE);
        dialog.SetFilterIndex(preselected);
        if (dialog.ShowModal() != wxID_OK)
            return std::nullopt;
        return SaveChoice{FromWx(dialog.GetPath()), dialog.GetFilterIndex()};
    };
    askPage = nullptr; // the Go To Page dialog
    showDialog = [](wxDialog& dialog) { return dialog.ShowModal(); };
    startProgram = [](const std::string& program) { return desktop::StartProgram(program, {}); };
}

CVEKApp::~CVEKApp() {
    ExitInstance();
}

wxString CVEKApp::OpenFilters() {
    return "All Files (*.*)|*.*|SLIDE File (*.sld)|*.sld|JPEG (*.jpg;*.jpeg;*.jtf)|*.jpg;*.jpeg;*.jtf|"
           "TIFF (*.tif;*.tiff)|*.tif;*.tiff";
}

bool CVEKApp::InitInstance(const std::vector<std::string>& args, bool maximise) {
    m_prefs.Load();
    if (m_prefs.browserControlInstalled || m_prefs.otherWebViewerInstalled) {
        m_prefs.ReadInitialCheck();
        if (m_prefs.checkAtStartup)
            CheckAssociationsAtStartup();
    }
    m_recent.Load();
    m_docManager = new LentaraDocManager;
    m_template = new LentaraDocTemplate(m_docManager, *this);
    m_frame = new CMainFrame(m_docManager, *this);
    m_frame->UpdateRecentFiles(m_recent.Files());
    if (maximise) {
        // Without a window manager a request to maximise is not honoured: take the screen's work
        // area first.
        m_frame->SetSize(wxGetClientDisplayRect());
        m_frame->Maximize();
    }
    // A very large page takes seconds to decode: the window is on screen first, with the busy
    // cursor of the load over it, rather than nothing at all.
    m_frame->Show();
    PaintNow(*m_frame);
    bool opened = true;
    if (!args.empty())
        opened = OpenDocumentFile(args.front());
    else
        OnFileNew();
    if (!opened) {
        // The program ends here: close the document and the frame now, while they exist. The
        // toolkit destroys its windows before this object, so a later clean-up would find a
        // frame that is gone.
        ExitInstance();
        return false;
    }
    return true;
}

void CVEKApp::ExitInstance() {
    if (m_frame) {
        if (CVEKView* view = GetView())
            view->OnStop();
        m_docManager->CloseDocuments(true);
        m_frame->Destroy();
        m_frame = nullptr;
    }
    delete m_docManager; // deletes the template
    m_docManager = nullptr;
    m_template = nullptr;
}

CVEKView* CVEKApp::GetView() const {
    return m_docManager ? dynamic_cast<CVEKView*>(m_docManager->GetCurrentView()) : nullptr;
}

void CVEKApp::StopPlay() {
    if (CVEKView* view = GetView())
        view->OnStop();
}

lentara::ViewSession* CVEKApp::ImagingSession() {
    CVEKView* view = GetView();
    return view && view->GetDocument() ? &view->Session() : nullptr;
}

void CVEKApp::ImageChanged() {
    if (CVEKView* view = GetView())
        view->GetDocument()->UpdateAllViews();
}

std::optional<int> CVEKApp::AskPage(int current) {
    if (askPage)
        return askPage(current);
    CGoToPageDlg dialog(m_frame, current);
    if (showDialog(dialog) != wxID_OK)
        return std::nullopt;
    return dialog.GetPage();
}

void CVEKApp::OnFileNew() {
    if (CVEKView* view = GetView())
        view->OnStop();
    m_docManager->CloseDocuments(true);
    m_docManager->CreateNewDocument();
}

bool CVEKApp::OpenDocumentFile(const std::string& path) {
    if (CVEKView* view = GetView())
        view->OnStop();
    const wxBusyCursor busy;
    m_docManager->CloseDocuments(true);
    wxDocument* doc = m_docManager->CreateDocument(ToWx(path), wxDOC_SILENT);
    if (!doc) {
        m_recent.Remove(path);
        m_docManager->CreateNewDocument();
    } else {
        m_recent.Add(path);
    }
    if (m_frame)
        m_frame->UpdateRecentFiles(m_recent.Files());
    return doc != nullptr;
}

void CVEKApp::OnFileOpen() {
    if (CVEKView* view = GetView())
        view->OnStop();
    const std::optional<std::string> path = chooseOpenFile();
    if (path && !path->empty())
        OpenDocumentFile(*path);
}

void CVEKApp::OnRecentFile(std::size_t index) {
    if (index < m_recent.Files().size()) {
        const std::string path = m_recent.Files()[index];
        OpenDocumentFile(path);
    }
}
