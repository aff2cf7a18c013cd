/*
 * Shows the document and carries out the user's commands on it. Pages come by two paths: a local
 * file is read through the view's document and paged with the view's own counters, while a
 * patent's pages are fetched one at a time through the navigation and counted in the control's run
 * counters. Arriving rows are painted as they are decoded, and ShowFedDocument then settles the
 * finished page. The last loaded image is kept as the reference for reload and for a failed page.
 * Steps that wait for a transfer may return after the control has begun to close, so callers test
 * IsClosing before going on.
 */
#include "viewercontrolui/CVEKView.h"

#include "desktop/Desktop.h"
#include "desktopwx/WxText.h"
#include "viewercontrol/ControlTexts.h"
#include "viewercontrol/TiffDataPath.h"
#include "viewercontrolui/ControlDialogs.h"
#include "viewershared/CPalometApp.h"
#include "viewershared/CommandIds.h"
#include "viewersharedui/CEditToolBar.h"

#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include <algorithm>

using namespace viewer;

namespace {

using desktopwx::ToWx;

// LoadWhole passes this text to the document for a first page that is refused; LoadIntoView calls
// it without one.
constexpr std::string_view kLoadWholeRefusal = "Sorvia does not support LZW TIFF and GIF.";

} // namespace

CVEKView::CVEKView(wxWindow* parent, ViewFrame& frame, ViewOwner& control)
    : wxPanel(parent, wxID_ANY), m_frame(&frame), m_control(control) {
    m_image = new ImageWindow(this);
    m_image->EnableCenterOnZoom(true);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_image, 1, wxEXPAND);
    SetSizer(sizer);
    // The flag belongs to the application, not to this view: left set from before, it would hold
    // the new view's commands off.
    ThePalometApp().m_bBusy = false;
    // Bound on the frame, because the toolbar is the view's sibling and its commands would not
    // pass through the view.
    BindCommands(parent);
    m_image->Bind(wxEVT_CONTEXT_MENU, &CVEKView::OnContextMenu, this);
}

void CVEKView::BindCommands(wxWindow* target) {
    auto on = [&](int id, void (CVEKView::*handler)()) {
        target->Bind(
            wxEVT_MENU, [this, handler](wxCommandEvent&) { (this->*handler)(); }, WxId(id));
    };
    on(ID_FIRST_PAGE, &CVEKView::OnFirstPage);
    on(ID_PREVIOUS_PAGE, &CVEKView::OnPreviousPage);
    on(ID_NEXT_PAGE, &CVEKView::OnNextPage);
    on(ID_LAST_PAGE, &CVEKView::OnLastPage);
    on(ID_GOTO_PAGE, &CVEKView::OnGoToPage);
    on(ID_PAN_TOOL, &CVEKView::OnPanTool);
    on(ID_ZOOM_REGIONAL, &CVEKView::OnZoomRegional);
    on(ID_ZOOM_IN, &CVEKView::OnZoomIn);
    on(ID_ZOOM_OUT, &CVEKView::OnZoomOut);
    on(ID_CANCEL_REGION, &CVEKView::OnCancelRegion);
    on(ID_COPY_REGION, &CVEKView::OnCopyRegion);
    on(ID_COPY_IMAGE, &CVEKView::OnCopyImage);
    on(ID_CLIPBOARD_HOWTO, &CVEKView::OnClipboardHowTo);
    on(ID_RELOAD, &CVEKView::OnReload);
    on(ID_IMAGE_INFO, &CVEKView::OnImageInfo);
    on(ID_HIT_COUNT, &CVEKView::OnHitCount);
    on(ID_CUSTOMIZE_TOOLBAR, &CVEKView::OnCustomizeToolbar);
    on(ID_DISPLAY_OPTIONS, &CVEKView::OnDisplayOptions);
    on(ID_NEW_FEATURES, &CVEKView::OnNewFeatures);
    on(ID_ABOUT, &CVEKView::OnAbout);
    on(ID_OPEN_BREVANT, &CVEKView::OnOpenBrevant);
    on(ID_OPEN_LENTARA, &CVEKView::OnOpenLentara);
    on(ID_FILE_PRINT, &CVEKView::OnFilePrint);
    on(ID_PRINT_OPTIONS, &CVEKView::OnPrintOptions);
    on(ID_FILE_SAVE, &CVEKView::OnSave);
    on(ID_SAVE_OPTIONS, &CVEKView::OnSaveOptions);
    on(ID_PLAYBACK_PLAY, &CVEKView::OnPlayBack);
    on(ID_PLAYBACK_STOP, &CVEKView::OnStopPlayBack);
    on(ID_ABORT, &CVEKView::OnAbort);
    const std::pair<int, RegionType> regions[] = {{ID_REGION_RECTANGLE, kRegionRectangle},
                                                  {ID_REGION_ROUNDED, kRegionRounded},
                                                  {ID_REGION_ELLIPSE, kRegionEllipse},
                                                  {ID_REGION_FREEHAND, kRegionFreehand},
                                                  {ID_REGION_POLYGON, kRegionPolygon}};
    // One handler serves the five region shapes. The type is copied into each lambda, since the
    // table is gone when the command comes.
    for (auto [id, type] : regions)
        target->Bind(
            wxEVT_MENU, [this, type = type](wxCommandEvent&) { OnRegion(type); }, WxId(id));
    auto update = [this](wxUpdateUIEvent& event) {
        // Window ids are mapped back to command ids before the state is looked up. The status
        // field keeps whatever state it has.
        const int id = CommandOf(event.GetId());
        if (id == ID_STATUS_EDIT)
            return;
        const ViewCommandState state = CommandState();
        event.Enable(IsCommandEnabled(id, state));
        if (event.IsCheckable())
            event.Check(IsCommandChecked(id, state));
    };
    // These are ranges of id values, so they rest on the numeric order of the command ids. A new
    // command outside them needs its own binding, or its state is not updated here.
    target->Bind(wxEVT_UPDATE_UI, update, WxId(ID_ZOOM_REGIONAL), WxId(ID_REGION_POLYGON));
    target->Bind(wxEVT_UPDATE_UI, update, WxId(ID_IMAGE_INFO), WxId(ID_PAN_TOOL));
    target->Bind(wxEVT_UPDATE_UI, update, WxId(ID_CANCEL_REGION), WxId(ID_NEW_FEATURES));
    target->Bind(wxEVT_UPDATE_UI, update, WxId(ID_FIRST_PAGE), WxId(ID_COPY_IMAGE));
    target->Bind(wxEVT_UPDATE_UI, update, WxId(ID_FILE_SAVE), WxId(ID_FILE_SAVE));
    target->Bind(wxEVT_UPDATE_UI, update, WxId(ID_FILE_PRINT), WxId(ID_FILE_PRINT));
}

// Gathers a snapshot from the application, the run counters, the data path and the image window,
// from which the rules for enabling and checking commands are worked out. It is taken anew for
// each update event, so it has to stay cheap and free of side effects.
ViewCommandState CVEKView::CommandState() const {
    const CPalometApp& app = ThePalometApp();
    ViewCommandState s;
    const ViewRuns& runs = m_control.Runs();
    // Local and plain documents set the view's flag, while the run counters carry their own.
    // Either one is enough.
    s.ready = m_bReady || runs.ready;
    s.complete = m_control.DataPath().Complete();
    s.busy = app.m_bBusy;
    s.pairMode = m_control.DataPath().PairMode();
    s.pairPageUnnamed = IsUnnamedPairPage();
    s.usptoPage = m_control.DataPath().UsptoPage();
    s.aborted = m_control.DataPath().Aborted();
    s.playing = runs.playback || m_bPlaying;
    // Without a loaded index the patent counters keep their defaults, and the local counters below
    // are filled in either case.
    if (IsUsptoDocument()) {
        s.usptoCurrentPage = runs.currentPage;
        s.usptoPageCount = runs.pageCount;
    }
    s.multiPage = m_bMultiPage;
    s.regionMode = m_bRegionMode;
    s.tool = m_image->GetToolType();
    s.toolSelected = s.tool != ImageWindow::kToolNone;
    s.regionType = m_image->GetRegionType();
    const ImageWindow::ViewState view = m_image->GetViewState();
    s.undoCopy = m_undo.has_value();
    // True at 125 percent or in a fitted mode, false for an image at normal zoom and 100 percent.
    // With no image it also counts as not normal.
    s.zoomNotNormal = view.mode != kZoomNormal || view.percent != 100 || !m_image->HasImage();
    s.localPage = m_nCurrentPage;
    s.localPageCount = m_nPageCount;
    return s;
}

wxSize CVEKView::StyleClientSize() const {
    const wxSize client = m_image->GetClientSize();
    // Width and height fall back separately: a browser size of 900 by 0 gives 900 and the image
    // window's own height.
    return {m_control.BrowserWidth() > 0 ? m_control.BrowserWidth() : client.x,
            m_control.BrowserHeight() > 0 ? m_control.BrowserHeight() : client.y};
}

void CVEKView::ZoomByStyle(int context) {
    const CPalometApp& app = ThePalometApp();
    if (!m_image->HasImage())
        return;
    const wxSize client = StyleClientSize();
    // When the display style yields no mode, the zoom stays as it is.
    if (const auto mode =
            ZoomByDisplayStyle(app.m_nDisplayStyle, static_cast<ZoomContext>(context),
                               m_image->GetImage().Width(), m_image->GetImage().Height(), client.x, client.y))
        m_image->SetZoomMode(*mode);
}

int CVEKView::LoadIntoView() {
    CVEKDoc::FirstPage first = m_doc.LoadFirstPage();
    if (first.result == 1 && !first.refused) {
        // A single page leaves the counters as they are; LoadWhole, which can follow another
        // document, resets them first.
        if (first.info.pages >= 2) {
            m_nPageCount = first.info.pages;
            m_bMultiPage = true;
        }
        m_nBitsPerPixel = first.info.bits;
        m_nFormat = first.info.format;
        m_nCurrentPage = 1;
        // Copied before the move on the next line empties the loaded image.
        m_reference = first.image;
        m_image->SetImage(std::move(first.image));
        // The display style applies only if the zoom is still normal, so a mode chosen before is
        // kept.
        if (ThePalometApp().m_nDisplayStyle != 0 && m_image->GetZoomMode() == kZoomNormal)
            ZoomByStyle(static_cast<int>(ZoomContext::Load));
    }
    return first.result;
}

// Replaces the shown document with the given file. Returns 0 when the file cannot be opened, and
// then neither the picture nor the status text changes; otherwise returns the result of loading
// the first page.
int CVEKView::LoadWhole(const std::filesystem::path& cacheFile) {
    // A reload may bring another document: nothing of the last one's paging stays.
    m_nPageCount = 1;
    m_nCurrentPage = 1;
    m_bMultiPage = false;
    m_bRegionMode = false;
    m_undo.reset();
    if (!m_doc.OnOpenDocument(cacheFile))
        return 0;
    CVEKDoc::FirstPage first = m_doc.LoadFirstPage(kLoadWholeRefusal);
    const int pages = first.info.pages;
    if (pages >= 2) {
        m_nPageCount = pages;
        m_bMultiPage = true;
    }
    // A file of several pages shows its own count; a single image shows its place among the
    // control's images. The index counts from 0, so 1 is added.
    m_frame->SetStatusText(ToWx(pages >= 2 ? PageSlashText(m_control.ImageIndex() + 1, pages)
                                           : ImageText(m_control.ImageIndex() + 1, m_control.ImageCount())));
    if (first.result == 1 && !first.refused) {
        m_nBitsPerPixel = first.info.bits;
        m_nFormat = first.info.format;
        m_nCurrentPage = 1;
        m_reference = first.image;
        m_image->SetImage(std::move(first.image));
        if (ThePalometApp().m_nDisplayStyle != 0)
            ZoomByStyle(static_cast<int>(ZoomContext::Load));
    }
    // Set whatever the first page gave, since the load is over.
    m_bReady = true;
    return first.result;
}

// Also called by OnDisplayOptions, to apply preferences that have just been saved.
void CVEKView::OnInitialUpdate() {
    m_nZoomPercent = 100;
    ThePalometApp().ReadDisplayPreferences();
    if (m_image->HasImage())
        ZoomByStyle(static_cast<int>(ZoomContext::InitialUpdate));
}

// Shows a page of the local file. Callers keep the number between 1 and the page count. If the
// page cannot be loaded, the picture and the reference stay and a message tells why.
void CVEKView::ShowPage(int page) {
    m_nCurrentPage = page;
    raster::Image image;
    const int status = m_doc.LoadPage(page, image);
    if (status == raster::kOk) {
        m_reference = image;
        m_image->SetImage(std::move(image));
    } else {
        desktop::Messages().Show(CVEKDoc::LoadErrorText(status), "Sorvia", desktop::Buttons::Ok,
                                 desktop::Icon::Error);
    }
    m_frame->SetStatusText(ToWx(PageOfText(page, m_nPageCount)));
}

void CVEKView::ResetTools() {
    // True means that the next use of the command turns its tool on. The tool now active in the
    // image window is not changed.
    m_bPanToggle = m_bZoomRectToggle = true;
}

bool CVEKView::UsptoPaging() const {
    // Both are needed: the page must come from the patent service and the index must be loaded, as
    // it supplies the page count.
    return m_control.DataPath().UsptoPage() && IsUsptoDocument();
}

void CVEKView::OnFirstPage() {
    ResetTools();
    if (UsptoPaging())
        ShowUsptoPage(1);
    else
        ShowPage(1);
}

void CVEKView::OnLastPage() {
    ResetTools();
    if (UsptoPaging())
        ShowUsptoPage(UsptoRuns().pageCount);
    else
        ShowPage(m_nPageCount);
}

void CVEKView::OnPreviousPage() {
    CPalometApp& app = ThePalometApp();
    app.m_bBusy = true;
    ResetTools();
    if (m_control.DataPath().Running())
        return; // the end of the transfer clears the busy flag
    if (UsptoPaging()) {
        if (UsptoRuns().currentPage >= 2) {
            m_image->SetToolType(ImageWindow::kToolNone);
            Navigation().Previous();
        }
        // The step may leave a transfer running, and then the flag has to stay set until that
        // ends.
        if (!m_control.DataPath().Running())
            app.m_bBusy = false;
        return;
    }
    // On page 1 this loads page 1 again rather than page 0.
    ShowPage(std::max(1, m_nCurrentPage - 1));
    app.m_bBusy = false;
}

void CVEKView::OnNextPage() {
    CPalometApp& app = ThePalometApp();
    app.m_bBusy = true;
    ResetTools();
    if (!m_control.DataPath().Running()) {
        if (UsptoPaging()) {
            // On page 5 of 5 the test is 6 against 5, and nothing is fetched. A local file instead
            // shows its last page again.
            if (UsptoRuns().currentPage + 1 <= UsptoRuns().pageCount) {
                m_image->SetToolType(ImageWindow::kToolNone);
                Navigation().Next();
            }
        } else {
            ShowPage(std::min(m_nPageCount, m_nCurrentPage + 1));
        }
    }
    app.m_bBusy = false;
}

// Asks for a page, or for a section of a patent, and goes there. A local file offers page numbers
// alone, checked here against its count; for a patent the navigation gets the choice.
void CVEKView::OnGoToPage() {
    CPalometApp& app = ThePalometApp();
    if (!UsptoPaging()) {
        CGoToPageDlg dialog(this, m_nCurrentPage, {});
        if (dialog.ShowModal() != wxID_OK || dialog.GetChoice() != 0)
            return;
        const int page = dialog.GetPage();
        if (page == m_nCurrentPage)
            return;
        // In a file of 12 pages, 15 brings the warning and 0 goes to page 1.
        if (page > m_nPageCount) {
            desktop::Messages().Show(
                "The requested page number exceeds the total number of pages in this Multi-Page File",
                "Sorvia", desktop::Buttons::Ok, desktop::Icon::Warning);
            return;
        }
        ResetTools();
        ShowPage(std::max(1, page));
        return;
    }
    // The section ranges first: this may fetch section pages.
    FindSectionPages();
    // Finding the sections can wait for pages, and the control may be closed meanwhile.
    if (IsClosing())
        return;
    app.m_bBusy = true;
    CGoToPageDlg::Sections sections;
    sections.uspto = true;
    const imagepages::SectionTable& table = Navigation().Index().sections;
    for (int k = 1; k <= 4; ++k)
        if (const auto at = table.Find(SectionNameFor(k))) {
            if (k == 2)
                sections.drawings = true;
            else if (k == 3)
                sections.specifications = true;
            else if (k == 4)
                sections.claims = true;
            // Sections count from 1 and the array from 0. A section that is listed but whose start
            // is unknown passes 0.
            sections.first[k - 1] =
                table.records[*at].m_bFirstPageKnown ? table.records[*at].m_nFirstPage : 0;
        }
    // The first section starts at page 1 whatever the table holds.
    sections.first[0] = 1;
    const int current = UsptoRuns().currentPage;
    CGoToPageDlg dialog(this, current, sections);
    if (dialog.ShowModal() == wxID_OK) {
        if (dialog.GetChoice() > 0) {
            UsptoRuns().sectionStatus = true;
            GoToSection(dialog.GetChoice());
        } else {
            GoToUsptoPage(dialog.GetPage());
        }
    }
    // The chosen page may still be arriving, so the busy flag follows the transfer instead of
    // simply going off.
    if (!IsClosing())
        app.m_bBusy = m_control.DataPath().Running();
}

void CVEKView::OnPanTool() {
    m_image->CancelRgn();
    m_bRegionMode = false;
    // Pan and regional zoom exclude each other: turning one on marks the other as off, and using
    // the same command again leaves no tool.
    if (m_bPanToggle) {
        m_image->SetToolType(ImageWindow::kToolPan);
        m_bPanToggle = false;
        m_bZoomRectToggle = true;
    } else {
        m_image->SetToolType(ImageWindow::kToolNone);
        m_bPanToggle = true;
    }
}

void CVEKView::OnZoomRegional() {
    if (m_bZoomRectToggle) {
        // Taken before the tool changes the zoom, so that the former view is known. Its presence
        // also feeds the command states.
        m_undo = m_image->GetViewState();
        m_image->SetToolType(ImageWindow::kToolZoomRect);
        m_bZoomRectToggle = false;
        m_bPanToggle = true;
    } else {
        m_image->SetToolType(ImageWindow::kToolNone);
        m_bZoomRectToggle = true;
    }
}

void CVEKView::OnZoomIn() {
    // Patent pages zoom without the centering that the constructor turned on.
    if (m_control.DataPath().UsptoPage())
        m_image->EnableCenterOnZoom(false);
    wxBusyCursor wait;
    m_undo = m_image->GetViewState();
    m_image->ZoomIn();
}

void CVEKView::OnZoomOut() {
    if (m_control.DataPath().UsptoPage())
        m_image->EnableCenterOnZoom(false);
    wxBusyCursor wait;
    m_undo = m_image->GetViewState();
    m_image->ZoomOut();
}

void CVEKView::OnRegion(int regionType) {
    // An earlier region goes first, so a new shape starts with nothing selected. The mode flag set
    // below is what lets OnCopyRegion work.
    m_image->CancelRgn();
    m_image->SetToolType(ImageWindow::kToolRegion);
    m_image->SetRegionType(static_cast<RegionType>(regionType));
    m_image->SetRgnFrameType(0);
    m_bRegionMode = true;
}

void CVEKView::OnCancelRegion() {
    m_image->SetToolType(ImageWindow::kToolPan);
    m_image->SetRgnFrameType(2);
    m_bRegionMode = false;
    m_image->CancelRgn();
    m_bPanToggle = true;
}

void CVEKView::OnCopyRegion() {
    if (m_bRegionMode)
        m_image->CopyRegionToClipboard();
}

void CVEKView::OnCopyImage() {
    // Removes a region in progress, so the whole image is copied with no selection left on it; the
    // pan tool is on afterwards.
    OnCancelRegion();
    m_image->CopyImageToClipboard();
}

void CVEKView::OnClipboardHowTo() {
    desktop::Messages().Show(kHowToText, "Sorvia", desktop::Buttons::Ok, desktop::Icon::Information);
}

void CVEKView::OnReload() {
    wxBusyCursor wait;
    m_image->SetImage(m_reference); // also cancels any region
    // Reset the view: tools off, the display style's zoom again.
    ResetTools();
    m_image->SetToolType(m_control.DataPath().UsptoPage() ? ImageWindow::kToolPan : ImageWindow::kToolNone);
    // Normal zoom and the origin come first, so the display style starts from the same view
    // whatever the user did before. With no mode from the style, this is the view that remains.
    m_image->SetViewState({kZoomNormal, 100, {0, 0}});
    if (m_image->HasImage()) {
        const wxSize client = StyleClientSize();
        if (const auto mode = ReloadZoomByDisplayStyle(ThePalometApp().m_nDisplayStyle, m_control.Fitted(),
                                                       m_image->GetImage().Width(),
                                                       m_image->GetImage().Height(), client.x, client.y))
            m_image->SetZoomMode(*mode);
    }
    m_bRegionMode = false;
    // The saved view belonged to the state before the reload.
    m_undo.reset();
}

void CVEKView::OnImageInfo() {
    raster::ViewerFileInfo info;
    const int page = m_nPageCount < 2 ? 1 : m_nCurrentPage;
    // Without a file the details keep their initial values, and the description rests on the image
    // in the window.
    if (m_doc.HasFile())
        m_doc.Info(page, info);
    // A USPTO page counts in the patent's pages, which arrive one at a time.
    int shownPage = m_nPageCount < 2 ? m_control.ImageIndex() + 1 : m_nCurrentPage;
    int shownCount = m_nPageCount < 2 ? m_control.ImageCount() : m_nPageCount;
    // Replaces both numbers chosen above, since the file behind a patent page does not know the
    // patent's page count.
    if (m_control.DataPath().UsptoPage()) {
        shownPage = UsptoRuns().currentPage;
        shownCount = UsptoRuns().pageCount;
    }
    CFileInfoDlg dialog(this, DescribeImage(info, m_image->GetImage(), shownPage, shownCount));
    dialog.ShowModal();
}

void CVEKView::OnHitCount() {
    CPalometApp& app = ThePalometApp();
    CHitCountDlg dialog(this, app.m_nHitCount);
    if (dialog.ShowModal() == CHitCountDlg::kResetId) {
        // A reset starts at 1. The data path is told as well, so that it does not go on from the
        // old number, and then the value is stored.
        app.m_nHitCount = 1;
        m_control.DataPath().SetHitCount(1);
        app.WriteHitCount();
    }
}

void CVEKView::OnCustomizeToolbar() {
    CPalometApp& app = ThePalometApp();
    // Set before the rebuild below, which would otherwise read the flags again. They are read here
    // instead, so the dialog starts from what is stored.
    m_frame->GetToolBar()->m_bFlagsRead = true;
    app.ReadToolbarPreferences();
    CToolbarHelpDlg dialog(this, app.m_toolbar);
    if (dialog.ShowModal() != wxID_OK)
        return;
    app.m_toolbar = dialog.GetFlags();
    app.WriteToolbarPreferences();
    m_frame->BuildToolbarButtons();
}

void CVEKView::OnDisplayOptions() {
    CPalometApp& app = ThePalometApp();
    app.ReadDisplayPreferences();
    CDisplaySettingsDlg dialog(this, app.m_nDisplayStyle, app.m_nSlideDelay, app.m_bPairMode);
    if (dialog.ShowModal() != wxID_OK)
        return;
    // "Save Settings" has stored both values; the application takes them over. No speed chosen
    // keeps the delay it had.
    app.m_nDisplayStyle = dialog.GetStyle();
    if (dialog.GetSpeed() >= 0)
        app.m_nSlideDelay = dialog.GetSpeed();
    OnInitialUpdate();
}

void CVEKView::OnNewFeatures() {
    CNewFeaturesDlg dialog(this);
    if (dialog.ShowModal() == wxID_OK)
        ThePalometApp().WriteInitialHelp();
}

void CVEKView::OnAbout() {
    CAboutDlg dialog(this, ToWx(CPalometApp::kVersion));
    dialog.ShowModal();
}

namespace {
bool Launch(const std::string& program) {
    // Only an absolute path is started, so a bare name is not looked up elsewhere. The empty test
    // comes first because front() needs at least one character.
    if (program.empty() || program.front() != '/')
        return false;
    return desktop::StartProgram(program, {});
}
} // namespace

void CVEKView::OnOpenBrevant() {
    if (!Launch(ThePalometApp().m_strBrevantInstallDir))
        ThePalometApp().ShowMessage("Could not Locate Brevant. Please Re-install Sorvia");
}

void CVEKView::OnOpenLentara() {
    Launch(ThePalometApp().m_strLentaraInstallDir); // a failure is not reported
}

// The caller owns the menu, and the submenus belong to it once appended. Check marks and disabled
// items come from the update handlers bound on the frame, not from here.
wxMenu* CVEKView::CreateContextMenu() const {
    auto* menu = new wxMenu;
    menu->Append(WxId(ID_FILE_PRINT), "Print");
    menu->Append(WxId(ID_FILE_SAVE), "Save");
    menu->Append(WxId(ID_OPEN_BREVANT), "Open Brevant");
    menu->Append(WxId(ID_OPEN_LENTARA), "Open Lentara");
    menu->AppendSeparator();
    menu->Append(WxId(ID_FIRST_PAGE), "Front Page");
    menu->Append(WxId(ID_PREVIOUS_PAGE), "Previous Page");
    menu->Append(WxId(ID_GOTO_PAGE), "GoTo Page");
    menu->Append(WxId(ID_NEXT_PAGE), "Next Page");
    menu->Append(WxId(ID_LAST_PAGE), "Last Page");
    menu->AppendSeparator();
    menu->Append(WxId(ID_PLAYBACK_PLAY), "PlayBack-Play");
    menu->Append(WxId(ID_PLAYBACK_STOP), "PlayBack-Stop");
    menu->AppendSeparator();
    menu->AppendSubMenu(m_frame->CreateClipboardMenu(), "ClipBoard Copy");
    menu->AppendCheckItem(WxId(ID_PAN_TOOL), "Pan Tool");
    auto* zoom = new wxMenu;
    zoom->AppendCheckItem(WxId(ID_ZOOM_REGIONAL), "Zoom Regional");
    zoom->Append(WxId(ID_ZOOM_IN), "Zoom In ");
    zoom->Append(WxId(ID_ZOOM_OUT), "Zoom Out");
    menu->AppendSubMenu(zoom, "Zoom Tools");
    auto* edit = new wxMenu;
    edit->Append(WxId(ID_RELOAD), "Reload the Original");
    menu->AppendSubMenu(edit, "Edit");
    menu->AppendSubMenu(m_frame->CreatePrefMenu(), "User Preferences");
    menu->AppendSeparator();
    menu->Append(WxId(ID_NEW_FEATURES), "NEW in this Version..");
    menu->Append(WxId(ID_ABOUT), "About Sorvia");
    return menu;
}

void CVEKView::OnContextMenu(wxContextMenuEvent& event) {
    wxPoint at = event.GetPosition();
    // A menu opened from the keyboard has no position and appears near the top left corner.
    // Otherwise the position is in screen coordinates and PopupMenu wants the view's own.
    at = at == wxDefaultPosition ? wxPoint(5, 5) : ScreenToClient(at);
    std::unique_ptr<wxMenu> menu(CreateContextMenu());
    PopupMenu(menu.get(), at);
}

void CVEKView::BeginArrivingPage() {
    // Makes the next rows install their page as a new image instead of being painted into the
    // previous one.
    m_bFeedStarted = false;
}

void CVEKView::PaintArrivingRows(const raster::Image& page, int first, int end) {
    if (m_bFeedStarted) {
        m_image->UpdateRows(page, first, end);
        return;
    }
    m_bFeedStarted = true;
    // A patent page is sized for the patent before its first rows show, so it does not jump.
    const CTiffDataPath& data = m_control.DataPath();
    if (!m_control.Fitted() &&
        IsUsptoImageAddress(data.BeginAddress(), data.CurrentAddress(), data.Settings().usptoDomain)) {
        // The image goes in before the fitting, because FitControlToScreen chooses the zoom from
        // the image's size.
        m_image->SetImage(page);
        m_control.FitControlToScreen();
        return;
    }
    m_image->SetImage(page);
}

void CVEKView::ShowFedDocument(const std::filesystem::path& file, const raster::Image& firstPage,
                               int pageCount) {
    // Rows already painted into an image of the same size are the page itself, so it is not set
    // again and the view stays where it is. A page that was not fed, or differs in size, is set
    // whole.
    const bool fed = m_bFeedStarted && m_image->GetImage().Width() == firstPage.Width() &&
                     m_image->GetImage().Height() == firstPage.Height();
    if (!fed)
        m_image->SetImage(firstPage);
    m_reference = firstPage;
    m_undo.reset();
    m_bRegionMode = false;
    m_nCurrentPage = 1;
    // A count of 0 still gives one page, so the local paging limits stay valid.
    m_nPageCount = std::max(1, pageCount);
    m_bMultiPage = pageCount >= 2;
    m_nBitsPerPixel = firstPage.Bits();
    std::error_code ec;
    if (!file.empty() && std::filesystem::is_regular_file(file, ec))
        m_doc.OnOpenDocument(file); // the file's further pages for local paging
    // A patent page gets its zoom from fitting the control, other images from the display style.
    if (m_control.DataPath().UsptoPage()) {
        if (!m_control.Fitted())
            m_control.FitControlToScreen();
    } else if (ThePalometApp().m_nDisplayStyle != 0) {
        ZoomByStyle(static_cast<int>(ZoomContext::Load));
    }
}

void CVEKView::RestoreReference() {
    m_image->SetImage(m_reference);
}

// Reads the patent's index, which can wait for the transfer. Returns true once it is loaded; a
// document that proves to be no patent becomes ready as a plain one but still returns false.
bool CVEKView::StartUsptoDocument() {
    UsptoNavigation& navigation = Navigation();
    const bool loaded = navigation.StartUsptoDocument(m_control.DataPath().BeginAddress());
    // Tested before anything else of the view or the control is touched after the wait.
    if (IsClosing())
        return false;
    if (!navigation.Document()) {
        // No image page of a patent after all: a plain document.
        m_bReady = true;
        return false;
    }
    if (loaded) {
        m_bReady = true;
        m_bMultiPage = true;
        ThePalometApp().m_bPatentDocument = true;
        m_image->SetToolType(ImageWindow::kToolPan);
    }
    return loaded;
}

void CVEKView::ShowUsptoPage(int page) {
    Navigation().ShowUsptoPage(page);
}

void CVEKView::GoToUsptoPage(int page) {
    Navigation().GoToPage(page);
}

void CVEKView::GoToSection(int k) {
    Navigation().GoToSection(k);
    if (!IsClosing())
        m_frame->ShowStatusNow();
}

bool CVEKView::FindSectionPages() {
    // May fetch pages and wait, so the table is looked at after it returns and after the closing
    // test.
    const bool found = Navigation().FindSectionPages();
    if (IsClosing())
        return false;
    CPalometApp& app = ThePalometApp();
    const imagepages::SectionTable& table = Navigation().Index().sections;
    for (int k = 1; k <= 4; ++k) {
        const auto at = table.Find(SectionNameFor(k));
        const bool known = at && table.records[*at].m_bFirstPageKnown;
        // Copies the ranges to the application, where an unknown section reads 0 to 0. Section 3
        // lands at index 2.
        app.m_nSectionFirst[k - 1] = known ? table.records[*at].m_nFirstPage : 0;
        app.m_nSectionLast[k - 1] = known ? table.records[*at].m_nLastPage : 0;
    }
    return found;
}

// The control may be closing when this returns; callers test IsClosing before they go on.
bool CVEKView::WaitForTransfer() {
    return m_control.DataPath().WaitForTransfer();
}

bool CVEKView::ShownAsTiff() const {
    return m_control.DataPath().ShownAsTiff();
}

std::filesystem::path CVEKView::ShownPageFile() const {
    // An empty path tells the caller that the shown page has no file of its own to use.
    return ShownAsTiff() ? m_control.DataPath().DocumentFile() : std::filesystem::path();
}

bool CVEKView::IsUsptoDocument() const {
    // The loaded index is what makes a document a patent here, not its address.
    return m_control.Navigation().IndexLoaded();
}

bool CVEKView::IsClosing() const {
    return m_control.IsClosing();
}

void CVEKView::OnAbort() {
    CTiffDataPath& data = m_control.DataPath();
    if (!data.Running())
        return;
    ViewRuns& runs = UsptoRuns();
    if (!data.UsptoPage()) {
        data.Abort();
        return;
    }
    ThePalometApp().m_bPatentDocument = true;
    // Cleared first, so that the answer read below can come from this report alone and not from an
    // earlier one.
    data.SetAbortConfirmed(false);
    data.Abort(); // the report; its OK confirms
    if (IsClosing())
        return;
    if (runs.saving || runs.printing) {
        if (data.AbortConfirmed()) {
            // Set before the run is ended, so that EndRun finds it marked as aborted.
            runs.abortedRun = true;
            EndRun();
        } else if (runs.saving) {
            // Without confirmation the save is not ended here, and its counter goes back by one,
            // for example from 5 to 4.
            --runs.saveCounter;
        }
    }
}

void CVEKView::EndRun() {
    Navigation().EndRun();
}

ViewRuns& CVEKView::UsptoRuns() {
    return m_control.Runs();
}

UsptoNavigation& CVEKView::Navigation() {
    return m_control.Navigation();
}
