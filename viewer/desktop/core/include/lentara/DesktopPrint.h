// Printing the shown image, every page of a multi-page file or every slide of a slide file, one
// per printed page, laid out with the print preferences. No window: the window layer asks for the
// printer and the range, calls PrintPage for every page of the plan (redrawing the view after
// each), then End. Messages go through desktop::Messages().
#pragma once

#include "lentara/LentaraPreferences.h"
#include "lentara/ViewSession.h"
#include "print/Printing.h"
#include "viewershared/PrintLayout.h"

#include <string>
#include <string_view>

namespace lentara {

inline constexpr std::string_view kNoPrinterMessage =
    "There is no printer to print on. Please install a printer and try again.";

// The layout's settings from the print preferences.
viewer::PrintSettings PrintSettingsFrom(const LentaraPreferences& prefs);

// The print dialog's choice of pages: every page, a range, or the shown page or slide alone.
enum class PrintRange { All, Pages, Selection };

struct PrintRequest {
    std::string printer;          // empty: there is no printer
    viewer::PrinterMetrics sheet; // the printer's sheet, upright
    int copies = 1;               // asked of the print system: each page is drawn once
    PrintRange range = PrintRange::All;
    int from = 1, to = 1; // with Pages; a reversed range is put in order
};

class DesktopPrintRun {
public:
    DesktopPrintRun(ViewSession& session, LentaraPreferences& prefs);

    // The highest page the print dialog offers: the page count of a multi-page file, else the
    // slide count (1 for a single image).
    int MaxPage() const;

    // Reads the print preferences, plans the pages and starts the job. False when nothing is to
    // print: no printer (kNoPrinterMessage), unreadable preferences or a job the print system
    // refuses (their messages), a range outside the document (no message).
    bool Begin(const PrintRequest& request);
    int FirstPage() const { return m_first; }
    int LastPage() const { return m_last; }

    // Loads page `page` of the plan into the view (a page of the file or a slide; with Selection
    // and for a single image the shown image as it stands) and prints it once. False when the page does not
    // load (its message was shown) or cannot be drawn: the run is then to End, which sends nothing.
    bool PrintPage(int page);

    // Sends the job, unless it was cancelled or a page failed (then nothing reaches the printer),
    // and puts the view back: page 1 or the first slide after a run over the pages or slides, the
    // shown page or slide after Selection. Returns the job id, 0 when nothing was sent.
    int End(bool cancelled);

    bool Failed() const { return m_failed; }
    // The layout of the page printed last.
    const viewer::PrintRect& LastLayout() const { return m_layout; }

private:
    bool Slides() const;
    void Restore();

    ViewSession& m_session;
    LentaraPreferences& m_prefs;
    PrintRequest m_request;
    viewer::PrintSettings m_settings;
    print::PrintJob m_job;
    viewer::PrintRect m_layout;
    int m_first = 1, m_last = 1;
    bool m_selection = false, m_begun = false, m_failed = false;
};

} // namespace lentara
