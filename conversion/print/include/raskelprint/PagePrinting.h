// Print mode of the conversion component: the nine print fields of the output value, the printer
// chosen by name, the three printer settings, the page box in thousandths of an inch, and the print
// job that spans the pages of one call.
#pragma once

#include "print/Printing.h"
#include "raster/ImageLibrary.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace raskel {

// Result codes of the print step (a print status s gives s + kPrintFailedBase).
inline constexpr int kPrintFailedBase = -3700;
inline constexpr int kPrinterNotFound = -3799;

// "print/width/left/top/setting 1/setting 2/setting 3/printer/document": width, left and top in
// inches; the printer and document names trimmed; the document name keeps any further "/".
struct PrintFields {
    std::string width, left, top;
    std::string setting1, setting2, setting3;
    std::string printer, document;
};
PrintFields ParsePrintFields(std::string_view output);

// Job options for the three printer settings; a setting applies when its number, rounded to a
// whole 16-bit number, is above 0:
//   setting 1  copies          "copies"  (the number of copies)
//   setting 2  duplex          "sides"   1 one-sided, 2 two-sided-long-edge, 3 two-sided-short-edge
//   setting 3  paper size      "media"   1 Letter, 5 Legal, 8 A3, 9 A4, 11 A5
// Values a setting does not know are left out.
std::vector<print::JobOption> PrinterSettingOptions(const PrintFields& fields);
// The paper that setting 3 chooses, when it chooses one.
std::optional<print::PaperSize> PaperForSetting(const PrintFields& fields);

// The box of a printed page in thousandths of an inch, from the placement fields (inches), the
// page's resolutions and the size of what the page shows, in pixels.
//   width 0 or more: placed at that width (0: 7.5 inches less the left edge), the height following
//     from the picture's true proportions;
//   width below 0: fitted into the paper less a half-inch edge, the left or top offset and a margin
//     of a quarter inch per unit of the width's magnitude, keeping the true proportions.
// Pixels count by the page's resolutions (a fax page of 204 by 98 dots per inch keeps its shape in
// either orientation); an axis whose resolution is unknown (1 or less) counts the pixels as square.
// Each edge is rounded to a whole number.
print::Box ComputePrintPageBox(double left, double top, double width, int xres, int yres, int pictureWidth,
                               int pictureHeight, const print::PaperSize& paper);

// Prints the page's working area as one page of the job, in the box ComputePrintPageBox gives.
// Returns a print status: kBadImage for an empty page, kBadBox when the box has no room.
int PrintPageImage(print::PrintJob& job, const raster::ImageDescriptor& page, double left, double top,
                   double width, int xres, int yres, const print::PaperSize& paper);

// The print job of one conversion call. It starts on the first page that is printed and ends when
// the call ends, whatever page was last; a job that is never ended is cancelled when the session is
// destroyed.
class PrintSession {
public:
    PrintSession() = default;
    ~PrintSession();
    PrintSession(const PrintSession&) = delete;
    PrintSession& operator=(const PrintSession&) = delete;

    // Prints the page's working area. `output` is the whole output value ("print/..."). Returns 0,
    // kPrinterNotFound, or a print status plus kPrintFailedBase (the job, with the pages printed
    // before, is then ended).
    int PrintPage(std::string_view output, const raster::ImageDescriptor& page, int xres, int yres);
    // Ends the job when one was started: sends it when it holds pages. Returns 0 or a code.
    int Finish();
    // Drops the job without sending it.
    void Cancel();
    bool JobStarted() const { return m_job.Started(); }
    const std::string& Printer() const { return m_printer; }
    // Id the server gave the last job sent; 0 when none.
    int LastJobId() const { return m_lastJobId; }
    // Called once right after a printer was chosen by name (the component lets its caller handle
    // pending window messages there).
    void SetPrinterChosenHook(std::function<void()> hook) { m_onPrinterChosen = std::move(hook); }

private:
    int ChoosePrinter(const PrintFields& fields);

    print::PrintJob m_job;
    bool m_printerChosen = false;
    std::string m_printer;
    int m_lastJobId = 0;
    std::function<void()> m_onPrinterChosen;
};

// The printer chosen by name in an earlier call (it stays the current printer); empty when none.
std::string CurrentPrinter();
// Forgets the printer chosen by name, so the default printer is current again.
void ResetCurrentPrinter();

} // namespace raskel
