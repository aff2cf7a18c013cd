/*
 * Takes pictures of a window on an X display with ImageMagick's import, after giving the event
 * loop time to draw it.
 */
#include "testing/WindowShot.h"

#include <spawn.h>
#include <sys/wait.h>

#include <wx/app.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <cstdio>
#include <vector>

extern char** environ;

namespace testsupport {
namespace {

// Runs `import` with these arguments, without a shell.
void Import(std::vector<std::string> argv) {
    std::vector<char*> args;
    for (auto& a : argv)
        args.push_back(a.data());
    // The spawned program's argument list ends at a null pointer; the other pointers reach into
    // the strings of argv, which outlive the spawn.
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "import", nullptr, nullptr, args.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
    }
}

} // namespace

void SettleWindows() {
    // The sleeps alone give the window 20 x 20 = 400 ms to be laid out and painted.
    for (int i = 0; i < 20; ++i) {
        wxTheApp->Yield(true);
        wxMilliSleep(20);
    }
}

void ShootWindow(wxWindow* window, const std::filesystem::path& dir, const std::string& name) {
    SettleWindows();
    const wxRect r = window->GetScreenRect();
    // The crop is width x height + left + top: a 300 by 200 window at 10,20 gives "300x200+10+20".
    Import({"import", "-window", "root", "-crop",
            std::to_string(r.width) + "x" + std::to_string(r.height) + "+" + std::to_string(r.x) + "+" +
                std::to_string(r.y),
            (dir / (name + ".png")).string()});
    Import({"import", "-window", "root", (dir / (name + "-screen.png")).string()});
    std::printf("%s %dx%d at %d,%d\n", name.c_str(), r.width, r.height, r.x, r.y);
}

} // namespace testsupport
