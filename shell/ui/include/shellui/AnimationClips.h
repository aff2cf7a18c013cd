// The two status-bar clips, drawn here and encoded as animated GIFs in memory: a magnifying
// glass sweeping over lines of text while a search runs, an arrow dropping into a tray while
// a download runs.
#pragma once

#include <wx/animate.h>
#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/iconbndl.h>

#include <string>

namespace shellui {

enum class Clip { Search, Download };

// The clip as GIF bytes, `size` pixels per frame, drawn on `background`.
std::string MakeClipGif(Clip clip, wxSize size, const wxColour& background);

// The clip loaded into an animation; an invalid animation when it cannot be built.
wxAnimation MakeClip(Clip clip, wxSize size, const wxColour& background);

// The program's window icon in the usual sizes: a page under a magnifying glass.
wxIconBundle MakeBrevantIcons();

} // namespace shellui
