/*
 * Draws text onto a page in two ways: one aligned annotation line, or the lines of a multitext
 * file at their own positions and angles. Both choose a font through the shared FontState, compute
 * its pixel size, open it and pass the text to the raster layer. Since the state carries over, a
 * multitext line without a face uses the one chosen last, be it by an earlier line or by the
 * annotation line.
 */
#include "annotate/TextSteps.h"

#include "annotate/AnnotationText.h"
#include "raster/Text.h"

#include <algorithm>
#include <cstdint>
#include <ext/stdio_filebuf.h>
#include <fcntl.h>
#include <istream>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace raskel {

int DrawAnnotationLine(raster::ImageDescriptor& page, const AnnotationLine& line, std::string_view fontValue,
                       int xres, int yres, FontState& fonts) {
    if (page.image.Empty())
        return raster::kNotAllocated;
    FontChoice choice = ChooseAnnotationFont(fontValue, fonts);
    const int height = CellHeightFor(choice.size, yres);
    // The font is opened before the box is laid out, because a position counted from the bottom
    // needs its cell height.
    auto font = raster::Font::Open(MakeFontRequest(choice, height, CharWidthFor(xres, yres), 0));
    if (!font)
        return raster::kOpenFailed;

    // The box is the working area from the line's top down; the area itself is not changed.
    raster::Area box = page.WorkingArea();
    if (line.position >= 0)
        box.top = line.position;
    else
        box.top = static_cast<int>(std::max<std::int64_t>(
            std::numeric_limits<int>::min(), std::int64_t{box.bottom} - font->CellHeight() + line.position));
    const raster::TextAlign align = line.alignment == 1   ? raster::TextAlign::Centre
                                    : line.alignment == 2 ? raster::TextAlign::Right
                                                          : raster::TextAlign::Left;
    return raster::DrawTextInBox(page.image, box, *font, align, line.text, line.mode != 0);
}

std::optional<MultiTextLine> ParseMultiTextLine(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.remove_suffix(1);
    std::string_view fields[6];
    std::size_t start = 0;
    // Five slashes are cut and the rest is text, so "10/20/12b(Arial)/0/90/a/b" draws "a/b". The
    // text may be empty, but the fifth slash must be there.
    for (int k = 0; k < 5; ++k) {
        std::size_t slash = line.find('/', start);
        if (slash == std::string_view::npos)
            return std::nullopt;
        fields[k] = line.substr(start, slash - start);
        start = slash + 1;
    }
    fields[5] = line.substr(start);
    MultiTextLine out;
    out.x = LeadingNumber(fields[0]);
    out.y = LeadingNumber(fields[1]);
    out.font = std::string(fields[2]);
    out.mode = LeadingNumber(fields[3]);
    out.angle = LeadingNumber(fields[4]);
    out.text = std::string(fields[5]);
    return out;
}

MultiTextResult DrawMultiTextFile(raster::ImageDescriptor& page, const std::string& path, int xres, int yres,
                                  FontState& fonts) {
    // A regular file only: a pipe or a device under the name is neither waited on nor read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {MultiTextStep::Open, raster::kOpenFailed, 0};
    // The open descriptor is examined, not the path, so the file tested is the one that is read.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return {MultiTextStep::Open, raster::kOpenFailed, 0};
    }
    // The buffer takes over the descriptor and closes it on every way out from here; a separate
    // close would close it twice.
    __gnu_cxx::stdio_filebuf<char> buffer(fd, std::ios::in | std::ios::binary);
    std::istream in(&buffer);
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        // Skipped lines are counted too, so a reported number matches the line in the file.
        ++number;
        std::optional<MultiTextLine> line = ParseMultiTextLine(text);
        if (!line)
            continue;
        FontChoice choice = ChooseMultiTextFont(line->font, fonts);
        const int height = CellHeightFor(choice.size, xres);
        // Tenths of a degree, as whole numbers, as the angle is handed to the font.
        const double angle = RoundWhole(line->angle * 10) / 10.0;
        auto font = raster::Font::Open(MakeFontRequest(choice, height, CharWidthFor(xres, yres), angle));
        // A failure ends the file here; lines already drawn stay on the page.
        if (!font)
            return {MultiTextStep::Line, raster::kOpenFailed, number};
        int s = raster::DrawTextAt(page.image, page.image.Whole(), *font, RoundWhole(line->x),
                                   RoundWhole(line->y), line->text, line->mode != 0);
        if (s != raster::kOk)
            return {MultiTextStep::Line, s, number};
    }
    return {};
}

} // namespace raskel
