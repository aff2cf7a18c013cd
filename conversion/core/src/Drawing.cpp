// The drawing and printing steps of the page loop: overlay images, the annotation line, multitext
// files and print mode, over the annotate and print modules.
#include "Pipeline.h"

#include "annotate/AnnotationText.h"
#include "annotate/FontChoice.h"
#include "annotate/Overlay.h"
#include "annotate/TextSteps.h"
#include "desktop/Desktop.h"
#include "raskelprint/PagePrinting.h"

namespace raskel {

// Per-call state of these steps: the font face and family last chosen (shared by the annotation
// line and multitext lines) and the print job. Dropped with the call; a print job still open then
// is ended with the pages printed so far, so no exit path leaves it hanging.
struct DrawingState {
    FontState fonts;
    PrintSession printing;
    DrawingState() {
        // Choosing a printer by name lets the caller's window handle its pending messages once.
        printing.SetPrinterChosenHook([] { desktop::Pump().Pump(); });
    }
    ~DrawingState() { printing.Finish(); }
};

namespace {

DrawingState& Drawing(CallState& call) {
    if (!call.drawing)
        call.drawing = std::make_shared<DrawingState>();
    return *call.drawing;
}

} // namespace

int DrawOverlay(const ParsedJob& job, CallState&, WorkingImages& images, PageState&) {
    OverlayResult r = DrawOverlayFile(
        images.page, images.temp1, TrimBlanks(job.overlayFile), WholeNumber(NumericValue(job.overlayLeft)),
        WholeNumber(NumericValue(job.overlayTop)), WholeNumber(NumericValue(job.overlayMethod)));
    raster::freeimage(&images.temp1);
    switch (r.step) {
    case OverlayStep::Done:
        return 0;
    case OverlayStep::Header:
        return r.status + kOverlayHeaderBase;
    case OverlayStep::Load:
        return r.status + kOverlayLoadBase;
    case OverlayStep::Draw:
        break;
    }
    return kOverlayDrawFailed;
}

int DrawAnnotation(const ParsedJob& job, CallState& call, WorkingImages& images, PageState& state,
                   const std::string& outputPath, int pageNumber) {
    // The input's page count as the run order reads it: modulo 65536, and a file whose count
    // cannot be read counts as one page.
    std::int32_t count = job.inputPageCount < 0 ? job.inputPageCount + 65536 : job.inputPageCount;
    if (count < 1)
        count = 1;
    AnnotationLine line;
    line.position = WholeNumber(NumericValue(job.textPosition));
    line.alignment = WholeNumber(NumericValue(job.textAlignment));
    line.mode = NumericValue(job.textMode) != 0 ? 1 : 0;
    line.text = ExpandAnnotationText(job.text, outputPath, count, pageNumber, AnnotationCounter);
    int s = DrawAnnotationLine(images.page, line, job.font, state.xres, state.yres, Drawing(call).fonts);
    return s == 0 ? 0 : kAnnotationFailed;
}

int DrawMultiText(const ParsedJob& job, CallState& call, WorkingImages& images, PageState& state) {
    MultiTextResult r = DrawMultiTextFile(images.page, TrimBlanks(job.multitext), state.xres, state.yres,
                                          Drawing(call).fonts);
    switch (r.step) {
    case MultiTextStep::Done:
        return 0;
    case MultiTextStep::Open:
        return kMultiTextOpenFailed;
    case MultiTextStep::Line:
        break;
    }
    return kMultiTextDrawFailed;
}

int PrintPage(const ParsedJob& job, CallState& call, WorkingImages& images, PageState& state, bool,
              bool lastPage) {
    // The job starts with the first page that reaches this step and ends after the last page of
    // the range, or when the call ends (a skipped last page, a failure in another step).
    PrintSession& session = Drawing(call).printing;
    int r = session.PrintPage(job.output, images.page, state.xres, state.yres);
    if (r == 0 && lastPage)
        r = session.Finish();
    return r;
}

int FinishPrinting(CallState& call) {
    return call.drawing ? call.drawing->printing.Finish() : 0;
}

} // namespace raskel
