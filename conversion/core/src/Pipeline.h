// Internals shared by the pipeline's source files.
#pragma once

#include "conversion/ParameterString.h"
#include "conversion/RunConversion.h"
#include "raster/ImageLibrary.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace raskel {

enum InputType : int {
    kTypeNone = 0,
    kBmp = 1,
    kJpeg = 2,
    kTiff = 3,
    kPng = 4,
    kPcx = 5,
    kTga = 6,
    kGif = 7
};

// What is known about the current page; kept up to date by every operation.
struct PageState {
    int type = kTypeNone;
    int width = 0, height = 0, bits = 0;
    int xres = 0, yres = 0;
    // The input stated a resolution (both values above 0, and a JPEG's with a unit). A page that
    // states none works at 1 dpi but is written with no resolution, never as 1 dpi.
    bool resolutionStated = false;
    int pngX = 0, pngY = 0, pngUnit = 0; // raw physical pixel size of a PNG input
    int tiffCompression = 0;             // library compression code of a TIFF input page, with its layout
};

// The module-wide working images.
struct WorkingImages {
    raster::ImageDescriptor page, temp1, temp2;
    void FreeAll() {
        raster::freeimage(&page);
        FreeTemporaries();
    }
    // Between pages: the page keeps its storage for the next one to load into.
    void FreeTemporaries() {
        raster::freeimage(&temp1);
        raster::freeimage(&temp2);
    }
};

struct DrawingState;

// Per-call values the page steps share; a new one for every call.
struct CallState {
    bool geometry = false; // set by rotate, crop and move; canvas refuses to follow them
    // The drawing and printing steps' own per-call state (fonts last chosen, the print job), made
    // by the first of those steps that runs.
    std::shared_ptr<DrawingState> drawing;
};

// Flip, mirror, invert, rotate, crop, move, size, canvas, overlay, annotation, multitext and
// colour reduction, in that order. Returns 0 or a result code.
int ApplyPageOperations(const ParsedJob& job, CallState& call, WorkingImages& images, PageState& state,
                        const std::string& outputPath, int pageNumber);

// True when the job asks for any of those steps; false means they leave every page as loaded.
bool AsksPageOperations(const ParsedJob& job);

// Length of a "size=" or "canvas=" field in pixels: "p" pixels, "%" of `current`, above 300
// pixels, else inches at the horizontal resolution. Not rounded.
double LengthInPixels(const std::string& field, double current, int xres);

// Steps drawn by the text and printing module. Until it is present they report their step's
// failure code, so a job asking for them never passes as done.
// `pageNumber` is 1-based in the input file; `outputPath` is this page's output.
int DrawOverlay(const ParsedJob& job, CallState& call, WorkingImages& images, PageState& state);
int DrawAnnotation(const ParsedJob& job, CallState& call, WorkingImages& images, PageState& state,
                   const std::string& outputPath, int pageNumber);
int DrawMultiText(const ParsedJob& job, CallState& call, WorkingImages& images, PageState& state);
// `firstPage` and `lastPage` tell where the page stands in the range (start and end the job).
int PrintPage(const ParsedJob& job, CallState& call, WorkingImages& images, PageState& state, bool firstPage,
              bool lastPage);
// Ends the call's print job when one is still open (its last page was skipped). Returns 0 or a code.
int FinishPrinting(CallState& call);

// Takes the content of `from` into `to` (the other is left free).
void TakeImage(raster::ImageDescriptor& to, raster::ImageDescriptor& from);

} // namespace raskel

namespace raskel {
// Running counter of the annotation placeholder "[+n]"; 0 at the start of every call.
extern std::int32_t AnnotationCounter;
} // namespace raskel
