// Screenshots of windows for review tools: each window cut from the screen, and the whole screen
// beside it, through ImageMagick's `import` (run on a virtual screen).
#pragma once

#include <filesystem>
#include <string>

class wxWindow;

namespace testsupport {

// Lets pending paints and layout run so a shot shows the window as the user would see it.
void SettleWindows();

// Writes DIR/NAME.png (the window's screen rectangle) and DIR/NAME-screen.png (the whole screen)
// and prints the window's size and place.
void ShootWindow(wxWindow* window, const std::filesystem::path& dir, const std::string& name);

} // namespace testsupport
