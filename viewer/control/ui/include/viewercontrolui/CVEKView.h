// The view of the control: the shown page in an image window and every viewing command.
#pragma once

#include "viewercontrol/TransferTexts.h"
#include "viewercontrol/UsptoNavigation.h"
#include "viewercontrol/ViewCommands.h"
#include "viewercontrolui/ViewOwner.h"
#include "viewershared/CVEKDoc.h"
#include "viewersharedui/ImageWindow.h"

#include <wx/panel.h>

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

class wxMenu;

class CVEKView : public wxPanel {
public:
    // The view in `parent`, its frame: the frame's commands are bound on it. The view shows its
    // status in `frame` and reports to `control`, which owns it.
    CVEKView(wxWindow* parent, ViewFrame& frame, ViewOwner& control);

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

    // A page arriving over the data path: BeginArrivingPage when an image transfer starts,
    // then the rows as they are decoded (only their band of the window is repainted), then the
    // whole document once it is complete (its file opened for local paging, the reference copy
    // taken, the display style applied).
    void BeginArrivingPage();
    void PaintArrivingRows(const raster::Image& page, int first, int end);
    void ShowFedDocument(const std::filesystem::path& file, const raster::Image& firstPage, int pageCount);
    // A page that is not there: the page as last loaded comes back.
    void RestoreReference();

    // USPTO patents. Every call that fetches (the index, a section page, Go To) waits in a
    // nested loop; after it the control may be closing (IsClosing), and the caller then returns
    // at once.
    //
    // The shown image page of a patent arrived: reads its address, loads the index page; the
    // view is then ready ("FRONT PAGE"). False when the address is no image page of a patent or
    // the index could not be read (its message was shown).
    bool StartUsptoDocument();
    // Opens page `page` of the patent and returns at once (the page arrives through the timer
    // or WaitForTransfer); a page above the count ends the running run.
    void ShowUsptoPage(int page);
    // Go To with a page number: a page out of range gives its message, the current page nothing.
    void GoToUsptoPage(int page);
    // Jumps to section k (1 Front Page, 2 Drawings, 3 Specifications, 4 Claims); a section
    // page is fetched once. A section that cannot be found leaves the shown page.
    void GoToSection(int k);
    // Works out the range of every section (fetching section pages not yet read); the ranges go
    // to the application's section pairs. False when a section page could not be read.
    bool FindSectionPages();
    // Waits for the running transfer (pumping the window system); false when the host closed.
    bool WaitForTransfer();
    // The last page transfer brought a TIFF that the view now shows.
    bool ShownAsTiff() const;
    // The file of the page shown when it arrived as a TIFF (in the control's cache folder,
    // removed with the control); empty otherwise.
    std::filesystem::path ShownPageFile() const;
    // A patent whose index was read: its pages can be fetched.
    bool IsUsptoDocument() const;
    // A page of an application file on the PAIR site: saved and printed as its single page.
    bool IsPairPage() const;
    // A PAIR page whose address did not give both its page and application number: it has no
    // name to be saved under, and is only shown and printed.
    bool IsUnnamedPairPage() const;
    bool IsClosing() const;
    // The toolbar's Abort.
    void OnAbort();
    // Ends the running save, print or playback run.
    void EndRun();
    viewer::ViewRuns& UsptoRuns();
    viewer::UsptoNavigation& Navigation();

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

    // Saving (CVEKViewSave).
    void OnSave();
    void OnSaveOptions();
    void SaveImage();
    void SaveMultiPage();
    // A USPTO patent: without or with the Save Options question, the current page, pages
    // `first` to `last` (merged or one file per page), the chosen sections.
    void SaveDirect();
    void SaveWithOptions();
    bool SaveUsptoSingle();
    bool SaveUsptoAll(int first, int last, bool perPage);
    bool SaveSections(const std::array<bool, 4>& sections, bool perPage);
    void SaveFinished(bool aborted);
    // The save file dialog: the offered name, its title, whether only TIFF is offered; on OK the
    // chosen file and the writer format its filter picks.
    struct SaveFileRequest {
        std::string title;
        std::filesystem::path offered;
        bool tiffOnly = false;
        std::filesystem::path chosen;
        int filter = 0; // 0 TIFF, 1 PNG, 2 JPEG, 3 BMP
    };
    // Instead of showing the save file dialog modally (tests): returns wxID_OK or wxID_CANCEL.
    static std::function<int(SaveFileRequest&)>& SaveFileHook();

    // Playback (CVEKViewPlayback).
    void OnPlayBack();
    void OnStopPlayBack();
    // Called after each slide is shown, before the pause (tests).
    static std::function<void(CVEKView&)>& SlideHook();
    // Save choices of the running save.
    bool m_bSaveOpen = false, m_bSaveOpenPdf = false;
    bool m_bSaveCancelled = false;
    bool m_bPlayback = false;      // a playback run is active
    bool m_bPlaying = false;       // its loop runs
    bool m_bStopRequested = false; // Stop was pressed
    int m_nStopPage = 1;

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
    bool m_bFeedStarted = false;                  // rows of the arriving page were shown

private:
    void BindCommands(wxWindow* target);
    bool ChooseSaveFile(SaveFileRequest& request);
    bool ComposeUsptoFolder();
    std::string UsptoNumber();
    void TakeRunBackup();
    // Waits `ms` between slides in cycles of 10 ms, pumping events (sleeping only when `sleep`);
    // false when the view went away meanwhile.
    bool PlaybackPause(int ms, bool sleep);
    void PlayUspto();

    struct RunBackup {
        raster::Image image, reference;
        bool multiPage = false;
        int pageCount = 1;
        std::filesystem::path file;
    };
    std::optional<RunBackup> m_runBackup;
    void ZoomByStyle(int context);
    // The browser's client area as the control measured it, else the image window's.
    wxSize StyleClientSize() const;
    bool UsptoPaging() const;
    void OnContextMenu(wxContextMenuEvent& event);

    ViewFrame* m_frame;
    ViewOwner& m_control;
    CVEKDoc m_doc;
    ImageWindow* m_image = nullptr;
};
