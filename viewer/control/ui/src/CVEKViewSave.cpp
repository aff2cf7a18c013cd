// The view's Save and Save Options commands: a single image, every page of a local multi-page
// file, or a USPTO patent's pages fetched one by one from the image server.
#include "viewercontrolui/CVEKView.h"

#include "desktopwx/WxText.h"
#include "viewercontrol/ControlTexts.h"
#include "viewercontrol/SaveOptionsModel.h"
#include "viewercontrol/SaveRun.h"
#include "viewercontrol/UsptoAddress.h"
#include "viewercontrol/UsptoSave.h"
#include "viewercontrolui/ControlDialogs.h"
#include "viewercontrolui/SaveDialogs.h"
#include "viewershared/CPalometApp.h"

#include <wx/app.h>
#include <wx/filedlg.h>

using desktopwx::FromWx;
using desktopwx::ToWx;
using namespace viewer;

namespace {

// One save format: its wildcard entry for the file dialog, the extension appended when a chosen
// name lacks it, and the writer that produces the file.
struct WriterFilter {
    const char* text;
    const char* extension;
    raster::FileFormat format;
};
// The dialog's filter index is used directly as an index into this table, so the wildcard and the
// table share one order. TIFF has to stay first: a TIFF-only request ends the wildcard at the
// first other entry and clamps the index to 0. A fifth entry would also need the upper limit 3 in
// ChooseSaveFile raised.
constexpr WriterFilter kFilters[] = {
    {"TIFF (*.tif;*.tiff)|*.tif;*.tiff", ".tif", raster::FileFormat::Tiff},
    {"PNG (*.png)|*.png", ".png", raster::FileFormat::Png},
    {"JPEG (*.jpg;*.jpeg)|*.jpg;*.jpeg", ".jpg", raster::FileFormat::Jpeg},
    {"BMP (*.bmp)|*.bmp", ".bmp", raster::FileFormat::Bmp},
};

// The view's reports and messages: the report dialog and the status edit of the frame. A
// report means the run did not save everything: the run counts as aborted.
class ViewSaveSite : public SaveSite {
public:
    // The window, the frame and the run state are borrowed, not owned. The save methods create the
    // site as a local variable, so it lives no longer than the command that uses it.
    ViewSaveSite(wxWindow* parent, ViewFrame* frame, ViewRuns& runs)
        : m_parent(parent), m_frame(frame), m_runs(runs) {}
    void ShowReport(const TransferReport& r) override {
        CAbortInfoDlg dialog(m_parent, ToWx(r.pageLine), ToWx(r.heading), ToWx(r.shortLine), ToWx(r.reason),
                             ToWx(r.explanation));
        // The modal dialog holds the run here until the user closes it. OnSave clears the flag
        // before a save, and SaveFinished reads it to tell a broken run from a finished one.
        dialog.ShowModal();
        m_runs.abortedRun = true;
    }
    void SetStatus(const std::string& text) override { m_frame->SetStatusText(ToWx(text)); }

private:
    wxWindow* m_parent;
    ViewFrame* m_frame;
    ViewRuns& m_runs;
};

// Pages of the open local document, one at a time.
class LocalPages : public SavePageSource {
public:
    explicit LocalPages(CVEKDoc& doc) : m_doc(doc) {}
    // Any load result other than kOk becomes NotImage, so the save loop learns that the page
    // failed but not why.
    PageArrival FetchPage(int page, raster::Image& image) override {
        return m_doc.LoadPage(page, image) == raster::kOk ? PageArrival::Image : PageArrival::NotImage;
    }

private:
    CVEKDoc& m_doc;
};

// The busy flag for the length of a command.
struct BusyScope {
    // A plain flag, not a counter: a nested scope would clear it while the outer command still
    // runs. The destructor lowers it on the early returns of OnSave as well.
    BusyScope() { ThePalometApp().m_bBusy = true; }
    ~BusyScope() { ThePalometApp().m_bBusy = false; }
};

} // namespace

// An installed function replaces the file dialog for all views, since the static is shared. It has
// to fill in request.chosen and request.filter itself and return wxID_OK, or the save counts as
// cancelled.
std::function<int(CVEKView::SaveFileRequest&)>& CVEKView::SaveFileHook() {
    static std::function<int(SaveFileRequest&)> hook;
    return hook;
}

// Returns false on a cancel or an empty path, and the caller must then write nothing. On true,
// request.filter is a valid index into kFilters and request.chosen ends in an extension of that
// writer.
bool CVEKView::ChooseSaveFile(SaveFileRequest& request) {
    int result = wxID_CANCEL;
    if (SaveFileHook()) {
        result = SaveFileHook()(request);
    } else {
        wxString wildcard;
        for (const WriterFilter& f : kFilters) {
            if (request.tiffOnly && f.format != raster::FileFormat::Tiff)
                break;
            wildcard += (wildcard.empty() ? "" : "|") + wxString(f.text);
        }
        wxFileDialog dialog(this, ToWx(request.title), ToWx(request.offered.parent_path().string()),
                            ToWx(request.offered.filename().string()), wildcard,
                            wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
        result = dialog.ShowModal();
        request.chosen = FromWx(dialog.GetPath());
        request.filter = dialog.GetFilterIndex();
    }
    if (result != wxID_OK || request.chosen.empty())
        return false;
    // Keeps the index inside the table whatever the dialog or the hook gave: -1 becomes 0, and 7
    // becomes 3, or 0 when the request is TIFF-only.
    request.filter = std::clamp(request.filter, 0, request.tiffOnly ? 0 : 3);
    // The filter picks the writer; a name without the filter's extension gets it.
    const WriterFilter& f = kFilters[request.filter];
    const std::string extension = request.chosen.extension().string();
    const std::string wanted = f.extension;
    bool matches = extension == wanted;
    if (f.format == raster::FileFormat::Tiff)
        matches = matches || extension == ".tiff";
    if (f.format == raster::FileFormat::Jpeg)
        matches = matches || extension == ".jpeg";
    // The extension is appended, not exchanged: with the TIFF filter "scan.png" becomes
    // "scan.png.tif", while "scan.tiff" stays as it is.
    if (!matches)
        request.chosen += wanted;
    return true;
}

// Clears what the previous save left behind, reads the preferences afresh and picks the route: a
// patent or PAIR page goes through SaveDirect or SaveWithOptions, anything else through
// SaveMultiPage or SaveImage. The busy flag stays up until the chosen route returns.
void CVEKView::OnSave() {
    // Another page's file, or one without the application's number, is never written in its
    // place: the command is disabled for such a page, and refused here too.
    if (IsUnnamedPairPage())
        return;
    CPalometApp& app = ThePalometApp();
    BusyScope busy;
    app.m_bSettingsMode = false;
    m_bSaveCancelled = false;
    UsptoRuns().abortedRun = false;
    app.ReadSavePreferences();
    // Being in PAIR mode is not enough for the patent route: the page must also be a USPTO page. A
    // document opened in PAIR mode from elsewhere falls through to the local save below.
    if ((IsUsptoDocument() && !m_control.DataPath().PairMode()) || IsPairPage()) {
        if (app.m_bSaveDirect)
            SaveDirect();
        else
            SaveWithOptions();
        return;
    }
    // Has to come before the save methods, which build the offered name from m_strSaveFolderSlash.
    if (!app.ComposeSaveFolder("", false))
        return;
    // LocalPages loads the pages from the document, so without a file behind it just the image in
    // memory can be saved.
    if (m_bMultiPage && m_nPageCount > 1 && m_doc.HasFile()) {
        m_frame->SetStatusText(ToWx(kSaving));
        SaveMultiPage();
    } else {
        SaveImage();
    }
}

// Writes the image held in memory, not a copy of the source file, so the user may pick any of the
// four formats. Nothing is written when no image is loaded.
void CVEKView::SaveImage() {
    CPalometApp& app = ThePalometApp();
    ViewSaveSite site(this, m_frame, UsptoRuns());
    if (!m_image->HasImage())
        return;
    std::filesystem::path shown = m_doc.GetPathName();
    // An image without a local path is offered under a name derived from its source address.
    if (shown.empty())
        shown = CacheFileNameFor(m_control.DataPath().Src());
    SaveFileRequest request;
    request.title = SaveDialogTitle(app.m_nSaveFormat);
    request.offered = OfferedSaveName(SaveMode::Image, app.m_strSaveFolderSlash, "", 1, shown);
    if (!ChooseSaveFile(request)) {
        m_frame->SetStatusText(ToWx(kSaveCancelled));
        return;
    }
    const raster::FileFormat format = kFilters[request.filter].format;
    const raster::Image& image = m_image->GetImage();
    const int status = raster::SaveViewerImage(request.chosen, image, format,
                                               TiffCodeForFormat(m_nFormat, image.Bits()), false);
    if (status != raster::kOk) {
        site.ShowReport(SaveErrorReport(kSaveWriteCurrent, m_nCurrentPage, status));
        return;
    }
    // The saved file is what the view shows from now on.
    if (m_doc.OnOpenDocument(request.chosen))
        LoadIntoView();
    // Just a TIFF is handed to the PDF conversion; a PNG, JPEG or BMP stays as saved. Save format
    // 1 means that the TIFF alone is wanted.
    if (format == raster::FileFormat::Tiff && app.m_nSaveFormat != 1)
        ConvertToPdf(request.chosen, app.m_nSaveFormat, site);
}

// Runs SaveLoop over pages 1 to m_nPageCount, with LocalPages as the source and the site for
// messages. The document is reopened afterwards whatever the loop's outcome, so the view ends on
// page 1.
void CVEKView::SaveMultiPage() {
    CPalometApp& app = ThePalometApp();
    ViewSaveSite site(this, m_frame, UsptoRuns());
    SaveFileRequest request;
    request.title = SaveDialogTitle(app.m_nSaveFormat);
    request.offered =
        OfferedSaveName(SaveMode::MultiPage, app.m_strSaveFolderSlash, "", 1, m_doc.GetPathName());
    request.tiffOnly = true; // several pages go into one TIFF
    if (!ChooseSaveFile(request)) {
        m_frame->SetStatusText(ToWx(kSaveCancelled));
        return;
    }
    SaveRunOptions options;
    options.chosen = request.chosen;
    options.tiffCode = TiffCodeForFormat(m_nFormat, m_nBitsPerPixel);
    options.saveFormat = app.m_nSaveFormat;
    SaveRun run(options, site);
    LocalPages pages(m_doc);
    SaveLoop(run, pages, 1, m_nPageCount);
    // The file shown may be the one just replaced: it is opened again, at page 1.
    const std::filesystem::path shown = m_doc.GetPathName();
    // The page count is read again because the file may have changed. It is kept at 1 or more, so
    // the status never says "of 0".
    if (m_doc.OnOpenDocument(shown)) {
        m_nPageCount = std::max(1, m_doc.PageCount());
        ShowPage(1);
    }
    m_frame->SetStatusText(ToWx(PageOfText(1, m_nPageCount) + " "));
}

// The number that names the save folder and the offered files. It is empty when no patent document
// is loaded.
std::string CVEKView::UsptoNumber() {
    // A PAIR page names its application in its own address.
    if (IsPairPage())
        return ReadPairPageInfo(m_control.DataPath().BeginAddress()).appId;
    const auto& doc = Navigation().Document();
    return doc ? doc->number : std::string();
}

bool CVEKView::IsPairPage() const {
    return m_control.DataPath().PairMode() && m_control.DataPath().UsptoPage();
}

// True when the page's address yields any error on reading, in which case UsptoNumber cannot be
// relied on for a file name.
bool CVEKView::IsUnnamedPairPage() const {
    return IsPairPage() && !ReadPairPageInfo(m_control.DataPath().BeginAddress()).errors.empty();
}

// Must succeed before a patent save asks for a name, because OfferedSaveName starts from the
// folder composed here.
bool CVEKView::ComposeUsptoFolder() {
    return ThePalometApp().ComposeSaveFolder(UsptoNumber(), true);
}

// Keeps the shown page while a run fetches others. An existing backup is left alone: a second call
// would otherwise replace the user's page with one from the run. SaveFinished restores and drops
// it.
void CVEKView::TakeRunBackup() {
    if (m_runBackup)
        return;
    m_runBackup =
        RunBackup{m_image->GetImage(), m_reference, m_bMultiPage, m_nPageCount, m_doc.GetPathName()};
}

// Saves by the stored preferences, with no options dialog and no name dialog. The two open flags
// are set before the save starts, because the save methods read them once the file is written.
void CVEKView::SaveDirect() {
    CPalometApp& app = ThePalometApp();
    if (!ComposeUsptoFolder())
        return;
    m_bSaveOpen = app.m_bSaveView;
    m_bSaveOpenPdf = app.m_nSaveViewFormat == 1;
    // Ranges and sections are chosen per save: a direct save takes the whole patent or its
    // current page. The PAIR site hands out one page at a time, with no page addresses to fetch
    // the others by: a PAIR page is saved as the current page.
    if (app.m_nSaveRange == kSaveCurrent || IsPairPage())
        SaveUsptoSingle();
    else
        SaveUsptoAll(1, UsptoRuns().pageCount, app.m_nSaveStyle == 1);
}

// Lets the user adjust the stored preferences for this save, then dispatches on the chosen range.
// The folder is composed after the dialog, so a cancel leaves it untouched.
void CVEKView::SaveWithOptions() {
    CPalometApp& app = ThePalometApp();
    SaveOptionsContext context;
    context.patentDocument = true;
    context.pairMode = m_control.DataPath().PairMode();
    context.currentPage = UsptoRuns().currentPage;
    context.pageCount = UsptoRuns().pageCount;
    SaveOptionsValues values = SaveOptionsFromPreferences(app);
    // The page range starts as the whole patent and no section is ticked, whatever the preferences
    // hold.
    values.from = 1;
    values.to = context.pageCount;
    values.sections = {};
    // Passed to the dialog to find the sections on request. False means they could not be found,
    // and the two arrays are then left as they were.
    auto locate = [this](std::array<bool, 4>& present, std::array<int, 4>& pages) {
        if (!FindSectionPages())
            return false;
        const CPalometApp& a = ThePalometApp();
        for (std::size_t k = 0; k < 4; ++k) {
            // A first page of 0 marks a missing section. First 3 and last 7 give 7 - 3 + 1 = 5
            // pages; first 3 with last 0 would give -2 and is raised to 0.
            present[k] = a.m_nSectionFirst[k] > 0;
            pages[k] = present[k] ? std::max(0, a.m_nSectionLast[k] - a.m_nSectionFirst[k] + 1) : 0;
        }
        return true;
    };
    CSaveOptionsDlg dialog(this, app, SaveOptionsModel(context, values), locate);
    if (dialog.ShowModal() != wxID_OK) {
        if (!IsClosing())
            m_frame->SetStatusText(ToWx(kSaveCancelled));
        return;
    }
    // The modal dialog runs its own event loop, so the view can start closing while it is open.
    // From then on neither the frame nor the document may be touched.
    if (IsClosing())
        return;
    SaveOptionsValues v = dialog.GetValues();
    if (context.pairMode)
        v.range = kSaveCurrent; // the only range of a PAIR page
    app.m_nSaveRange = v.range;
    if (!ComposeUsptoFolder())
        return;
    m_bSaveOpen = v.open;
    m_bSaveOpenPdf = v.openPdf;
    const bool perPage = !v.merge;
    switch (v.range) {
    case kSaveCurrent:
        SaveUsptoSingle();
        break;
    case kSaveRange: {
        const SaveRangeCheck check =
            CheckSaveRange(v.from, v.to, UsptoRuns().pageCount, UsptoRuns().currentPage);
        if (check.kind == SaveRangeCheck::Refused) {
            app.ShowMessage(check.message);
            return;
        }
        // The page already on screen is saved without fetching it again. A range of one other
        // page, such as 4 to 4, is run per page even if merging was chosen, as there is nothing to
        // merge.
        if (check.kind == SaveRangeCheck::SingleCurrent)
            SaveUsptoSingle();
        else
            SaveUsptoAll(v.from, v.to, perPage || v.from == v.to);
        break;
    }
    case kSaveSections:
        app.m_bFolderChanged = false;
        app.m_bSectionNameChosen = false;
        // SaveSections returns true on a cancel, so its cancel text is not overwritten by the
        // error text here.
        if (!SaveSections(v.sections, perPage) && !IsClosing())
            m_frame->SetStatusText(ToWx(SaveErrorStatus(UsptoRuns().currentPage)));
        break;
    default:
        SaveUsptoAll(1, UsptoRuns().pageCount, perPage);
        break;
    }
}

// Writes the page on screen from memory without a fetch, so it needs no backup and no
// SaveFinished. Returns true once the TIFF is written, even if the PDF conversion afterwards
// fails.
bool CVEKView::SaveUsptoSingle() {
    CPalometApp& app = ThePalometApp();
    ViewSaveSite site(this, m_frame, UsptoRuns());
    const int page = UsptoRuns().currentPage;
    SaveFileRequest request;
    request.title = SaveDialogTitle(app.m_nSaveFormat);
    request.offered = OfferedSaveName(SaveMode::UsptoSingle, app.m_strSaveFolderSlash, UsptoNumber(), page);
    request.tiffOnly = true;
    // A direct save bypasses ChooseSaveFile and its extension check, so the offered name has to be
    // complete already.
    if (app.m_bSaveDirect) {
        request.chosen = request.offered;
    } else if (!ChooseSaveFile(request)) {
        if (!IsClosing())
            m_frame->SetStatusText(ToWx(kSaveCancelled));
        return false;
    }
    if (IsClosing())
        return false;
    // Only a page that arrived as a TIFF is this page: anything else is not written.
    if (!ShownAsTiff() || !m_image->HasImage()) {
        site.ShowReport(SaveErrorReport(kSaveCopyCurrent, page, raster::kNotAllocated));
        return false;
    }
    const raster::Image& image = m_image->GetImage();
    const int status =
        raster::SaveViewerImage(request.chosen, image, raster::FileFormat::Tiff,
                                TiffCodeForFormat(raster::formatcode::kTiffG4, image.Bits()), false);
    if (status != raster::kOk) {
        site.ShowReport(SaveErrorReport(kSaveWriteCurrent, page, status));
        return false;
    }
    if (app.m_nSaveFormat != 1)
        ConvertToPdf(request.chosen, app.m_nSaveFormat, site);
    m_frame->SetStatusText(ToWx(SavedPageStatus(page)));
    // Comes after the conversion, because the PDF may be the file to open.
    if (m_bSaveOpen)
        OpenSavedFile(request.chosen, m_bSaveOpenPdf, site);
    return true;
}

namespace {

// The run options of a USPTO save: the page writer keeps group 4.
SaveRunOptions UsptoRunOptions(const std::filesystem::path& chosen, bool perPage) {
    // tiffCode is left at its default, unlike in SaveMultiPage, which derives it from the open
    // file.
    SaveRunOptions options;
    options.chosen = chosen;
    options.perPage = perPage;
    options.saveFormat = ThePalometApp().m_nSaveFormat;
    return options;
}

} // namespace

// Fetches and saves pages first to last, both included. Returns true when the run completed; a
// cancel, an abort, a failure or a closing view gives false.
bool CVEKView::SaveUsptoAll(int first, int last, bool perPage) {
    CPalometApp& app = ThePalometApp();
    ViewSaveSite site(this, m_frame, UsptoRuns());
    SaveFileRequest request;
    request.title = SaveDialogTitle(app.m_nSaveFormat);
    request.offered = OfferedSaveName(SaveMode::UsptoAll, app.m_strSaveFolderSlash, UsptoNumber(), first);
    request.tiffOnly = true;
    if (app.m_bSaveDirect) {
        request.chosen = request.offered;
    } else if (!ChooseSaveFile(request)) {
        if (!IsClosing()) {
            m_frame->SetStatusText(ToWx(kSaveCancelled));
            m_bSaveCancelled = true;
        }
        return false;
    }
    if (IsClosing())
        return false;
    // Taken after the name is settled, so a cancel has nothing to restore, and before the first
    // fetch can replace the shown page.
    TakeRunBackup();
    CTiffDataPath& data = m_control.DataPath();
    // A confirmation left from an earlier run would stop this one at its first check.
    data.SetAbortConfirmed(false);
    UsptoSaveChoice choice;
    choice.first = first;
    choice.last = last;
    choice.options = UsptoRunOptions(request.chosen, perPage);
    // The run polls the function passed last and stops when it returns true, which it does at once
    // for a closing view. Each poll also raises the busy flag again, in case something handled in
    // between lowered it.
    const SaveRunResult result =
        SaveUsptoRange(data, *Navigation().Document(), UsptoRuns(), site, choice, [this, &data] {
            if (IsClosing())
                return true;
            ThePalometApp().m_bBusy = true;
            return data.AbortConfirmed();
        });
    if (IsClosing())
        return false; // the view is going away: nothing more of it is touched
    if (m_bSaveOpen && result.complete)
        OpenSavedFile(result.lastFile, m_bSaveOpenPdf, site);
    SaveFinished(result.aborted);
    return result.complete;
}

// Saves the ticked sections under one chosen name. False means that the sections were not located
// or the view is closing; a cancel returns true, since it is no error.
bool CVEKView::SaveSections(const std::array<bool, 4>& sections, bool perPage) {
    CPalometApp& app = ThePalometApp();
    ViewSaveSite site(this, m_frame, UsptoRuns());
    SaveFileRequest request;
    request.title = SaveDialogTitle(app.m_nSaveFormat);
    request.offered = OfferedSaveName(SaveMode::UsptoSections, app.m_strSaveFolderSlash, UsptoNumber(), 1);
    request.tiffOnly = true;
    if (!ChooseSaveFile(request)) {
        if (!IsClosing()) {
            m_frame->SetStatusText(ToWx(kSaveCancelled));
            m_bSaveCancelled = true;
            app.m_bSectionNameChosen = false;
        }
        return true;
    }
    if (IsClosing())
        return false;
    app.m_bSectionNameChosen = true;
    TakeRunBackup();
    m_frame->SetStatusText(ToWx(kBeginSaving));
    m_frame->ShowStatusNow();
    CTiffDataPath& data = m_control.DataPath();
    data.SetAbortConfirmed(false);
    std::vector<SaveRunResult> results;
    const bool located = SaveUsptoSections(Navigation(), data, UsptoRuns(), site, sections,
                                           UsptoRunOptions(request.chosen, perPage), &results, [this, &data] {
                                               if (IsClosing())
                                                   return true;
                                               ThePalometApp().m_bBusy = true;
                                               return data.AbortConfirmed();
                                           });
    if (IsClosing())
        return false;
    // One aborted result makes the whole save count as aborted, but files completed before it are
    // still opened.
    bool aborted = false;
    for (const SaveRunResult& r : results) {
        aborted = aborted || r.aborted;
        if (m_bSaveOpen && r.complete)
            OpenSavedFile(r.lastFile, m_bSaveOpenPdf, site);
    }
    SaveFinished(aborted);
    // Returned after SaveFinished has set its status, so the caller's error text for a failed
    // search is the one that remains.
    return located;
}

// Ends a patent run: puts the user's page back, refreshes the view, shows the closing status and
// calls EndRun. The order matters, as the refresh must see the restored fields and the status must
// be written after it.
void CVEKView::SaveFinished(bool aborted) {
    if (m_runBackup) {
        // The page shown before the run comes back, with the document it belongs to.
        m_image->SetImage(std::move(m_runBackup->image));
        m_reference = std::move(m_runBackup->reference);
        m_bMultiPage = m_runBackup->multiPage;
        m_nPageCount = m_runBackup->pageCount;
        // The image and reference were moved out, so the backup is spent. Dropping it lets the
        // next run take its own.
        m_runBackup.reset();
    }
    OnInitialUpdate();
    // A page that did not arrive or could not be written was reported, and that report ended
    // the run: it is not done.
    const bool ended = aborted || UsptoRuns().abortedRun;
    m_frame->SetStatusText(ToWx(SaveFinishedStatus(false, ended, UsptoRuns().currentPage)));
    EndRun();
}

// Edits the stored preferences without saving any image. Cancel stores nothing, and the settings
// flag is lowered either way, so that it covers just the dialog.
void CVEKView::OnSaveOptions() {
    CPalometApp& app = ThePalometApp();
    app.ReadSavePreferences();
    app.m_bSettingsMode = true;
    SaveOptionsContext context;
    context.settingsMode = true;
    context.patentDocument = IsUsptoDocument();
    context.pairMode = app.m_bPairMode;
    context.currentPage = m_nCurrentPage;
    context.pageCount = m_nPageCount;
    CSaveOptionsDlg dialog(this, app, SaveOptionsModel(context, SaveOptionsFromPreferences(app)));
    if (dialog.ShowModal() == wxID_OK)
        StoreSaveOptions(app, dialog.GetValues());
    app.m_bSettingsMode = false;
}
