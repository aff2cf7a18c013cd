/*
 * Joins a document that holds a viewing session to the image window of the program's frame.
 * Opening a file fills the session and OnInitialUpdate sets up the window; after that a command
 * handler changes the session and calls Refresh, which carries picture, status text and title over
 * to the frame. Playback runs on a one-shot timer that PlayNextPage arms again until the session
 * has stopped running. The frame stays while documents and their views come and go, so OnClose has
 * to leave it empty for the next one.
 */
#include "lentaraui/CVEKView.h"

#include "desktopwx/WxText.h"
#include "lentara/CommandIds.h"
#include "lentara/FileAssociations.h"
#include "lentaraui/CDisplaySettingsDlg.h"
#include "lentaraui/LentaraDialogs.h"
#include "viewersharedui/ImageWindow.h"

#include <wx/frame.h>
#include <wx/utils.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace lentara;
using desktopwx::FromWx;
using desktopwx::ToWx;

// These macros give run-time type information but no factory. Both constructors take arguments, so
// the toolkit cannot make the objects by itself and LentaraDocTemplate creates them.
wxIMPLEMENT_CLASS(CLentaraDoc, wxDocument);
wxIMPLEMENT_CLASS(CVEKView, wxView);

CLentaraDoc::CLentaraDoc(LentaraPreferences& prefs) : m_session(prefs) {}

// Does not call the base method, so the file name and the modified flag are set here. A false
// return makes CreateDocument give back null, which CVEKApp::OpenDocumentFile takes as a failed
// open.
bool CLentaraDoc::OnOpenDocument(const wxString& filename) {
    // A long file shows its first page at once; its pages are counted once that page is drawn.
    if (!m_session.OpenDocument(FromWx(filename), raster::PageCounting::Later))
        return false;
    SetFilename(filename, true);
    Modify(false);
    // CallAfter queues the count, so it runs from the event loop after this method has returned
    // and the first page could be shown. Called directly, it would hold up the opening of a long
    // file.
    for (wxView* view : GetViewsVector())
        if (auto* ours = dynamic_cast<CVEKView*>(view)) {
            ours->OnInitialUpdate();
            if (m_session.PagesPending())
                ours->CallAfter(&CVEKView::CountPages);
        }
    return true;
}

// The session is emptied before the views are told: UpdateAllViews leads to CVEKView::OnUpdate and
// Refresh, which read whatever the session holds by then.
bool CLentaraDoc::OnNewDocument() {
    m_session.NewDocument();
    if (!wxDocument::OnNewDocument())
        return false;
    UpdateAllViews();
    return true;
}

CVEKView::CVEKView(Frame& frame, Program& program) : m_frame(frame), m_program(program) {
    m_playTimer.SetOwner(this);
    Bind(wxEVT_TIMER, &CVEKView::OnPlayTimer, this);
    BindCommands();
}

// A tick still pending must not reach a view that is being destroyed.
CVEKView::~CVEKView() {
    m_playTimer.Stop();
}

// Activate(true) makes this the document manager's current view, the one CVEKApp::GetView finds.
bool CVEKView::OnCreate(wxDocument* doc, long flags) {
    if (!wxView::OnCreate(doc, flags))
        return false;
    SetFrame(&m_frame.FrameWindow());
    Activate(true);
    return true;
}

// OnStop comes first, while the document is still attached and its session can be told to stop.
// The rest clears what this view put into the shared frame.
bool CVEKView::OnClose(bool deleteWindow) {
    OnStop();
    m_frame.GetImageWindow()->ClearImage();
    m_frame.SetStatusField(wxString());
    m_frame.SetImageShown(false);
    Activate(false);
    return wxView::OnClose(deleteWindow);
}

// Needs an attached document. Code that can run without one, such as OnStop and CountPages, tests
// GetDocument first.
ViewSession& CVEKView::Session() {
    return static_cast<CLentaraDoc*>(GetDocument())->Session();
}

void CVEKView::OnUpdate(wxView*, wxObject*) {
    Refresh();
}

// Runs after a file is opened and again from OnDisplayOptions, so changed display settings also
// reset the zoom and the tools. The preferences are read first because ZoomForStyle depends on
// them.
void CVEKView::OnInitialUpdate() {
    m_program.Prefs().ReadDisplayPrefs();
    // A value meant to differ from the session's version, so that Refresh hands over the picture
    // even if the version has not moved.
    m_shownVersion = ~0u;
    Refresh();
    if (Session().HasImage()) {
        m_frame.SetImageShown(true);
        m_frame.GetImageWindow()->SetZoomMode(ZoomForStyle(m_program.Prefs().displayStyle));
        // A file opens with the pan tool on; the tool toggles start over.
        m_frame.ResetTools();
        // Has to follow ResetTools, so that the reset cannot undo the choice of tool.
        m_frame.GetImageWindow()->SetToolType(ImageWindow::kToolPan);
    }
}

// The picture is handed over only when its version differs from the last one shown; status and
// title are renewed on each call. Two calls at version 7 set the image once, so handlers may call
// this freely, even after a cancelled dialog.
void CVEKView::Refresh() {
    ViewSession& session = Session();
    if (session.ShownVersion() != m_shownVersion) {
        m_shownVersion = session.ShownVersion();
        if (session.HasImage())
            m_frame.GetImageWindow()->SetImage(session.Shown());
        else
            m_frame.GetImageWindow()->ClearImage();
    }
    m_frame.SetStatusField(ToWx(session.Status()));
    if (wxDocManager* manager = GetDocumentManager())
        m_frame.FrameWindow().SetTitle(manager->MakeFrameTitle(GetDocument()));
}

// Arrives through the event queue, so the document may be gone or its pages already counted by the
// time it runs.
void CVEKView::CountPages() {
    if (!GetDocument() || !Session().PagesPending())
        return;
    m_frame.GetImageWindow()->Update(); // the page is drawn before the count
    if (Session().CountPages())
        Refresh();
}

void CVEKView::BindCommands() {
    // Ties an id to its handler and to the test that enables its menu item. The test is evaluated
    // at each update event against the session of that moment, so no handler has to switch menu
    // items itself.
    auto command = [this](int id, void (CVEKView::*handler)(), auto enabled) {
        Bind(
            wxEVT_MENU, [this, handler](wxCommandEvent&) { (this->*handler)(); }, id);
        Bind(
            wxEVT_UPDATE_UI, [this, enabled](wxUpdateUIEvent& event) { event.Enable(enabled(Session())); },
            id);
    };
    command(WxId(ID_FILE_SAVE), &CVEKView::OnFileSave, [](ViewSession& s) { return s.CanSave(); });
    command(WxId(ID_UNDO), &CVEKView::OnUndo,
            [this](ViewSession& s) { return s.CanUndo() && !m_frame.GetImageWindow()->HasFloater(); });
    command(WxId(ID_EDIT_REDO), &CVEKView::OnRedo, [](ViewSession& s) { return s.CanRedo(); });
    command(WxId(ID_ORIGINAL), &CVEKView::OnOriginal, [](ViewSession& s) { return s.CanOriginal(); });
    command(WxId(ID_GOTO), &CVEKView::OnGoTo, [](ViewSession& s) { return s.CanGoTo(); });
    command(WxId(ID_PREVIOUS), &CVEKView::OnPrevious, [](ViewSession& s) { return s.CanPrevious(); });
    command(WxId(ID_FIRST), &CVEKView::OnFirst, [](ViewSession& s) { return s.CanPrevious(); });
    command(WxId(ID_NEXT), &CVEKView::OnNext, [](ViewSession& s) { return s.CanNext(); });
    command(WxId(ID_LAST), &CVEKView::OnLast, [](ViewSession& s) { return s.CanNext(); });
    command(WxId(ID_PLAY), &CVEKView::OnPlay, [](ViewSession& s) { return s.CanPlay(); });
    command(WxId(ID_STOP), &CVEKView::OnStop, [](ViewSession& s) { return s.CanStop(); });
    command(WxId(ID_IMAGE_INFO), &CVEKView::OnImageInfo, [](ViewSession& s) { return s.CanImageInfo(); });
    command(WxId(ID_OPEN_BREVANT), &CVEKView::OnOpenBrevant, [](ViewSession& s) { return !s.IsRunning(); });
    command(WxId(ID_ABOUT), &CVEKView::OnAbout, [](ViewSession&) { return true; });
    command(WxId(ID_TIFF2PDF), &CVEKView::OnTiff2Pdf, [](ViewSession& s) { return !s.IsRunning(); });
    command(WxId(ID_FIX_ASSOCIATIONS), &CVEKView::OnFixFileAssociations, [](ViewSession&) { return true; });
    command(WxId(ID_DISPLAY_OPTIONS), &CVEKView::OnDisplayOptions,
            [](ViewSession& s) { return s.HasImage() && !s.IsRunning(); });
    lentaraprint::BindCommands(*this, *this);
}

// The chosen entry is an index into the list passed to ChooseSaveFile, whose filters are built in
// the same order. The index is checked against that list, since the dialog may report no valid
// filter. Cancelling saves nothing.
void CVEKView::OnFileSave() {
    ViewSession& session = Session();
    if (!session.CanSave())
        return;
    const raster::ViewerFileInfo& info = session.ShownInfo();
    const std::filesystem::path shown = session.ShownPath();
    if (session.SavesAllPages()) {
        const auto entries = SaveEntries(true, info.bits);
        const auto choice =
            m_program.ChooseSaveFile(ToWx(shown.string()), entries, PreselectedEntry(info.bits, info.format));
        if (choice && choice->entry >= 0 && static_cast<std::size_t>(choice->entry) < entries.size())
            session.SaveAllPages(choice->path, entries[static_cast<std::size_t>(choice->entry)].tiffCode);
    } else {
        // The path shown decides which formats are offered. The name is proposed without its
        // extension, because the chosen filter may call for another.
        const bool tiff = IsTiffSavePath(shown);
        const auto entries = SaveEntries(tiff, info.bits);
        const auto choice = m_program.ChooseSaveFile(ToWx(shown.stem().string()), entries,
                                                     tiff ? PreselectedEntry(info.bits, info.format) : 0);
        if (choice && choice->entry >= 0 && static_cast<std::size_t>(choice->entry) < entries.size()) {
            const SaveEntry& entry = entries[static_cast<std::size_t>(choice->entry)];
            std::filesystem::path target = choice->path;
            // A name typed without an extension gets that of the chosen format: "scan" saved as
            // JPEG becomes "scan.jpg". A name such as "scan.v2" counts as having one and is kept.
            if (!target.has_extension())
                target += entry.format == raster::FileFormat::Jpeg  ? ".jpg"
                          : entry.format == raster::FileFormat::Bmp ? ".bmp"
                                                                    : ".tif";
            // The title changes only after a successful save; the Refresh below then rebuilds the
            // frame's title from it.
            if (session.SaveSingle(target, entry.format, entry.tiffCode) == raster::kOk)
                GetDocument()->SetTitle(ToWx(target.filename().string()));
        }
    }
    Refresh();
}

void CVEKView::OnUndo() {
    Session().Undo();
    Refresh();
}

void CVEKView::OnRedo() {
    Session().Redo();
    Refresh();
}

void CVEKView::OnOriginal() {
    Session().Original();
    m_frame.ResetTools();
    m_frame.GetImageWindow()->SetZoomMode(ZoomForStyle(m_program.Prefs().displayStyle));
    Refresh();
}

// An empty answer means the dialog was cancelled. Choosing the current page leaves the session
// alone.
void CVEKView::OnGoTo() {
    ViewSession& session = Session();
    if (!session.CanGoTo())
        return;
    const std::optional<int> page = m_program.AskPage(session.CurrentPage());
    if (page && *page != session.CurrentPage())
        session.GoTo(*page);
    Refresh();
}

void CVEKView::OnPrevious() {
    Session().Previous();
    Refresh();
}

void CVEKView::OnNext() {
    Session().Next();
    Refresh();
}

// Playback ends first, or the next tick would move on from the first page.
void CVEKView::OnFirst() {
    OnStop();
    Session().First();
    Refresh();
}

void CVEKView::OnLast() {
    Session().Last();
    Refresh();
}

// StartPlay has to come before PlayNextPage, which arms the timer only if the session was running
// on entry.
void CVEKView::OnPlay() {
    ViewSession& session = Session();
    if (!session.CanPlay())
        return;
    session.StartPlay();
    m_frame.SetPlaying(true);
    // The next page shows at once; the delay comes between pages, not before the first change.
    PlayNextPage();
}

void CVEKView::OnPlayTimer(wxTimerEvent&) {
    PlayNextPage();
}

void CVEKView::PlayNextPage() {
    ViewSession& session = Session();
    // The step that returns to the first page still gets its delay: the playback ends only
    // once that page has been on show as long as the others.
    const bool wasRunning = session.IsRunning();
    // A step may end the run, which is why the state was read before it. After such a step the
    // timer is armed once more; the following tick finds the session stopped and takes the other
    // branch, which resets the frame.
    session.PlayStep();
    Refresh();
    if (wasRunning) {
        // The timer fires once and is set again after the page has been handed over, so slow pages
        // do not pile up ticks. A delay of 0 becomes 1 ms.
        m_playTimer.StartOnce(std::max(1, session.PlayDelayMs()));
    } else {
        m_playTimer.Stop();
        m_frame.SetPlaying(false);
    }
}

// May be called when nothing is playing or no document is attached; CVEKApp calls it before it
// closes documents.
void CVEKView::OnStop() {
    m_playTimer.Stop();
    if (GetDocument())
        Session().Stop();
    m_frame.SetPlaying(false);
}

void CVEKView::OnImageInfo() {
    ViewSession::FileInformation info;
    if (!Session().CanImageInfo() || !Session().Describe(info))
        return;
    CFileInfoDlg dialog(&m_frame.FrameWindow(), info);
    m_program.RunModal(dialog);
}

void CVEKView::OnOpenBrevant() {
    // Started only when the stored path names a program that can run; otherwise nothing happens.
    const std::string& program = m_program.Prefs().brevantPath;
    struct stat st {};
    // The file type is tested as well because execute permission on a directory means the right to
    // search it, so access alone would accept one. stat follows links, so a link to a program
    // passes.
    if (program.empty() || ::stat(program.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        ::access(program.c_str(), X_OK) != 0)
        return;
    m_program.StartProgram(program);
}

void CVEKView::OnAbout() {
    CAboutDlg dialog(&m_frame.FrameWindow());
    m_program.RunModal(dialog);
}

wxWindow* CVEKView::PrintParent() {
    return &m_frame.FrameWindow();
}

void CVEKView::OnFixFileAssociations() {
    m_program.FixFileAssociations(&m_frame.FrameWindow());
}

void CVEKView::OnDisplayOptions() {
    if (!Session().HasImage() || Session().IsRunning())
        return;
    lentara::LentaraPreferences& prefs = m_program.Prefs();
    prefs.ReadDisplayPrefs();
    lentara::CDisplaySettingsDlg dialog(&m_frame.FrameWindow(), prefs.displayStyle, prefs.slideSpeed,
                                        prefs.tiffAssociated);
    if (m_program.RunModal(dialog) != wxID_OK)
        return;
    lentara::AssociationSettings settings;
    // The answers are stored, not written into prefs here; OnInitialUpdate reads them back through
    // ReadDisplayPrefs.
    settings.SaveDisplaySettings(prefs.keyPath, dialog.GetStyle(), dialog.GetSpeed(), dialog.GetTiff());
    OnInitialUpdate(); // takes the new style and speed
}
