// The view's Save and Save Options commands for what the view shows from a file: a single image
// or every page of a local multi-page file.
#include "viewercontrolui/CVEKView.h"

#include "desktopwx/WxText.h"
#include "viewercontrol/ControlTexts.h"
#include "viewercontrol/SaveOptionsModel.h"
#include "viewercontrol/SaveRun.h"
#include "viewercontrolui/CMainFrame.h"
#include "viewercontrolui/CPalometCtrl.h"
#include "viewercontrolui/ControlDialogs.h"
#include "viewercontrolui/SaveDialogs.h"
#include "viewershared/CPalometApp.h"

#include <wx/app.h>
#include <wx/filedlg.h>

using desktopwx::FromWx;
using desktopwx::ToWx;
using namespace viewer;

namespace {

struct WriterFilter {
    const char* text;
    const char* extension;
    raster::FileFormat format;
};
constexpr WriterFilter kFilters[] = {
    {"TIFF (*.tif;*.tiff)|*.tif;*.tiff", ".tif", raster::FileFormat::Tiff},
    {"PNG (*.png)|*.png", ".png", raster::FileFormat::Png},
    {"JPEG (*.jpg;*.jpeg)|*.jpg;*.jpeg", ".jpg", raster::FileFormat::Jpeg},
    {"BMP (*.bmp)|*.bmp", ".bmp", raster::FileFormat::Bmp},
};

// The view's reports and messages: the report dialog and the status edit of the frame.
class ViewSaveSite : public SaveSite {
public:
    ViewSaveSite(wxWindow* parent, CMainFrame* frame) : m_parent(parent), m_frame(frame) {}
    void ShowReport(const TransferReport& r) override {
        CAbortInfoDlg dialog(m_parent, ToWx(r.pageLine), ToWx(r.heading), ToWx(r.shortLine), ToWx(r.reason),
                             ToWx(r.explanation));
        dialog.ShowModal();
    }
    void SetStatus(const std::string& text) override { m_frame->SetStatusText(ToWx(text)); }

private:
    wxWindow* m_parent;
    CMainFrame* m_frame;
};

// Pages of the open local document, one at a time.
class LocalPages : public SavePageSource {
public:
    explicit LocalPages(CVEKDoc& doc) : m_doc(doc) {}
    PageArrival FetchPage(int page, raster::Image& image) override {
        return m_doc.LoadPage(page, image) == raster::kOk ? PageArrival::Image : PageArrival::NotImage;
    }

private:
    CVEKDoc& m_doc;
};

// The busy flag for the length of a command.
struct BusyScope {
    BusyScope() { ThePalometApp().m_bBusy = true; }
    ~BusyScope() { ThePalometApp().m_bBusy = false; }
};

} // namespace

std::function<int(CVEKView::SaveFileRequest&)>& CVEKView::SaveFileHook() {
    static std::function<int(SaveFileRequest&)> hook;
    return hook;
}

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
    if (!matches)
        request.chosen += wanted;
    return true;
}

void CVEKView::OnSave() {
    CPalometApp& app = ThePalometApp();
    BusyScope busy;
    app.m_bSettingsMode = false;
    app.ReadSavePreferences();
    if (!app.ComposeSaveFolder("", false))
        return;
    if (m_bMultiPage && m_nPageCount > 1 && m_doc.HasFile()) {
        m_frame->SetStatusText(ToWx(kSaving));
        SaveMultiPage();
    } else {
        SaveImage();
    }
}

void CVEKView::SaveImage() {
    CPalometApp& app = ThePalometApp();
    ViewSaveSite site(this, m_frame);
    if (!m_image->HasImage())
        return;
    std::filesystem::path shown = m_doc.GetPathName();
    if (shown.empty())
        shown = CacheFileNameFor(m_control.m_dataPath.Src());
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
    if (format == raster::FileFormat::Tiff && app.m_nSaveFormat != 1)
        ConvertToPdf(request.chosen, app.m_nSaveFormat, site);
}

void CVEKView::SaveMultiPage() {
    CPalometApp& app = ThePalometApp();
    ViewSaveSite site(this, m_frame);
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
    if (m_doc.OnOpenDocument(shown)) {
        m_nPageCount = std::max(1, m_doc.PageCount());
        ShowPage(1);
    }
    m_frame->SetStatusText(ToWx(PageOfText(1, m_nPageCount) + " "));
}

void CVEKView::OnSaveOptions() {
    CPalometApp& app = ThePalometApp();
    app.ReadSavePreferences();
    app.m_bSettingsMode = true;
    SaveOptionsContext context;
    context.settingsMode = true;
    context.patentDocument = m_control.m_dataPath.UsptoPage() && m_bMultiPage;
    context.pairMode = app.m_bPairMode;
    context.currentPage = m_nCurrentPage;
    context.pageCount = m_nPageCount;
    CSaveOptionsDlg dialog(this, app, SaveOptionsModel(context, SaveOptionsFromPreferences(app)));
    if (dialog.ShowModal() == wxID_OK)
        StoreSaveOptions(app, dialog.GetValues());
    app.m_bSettingsMode = false;
}
