/*
 * Draws the program's animations and icons in code instead of loading image files. For a clip,
 * MakeClipGif paints each frame on a bitmap, reduces it to a palette and encodes all frames as one
 * GIF in memory, which MakeClip then loads into a wxAnimation. A failure while encoding travels as
 * an empty string and ends as an animation without content. The icons are painted the same way,
 * once per size, and need no encoding.
 */
#include "shellui/AnimationClips.h"

#include <wx/anidecod.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/imaggif.h>
#include <wx/mstream.h>
#include <wx/palette.h>
#include <wx/quantize.h>
#include <wx/wfstream.h>

#include <algorithm>

namespace shellui {
namespace {

constexpr int kFrames = 12;
// Twelve frames of 90 ms make one round last 1080 ms.
constexpr int kFrameMs = 90;

void DrawSearchFrame(wxDC& dc, wxSize size, int frame) {
    // Three lines of "text" and a magnifying glass moving across them and back.
    dc.SetPen(wxPen(wxColour(90, 20, 20), 1));
    for (int row = 0; row < 3; ++row) {
        const int y = size.y * (row + 1) / 4;
        dc.DrawLine(2, y, size.x - 2 - row * 4, y);
    }
    const int travel = std::max(1, size.x - size.y);
    const int half = kFrames / 2;
    // Counts 0 to 6 and back down to 1, so frame 11 leads into frame 0 without showing the same
    // position twice.
    const int step = frame < half ? frame : kFrames - frame;
    const int radius = std::max(3, size.y / 3);
    // In a clip of 60 by 20 the travel is 40: the centre starts at x 10, reaches 30 at frame 3 and
    // 50 at frame 6.
    const int cx = size.y / 2 + travel * step / half;
    const int cy = size.y / 2 - 1;
    dc.SetBrush(wxBrush(wxColour(255, 255, 210)));
    dc.SetPen(wxPen(*wxBLACK, 2));
    dc.DrawCircle(cx, cy, radius);
    dc.SetPen(wxPen(wxColour(60, 40, 0), 3));
    // 7/10 of the radius on both axes is close to the rim at 45 degrees, so the handle starts on
    // the circle at its lower right.
    dc.DrawLine(cx + radius * 7 / 10, cy + radius * 7 / 10, cx + radius * 3 / 2, cy + radius * 3 / 2);
}

void DrawDownloadFrame(wxDC& dc, wxSize size, int frame) {
    // A tray at the bottom and an arrow falling into it.
    const int trayY = size.y - 4;
    const int cx = size.x / 2;
    const int w = std::max(6, size.y);
    dc.SetPen(wxPen(*wxBLACK, 2));
    dc.DrawLine(cx - w, trayY - 3, cx - w, trayY);
    dc.DrawLine(cx - w, trayY, cx + w, trayY);
    dc.DrawLine(cx + w, trayY, cx + w, trayY - 3);
    const int shaft = std::max(3, size.y / 3);
    // Dividing by kFrames - 1 lets the last frame reach the end of the path. With a height of 24,
    // trayY is 20 and shaft 8, so top runs from -8, with the shaft just above the clip, to 18,
    // with the arrow passing through the tray.
    const int top = -shaft + (trayY + shaft - 2) * frame / (kFrames - 1);
    dc.SetPen(wxPen(wxColour(255, 255, 255), 3));
    dc.DrawLine(cx, top, cx, top + shaft);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxColour(255, 255, 255)));
    const wxPoint head[] = {{cx - 4, top + shaft}, {cx + 5, top + shaft}, {cx, top + shaft + 5}};
    dc.DrawPolygon(3, head);
}

} // namespace

std::string MakeClipGif(Clip clip, wxSize size, const wxColour& background) {
    size.x = std::max(size.x, 8);
    size.y = std::max(size.y, 8);
    wxImageArray frames;
    for (int frame = 0; frame < kFrames; ++frame) {
        wxBitmap bitmap(size, 24);
        {
            // The inner scope destroys the DC before the bitmap is converted; until then the
            // bitmap is still selected into it and its drawing may be incomplete.
            wxMemoryDC dc(bitmap);
            dc.SetBackground(wxBrush(background));
            dc.Clear();
            if (clip == Clip::Search)
                DrawSearchFrame(dc, size, frame);
            else
                DrawDownloadFrame(dc, size, frame);
        }
        // The GIF writer needs a palette: reduce each frame to its own (it uses few colours).
        const wxImage rgb = bitmap.ConvertToImage();
        wxImage indexed;
        wxPalette* palette = nullptr;
        if (!wxQuantize::Quantize(rgb, indexed, &palette, 256, nullptr, wxQUANTIZE_FILL_DESTINATION_IMAGE))
            return {};
        indexed.SetPalette(*palette);
        // Quantize allocates the palette and leaves it to the caller; the image holds its own
        // reference after SetPalette, so this one can go.
        delete palette;
        frames.Add(indexed);
    }
    wxMemoryOutputStream out;
    wxGIFHandler handler;
    if (!handler.SaveAnimation(frames, &out, false, kFrameMs))
        return {};
    // GIF data contains zero bytes, so the string is sized from the stream and its length, not a
    // terminator, marks the end.
    std::string bytes(out.GetLength(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

wxIconBundle MakeBrevantIcons() {
    wxIconBundle icons;
    for (int size : {16, 32, 48}) {
        wxBitmap bitmap(size, size, 24);
        {
            wxMemoryDC dc(bitmap);
            dc.SetBackground(wxBrush(wxColour(255, 74, 74)));
            dc.Clear();
            // A page with lines of text.
            dc.SetPen(wxPen(wxColour(90, 20, 20)));
            dc.SetBrush(*wxWHITE_BRUSH);
            dc.DrawRectangle(size / 8, size / 16, size * 5 / 8, size * 7 / 8);
            // The start, end and step scale together, which gives four lines at each size: y 4, 6,
            // 8 and 10 at 16 pixels, and 12, 18, 24 and 30 at 48.
            for (int y = size / 4; y < size * 3 / 4; y += std::max(2, size / 8))
                dc.DrawLine(size / 4, y, size * 5 / 8, y);
            // The magnifying glass over its lower right corner.
            const int radius = std::max(3, size / 5);
            const int cx = size * 5 / 8;
            const int cy = size * 5 / 8;
            dc.SetBrush(wxBrush(wxColour(255, 255, 210)));
            dc.SetPen(wxPen(*wxBLACK, std::max(1, size / 16)));
            dc.DrawCircle(cx, cy, radius);
            dc.SetPen(wxPen(wxColour(60, 40, 0), std::max(2, size / 10)));
            dc.DrawLine(cx + radius * 7 / 10, cy + radius * 7 / 10, size - 2, size - 2);
        }
        wxIcon icon;
        icon.CopyFromBitmap(bitmap);
        icons.AddIcon(icon);
    }
    return icons;
}

wxAnimation MakeClip(Clip clip, wxSize size, const wxColour& background) {
    wxAnimation animation;
    const std::string gif = MakeClipGif(clip, size, background);
    if (gif.empty())
        return animation;
    // The stream reads straight from gif's buffer without copying it, so gif has to outlive the
    // loading.
    wxMemoryInputStream in(gif.data(), gif.size());
    animation.Load(in, wxANIMATION_TYPE_GIF);
    return animation;
}

} // namespace shellui
