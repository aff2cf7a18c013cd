// The drawing and printing steps of the page loop. Overlay images, annotation text, multitext
// files and printing are provided by the text and printing module; until it is in place these
// steps fail with their own codes, so a job that asks for them is never reported as done.
#include "Pipeline.h"

namespace raskel {

int DrawOverlay(const ParsedJob&, CallState&, WorkingImages&, PageState&) {
    return raster::kUnsupported + kOverlayHeaderBase;
}

int DrawAnnotation(const ParsedJob&, CallState&, WorkingImages&, PageState&, const std::string&, int) {
    return kAnnotationFailed;
}

int DrawMultiText(const ParsedJob&, CallState&, WorkingImages&, PageState&) {
    return kMultiTextOpenFailed;
}

int PrintPage(const ParsedJob&, CallState&, WorkingImages&, PageState&, bool, bool) {
    return raster::kUnsupported + kPrintBase;
}

} // namespace raskel
