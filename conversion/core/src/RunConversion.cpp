#include "conversion/RunConversion.h"

#include "ascii/Ascii.h"

#include "OutputFiles.h"
#include "Pipeline.h"
#include "desktop/Desktop.h"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <exception>
#include <mutex>
#include <optional>
#include <vector>

namespace raskel {

std::int32_t AnnotationCounter = 0;

namespace {

namespace fs = std::filesystem;

// The working images outlive a call only as freed descriptors; one conversion at a time uses them.
WorkingImages g_images;
std::mutex g_runMutex;
thread_local bool t_running = false;

std::string PlainNumber(double value) {
    char buffer[400];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (ec != std::errc())
        return "0";
    return std::string(buffer, end);
}

// ---- Page header and load -------------------------------------------------------------------

int ResolutionFromPelsPerMetre(int pels) {
    return WholeNumber(pels / 39.375);
}

int ReadHeaderAs(int type, const fs::path& path, int index, bool trying, PageState& st) {
    raster::ImageInfo info;
    int s = raster::kBadFormat;
    switch (type) {
    case kTiff:
        s = raster::tiffinfopagebyindex(path, &info, index);
        break;
    case kBmp:
        s = raster::bmpinfo(path, &info);
        break;
    case kJpeg:
        s = raster::jpeginfoex(path, &info);
        break;
    case kPng:
        s = raster::pnginfo(path, &info);
        break;
    case kPcx:
        s = raster::pcxinfopagebyindex(path, &info, index);
        break;
    case kTga:
        s = raster::tgainfo(path, &info);
        break;
    case kGif:
        s = raster::gifinfo(path, &info);
        break;
    }
    if (s != 0)
        return s;
    st = PageState{};
    st.type = type;
    st.width = info.width;
    st.height = info.height;
    st.bits = info.bits;
    switch (type) {
    case kTiff: {
        st.tiffCompression = info.compression;
        // A CCITT page keeps its layout too, so a page converted without a format is written as
        // it was stored (and its compressed strips can be taken over as they are).
        if (info.compression >= 3 && info.compression <= 5)
            st.tiffCompression |= (info.tiffOneStrip ? 0x10 : 0) | (info.tiffLowBitsFirst ? 0x20 : 0);
        int x = 0, y = 0, unit = 0;
        if (raster::tiffgetxyresolutionpagebyindex(path, &x, &y, &unit, index) == 0) {
            st.xres = x; // as stored: the unit is not considered
            st.yres = y;
        }
        break;
    }
    case kBmp:
        st.xres = ResolutionFromPelsPerMetre(info.xPelsPerMeter);
        st.yres = ResolutionFromPelsPerMetre(info.yPelsPerMeter);
        break;
    case kJpeg:
        st.xres = WholeNumber(info.xres);
        st.yres = WholeNumber(info.yres);
        break;
    case kPcx: // the header's dots per inch; 0 where the writer left them out
        st.xres = WholeNumber(info.xres);
        st.yres = WholeNumber(info.yres);
        break;
    case kPng: {
        int x = 0, y = 0, unit = 0;
        if (raster::pnggetxyresolution(path, &x, &y, &unit) == 0) {
            st.pngX = x;
            st.pngY = y;
            st.pngUnit = unit;
            if (unit == 1 || trying) {
                st.xres = ResolutionFromPelsPerMetre(x);
                st.yres = ResolutionFromPelsPerMetre(y);
            } else {
                st.xres = x;
                st.yres = y;
            }
        }
        break;
    }
    default:
        break;
    }
    // Values without a unit (TIFF unit "none", JPEG unit 0, PNG unit "unknown") give an aspect
    // ratio, not a resolution; TGA and GIF hold none.
    bool unit = true;
    if (type == kTiff)
        unit = info.resUnit != 1;
    else if (type == kJpeg)
        unit = info.resUnit != 0;
    else if (type == kPng)
        unit = st.pngUnit == 1;
    else if (type == kTga || type == kGif)
        unit = false;
    st.resolutionStated = unit && st.xres > 0 && st.yres > 0;
    return 0;
}

int ReadHeader(const fs::path& path, const std::string& ext, int index, PageState& st) {
    int type = kTypeNone;
    if (ext == "tif")
        type = kTiff;
    else if (ext == "bmp")
        type = kBmp;
    else if (ext == "jpg" || ext == "jpeg")
        type = kJpeg;
    else if (ext == "png")
        type = kPng;
    else if (ext == "pcx" || ext == "dcx")
        type = kPcx;
    else if (ext == "tga")
        type = kTga;
    else if (ext == "gif")
        type = kGif;

    int s;
    int primary; // status of the reader the name chose, or of the first one tried
    if (type != kTypeNone) {
        s = primary = ReadHeaderAs(type, path, index, false, st);
    } else {
        s = primary = raster::kBadFormat;
        bool firstTried = true;
        for (int t : {kTiff, kBmp, kJpeg, kPng, kPcx, kTga, kGif}) {
            s = ReadHeaderAs(t, path, index, true, st);
            if (firstTried)
                primary = s, firstTried = false;
            if (s == 0)
                break;
        }
    }
    // A file whose name does not tell its type: TIFF, then JPEG.
    if (s != 0)
        s = ReadHeaderAs(kTiff, path, index, false, st);
    if (s != 0)
        s = ReadHeaderAs(kJpeg, path, index, false, st);
    // A reader that knew the file but refused it (damaged, too large, no such page) tells why;
    // a later reader's "not this format" would hide that.
    if (s != 0 && primary != raster::kBadFormat)
        s = primary;
    return s;
}

int LoadPage(const fs::path& path, int index, WorkingImages& im, PageState& st) {
    int s = 0;
    // A page over the size limit fails here, as its allocation would. Every reader allocates
    // the page image's own storage and decodes into it, and only once the file's data is known
    // to fill the page: a page costs one copy of its pixels, and a header that promises more
    // than its file holds costs nothing.
    if (!raster::SizeAllowed(st.width, st.height, st.bits))
        return raster::kNoMemory;
    switch (st.type) {
    case kTiff:
        s = raster::loadtifpagebyindex(path, &im.page, index);
        break;
    case kBmp:
        s = raster::loadbmp(path, &im.page);
        break;
    case kJpeg:
        s = raster::loadjpg(path, &im.page);
        break;
    case kPng:
        s = raster::loadpng(path, &im.page);
        break;
    case kPcx:
        s = raster::loadpcxpagebyindex(path, &im.page, index);
        break;
    case kTga:
        s = raster::loadtga(path, &im.page);
        break;
    case kGif:
        s = raster::loadgif(path, &im.page);
        break;
    default:
        s = raster::kBadFormat;
    }
    if (s == 0 || s == -62) {
        // The page's own size and depth as loaded decide from here on.
        st.width = im.page.Width();
        st.height = im.page.Height();
        st.bits = im.page.Bits();
    }
    return s;
}

// ---- Output ---------------------------------------------------------------------------------

int OutputTypeFor(const ParsedJob& job, const std::string& pagePath) {
    std::string type = Lower(TrimBlanks(job.formatType));
    if (!type.empty() && type.front() == '.')
        type.erase(0, 1);
    if (type.empty())
        type = GetFileExtension(pagePath);
    if (type == "bmp")
        return kBmp;
    if (type == "jpg" || type == "jpeg")
        return kJpeg;
    if (type == "png")
        return kPng;
    if (type == "pcx" || type == "dcx")
        return kPcx;
    if (type == "tga")
        return kTga;
    if (type == "gif")
        return kGif;
    return kTiff;
}

// Hands this page's output resolution to the library, every page anew, so nothing an earlier page
// or call set stays behind: the "res=" item when it gives at least 1 dpi, else the resolution the
// page states, else none at all (0 by 0).
void SetOutputResolution(const ParsedJob& job, int type, const PageState& st) {
    double itemX = NumericValue(job.resolutionX), itemY = NumericValue(job.resolutionY);
    int x = WholeNumber(itemX);
    int y = WholeNumber(itemY);
    const bool given = x >= 1;
    if (given && y < 1)
        y = x, itemY = itemX;
    const bool stated = st.resolutionStated && st.xres > 0 && st.yres > 0;
    switch (type) {
    case kTiff:
        if (given)
            raster::tiffsetxyresolution(x, y, 2);
        else if (stated)
            raster::tiffsetxyresolution(st.xres, st.yres, 2);
        else
            raster::tiffsetxyresolution(0, 0, 2);
        break;
    case kJpeg:
        if (given)
            raster::jpegsetxyresolution(x, y, 1);
        else if (stated)
            raster::jpegsetxyresolution(st.xres, st.yres, 1);
        else
            raster::jpegsetxyresolution(0, 0, 1);
        break;
    case kPng:
        if (given)
            raster::pngsetxyresolution(WholeNumber(itemX * 39.375), WholeNumber(itemY * 39.375), 1);
        else if (st.type == kPng && st.pngUnit == 1 && st.pngX > 0 && st.pngY > 0) // others carry none
            raster::pngsetxyresolution(st.pngX, st.pngY, 1);
        else
            raster::pngsetxyresolution(0, 0, 1);
        break;
    default:
        break;
    }
}

// The component's compression number for a TIFF input page's library compression code, read back
// through the compression table (0-5 as they are, 0x10-0x15 one strip, 0x23-0x25 low bits first,
// 0x33-0x35 both); -1 for a method the numbers cannot name (JPEG), so the page gets the default
// for its depth.
int CompressionNumberForCode(int code) {
    const int method = code & 0x0F, layout = code & 0x30;
    if (method > 5 || (code & ~0x3F) != 0)
        return -1;
    if (layout == 0)
        return method;
    if (layout == 0x10)
        return 10 + method;
    if (method >= 3)
        return (layout == 0x20 ? 20 : 30) + method;
    return -1;
}

struct SaveState {
    bool append = false;   // "save=1" without numbering
    int existingPages = 0; // pages in the output before the call
    bool outputExists = false;
    int appended = 0; // pages appended in place by this call
};

// Converts the page for the output type where needed. `out` receives the image to write.
int PrepareForType(int type, std::int32_t compressionNumber, const ParsedJob& job, WorkingImages& im,
                   const PageState& st, const raster::ImageDescriptor*& out) {
    out = &im.page;
    int method = WholeNumber(job.dither);
    int s = 0;
    auto toPalette = [&](raster::ImageDescriptor& dst) {
        if ((s = raster::allocimage(&dst, st.width, st.height, 8)) != 0)
            return s + kOutputAllocBase;
        if ((s = raster::convertrgbtopal(235, &im.page, &dst)) != 0)
            return s + kOutputConversionBase;
        return 0;
    };
    auto convert = [&](raster::ImageDescriptor& dst, int bits, auto call) {
        if ((s = raster::allocimage(&dst, st.width, st.height, bits)) != 0)
            return s + kOutputAllocBase;
        if ((s = call()) != 0)
            return s + kOutputConversionBase;
        return 0;
    };
    int r = 0;
    switch (type) {
    case kTiff: {
        // The last decimal digit as written, also of a negative number ("-4" ends in 4).
        int last = static_cast<int>(
            (compressionNumber < 0 ? -std::int64_t{compressionNumber} : compressionNumber) % 10);
        if (last >= 3 && last <= 5) {
            if (st.bits == 24) {
                if ((r = toPalette(im.temp1)) != 0)
                    return r;
                r = convert(im.temp2, 1,
                            [&] { return raster::convert8bitto1bit(method, &im.temp1, &im.temp2); });
                out = &im.temp2;
            } else if (st.bits == 8) {
                r = convert(im.temp1, 1,
                            [&] { return raster::convert8bitto1bit(method, &im.page, &im.temp1); });
                out = &im.temp1;
            }
        } else if ((compressionNumber == 2 || compressionNumber == 12) && st.bits == 24) {
            r = toPalette(im.temp1);
            out = &im.temp1;
        }
        break;
    }
    case kJpeg:
        if (st.bits <= 3) {
            r = convert(im.temp1, 8, [&] { return raster::convert1bitto8bit(&im.page, &im.temp1); });
            out = &im.temp1;
        }
        break;
    case kPcx:
    case kGif:
        if (st.bits > 8) {
            r = toPalette(im.temp1);
            out = &im.temp1;
        }
        break;
    case kTga:
        if (st.bits == 1) {
            if ((r = convert(im.temp1, 8, [&] { return raster::convert1bitto8bit(&im.page, &im.temp1); })) !=
                0)
                return r;
            r = convert(im.temp2, 24, [&] { return raster::convertpaltorgb(&im.temp1, &im.temp2); });
            out = &im.temp2;
        } else if (st.bits < 24) {
            r = convert(im.temp1, 24, [&] { return raster::convertpaltorgb(&im.page, &im.temp1); });
            out = &im.temp1;
        }
        break;
    default:
        break;
    }
    return r;
}

// `copyFrom` names the input and page when the page holds its pixels just as loaded from a TIFF.
struct LoadedPage {
    const fs::path* input = nullptr;
    int index = 0;
};

int SavePage(const ParsedJob& job, WorkingImages& im, const PageState& st, const std::string& pagePath,
             SaveState& save, OutputFiles& outputs, const LoadedPage& copyFrom) {
    int type = OutputTypeFor(job, pagePath);

    std::string parameter = TrimBlanks(job.formatParameter);
    double parameterNumber = NumericValue(parameter);
    std::int32_t compressionNumber = 0;
    if (type == kTiff) {
        int fromInput = st.type == kTiff ? CompressionNumberForCode(st.tiffCompression) : -1;
        if (!parameter.empty())
            compressionNumber = WholeNumber(parameterNumber);
        else if (fromInput >= 0)
            compressionNumber = fromInput;
        else
            compressionNumber = st.bits == 1 ? 14 : 1;
    }

    const raster::ImageDescriptor* image = nullptr;
    int r = PrepareForType(type, compressionNumber, job, im, st, image);
    if (r != 0)
        return r;

    fs::path target;
    int index = 0;
    OutputFiles::Entry* entry = nullptr;
    if (type == kTiff && save.append && save.outputExists) {
        // Appending to an existing file happens in place, page by page, at its end. A file that
        // is there but holds no readable TIFF is refused rather than replaced.
        if (save.existingPages <= 0)
            return raster::kBadFormat + kSaveBase;
        target = pagePath;
        index = save.existingPages + save.appended;
    } else {
        int error = 0;
        entry = outputs.For(pagePath, &error);
        if (!entry)
            return (error == EISDIR || error == EINVAL ? raster::kWriteFailed : raster::kOpenFailed) +
                   kSaveBase;
        target = entry->temporary;
        index = type == kTiff ? entry->pagesWritten : 0;
    }

    int s = 0;
    switch (type) {
    case kTiff: {
        const int code = TiffCodeForCompressionNumber(compressionNumber);
        // A group 4 page no step changed goes out as its compressed strips, when they are already
        // what encoding it would give; anything else is encoded.
        s = raster::kUnsupported;
        if (copyFrom.input && image == &im.page && st.type == kTiff && st.bits == 1 && (code & 0x0F) == 4)
            s = raster::tiffcopyg4page(*copyFrom.input, copyFrom.index, target, code, index);
        if (s == raster::kUnsupported)
            s = raster::savetifpage(target, image, code, index);
        break;
    }
    case kBmp:
        s = raster::savebmp(target, image, WholeNumber(parameterNumber));
        break;
    case kJpeg: {
        double quality = parameterNumber < 1 ? 75 : parameterNumber;
        s = raster::savejpg(target, image, WholeNumber(quality));
        break;
    }
    case kPng:
        s = raster::savepng(target, image, WholeNumber(parameterNumber));
        break;
    case kPcx:
        s = raster::savepcx(target, image);
        break;
    case kTga:
        s = raster::savetga(target, image, parameter.empty() ? 1 : WholeNumber(parameterNumber));
        break;
    case kGif:
        s = raster::savegif(target, image);
        break;
    }
    if (s != 0)
        return s + kSaveBase;
    if (entry)
        ++entry->pagesWritten;
    else
        ++save.appended;
    return 0;
}

// ---- The call -------------------------------------------------------------------------------

std::string NumberedPath(const std::string& pattern, std::int64_t number, std::size_t width) {
    std::string digits = std::to_string(number < 0 ? -number : number);
    if (digits.size() < width)
        digits.insert(0, width - digits.size(), '0');
    if (number < 0)
        digits.insert(0, 1, '-');
    std::string out;
    std::size_t pos = 0;
    for (;;) {
        std::size_t at = pattern.find("[+]", pos);
        if (at == std::string::npos) {
            out.append(pattern, pos, std::string::npos);
            return out;
        }
        out.append(pattern, pos, at - pos);
        out += digits;
        pos = at + 3;
    }
}

std::int32_t InformationValue(const std::string& output, const ParsedJob& job, const PageState& st) {
    std::string o = Lower(output);
    auto has = [&](const char* a, const char* b) {
        return o.find(a) != std::string::npos || o.find(b) != std::string::npos;
    };
    if (has("1", "_p"))
        return job.inputPageCount;
    if (has("2", "_w"))
        return st.width;
    if (has("3", "_h"))
        return st.height;
    if (has("4", "_x"))
        return st.xres;
    if (has("5", "_y"))
        return st.yres;
    if (has("6", "_c"))
        return st.bits;
    return 0;
}

std::int32_t Run(const ParsedJob& parsed) {
    ParsedJob job = parsed;
    if (job.test == 1) {
        desktop::Messages().Log(BuildSummary(job));
        return 0;
    }

    // Numbered outputs: "[+", a start number of any width, "]".
    bool numbering = false;
    std::string pattern;
    std::int64_t startNumber = 0;
    std::size_t numberWidth = 0;
    if (std::size_t open = job.output.find("[+"); open != std::string::npos) {
        std::size_t close = job.output.find(']', open + 2);
        if (close != std::string::npos) {
            numbering = true;
            std::string inner = job.output.substr(open + 2, close - open - 2);
            startNumber = WholeNumber(NumericValue(inner));
            numberWidth = inner.size();
            pattern = job.output.substr(0, open + 2) + job.output.substr(close);
        }
    }

    if (job.input.empty())
        return kNoInput;
    if (job.output.empty())
        return kNoOutput;

    std::string ext = GetFileExtension(job.input);
    bool information = ascii::StartsWithNoCase(TrimBlanks(job.output), "info");
    std::int64_t count = job.inputPageCount;
    if (count < 0)
        count += 65536;
    job.inputPageCount = static_cast<std::int32_t>(count);

    // The same file under any spelling (relative, "..", a link): a multi-page input cannot be its
    // own output, since its later pages are read after the first is written.
    if (count > 1 && SameFile(job.output, job.input))
        return kOutputIsMultiPageInput;

    std::int64_t first = 0, last = 0;
    if (count >= 2) {
        last = count - 1;
        std::int64_t f = WholeNumber(NumericValue(job.pageFirst));
        std::int64_t l = WholeNumber(NumericValue(job.pageLast));
        if (f > 0)
            first = f - 1;
        if (l > 0)
            last = l - 1;
        if (last > count - 1)
            last = count - 1;
    }

    bool printing = ascii::StartsWithNoCase(job.output, "print");
    SaveState save;
    save.append = job.save == 1 && !numbering;
    if (job.save == 1 && !printing) {
        int existing = 0;
        // From the directory chain alone: no page of the output is read to count it.
        if (raster::tiffgetpagecount(job.output, &existing) == 0)
            save.existingPages = existing;
        std::error_code ec;
        save.outputExists = fs::exists(job.output, ec);
    }

    OutputFiles outputs;
    CallState call;
    std::int64_t handled = -1;
    bool firstPrinted = true;
    for (std::int64_t i = first; i <= last; ++i) {
        if (i == job.skippedPage)
            continue;
        ++handled;
        const int index = static_cast<int>(i);
        std::string pagePath = job.output;
        if (numbering) {
            pagePath = NumberedPath(pattern, startNumber + i - first, numberWidth);
            if (!printing && !information && SameFile(pagePath, job.input))
                return kNumberedOutputIsInput;
        }

        PageState st;
        int s = ReadHeader(job.input, ext, index, st);
        if (s != 0)
            return s + kPageHeaderBase;
        if (st.xres == 0)
            st.xres = 1;
        if (st.yres == 0)
            st.yres = 1;
        if (information)
            return InformationValue(job.output, job, st);

        s = LoadPage(job.input, index, g_images, st);
        if (s != 0 && s != -62)
            return s + kPageLoadBase;

        const fs::path input = job.input;
        LoadedPage loaded;
        if (s == 0 && st.type == kTiff)
            loaded = {&input, index};
        if (job.firstOnly == 0 || i == 0) {
            int r = ApplyPageOperations(job, call, g_images, st, pagePath, index + 1);
            if (r != 0)
                return r;
            if (AsksPageOperations(job))
                loaded = {};
        }

        // The resolution goes to the library in print mode too, as the last one handed over.
        SetOutputResolution(job, OutputTypeFor(job, pagePath), st);
        int r = 0;
        if (printing) {
            r = PrintPage(job, call, g_images, st, firstPrinted, i == last);
            firstPrinted = false;
        } else {
            r = SavePage(job, g_images, st, pagePath, save, outputs, loaded);
        }
        if (r != 0)
            return r;
        g_images.FreeTemporaries();
    }

    if (printing)
        if (int r = FinishPrinting(call); r != 0)
            return r;
    if (!outputs.Commit())
        return raster::kWriteFailed + kSaveBase;
    if (job.test == 2)
        return static_cast<std::int32_t>(last >= first ? last + 1 : first);
    return 0;
}

} // namespace

std::string GetFileExtension(std::string_view path) {
    std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos)
        return {};
    std::string ext;
    for (char c : path.substr(dot + 1))
        if (c != ' ')
            ext.push_back(c);
    return Lower(ext);
}

int TiffCodeForCompressionNumber(std::int32_t number) {
    // The decimal digits of the listed numbers, read as hexadecimal, give the code.
    switch (number) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
    case 23:
    case 24:
    case 25:
    case 33:
    case 34:
    case 35:
        return (number / 10) * 16 + number % 10;
    default:
        return 0x14;
    }
}

std::string BuildSummary(const ParsedJob& job) {
    std::string m;
    auto line = [&](std::string text) { m += text + "\r\n"; };
    line("Input File = " + job.input);
    line("Output File = " + job.output);
    line("Graphics Format = " + job.formatType);
    line("Compression = " + job.formatParameter);
    line(std::string("Save = ") + (job.save == 1 ? "Append" : "Overwrite"));
    if (!job.sizeWidth.empty() || !job.sizeHeight.empty())
        line("Resize = Width:" + job.sizeWidth + "  Height: " + job.sizeHeight);
    if (!job.canvasWidth.empty() || !job.canvasHeight.empty())
        line("Canvas Size = Width:" + job.canvasWidth + "  Height: " + job.canvasHeight +
             "  Black: " + job.canvasBlack);
    if (!job.cropRight.empty() || !job.cropBottom.empty())
        line("Cropping (Inches) = Left:" + job.cropLeft + "  Top: " + job.cropTop +
             "  Width: " + job.cropRight + " Height: " + job.cropBottom);
    if (!job.moveLeft.empty() || !job.moveTop.empty())
        line("Move Image (Inches) = Left: " + job.moveLeft + "  Top: " + job.moveTop);
    if (!job.resolutionX.empty() || !job.resolutionY.empty())
        line("Resolution = Horizontal:" + job.resolutionX + "  Vertical: " + job.resolutionY);
    if (!TrimBlanks(job.textMode).empty()) {
        double alignment = NumericValue(job.textAlignment);
        line("Annotation Text = " + job.text);
        line("Annotation Vertical Position (Pixels) = " + job.textPosition);
        line(std::string("Annotation Alignment = ") + (alignment == 1   ? "Center"
                                                       : alignment == 2 ? "Right"
                                                                        : "Left"));
        line(std::string("Annotation Mode = ") +
             (NumericValue(job.textMode) == 0 ? "Transparent" : "Opaque"));
    }
    if (!job.font.empty())
        line("Font Name and size = " + job.font);
    if (!job.multitext.empty())
        line("Multitext = " + job.multitext);
    if (!TrimBlanks(job.overlayFile).empty()) {
        double method = NumericValue(job.overlayMethod);
        line("Image Position () = Left: " + job.overlayLeft + "  Top:" + job.overlayTop);
        line("Image File = " + job.overlayFile);
        line(std::string("Image BitBlt Method = ") + (method == 0   ? "Transparent"
                                                      : method == 1 ? "Opaque"
                                                      : method == 2 ? "Reversed"
                                                                    : ""));
    }
    const std::pair<const char*, double> numbers[] = {{"Invert = ", job.invert},
                                                      {"Mirror = ", job.mirror},
                                                      {"Flip = ", job.flip},
                                                      {"Rotate = ", job.rotation},
                                                      {"Dither = ", job.dither}};
    for (const auto& [label, value] : numbers)
        if (value != 0)
            line(label + PlainNumber(value));
    if (job.colors != 0)
        line(std::string("Color Reduction = ") + (job.colors == -8  ? "Gray"
                                                  : job.colors == 1 ? "Monochrome"
                                                  : job.colors == 8 ? "256 Colors"
                                                                    : ""));
    if (job.firstGiven)
        line("First Page = " + PlainNumber(job.firstOnly));
    if (!job.pageFirst.empty())
        line("Page Range = " + job.pageFirst + " - " + job.pageLast);
    return m;
}

std::int32_t RunConversion(std::string_view parameters) {
    if (t_running)
        return kAlreadyRunning;
    std::lock_guard lock(g_runMutex);
    struct Running {
        Running() { t_running = true; }
        ~Running() {
            g_images.FreeAll();
            raster::tiffclosefiles(); // no file stays open between calls
            t_running = false;
        }
    } running;
    AnnotationCounter = 0;
    try {
        ParsedJob job = ParseParameterString(parameters, [](const std::string& path) {
            int count = 0;
            // A multi-page TIFF, or a DCX file (pages of PCX); any other file counts as one page.
            if (raster::tiffgetpageinfo(path, &count, nullptr, 0) != 0)
                raster::dcxgetpagecount(path, &count);
            return static_cast<std::int32_t>(count);
        });
        return job.result != 0 ? job.result : Run(job);
    } catch (const std::exception&) {
        // Only memory exhaustion or a failing file system query can get here; no output was
        // committed, temporary files are gone.
        return raster::kNoMemory + kPageLoadBase;
    }
}

} // namespace raskel
