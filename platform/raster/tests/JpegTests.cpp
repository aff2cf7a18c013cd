// The JPEG reader against files libjpeg writes in every coding it has (baseline, progressive,
// arithmetic, components in scans of their own), whole and without their end marker, and against
// files whose data ends early: each stops where its data ends.
#include "raster/Codecs.h"
#include "raster/ImageLibrary.h"

#include "TestSupport.h"
#include "testing/ChildPeakMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>

using namespace raster;

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Coding {
    bool progressive = false;
    bool arith = false;
    bool separateScans = false; // sequential, one scan per component
    int lumaSampling = 1;       // 2: chroma at half resolution both ways
};

// Sample c of pixel (x, y): structure in both directions, with edges the DCT cannot hold exactly.
std::uint8_t Sample(int x, int y, int c) {
    return static_cast<std::uint8_t>((x * 7 + y * 3 + c * 50 + (x * y) % 13 * 9) & 0xFF);
}

// A `width` x `height` image of Sample (or of `flat` everywhere when it is 0 to 255), written by
// libjpeg in `coding`, grey when `components` is 1 and RGB when 3.
Bytes WriteJpeg(int width, int height, int components, const Coding& coding, int flat = -1) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &mem, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 85, TRUE);
    cinfo.arith_code = coding.arith ? TRUE : FALSE;
    cinfo.comp_info[0].h_samp_factor = cinfo.comp_info[0].v_samp_factor = coding.lumaSampling;
    static const jpeg_scan_info kSeparate[3] = {
        {1, {0, 0, 0, 0}, 0, 63, 0, 0}, {1, {1, 0, 0, 0}, 0, 63, 0, 0}, {1, {2, 0, 0, 0}, 0, 63, 0, 0}};
    if (coding.progressive) {
        jpeg_simple_progression(&cinfo);
    } else if (coding.separateScans) {
        cinfo.scan_info = kSeparate;
        cinfo.num_scans = components;
    }
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<std::uint8_t> line(static_cast<std::size_t>(width) * static_cast<std::size_t>(components));
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = static_cast<int>(cinfo.next_scanline);
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < components; ++c)
                line[static_cast<std::size_t>(x * components + c)] =
                    flat >= 0 ? static_cast<std::uint8_t>(flat) : Sample(x, y, c);
        JSAMPROW row = line.data();
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes out(mem, mem + size);
    std::free(mem);
    return out;
}

// The rows libjpeg itself decodes from a whole file (what its djpeg writes), grey or RGB.
Bytes LibjpegPixels(const Bytes& jpeg) {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr jerr{};
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = cinfo.num_components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_start_decompress(&cinfo);
    const std::size_t stride =
        std::size_t{cinfo.output_width} * static_cast<std::size_t>(cinfo.output_components);
    Bytes pixels(stride * cinfo.output_height);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = pixels.data() + stride * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return pixels;
}

// Rows of the image that differ from `pixels` (rows of width x samples bytes).
int RowsDiffering(const Image& image, const Bytes& pixels) {
    const std::size_t stride = static_cast<std::size_t>(image.Width()) * (image.Bits() == 24 ? 3 : 1);
    if (pixels.size() != stride * static_cast<std::size_t>(image.Height()))
        return -1;
    int rows = 0;
    for (int y = 0; y < image.Height(); ++y)
        rows += std::memcmp(image.Row(y), pixels.data() + stride * static_cast<std::size_t>(y), stride) != 0;
    return rows;
}

// Offsets of the start-of-scan markers of a file libjpeg wrote (it stuffs every 0xFF of its data).
std::vector<std::size_t> ScanStarts(const Bytes& jpeg) {
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA)
            at.push_back(i);
    return at;
}

Bytes Repeat(std::size_t n, const Bytes& unit) {
    Bytes out;
    for (std::size_t i = 0; i < n; ++i)
        out.insert(out.end(), unit.begin(), unit.end());
    return out;
}

void PutBig16(Bytes& b, unsigned v) {
    b.push_back(static_cast<std::uint8_t>(v >> 8 & 0xFF));
    b.push_back(static_cast<std::uint8_t>(v & 0xFF));
}

// A JPEG made by hand, as a hostile writer makes one: a quantisation table of ones, a frame
// header `sof` of `width` x `height` of `components` components (each sampled 1 x 1), a scan
// header for all of them from coefficient `ss` to `se`, then `data`, with no end marker. The
// arithmetic codings need no tables of their own.
Bytes HandMadeJpeg(std::uint8_t sof, int width, int height, int components, int ss, int se,
                   const Bytes& data) {
    Bytes b = {0xFF, 0xD8, 0xFF, 0xDB, 0, 67, 0};
    b.resize(b.size() + 64, 1);
    b.insert(b.end(), {0xFF, sof});
    PutBig16(b, static_cast<unsigned>(8 + 3 * components));
    b.push_back(8);
    PutBig16(b, static_cast<unsigned>(height));
    PutBig16(b, static_cast<unsigned>(width));
    b.push_back(static_cast<std::uint8_t>(components));
    for (int c = 0; c < components; ++c)
        b.insert(b.end(), {static_cast<std::uint8_t>(c + 1), 0x11, 0});
    b.insert(b.end(), {0xFF, 0xDA});
    PutBig16(b, static_cast<unsigned>(6 + 2 * components));
    b.push_back(static_cast<std::uint8_t>(components));
    for (int c = 0; c < components; ++c)
        b.insert(b.end(), {static_cast<std::uint8_t>(c + 1), 0});
    b.insert(b.end(), {static_cast<std::uint8_t>(ss), static_cast<std::uint8_t>(se), 0});
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// A small file of libjpeg's made to declare a `width` x `height` frame, with `padding` bytes of
// comments before its frame header (so that the file holds at least a bit for every block it
// declares), and cut `keep` bytes into the data of its first scan: the data ends early.
Bytes PaddedAndCut(Bytes small, int width, int height, std::size_t padding, std::size_t keep) {
    for (std::size_t i = 2; i + 8 < small.size(); ++i)
        if (small[i] == 0xFF && (small[i + 1] == 0xC0 || small[i + 1] == 0xC2)) {
            small[i + 5] = static_cast<std::uint8_t>(height >> 8), small[i + 6] = height & 0xFF;
            small[i + 7] = static_cast<std::uint8_t>(width >> 8), small[i + 8] = width & 0xFF;
            break;
        }
    const std::size_t scan = ScanStarts(small).at(0);
    const std::size_t data = scan + 2 + (std::size_t{small[scan + 2]} << 8 | small[scan + 3]);
    small.resize(std::min(small.size(), data + keep));
    Bytes out = {0xFF, 0xD8};
    for (std::size_t left = padding; left > 0;) {
        const std::size_t n = std::min<std::size_t>(left, 65533);
        out.insert(out.end(), {0xFF, 0xFE});
        PutBig16(out, static_cast<unsigned>(n + 2));
        out.resize(out.size() + n, 'c');
        left -= n;
    }
    out.insert(out.end(), small.begin() + 2, small.end());
    return out;
}

} // namespace

// Files libjpeg writes load with the pixels libjpeg decodes from them, in every coding; so do
// the same files without their end-of-image marker (a producer fault that loses no pixel). A
// file of several scans cut at a scan boundary has lost whole scans, though no row is missing:
// it is damaged.
TEST(Jpeg, FilesOfEveryCodingLoadWithLibjpegsPixelsWithOrWithoutTheirEndMarker) {
    const struct {
        const char* name;
        int width, height, components;
        Coding coding;
        int flat; // one value everywhere, or -1 for the pattern
    } cases[] = {
        {"baseline-rgb-420", 301, 203, 3, {false, false, false, 2}, -1},
        {"baseline-grey-one-value", 517, 211, 1, {}, 77},
        {"progressive-rgb-420", 301, 203, 3, {true, false, false, 2}, -1},
        {"progressive-rgb-444", 97, 301, 3, {true}, -1},
        {"progressive-grey-one-value", 333, 101, 1, {true}, 200},
        {"arith-rgb-444", 123, 77, 3, {false, true}, -1},
        {"arith-grey", 301, 203, 1, {false, true}, -1},
        {"progressive-arith-grey", 301, 203, 1, {true, true}, -1},
        {"progressive-arith-rgb-420", 97, 301, 3, {true, true, false, 2}, -1},
        {"separate-scans-rgb", 150, 99, 3, {false, false, true}, -1},
        {"separate-scans-arith-rgb", 150, 99, 3, {false, true, true}, -1},
        // A page of the size a scanner gives, its coefficient buffer (72 MB) twice the page.
        {"progressive-grey-6000", 6000, 6000, 1, {true}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes whole = WriteJpeg(c.width, c.height, c.components, c.coding, c.flat);
        ASSERT_EQ(whole[whole.size() - 2], 0xFF);
        ASSERT_EQ(whole[whole.size() - 1], 0xD9);
        const Bytes expected = LibjpegPixels(whole);
        const Bytes noEnd(whole.begin(), whole.end() - 2);
        for (const Bytes* bytes : {&whole, &noEnd}) {
            SCOPED_TRACE(bytes == &whole ? "whole" : "without its end marker");
            ImageInfo info;
            EXPECT_EQ(ReadInfo(FileFormat::Jpeg, *bytes, 0, info), kOk);
            Image image;
            ASSERT_EQ(Decode(FileFormat::Jpeg, *bytes, 0, image), kOk);
            ASSERT_EQ(image.Width(), c.width);
            ASSERT_EQ(image.Height(), c.height);
            EXPECT_EQ(image.Bits(), c.components == 1 ? 8 : 24);
            EXPECT_EQ(RowsDiffering(image, expected), 0);
        }
        // Cut before each scan after the first, with no end marker (on the small pages: the
        // large one would only take longer).
        if (c.width * c.height > 1000000)
            continue;
        const std::vector<std::size_t> scans = ScanStarts(whole);
        for (std::size_t i = 1; i < scans.size(); ++i) {
            const Bytes part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(scans[i]));
            Image image;
            EXPECT_EQ(Decode(FileFormat::Jpeg, part, 0, image), kDamaged) << "cut before scan " << i + 1;
            EXPECT_TRUE(image.Empty());
        }
    }
}

// Data cut at every point of a scan, in every coding, is damaged: libjpeg would hand out the rest
// of the page as grey.
TEST(Jpeg, DataCutInsideAScanIsDamaged) {
    const struct {
        const char* name;
        int components;
        Coding coding;
    } cases[] = {
        {"baseline", 3, {false, false, false, 2}},
        {"progressive", 3, {true, false, false, 2}},
        {"arith", 3, {false, true}},
        {"progressive-arith", 1, {true, true}},
        {"separate-scans-arith", 3, {false, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes whole = WriteJpeg(160, 120, c.components, c.coding);
        const std::vector<std::size_t> scans = ScanStarts(whole);
        // Ten cuts spread over the data, none of them at a scan's start, nor in the last row of
        // blocks of the last scan: there an arithmetic stream may have ended on purpose.
        const std::size_t first = scans.front() + 20, last = whole.size() * 85 / 100;
        for (int k = 0; k < 10; ++k) {
            const std::size_t n = first + (last - first) * static_cast<std::size_t>(k) / 9;
            const Bytes part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
            Image image;
            EXPECT_EQ(Decode(FileFormat::Jpeg, part, 0, image), kDamaged) << "cut to " << n << " bytes";
        }
    }
    // A page whose last row stands alone in its last row of blocks, cut inside that row's data:
    // no row is asked for after the one decoded past the data.
    const Bytes lastRowAlone = WriteJpeg(160, 121, 1, {});
    const Bytes part(lastRowAlone.begin(), lastRowAlone.end() - 12);
    Image image;
    EXPECT_EQ(Decode(FileFormat::Jpeg, part, 0, image), kDamaged);
}

// Small files declaring huge pages whose data ends early. Each is refused, and costs far less
// than its page: one whose coefficient buffer is over the cap of a page is refused from its
// header, before anything is allocated; the others stop in the scan or at the row where their
// data ends, and cost what was decoded so far (the buffer and the page they reserve are written
// only as far as the data went).
TEST(Jpeg, DataThatEndsEarlyStopsWhereItEnds) {
    const Bytes smallProgressiveRgb444 = WriteJpeg(64, 64, 3, {true});
    const Bytes smallProgressiveRgb420 = WriteJpeg(64, 64, 3, {true, false, false, 2});
    const Bytes smallBaselineGrey = WriteJpeg(64, 64, 1, {});
    const struct {
        const char* name;
        Bytes bytes;
        int status;
        bool beforeAllocating; // refused from the header alone
    } cases[] = {
        // Progressive arithmetic, 16000 x 16000 RGB sampled 1 x 1 (a 1.5 GB coefficient buffer
        // beside a 768 MB page), its first scan 64 bytes of zeros (as shared
        // jpeg-progressive-arith-16000-186-bytes.jpg).
        {"progressive-arith-rgb-16000-dc-scan-of-zeros",
         HandMadeJpeg(0xCA, 16000, 16000, 3, 0, 0, Bytes(64, 0)), kNoMemory, true},
        // The same at 9000 x 9000 (486 MB of buffer and page), and in grey at 16000 x 16000 (512
        // MB of buffer, 256 MB of page): within the cap, their first scan runs dry at its top.
        // (Zeros would not: an arithmetic decoder reads zeros as a flat image, and 64 bytes of
        // them as most of this one.)
        {"progressive-arith-rgb-9000-dc-scan-runs-dry",
         HandMadeJpeg(0xCA, 9000, 9000, 3, 0, 0, Repeat(16, {0x5A, 0x13, 0x77, 0xC4})), kDamaged, false},
        {"progressive-arith-grey-16000-dc-scan-runs-dry",
         HandMadeJpeg(0xCA, 16000, 16000, 1, 0, 0, Repeat(16, {0x5A, 0x13, 0x77, 0xC4})), kDamaged, false},
        // Sequential arithmetic, 16000 x 16000 grey (256 MB), whose data ends at once (as the
        // 27000 x 27000 one of 176 bytes, whose page's shadow alone would weigh 91 MB under the
        // address sanitizer).
        {"arith-grey-16000-ends-at-once", HandMadeJpeg(0xC9, 16000, 16000, 1, 0, 63, {}), kDamaged, false},
        // Progressive Huffman 16000 x 16000 RGB sampled 1 x 1, padded with 1.5 MB of comments,
        // its first scan cut.
        {"progressive-rgb-444-16000-padded-scan-cut",
         PaddedAndCut(smallProgressiveRgb444, 16000, 16000, 1536000, 40), kNoMemory, true},
        // The same at 8000 x 8000 sampled 2 x 2 (a 192 MB buffer), padded with 200 KB.
        {"progressive-rgb-420-8000-padded-scan-cut",
         PaddedAndCut(smallProgressiveRgb420, 8000, 8000, 200000, 40), kDamaged, false},
        // Baseline 16000 x 16000 grey (256 MB) padded with 520 KB, its scan cut.
        {"baseline-grey-16000-padded-scan-cut", PaddedAndCut(smallBaselineGrey, 16000, 16000, 520000, 40),
         kDamaged, false},
    };
    constexpr std::int64_t kSmallImageBytes = std::int64_t{64} << 20;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ImageInfo info;
        EXPECT_EQ(ReadInfo(FileFormat::Jpeg, c.bytes, 0, info), c.beforeAllocating ? c.status : kOk);
        EXPECT_EQ(CheckData(FileFormat::Jpeg, c.bytes, 0), c.beforeAllocating ? c.status : kOk);
        int status = kOk;
        bool leftEmpty = false;
        const auto attempt = [&] {
            Image image;
            status = Decode(FileFormat::Jpeg, c.bytes, 0, image);
            leftEmpty = image.Empty();
        };
        attempt();
        EXPECT_EQ(status, c.status);
        EXPECT_TRUE(leftEmpty);
        if (c.beforeAllocating) {
            rastertest::ExpectRefusedBelow(attempt, kSmallImageBytes);
        } else {
            const std::int64_t growth = testsupport::ChildPeakMemoryGrowth(attempt);
            ASSERT_GE(growth, 0);
            EXPECT_LT(growth, kSmallImageBytes);
        }
    }
}
