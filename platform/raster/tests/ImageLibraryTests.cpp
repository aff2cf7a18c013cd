// The facade's image calls: allocation, working area, copies, transforms and depth changes.
#include "raster/ImageLibrary.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace raster;
using rastertest::Differences;
using rastertest::Pattern;

namespace {

// The pattern goes straight into `d.image` without `allocimage`, so the working area has to be set
// here to cover the whole image before a facade call is made on the descriptor.
ImageDescriptor Make(int w, int h, int bits) {
    ImageDescriptor d;
    d.image = Pattern(w, h, bits);
    d.SetWorkingArea(d.image.Whole());
    return d;
}

} // namespace

TEST(ImageLibrary, AllocImageGivesWholeAreaAndRefusesBadSizes) {
    ImageDescriptor d;
    EXPECT_EQ(d.buffwidth(), 0);
    ASSERT_EQ(allocimage(&d, 17, 5, 1), kOk);
    // Areas are inclusive at both ends: 17 columns and 5 rows end at column 16 and row 4.
    EXPECT_EQ(d.WorkingArea(), (Area{0, 0, 16, 4}));
    // The buffer width counts bytes per row, with a partly used byte counted whole: 17 one-bit
    // pixels need 3 bytes.
    EXPECT_EQ(d.buffwidth(), 3);
    EXPECT_EQ(allocimage(&d, 10, 10, 4), kBadBits);
    EXPECT_EQ(allocimage(&d, 0, 10, 8), kBadArgument);
    // Only 3 million pixels in all, so it is the length of the side that is refused and not the
    // pixel count.
    EXPECT_EQ(allocimage(&d, 300000, 10, 8), kNoMemory);     // side above the cap
    EXPECT_EQ(allocimage(&d, 200000, 200000, 1), kNoMemory); // pixels above the cap
    EXPECT_EQ(allocimage(nullptr, 1, 1, 1), kBadArgument);
    // Four failed calls were made on `d` itself. A failing `Image::Allocate` gives up its storage,
    // as the next test shows, so `allocimage` has to keep the descriptor's old image clear of
    // that.
    EXPECT_EQ(d.Width(), 17); // failures leave the old image
    ASSERT_EQ(freeimage(&d), kOk);
    EXPECT_EQ(d.buffwidth(), 0);
    EXPECT_EQ(zeroimage(0, &d), kNotAllocated);
}

// Freeing gives the pixel storage back, as does an allocation that fails; only a new allocation
// reuses what an image still holds.
TEST(ImageLibrary, FreedImagesHoldNoStorage) {
    Image image;
    ASSERT_TRUE(image.Allocate(1000, 1000, 8));
    // The 100-pixel image keeps the million bytes of the one before it, which is why the next
    // check is a lower bound and not an exact size.
    ASSERT_TRUE(image.Allocate(10, 10, 8));
    EXPECT_GE(image.StorageBytes(), 1000u * 1000u);
    image.Free();
    EXPECT_EQ(image.StorageBytes(), 0u);
    ASSERT_TRUE(image.Allocate(1000, 1000, 8));
    // Storage is filled again first, so that the zero checked next shows the failing call
    // releasing it and is not left over from `Free`.
    EXPECT_FALSE(image.Allocate(300000, 10, 8));
    EXPECT_EQ(image.StorageBytes(), 0u);
    ImageDescriptor d;
    ASSERT_EQ(allocimage(&d, 1000, 1000, 24), kOk);
    ASSERT_EQ(freeimage(&d), kOk);
    EXPECT_EQ(d.image.StorageBytes(), 0u);
}

TEST(ImageLibrary, ZeroImageFillsOnlyTheWorkingArea) {
    // One fill value has to come out white at each depth, though a pixel is stored as a bit, a
    // palette index or three channels. The comparison therefore goes through `Colour`, which puts
    // the depths on one 24-bit scale.
    for (int bits : {1, 8, 24}) {
        SCOPED_TRACE(bits);
        ImageDescriptor d;
        ASSERT_EQ(allocimage(&d, 21, 9, bits), kOk);
        // At one bit per pixel, columns 3 to 12 start and end inside a byte, so the fill has to
        // leave the neighbouring bits of both end bytes alone.
        d.SetWorkingArea({3, 2, 12, 5});
        ASSERT_EQ(zeroimage(255, &d), kOk);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 21; ++x) {
                const bool inside = x >= 3 && x <= 12 && y >= 2 && y <= 5;
                // The zero expected outside the area also relies on `allocimage` handing out an
                // image that is black from the start.
                ASSERT_EQ(rastertest::Colour(d.image, x, y), inside ? 0xFFFFFFu : 0u) << x << "," << y;
            }
    }
}

// The copy lines up the top-left corners of the two working areas and takes the smaller width and
// height. Here a 20 x 10 source meets an 11 x 7 destination, so 11 x 7 pixels move: (5, 9)
// receives source pixel (4, 3) and (15, 15) receives (14, 9).
TEST(ImageLibrary, CopyImageClipsToTheSmallerAreaAtTheDestinationCorner) {
    ImageDescriptor src = Make(30, 20, 1);
    src.SetWorkingArea({4, 3, 23, 12}); // 20 x 10
    ImageDescriptor dst;
    ASSERT_EQ(allocimage(&dst, 16, 16, 1), kOk);
    dst.SetWorkingArea({5, 9, 15, 15}); // 11 x 7: clips the copy
    ASSERT_EQ(copyimage(&src, &dst), kOk);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // No upper bounds are needed, because the destination area runs to the last column and
            // row of the 16 x 16 image.
            const bool inside = x >= 5 && y >= 9;
            const std::uint32_t want = inside ? src.image.Get(4 + x - 5, 3 + y - 9) : 0;
            ASSERT_EQ(dst.image.Get(x, y), want) << x << "," << y;
        }
    ImageDescriptor grey;
    ASSERT_EQ(allocimage(&grey, 16, 16, 8), kOk);
    // The copy does not convert between depths: a 1-bit source and an 8-bit destination give the
    // size mismatch status, although areas of different sizes are accepted above.
    EXPECT_EQ(copyimage(&src, &grey), kSizeMismatch);
}

TEST(ImageLibrary, AreaBeyondTheImageIsClippedAndAnEmptyOneRefused) {
    ImageDescriptor d = Make(10, 10, 8);
    // Clipped to the 10 x 10 image this area is columns and rows 5 to 9. The `Rect` has exclusive
    // right and bottom edges, so both come out as 10, one past the last pixel.
    d.SetWorkingArea({5, 5, 50, 50});
    Rect r;
    ASSERT_EQ(imageareatorect(&d, &r), kOk);
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.right, 10);
    EXPECT_EQ(r.bottom, 10);
    // Nothing of this area is left after clipping. The refusal is expected from the operation that
    // uses the area.
    d.SetWorkingArea({20, 20, 30, 30});
    EXPECT_EQ(zeroimage(0, &d), kBadArgument);
}

TEST(ImageLibrary, TransformsInPlaceActOnTheAreaOnly) {
    for (int bits : {1, 8, 24}) {
        SCOPED_TRACE(bits);
        const ImageDescriptor orig = Make(29, 13, bits);
        // The area is 17 x 9 and begins and ends inside a byte at one bit per pixel. Its odd sides
        // leave a middle row and column that map to themselves: a flip swaps rows 2 and 10 and
        // keeps row 6, a mirror swaps columns 3 and 19 and keeps column 11.
        const Area a{3, 2, 19, 10};
        const struct {
            const char* name;
            int (*op)(const ImageDescriptor*, ImageDescriptor*);
            // The two maps run backwards: given a destination coordinate, they return the source
            // coordinate its pixel must have come from.
            int (*mapX)(int x, const Area& a);
            int (*mapY)(int y, const Area& a);
        } ops[] = {
            {"flip", flipimage, [](int x, const Area&) { return x; },
             [](int y, const Area& a) { return a.top + a.bottom - y; }},
            {"mirror", mirrorimage, [](int x, const Area& a) { return a.left + a.right - x; },
             [](int y, const Area&) { return y; }},
        };
        for (const auto& op : ops) {
            SCOPED_TRACE(op.name);
            ImageDescriptor d = orig;
            d.SetWorkingArea(a);
            // Source and destination are the same descriptor, so an operation must not read a
            // pixel it has already overwritten. The untouched `orig` supplies the expected values.
            ASSERT_EQ(op.op(&d, &d), kOk);
            for (int y = 0; y < 13; ++y)
                for (int x = 0; x < 29; ++x) {
                    const bool inside = x >= a.left && x <= a.right && y >= a.top && y <= a.bottom;
                    const int sx = inside ? op.mapX(x, a) : x, sy = inside ? op.mapY(y, a) : y;
                    ASSERT_EQ(d.image.Get(x, y), orig.image.Get(sx, sy)) << x << "," << y;
                }
        }
    }
}

TEST(ImageLibrary, NegativeInvertsLevelsAndPaletteColours) {
    ImageDescriptor one = Make(19, 7, 1), rgb = Make(19, 7, 24), pal = Make(19, 7, 8);
    // The copies have to be taken before the loop, since `negative` then overwrites its own
    // source.
    const ImageDescriptor one0 = one, rgb0 = rgb, pal0 = pal;
    for (ImageDescriptor* d : {&one, &rgb, &pal})
        ASSERT_EQ(negative(d, d), kOk);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 19; ++x) {
            EXPECT_EQ(rastertest::Colour(one.image, x, y), 0xFFFFFFu ^ rastertest::Colour(one0.image, x, y));
            EXPECT_EQ(rastertest::Colour(rgb.image, x, y), 0xFFFFFFu ^ rastertest::Colour(rgb0.image, x, y));
            // `Colour` gives the colour a pixel shows, so this holds whether the inversion changes
            // the palette entries or the indexes.
            EXPECT_EQ(rastertest::Colour(pal.image, x, y), 0xFFFFFFu ^ rastertest::Colour(pal0.image, x, y));
        }
}

TEST(ImageLibrary, QuarterTurnsNeedTheExchangedSizeAndComposeToIdentity) {
    for (int bits : {1, 8, 24}) {
        SCOPED_TRACE(bits);
        const ImageDescriptor src = Make(37, 11, bits);
        ImageDescriptor cw, back, wrong;
        ASSERT_EQ(allocimage(&cw, 11, 37, bits), kOk);
        ASSERT_EQ(allocimage(&back, 37, 11, bits), kOk);
        ASSERT_EQ(allocimage(&wrong, 37, 11, bits), kOk);
        // `wrong` has the source's own 37 x 11 size; a quarter turn needs 11 x 37. The next call
        // has the right size, so there it is the direction value 2 that is refused.
        EXPECT_EQ(rotate90(0, &src, &wrong), kBadArgument);
        EXPECT_EQ(rotate90(2, &src, &cw), kBadArgument);
        ASSERT_EQ(rotate90(0, &src, &cw), kOk);
        // Clockwise: the source's bottom-left corner lands at the top-left.
        EXPECT_EQ(cw.image.Get(0, 0), src.image.Get(0, 10));
        // In a clockwise turn destination pixel (x, y) comes from source pixel (y, 10 - x), so
        // (10, 36) takes (36, 0), the source's top-right corner.
        EXPECT_EQ(cw.image.Get(10, 36), src.image.Get(36, 0));
        ASSERT_EQ(rotate90(1, &cw, &back), kOk);
        EXPECT_EQ(Differences(back.image, src.image), 0);
        // Positive angles turn clockwise: after 270 degrees the source's top-right corner is at
        // the top left, which is one quarter turn the other way. `cw` still has the exchanged size
        // this needs.
        ASSERT_EQ(rotate(270, &src, &cw), kOk);
        EXPECT_EQ(cw.image.Get(0, 0), src.image.Get(36, 0));
        ImageDescriptor half = src;
        ASSERT_EQ(rotate(180, &half, &half), kOk);
        EXPECT_EQ(half.image.Get(0, 0), src.image.Get(36, 10));
        EXPECT_EQ(half.image.Get(36, 10), src.image.Get(0, 0));
        // Half a turn backwards equals half a turn forwards, so applying it to the turned image
        // must restore the source exactly.
        ASSERT_EQ(rotate(-180, &half, &half), kOk);
        EXPECT_EQ(Differences(half.image, src.image), 0);
        EXPECT_EQ(rotate(45, &src, &half), kBadArgument);
    }
}

TEST(ImageLibrary, ResizeScalesTheAreaIntoTheDestinationArea) {
    ImageDescriptor src;
    ASSERT_EQ(allocimage(&src, 4, 2, 24), kOk);
    for (int x = 0; x < 4; ++x) {
        src.image.Set(x, 0, x < 2 ? 0x000000u : 0xFFFFFFu);
        src.image.Set(x, 1, x < 2 ? 0x000000u : 0xFFFFFFu);
    }
    ImageDescriptor up;
    ASSERT_EQ(allocimage(&up, 8, 4, 24), kOk);
    ASSERT_EQ(resize(&src, &up), kOk);
    // Doubling maps source columns 0 and 1 to columns 0 to 3. The edge must stay sharp, with
    // column 3 pure black and column 4 pure white and no blended level between them.
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(up.image.Get(x, 3), x < 4 ? 0u : 0xFFFFFFu);
    ImageDescriptor down;
    ASSERT_EQ(allocimage(&down, 1, 1, 24), kOk);
    ASSERT_EQ(resize(&src, &down), kOk);
    // Four black and four white pixels average 127.5, which is expected to round up to 128, or
    // 0x80.
    EXPECT_EQ(down.image.Get(0, 0), 0x808080u); // average of half black, half white

    ImageDescriptor bw = Make(64, 32, 1), half;
    ASSERT_EQ(allocimage(&half, 32, 16, 1), kOk);
    ASSERT_EQ(resize(&bw, &half), kOk);
    ImageDescriptor same;
    // A destination of the same size must receive the source bit for bit, so the scaling may not
    // disturb pixels when there is nothing to scale.
    ASSERT_EQ(allocimage(&same, 64, 32, 1), kOk);
    ASSERT_EQ(resize(&bw, &same), kOk);
    EXPECT_EQ(Differences(same.image, bw.image), 0);
}

TEST(ImageLibrary, DepthChanges) {
    // 8-bit grey ramp to 1 bit: threshold splits at 128; dithers keep the average level.
    ImageDescriptor ramp;
    ASSERT_EQ(allocimage(&ramp, 256, 64, 8), kOk);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 256; ++x)
            ramp.image.Set(x, y, static_cast<std::uint32_t>(x));
    for (int method : {0, 1, 2, 3}) {
        SCOPED_TRACE(method);
        ImageDescriptor bw;
        ASSERT_EQ(allocimage(&bw, 256, 64, 1), kOk);
        ASSERT_EQ(convert8bitto1bit(method, &ramp, &bw), kOk);
        // The outer quarters are counted apart because the overall share alone would also accept
        // an inverted or evenly scattered result. Levels 0 to 63 must give fewer white pixels than
        // levels 192 to 255.
        long whiteLeft = 0, whiteRight = 0, white = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 256; ++x) {
                const int v = static_cast<int>(bw.image.Get(x, y));
                white += v;
                if (x < 64)
                    whiteLeft += v;
                if (x >= 192)
                    whiteRight += v;
            }
        if (method == 0) {
            EXPECT_EQ(bw.image.Get(127, 0), 0u);
            EXPECT_EQ(bw.image.Get(128, 0), 1u);
        }
        // Each level from 0 to 255 fills one column, so the mean is half of full white. The
        // threshold gives exactly 128 white columns of 256; the tolerance leaves the dithers about
        // 327 of the 16384 pixels.
        EXPECT_NEAR(static_cast<double>(white) / (256 * 64), 0.5, 0.02);
        EXPECT_LT(whiteLeft, whiteRight);
    }
    // A method the library does not know: the plain threshold.
    ImageDescriptor bw, threshold;
    ASSERT_EQ(allocimage(&bw, 256, 64, 1), kOk);
    ASSERT_EQ(allocimage(&threshold, 256, 64, 1), kOk);
    ASSERT_EQ(convert8bitto1bit(kThreshold, &ramp, &threshold), kOk);
    for (int method : {9, -1}) {
        ASSERT_EQ(convert8bitto1bit(method, &ramp, &bw), kOk);
        EXPECT_EQ(Differences(bw.image, threshold.image), 0) << method;
    }

    // 1 -> 8 -> 24 -> palette -> 24 keeps black and white exactly.
    const ImageDescriptor one = Make(40, 20, 1);
    ImageDescriptor eight, rgb, pal, rgb2;
    ASSERT_EQ(allocimage(&eight, 40, 20, 8), kOk);
    ASSERT_EQ(allocimage(&rgb, 40, 20, 24), kOk);
    ASSERT_EQ(allocimage(&pal, 40, 20, 8), kOk);
    ASSERT_EQ(allocimage(&rgb2, 40, 20, 24), kOk);
    ASSERT_EQ(convert1bitto8bit(&one, &eight), kOk);
    EXPECT_TRUE(eight.image.IsGrey());
    ASSERT_EQ(convertpaltorgb(&eight, &rgb), kOk);
    // Only black and white occur here, far fewer than the 235 colours allowed, so the reduction
    // has no reason to approximate and the round trip can be checked for equality.
    ASSERT_EQ(convertrgbtopal(235, &rgb, &pal), kOk);
    ASSERT_EQ(convertpaltorgb(&pal, &rgb2), kOk);
    EXPECT_EQ(Differences(rgb2.image, one.image), 0);
    EXPECT_EQ(convert1bitto8bit(&eight, &pal), kBadBits);
}

TEST(ImageLibrary, RgbToPaletteKeepsColoursCloseWhenThereAreMoreThanAllowed) {
    const ImageDescriptor rgb = Make(120, 90, 24); // thousands of colours
    ImageDescriptor pal, back;
    ASSERT_EQ(allocimage(&pal, 120, 90, 8), kOk);
    ASSERT_EQ(allocimage(&back, 120, 90, 24), kOk);
    ASSERT_EQ(convertrgbtopal(235, &rgb, &pal), kOk);
    // The requested colour count is an upper limit on the palette, not a size it must reach.
    EXPECT_LE(pal.image.PaletteSize(), 235);
    ASSERT_EQ(convertpaltorgb(&pal, &back), kOk);
    long error = 0;
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 120; ++x) {
            const auto a = rgb.image.Get(x, y), b = back.image.Get(x, y);
            for (int s = 0; s < 24; s += 8)
                error += std::abs(static_cast<int>((a >> s) & 0xFF) - static_cast<int>((b >> s) & 0xFF));
        }
    // This is the mean error per channel over 32400 samples. The integer division drops the
    // fraction, so the bound holds while the sum stays below 777600.
    EXPECT_LT(error / (120 * 90 * 3), 24);
    EXPECT_EQ(convertrgbtopal(1, &rgb, &pal), kBadArgument);
}

TEST(ImageLibrary, ColourToGreyUsesLuminance) {
    ImageDescriptor rgb;
    ASSERT_EQ(allocimage(&rgb, 3, 1, 24), kOk);
    rgb.image.Set(0, 0, 0xFF0000);
    rgb.image.Set(1, 0, 0x00FF00);
    rgb.image.Set(2, 0, 0xFFFFFF);
    ImageDescriptor grey;
    ASSERT_EQ(allocimage(&grey, 3, 1, 8), kOk);
    ASSERT_EQ(colortogray(&rgb, &grey), kOk);
    // Red weighs 0.299 and green 0.587 in the luminance: 255 times these is 76.2 and 149.7. The
    // expected 150 for green shows that the result is rounded and not cut off.
    EXPECT_EQ(grey.image.Get(0, 0), 76u);
    EXPECT_EQ(grey.image.Get(1, 0), 150u);
    EXPECT_EQ(grey.image.Get(2, 0), 255u);
    EXPECT_TRUE(grey.image.IsGrey());
    // This overwrites the colour source, so it has to come after the checks that use it. Red's
    // level 76 is 0x4C, repeated in each channel.
    ASSERT_EQ(colortogray(&rgb, &rgb), kOk); // in place: grey in all three channels
    EXPECT_EQ(rgb.image.Get(0, 0), 0x4C4C4Cu);
}

TEST(ImageLibrary, RgbToPaletteCopesWithMoreColoursThanItCountsExactly) {
    // 1024 x 640 pixels, every one a different colour: past the exact count, so the reduction
    // works on colours with their low bits dropped and must still fill and use its palette.
    ImageDescriptor rgb;
    ASSERT_EQ(allocimage(&rgb, 1024, 640, 24), kOk);
    for (int y = 0; y < 640; ++y)
        for (int x = 0; x < 1024; ++x) {
            const std::uint32_t i = static_cast<std::uint32_t>(y * 1024 + x);
            // The low two bytes of `i` become red and green. `i >> 16` runs from 0 to 9, and steps
            // of 25 leave room for the added 0 to 7, so blue stays distinct for each step and
            // peaks at 9 * 25 + 7 = 232, within its byte. The last pixel, 0x9FFFF, becomes
            // 0xFFFFE8.
            rgb.image.Set(x, y, (i & 0xFF) << 16 | ((i >> 8) & 0xFF) << 8 | ((i >> 16) * 25 + (i & 7)));
        }
    ImageDescriptor pal, back;
    ASSERT_EQ(allocimage(&pal, 1024, 640, 8), kOk);
    ASSERT_EQ(allocimage(&back, 1024, 640, 24), kOk);
    ASSERT_EQ(convertrgbtopal(235, &rgb, &pal), kOk);
    EXPECT_EQ(pal.image.PaletteSize(), 235);
    ASSERT_EQ(convertpaltorgb(&pal, &back), kOk);
    // Indexed by palette index, so it has a slot for each value an 8-bit pixel can take, not just
    // for the 235 entries asked for.
    std::vector<bool> used(256);
    double squares = 0;
    for (int y = 0; y < 640; ++y)
        for (int x = 0; x < 1024; ++x) {
            used[pal.image.Get(x, y)] = true;
            const auto a = rgb.image.Get(x, y), b = back.image.Get(x, y);
            for (int s = 0; s < 24; s += 8) {
                // Each channel is converted before subtracting, because the difference of two
                // unsigned values would wrap round whenever the result is the brighter one.
                const double d = static_cast<double>((a >> s) & 0xFF) - static_cast<double>((b >> s) & 0xFF);
                squares += d * d;
            }
        }
    // A full palette is not enough, since its entries must also be used by pixels; up to five of
    // the 235 may go unused.
    EXPECT_GE(std::count(used.begin(), used.end(), true), 230);
    // 235 entries over a full cube of colours: about 6 entries a channel, so errors of some 20 levels.
    EXPECT_LT(std::sqrt(squares / (1024.0 * 640 * 3)), 24);
}
