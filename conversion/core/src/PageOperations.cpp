/*
 * Applies the changes a job asks for to the loaded page in a fixed order, from flipping and
 * turning through cropping, moving, resizing and drawing to colour reduction. A step that needs a
 * new bitmap builds it in a temporary image and swaps it into the page once it is complete. It
 * also updates the width, height, resolution or depth in PageState where they change, because the
 * next step measures the page by them. The first step to fail ends the sequence, and its code is
 * returned. Rotating, cropping and moving set a flag in CallState that makes a later canvas step
 * fail.
 */
#include "Pipeline.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace raskel {

namespace {

using raster::ImageDescriptor;

// The palette of an 8-bit result must follow the pixels it indexes. A blank image takes it before
// it is filled, so that white and black are the palette's own.
void CarryPalette(const ImageDescriptor& from, ImageDescriptor& to) {
    if (from.Bits() == 8 && to.Bits() == 8) {
        to.image.Palette() = from.image.Palette();
        to.image.SetPaletteSize(from.image.PaletteSize());
    }
}

// Any non-zero value switches a step on. The three work in place and change neither size nor
// depth, so PageState needs no update.
int FlipMirrorInvert(const ParsedJob& job, WorkingImages& im) {
    int s = 0;
    if (job.flip != 0 && (s = raster::flipimage(&im.page, &im.page)) != 0)
        return s + kFlipMirrorInvertBase;
    if (job.mirror != 0 && (s = raster::mirrorimage(&im.page, &im.page)) != 0)
        return s + kFlipMirrorInvertBase;
    if (job.invert != 0 && (s = raster::negative(&im.page, &im.page)) != 0)
        return s + kFlipMirrorInvertBase;
    return 0;
}

int Rotate(const ParsedJob& job, CallState& call, WorkingImages& im, PageState& st) {
    double r = job.rotation;
    // Set before the landscape test, so a negative value counts as geometry even on a portrait
    // page that is then left unturned.
    call.geometry = true;
    if (r < 0) {
        // A negative value turns landscape pages only, by its magnitude.
        if (!(st.height < st.width))
            return 0;
        r = -r;
    }
    // A half turn keeps width and height, so it can run in place and leaves PageState alone.
    if (r == 3 || r == 180) {
        int s = raster::rotate(180, &im.page, &im.page);
        return s != 0 ? s + kRotateBase : 0;
    }
    // A quarter turn needs a target with the sides exchanged: a page of 800 by 600 goes into an
    // image of 600 by 800.
    int s = raster::allocimage(&im.temp1, st.height, st.width, st.bits);
    // The values 90 and 2 pass direction 0; all others that get here, such as 270 or 1, pass
    // direction 1.
    if (s == 0)
        s = raster::rotate90((r == 90 || r == 2) ? 0 : 1, &im.page, &im.temp1);
    if (s != 0)
        return s + kRotateBase;
    CarryPalette(im.page, im.temp1);
    TakeImage(im.page, im.temp1);
    std::swap(st.width, st.height);
    // The resolutions belong to the axes and turn with them. Without this swap, later lengths on a
    // page with unequal resolutions would be measured along the wrong axis.
    std::swap(st.xres, st.yres);
    return 0;
}

int Crop(const ParsedJob& job, CallState& call, WorkingImages& im, PageState& st) {
    call.geometry = true;
    // Edges measured from the page's left and top; right and bottom exclusive. The rectangle is
    // clipped to the page, and one with nothing left in it is refused.
    auto edge = [](const std::string& field, int res, int limit) {
        // The field is multiplied by the resolution, so "1.5" at 200 gives pixel 300. Clamping
        // turns a negative edge into 0 and one beyond the page into the page's own limit.
        std::int32_t v = WholeNumber(NumericValue(field) * res);
        return std::clamp<std::int32_t>(v, 0, limit);
    };
    int left = edge(job.cropLeft, st.xres, st.width);
    int top = edge(job.cropTop, st.yres, st.height);
    int right = edge(job.cropRight, st.xres, st.width);
    int bottom = edge(job.cropBottom, st.yres, st.height);
    if (right <= left || bottom <= top)
        return raster::kBadArgument + kCropBase;
    // The working area includes its last column and row, hence the minus one: edges 0 and 300
    // select columns 0 to 299, which matches the 300 columns allocated for the copy.
    im.page.SetWorkingArea({left, top, right - 1, bottom - 1});
    int s = raster::allocimage(&im.temp1, right - left, bottom - top, st.bits);
    if (s == 0)
        s = raster::copyimage(&im.page, &im.temp1);
    if (s != 0)
        return s + kCropBase;
    TakeImage(im.page, im.temp1);
    st.width = right - left;
    st.height = bottom - top;
    return 0;
}

int Move(const ParsedJob& job, CallState& call, WorkingImages& im, PageState& st) {
    call.geometry = true;
    double left = NumericValue(job.moveLeft);
    double top = NumericValue(job.moveTop);
    // A negative value in either field turns the page first and back afterwards, so the shift by
    // the magnitudes then goes left and up.
    bool turned = left < 0 || top < 0;
    int s = 0;
    if (turned && (s = raster::rotate(180, &im.page, &im.page)) != 0)
        return s + kMoveBase;
    std::int32_t dx = WholeNumber(std::fabs(left) * st.xres);
    std::int32_t dy = WholeNumber(std::fabs(top) * st.yres);
    s = raster::allocimage(&im.temp1, st.width, st.height, st.bits);
    if (s == 0) {
        CarryPalette(im.page, im.temp1);
        // Filled with white first, because the strips the content moves away from are not covered
        // by the copy.
        s = raster::zeroimage(255, &im.temp1);
    }
    if (s != 0)
        return s + kMoveBase;
    // Content pushed wholly past the right or bottom edge leaves a blank page.
    if (dx < st.width && dy < st.height) {
        im.temp1.SetWorkingArea({dx, dy, st.width - 1, st.height - 1});
        s = raster::copyimage(&im.page, &im.temp1);
        // The area was narrowed for the copy only. It must span the whole image again before this
        // becomes the page, or later steps would work on that part alone.
        im.temp1.SetWorkingArea(im.temp1.image.Whole());
        if (s != 0)
            return s + kMoveBase;
    }
    CarryPalette(im.page, im.temp1);
    TakeImage(im.page, im.temp1);
    if (turned && (s = raster::rotate(180, &im.page, &im.page)) != 0)
        return s + kMoveBase;
    return 0;
}

int Size(const ParsedJob& job, WorkingImages& im, PageState& st) {
    double w = LengthInPixels(job.sizeWidth, st.width, st.xres);
    double h = std::nearbyint(LengthInPixels(job.sizeHeight, st.height, st.xres));
    // A missing side follows from the other so that the proportions hold. On a page of 1000 by
    // 2000, a height of "500p" alone gives the width 500 * 1000 / 2000 = 250.
    if (h != 0 && w == 0)
        w = h * st.width / st.height;
    if (h == 0)
        h = std::nearbyint(w * st.height / st.width);
    // Sizes beyond the layer's limits (or below one pixel) are refused by the allocation.
    std::int32_t width = WholeNumber(w);
    std::int32_t height = WholeNumber(h);
    int s = raster::allocimage(&im.temp1, width, height, st.bits);
    if (s == 0) {
        CarryPalette(im.page, im.temp1);
        s = raster::zeroimage(255, &im.temp1);
    }
    if (s == 0)
        s = raster::resize(&im.page, &im.temp1);
    if (s != 0)
        return s + kSizeBase;
    CarryPalette(im.page, im.temp1);
    TakeImage(im.page, im.temp1);
    st.width = width;
    st.height = height;
    return 0;
}

int Canvas(const ParsedJob& job, const CallState& call, WorkingImages& im, PageState& st) {
    // Checked before anything is allocated, so a refused canvas leaves the page as it was.
    if (call.geometry)
        return kCanvasAfterGeometry;
    double w = LengthInPixels(job.canvasWidth, st.width, st.xres);
    double h = std::nearbyint(LengthInPixels(job.canvasHeight, st.height, st.xres));
    // Unlike in Size, a side that is not given keeps the page's present length and is not scaled
    // in proportion.
    if (h != 0 && w == 0)
        w = st.width;
    if (h == 0)
        h = st.height;
    std::int32_t width = WholeNumber(w);
    std::int32_t height = WholeNumber(h);
    int s = raster::allocimage(&im.temp1, width, height, st.bits);
    if (s == 0) {
        CarryPalette(im.page, im.temp1);
        // A non-zero third field fills the new area with 0 (black); otherwise it is 255 (white).
        // The page is copied in afterwards, so the fill remains only where the page does not
        // reach.
        s = raster::zeroimage(NumericValue(job.canvasBlack) != 0 ? 0 : 255, &im.temp1);
    }
    if (s == 0)
        s = raster::copyimage(&im.page, &im.temp1);
    if (s != 0)
        return s + kCanvasBase;
    TakeImage(im.page, im.temp1);
    st.width = width;
    st.height = height;
    return 0;
}

// Handles only certain pairs of requested colours and present depth: -8 from 8 bits up, 1 from 8
// or 24 bits, and 8 from 24 bits. Any other pair, such as 8 on a page that already has 8 bits,
// leaves the page alone and counts as success. The dither method matters only for one-bit results.
int ReduceColours(const ParsedJob& job, WorkingImages& im, PageState& st) {
    int colours = WholeNumber(job.colors);
    int method = WholeNumber(job.dither);
    int s = 0;
    auto fail = [](int status) { return status + kColourReductionBase; };
    if (colours == -8 && st.bits == 8) {
        s = raster::colortogray(&im.page, &im.page);
        return s != 0 ? fail(s) : 0;
    }
    // Here the depth changes, so the grey page needs an 8-bit image of its own; the 8-bit case
    // above can work in place.
    if (colours == -8 && st.bits >= 9) {
        if ((s = raster::allocimage(&im.temp1, st.width, st.height, 8)) != 0 ||
            (s = raster::colortogray(&im.page, &im.temp1)) != 0)
            return fail(s);
        TakeImage(im.page, im.temp1);
        st.bits = 8;
        return 0;
    }
    if (colours == 1 && st.bits == 8) {
        if ((s = raster::allocimage(&im.temp1, st.width, st.height, 1)) != 0 ||
            (s = raster::convert8bitto1bit(method, &im.page, &im.temp1)) != 0)
            return fail(s);
        TakeImage(im.page, im.temp1);
        st.bits = 1;
        return 0;
    }
    // Goes from 24 bits to 1 in two stages, through an 8-bit palette image in temp1, since the
    // one-bit conversion used here starts from 8 bits.
    if (colours == 1 && st.bits == 24) {
        if ((s = raster::allocimage(&im.temp1, st.width, st.height, 8)) != 0 ||
            (s = raster::convertrgbtopal(235, &im.page, &im.temp1)) != 0 ||
            (s = raster::allocimage(&im.temp2, st.width, st.height, 1)) != 0 ||
            (s = raster::convert8bitto1bit(method, &im.temp1, &im.temp2)) != 0)
            return fail(s);
        TakeImage(im.page, im.temp2);
        st.bits = 1;
        return 0;
    }
    if (colours == 8 && st.bits == 24) {
        if ((s = raster::allocimage(&im.temp1, st.width, st.height, 8)) != 0 ||
            (s = raster::convertrgbtopal(235, &im.page, &im.temp1)) != 0)
            return fail(s);
        TakeImage(im.page, im.temp1);
        st.bits = 8;
        return 0;
    }
    return 0;
}

} // namespace

// Swapping hands over the new image without copying pixels, then the old one is freed. `from` ends
// up released, ready for the next step to allocate.
void TakeImage(raster::ImageDescriptor& to, raster::ImageDescriptor& from) {
    std::swap(to, from);
    raster::freeimage(&from);
}

// The marks are tested in order: "p" means pixels, "%" a share of the current length, and a bare
// number above 300 is again pixels. So "50%" of 800 gives 400, "8.5" at 200 gives 1700 and "301"
// gives 301, while a small pixel size needs the mark, as in "200p". The result is not rounded;
// callers do that.
double LengthInPixels(const std::string& field, double current, int xres) {
    double n = NumericValue(field);
    if (field.find_first_of("pP") != std::string::npos)
        return n;
    if (field.find('%') != std::string::npos)
        return current * n / 100;
    if (n > 300)
        return n;
    return n * xres; // inches; heights too are read at the horizontal resolution
}

// These conditions repeat the ones that start the steps in ApplyPageOperations, so a new step or a
// changed test has to go into both. A move counts with either sign, while sizes and crop edges
// must be positive.
bool AsksPageOperations(const ParsedJob& job) {
    return job.flip != 0 || job.mirror != 0 || job.invert != 0 || job.rotation != 0 ||
           (NumericValue(job.cropRight) > 0 && NumericValue(job.cropBottom) > 0) ||
           NumericValue(job.moveLeft) != 0 || NumericValue(job.moveTop) != 0 ||
           NumericValue(job.sizeWidth) > 0 || NumericValue(job.sizeHeight) > 0 ||
           NumericValue(job.canvasWidth) > 0 || NumericValue(job.canvasHeight) > 0 ||
           !TrimBlanks(job.overlayFile).empty() || !job.text.empty() || !TrimBlanks(job.multitext).empty() ||
           job.colors != 0;
}

// The order decides the result. Crop edges refer to the page as already turned, overlay and texts
// are drawn after resizing and so are not scaled with it, and colour reduction comes last so that
// it also covers what was drawn.
int ApplyPageOperations(const ParsedJob& job, CallState& call, WorkingImages& im, PageState& st,
                        const std::string& outputPath, int pageNumber) {
    int r = FlipMirrorInvert(job, im);
    if (r == 0 && job.rotation != 0)
        r = Rotate(job, call, im, st);
    if (r == 0 && NumericValue(job.cropRight) > 0 && NumericValue(job.cropBottom) > 0)
        r = Crop(job, call, im, st);
    if (r == 0 && (NumericValue(job.moveLeft) != 0 || NumericValue(job.moveTop) != 0))
        r = Move(job, call, im, st);
    if (r == 0 && (NumericValue(job.sizeWidth) > 0 || NumericValue(job.sizeHeight) > 0))
        r = Size(job, im, st);
    if (r == 0 && (NumericValue(job.canvasWidth) > 0 || NumericValue(job.canvasHeight) > 0))
        r = Canvas(job, call, im, st);
    if (r == 0 && !TrimBlanks(job.overlayFile).empty())
        r = DrawOverlay(job, call, im, st);
    if (r == 0 && !job.text.empty())
        r = DrawAnnotation(job, call, im, st, outputPath, pageNumber);
    if (r == 0 && !TrimBlanks(job.multitext).empty())
        r = DrawMultiText(job, call, im, st);
    if (r == 0 && job.colors != 0)
        r = ReduceColours(job, im, st);
    return r;
}

} // namespace raskel
