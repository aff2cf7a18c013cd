// The print run of the control's view: the framework's print loop as our own loop, calling
// OnPreparePrinting, OnBeginPrinting, then OnPrepareDC and OnPrint for every page, and
// OnEndPrinting, in that order. Pages are drawn into a print job (platform/print) that reaches the
// printer only when the run completes; Cancel in the progress dialog drops it.
#pragma once

#include "print/Printing.h"
#include "raster/Image.h"
#include "viewercontrol/PrintRun.h"
#include "viewercontrol/SaveRun.h"
#include "viewercontrolui/ViewOwner.h"
#include "viewershared/PrintLayout.h"

#include <wx/weakref.h>

#include <functional>
#include <memory>
#include <string>

class CPrintProgressDlg;
class CVEKCustomPrintDlg;
class CVEKView;

class CVEKViewPrint {
public:
    // The run of `view`, which sits in `frame` and is owned by `control`.
    CVEKViewPrint(CVEKView& view, ViewOwner& control, ViewFrame& frame);
    ~CVEKViewPrint();

    // The whole run. Returns the job id sent to the printer, 0 when nothing was sent.
    int Run();

    bool OnPreparePrinting();
    bool OnBeginPrinting();
    bool OnPrepareDC(int page);
    bool OnPrint(int page);
    void OnEndPrinting();

    // Instead of showing the print dialog modally (tests): returns wxID_OK or wxID_CANCEL.
    static std::function<int(CVEKCustomPrintDlg&)>& DialogHook();
    // Called after every printed page with the progress dialog (tests).
    static std::function<void(CPrintProgressDlg&, int page)>& PageHook();
    // True while a run is in progress anywhere in the module.
    static bool Running();

private:
    class UsptoSink;
    // The page loops: false when the control went away meanwhile.
    bool RunLocalPages();
    bool RunUsptoPages();
    // The pages of a USPTO run (a section's range worked out first); false when nothing prints.
    bool PlanUsptoPages();
    void StartPrintPlusSave();
    bool PrintUsptoPage(int page, const raster::Image& image);
    bool PrintLocalPage(int page);
    bool PrintSingle(const raster::Image& image);
    void Progress();
    bool Alive() const;

    CVEKView& m_view;
    ViewOwner& m_control;
    ViewFrame& m_frame;
    wxWeakRef<CVEKView> m_viewRef;

    std::string m_printer;
    int m_copies = 1;
    viewer::PrintRange m_range = viewer::PrintRange::All;
    int m_from = 1, m_to = 1, m_section = -1;
    viewer::PrintRunPlan m_plan;
    viewer::PrintSettings m_settings;
    bool m_landscape = true;
    int m_nMaxPage = 1;
    int m_nProgressCounter = 1;
    bool m_bPrinting = false, m_bStopped = false, m_bIncomplete = false;
    bool m_bUserAborted = false; // the toolbar's Abort stopped a page of the run
    print::PrintJob m_job;
    wxWeakRef<CPrintProgressDlg> m_progress;
    // A USPTO patent: the page on screen while the run fetches others, the section's title in the
    // page lines, and print plus save.
    bool m_uspto = false;
    raster::Image m_backup;
    std::string m_sectionTitle;
    std::unique_ptr<viewer::SaveSite> m_saveSite;
    std::unique_ptr<viewer::PrintedPageSaver> m_saver;
    // A PAIR page: printed as the one page shown (the site hands out no others); print plus save
    // saves that page.
    bool m_pair = false;
};
