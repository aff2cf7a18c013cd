// The view of the control: the shown page in an image window and every viewing command.
#pragma once

#include "viewercontrol/ViewCommands.h"
#include "viewershared/CVEKDoc.h"
#include "viewersharedui/ImageWindow.h"

#include <wx/panel.h>

#include <optional>
#include <string>

class CMainFrame;
class CPalometCtrl;
class wxMenu;

class CVEKView : public wxPanel {
public:
    CVEKView(CMainFrame* frame, CPalometCtrl& control);

    CVEKDoc& GetDocument() { return m_doc; }
    ImageWindow* GetImageWindow() const { return m_image; }

    // Loads page 1 of the document into the view (see CVEKDoc::LoadFirstPage). 1 done (also for
    // a refused format), 0 failed.
    int LoadIntoView();
    // Opens the cache file and loads it whole: status "Page 1 / n" or "Image 1/1".
    int LoadWhole(const std::filesystem::path& cacheFile);
    // Initial update: zoom 100, display preferences again, the display style applied.
    void OnInitialUpdate();

    void ShowPage(int page);
    void ResetTools();

    // Commands.
    void OnFirstPage();
    void OnPreviousPage();
    void OnNextPage();
    void OnLastPage();
    void OnGoToPage();
    void OnPanTool();
    void OnZoomRegional();
    void OnZoomIn();
    void OnZoomOut();
    void OnRegion(int regionType);
    void OnCancelRegion();
    void OnCopyRegion();
    void OnCopyImage();
    void OnClipboardHowTo();
    void OnReload();
    void OnImageInfo();
    void OnHitCount();
    void OnCustomizeToolbar();
    void OnDisplayOptions();
    void OnNewFeatures();
    void OnAbout();
    void OnOpenBrevant();
    void OnOpenLentara();
    // Printing (CVEKViewPrint) and Print Options.
    void OnFilePrint();
    void OnPrintOptions();

    viewer::ViewCommandState CommandState() const;
    // The context menu (290).
    wxMenu* CreateContextMenu() const;

    // State as the view keeps it.
    int m_nPageCount = 1;
    int m_nCurrentPage = 1;
    int m_nBitsPerPixel = 0;
    int m_nFormat = 0;
    bool m_bMultiPage = false;
    bool m_bReady = false;
    bool m_bRegionMode = false;
    bool m_bPanToggle = true, m_bZoomRectToggle = true;
    int m_nZoomPercent = 100;
    std::optional<ImageWindow::ViewState> m_undo; // the zoom's undo copy
    raster::Image m_reference;                    // the page as loaded, for Reload

private:
    void BindCommands(wxWindow* target);
    void ZoomByStyle(int context);
    void OnContextMenu(wxContextMenuEvent& event);

    CMainFrame* m_frame;
    CPalometCtrl& m_control;
    CVEKDoc m_doc;
    ImageWindow* m_image = nullptr;
};
