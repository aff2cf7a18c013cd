// JPEG over libjpeg. Errors leave libjpeg through longjmp back to the frame that called setjmp;
// objects with destructors in these frames are created before setjmp and only used after it.
#include "BitsFrom.h"
#include "Internal.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

namespace raster::jpeg {

namespace {

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    bool cut = false;     // rows still to come would be filler: the data they need is missing
    bool dry = false;     // the data ended before an end-of-image marker
    unsigned scanned = 0; // components a scan has been read for (bit per component)
};

void OnError(j_common_ptr cinfo) {
    auto* e = reinterpret_cast<ErrorManager*>(cinfo->err);
    std::longjmp(e->jump, 1);
}

// Warnings and traces stay silent, but two of them tell where the data ends. libjpeg hands out
// what is missing as grey with no more than a warning, so a file cut short would load as whole.
// - The source runs dry (JWRN_JPEG_EOF) when the decoder asks for bytes past the end; it then
//   reads an end-of-image marker it makes up. A file whose writer left out the end marker runs
//   dry too, after its last row's data: that file is whole.
// - The Huffman decoder warns (JWRN_HIT_MARKER) when a code needs bits past the data: the block it
//   decodes, and every later one of its scan, is filler. It reads a few bytes ahead of the block
//   it decodes, so running dry alone tells nothing there.
// - The arithmetic decoder takes a marker as the end of its data and reads zeros after it without
//   a word: a stream may end early on purpose, its writer leaving out trailing zero bytes. Running
//   dry before the last row of blocks of a scan is the only sign of a cut; in that row, or between
//   scans, the data may be whole but for its end marker.
void OnMessage(j_common_ptr cinfo, int level) {
    if (level >= 0 || !cinfo->is_decompressor)
        return;
    auto* e = reinterpret_cast<ErrorManager*>(cinfo->err);
    const auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (cinfo->err->msg_code == JWRN_HIT_MARKER)
        e->cut = true;
    if (cinfo->err->msg_code == JWRN_JPEG_EOF) {
        e->dry = true;
        if (d->arith_code && d->input_iMCU_row + 1 < d->total_iMCU_rows)
            e->cut = true;
    }
}

void InitErrors(ErrorManager& e) {
    jpeg_std_error(&e.pub);
    e.pub.error_exit = OnError;
    e.pub.emit_message = OnMessage;
}

// Progressive files can hold a great many scans; more than this is refused as hostile.
constexpr int kMaxScans = 1000;

void CountScans(j_decompress_ptr cinfo) {
    if (cinfo->input_scan_number > kMaxScans)
        cinfo->err->error_exit(reinterpret_cast<j_common_ptr>(cinfo));
}

struct Progress {
    jpeg_progress_mgr pub;
};

// Called before each row of blocks a scan reads (a file of several scans is read whole by
// jpeg_start_decompress) and before each row handed out: ends the decoding in the scan whose data
// ran out, before it decodes filler into the rest of the image's coefficients.
void OnProgress(j_common_ptr cinfo) {
    if (!cinfo->is_decompressor)
        return;
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    auto* e = reinterpret_cast<ErrorManager*>(cinfo->err);
    CountScans(d);
    if (e->cut)
        cinfo->err->error_exit(cinfo);
    for (int i = 0; i < d->comps_in_scan; ++i)
        e->scanned |= 1u << d->cur_comp_info[i]->component_index;
}

// Whether the scans read hold every coefficient of every component: a file of several scans that
// ran dry may have lost whole scans at their boundary, which no decoder warning shows. A
// progressive file is whole once each coefficient's last refinement (to bit 0) was read; other
// files of several scans once each component had its scan.
bool AllScansRead(const jpeg_decompress_struct& cinfo, const ErrorManager& e) {
    if (cinfo.progressive_mode) {
        for (int c = 0; c < cinfo.num_components; ++c)
            for (int k = 0; k < DCTSIZE2; ++k)
                if (cinfo.coef_bits[c][k] != 0)
                    return false;
        return true;
    }
    return e.scanned == (1u << cinfo.num_components) - 1;
}

// True when the data is too short to code every block of the image once. Huffman coding spends
// at least one bit on each block of each component (its DC code, which a progressive file also
// sends for every block before any refinement), so a file of fewer bits than blocks cannot be
// whole. Refusing it with its header spares the image a caller allocates from the header, and
// the whole-image coefficient buffer that a progressive header costs the decoder at once.
// Arithmetic coding may spend less than a bit on a block.
bool TooShortForBlocks(const jpeg_decompress_struct& cinfo, std::size_t size) {
    if (cinfo.arith_code)
        return false;
    std::uint64_t blocks = 0;
    for (int c = 0; c < cinfo.num_components; ++c)
        blocks += std::uint64_t{cinfo.comp_info[c].width_in_blocks} * cinfo.comp_info[c].height_in_blocks;
    return blocks > std::uint64_t{size} * 8;
}

// Bytes of the buffer of every block's coefficients that a file of several scans is decoded
// through: each scan adds to it, so it holds the whole image before the first row comes out.
// Components are padded to whole units of their sampling factors, as libjpeg allocates them.
std::uint64_t CoefficientBufferBytes(const jpeg_decompress_struct& cinfo) {
    std::uint64_t blocks = 0;
    for (int c = 0; c < cinfo.num_components; ++c) {
        const jpeg_component_info& comp = cinfo.comp_info[c];
        const std::uint64_t h = static_cast<std::uint64_t>(comp.h_samp_factor);
        const std::uint64_t v = static_cast<std::uint64_t>(comp.v_samp_factor);
        blocks += (comp.width_in_blocks + h - 1) / h * h * ((comp.height_in_blocks + v - 1) / v * v);
    }
    return blocks * sizeof(JBLOCK);
}

// The checks made on a header just read, before anything is allocated for its page: the layer's
// size caps, then the data against the blocks. A file of several scans costs the decoder its
// coefficient buffer beside the page (one to three times the page, all of it before the first row
// comes out), so the two together are held to the cap of a page.
int CheckHeader(j_decompress_ptr cinfo, std::size_t size) {
    const int bits = cinfo->num_components == 1 ? 8 : 24;
    if (int s = CheckSize(cinfo->image_width, cinfo->image_height, bits))
        return s;
    if (TooShortForBlocks(*cinfo, size))
        return kDamaged;
    const std::uint64_t page =
        static_cast<std::uint64_t>(ImageBytes(cinfo->image_width, cinfo->image_height, bits));
    if (jpeg_has_multiple_scans(cinfo) &&
        CoefficientBufferBytes(*cinfo) + page > static_cast<std::uint64_t>(kMaxImageBytes))
        return kNoMemory;
    return kOk;
}

} // namespace

int Info(std::span<const std::uint8_t> bytes, ImageInfo& info) {
    if (bytes.size() < 3 || bytes[0] != 0xFF || bytes[1] != 0xD8)
        return kBadFormat;
    jpeg_decompress_struct cinfo{};
    ErrorManager err;
    InitErrors(err);
    cinfo.err = &err.pub;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return kDamaged;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    const int check = CheckHeader(&cinfo, bytes.size());
    ImageInfo got;
    got.width = static_cast<int>(cinfo.image_width);
    got.height = static_cast<int>(cinfo.image_height);
    got.bits = cinfo.num_components == 1 ? 8 : 24;
    got.fileBits = 8 * cinfo.num_components;
    got.xres = cinfo.X_density;
    got.yres = cinfo.Y_density;
    got.resUnit = cinfo.density_unit;
    jpeg_destroy_decompress(&cinfo);
    if (check != kOk)
        return check;
    info = got;
    return kOk;
}

// The header read weighs the file's data against the page it declares.
int CheckData(std::span<const std::uint8_t> bytes) {
    ImageInfo unused;
    return Info(bytes, unused);
}

int Load(std::span<const std::uint8_t> bytes, Image& image) {
    if (bytes.size() < 3 || bytes[0] != 0xFF || bytes[1] != 0xD8)
        return kBadFormat;
    // Held on the heap so that nothing a longjmp returns past lives in this frame's registers.
    // The page is decoded into the caller's image itself.
    struct State {
        Image* img = nullptr;
        std::vector<std::uint8_t> line;
    };
    const auto state = std::make_unique<State>();
    state->img = &image;
    jpeg_decompress_struct cinfo{};
    ErrorManager err;
    InitErrors(err);
    Progress progress{};
    progress.pub.progress_monitor = OnProgress;
    cinfo.err = &err.pub;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return kDamaged;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.progress = &progress.pub;
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    if (int s = CheckHeader(&cinfo, bytes.size())) {
        jpeg_destroy_decompress(&cinfo);
        return s;
    }
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    const bool grey = cinfo.num_components == 1;
    cinfo.out_color_space = grey ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&cinfo);
    // A file of several scans has been read whole by now; one that ran dry at a scan boundary lost
    // the scans after it.
    if (jpeg_has_multiple_scans(&cinfo) && err.dry && !AllScansRead(cinfo, err)) {
        jpeg_destroy_decompress(&cinfo);
        return kDamaged;
    }
    if (!state->img->Allocate(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height),
                              grey ? 8 : 24)) {
        jpeg_destroy_decompress(&cinfo);
        return kNoMemory;
    }
    state->line.resize(static_cast<std::size_t>(cinfo.output_width) *
                       static_cast<std::size_t>(cinfo.output_components));
    // Adobe writes CMYK inverted; that is what nearly every CMYK JPEG holds.
    const bool inverted = cmyk && cinfo.saw_Adobe_marker;
    while (cinfo.output_scanline < cinfo.output_height) {
        const int y = static_cast<int>(cinfo.output_scanline);
        JSAMPROW row = state->line.data();
        // Once the data has run out, the progress monitor ends the decoding at the next row asked
        // for, rather than let the rest of the page be written with filler.
        if (jpeg_read_scanlines(&cinfo, &row, 1) != 1)
            break;
        std::uint8_t* d = state->img->Row(y);
        if (!cmyk) {
            std::copy(state->line.begin(),
                      state->line.begin() + static_cast<std::ptrdiff_t>(state->img->Stride()), d);
            continue;
        }
        for (JDIMENSION x = 0; x < cinfo.output_width; ++x) {
            int c = state->line[4 * x], m = state->line[4 * x + 1], yy = state->line[4 * x + 2],
                k = state->line[4 * x + 3];
            if (!inverted)
                c = 255 - c, m = 255 - m, yy = 255 - yy, k = 255 - k;
            d[3 * x] = static_cast<std::uint8_t>(c * k / 255);
            d[3 * x + 1] = static_cast<std::uint8_t>(m * k / 255);
            d[3 * x + 2] = static_cast<std::uint8_t>(yy * k / 255);
        }
    }
    // The last row may have been decoded past the data, with no row after it to stop at. Running
    // dry while finishing, after the last row, is a file without its end marker: whole.
    const bool complete = cinfo.output_scanline == cinfo.output_height && !err.cut;
    if (complete)
        jpeg_finish_decompress(&cinfo);
    const double xr = cinfo.X_density, yr = cinfo.Y_density;
    const int unit = cinfo.density_unit;
    jpeg_destroy_decompress(&cinfo);
    if (!complete)
        return kDamaged;
    state->img->resolution = {unit ? xr : 0, unit ? yr : 0,
                              unit == 2 ? ResolutionUnit::Centimetre : ResolutionUnit::Inch};
    return kOk;
}

int Save(const Image& image, const Area& a, const EncodeOptions& options, std::vector<std::uint8_t>& out) {
    if (int s = CheckEncodeArea(image, a))
        return s;
    const int w = a.Width(), h = a.Height();
    if (w > 65500 || h > 65500)
        return kUnsupported;
    const bool grey = image.Bits() == 1 || image.IsGrey();
    const int quality = options.value >= 1 && options.value <= 100 ? options.value : 75;
    // Resolution: the pending one (JPEG units: 0 none, 1 inch, 2 cm) or the image's own.
    int unit = 0;
    double xr = 0, yr = 0;
    if (options.hasResolution) {
        unit = options.resolution.unit == ResolutionUnit::Centimetre ? 2
               : options.resolution.unit == ResolutionUnit::Inch     ? 1
                                                                     : 0;
        xr = options.resolution.x, yr = options.resolution.y;
    } else if (image.resolution.x > 0 && image.resolution.y > 0) {
        unit = image.resolution.unit == ResolutionUnit::Centimetre ? 2
               : image.resolution.unit == ResolutionUnit::Inch     ? 1
                                                                   : 0;
        xr = image.resolution.x, yr = image.resolution.y;
    }
    struct State {
        std::vector<std::uint8_t> line;
        std::vector<std::uint8_t> bits; // a 1-bit area's pixels from a byte boundary
        unsigned char* mem = nullptr;
        unsigned long memSize = 0;
    };
    const auto state = std::make_unique<State>();
    state->line.resize(static_cast<std::size_t>(w) * (grey ? 1 : 3));
    jpeg_compress_struct cinfo{};
    ErrorManager err;
    InitErrors(err);
    cinfo.err = &err.pub;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(state->mem);
        return kWriteFailed;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &state->mem, &state->memSize);
    cinfo.image_width = static_cast<JDIMENSION>(w);
    cinfo.image_height = static_cast<JDIMENSION>(h);
    cinfo.input_components = grey ? 1 : 3;
    cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    if (xr > 0 && yr > 0 && xr < 65536 && yr < 65536 && unit >= 0 && unit <= 2) {
        cinfo.write_JFIF_header = TRUE;
        cinfo.density_unit = static_cast<UINT8>(unit);
        cinfo.X_density = static_cast<UINT16>(xr + 0.5);
        cinfo.Y_density = static_cast<UINT16>(yr + 0.5);
    }
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        const std::uint8_t* s = image.Row(a.top + static_cast<int>(cinfo.next_scanline));
        if (image.Bits() == 1) {
            ExpandBits(
                state->line.data(),
                BitsFrom(s, static_cast<std::size_t>(a.left), static_cast<std::size_t>(w), state->bits),
                static_cast<std::size_t>(w), 0, 255);
        } else {
            for (int x = 0; x < w; ++x) {
                const int sx = a.left + x;
                if (grey) {
                    state->line[static_cast<std::size_t>(x)] = s[sx];
                } else if (image.Bits() == 8) {
                    const Rgb& c = image.Palette()[s[sx]];
                    state->line[3 * static_cast<std::size_t>(x)] = c.r;
                    state->line[3 * static_cast<std::size_t>(x) + 1] = c.g;
                    state->line[3 * static_cast<std::size_t>(x) + 2] = c.b;
                } else {
                    std::copy_n(s + 3 * sx, 3, &state->line[3 * static_cast<std::size_t>(x)]);
                }
            }
        }
        JSAMPROW row = state->line.data();
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    out.assign(state->mem, state->mem + state->memSize);
    std::free(state->mem);
    return kOk;
}

} // namespace raster::jpeg
