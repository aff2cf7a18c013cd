// The rules by which the programs accept and create folders: the folder dialog checks a typed
// path with them, and the viewer control runs EnsureFolder on its save folder before writing
// into it. Failures are reported through the desktop layer's message sink.
//
// A path is accepted when it is absolute ("/" first), shorter than the system's path limit
// (4096 bytes), and every component after the root passes IsValidFolderName. "/" alone is
// the root; a trailing "/" after a component, or an empty component ("//"), is invalid.
#pragma once

#include <string>
#include <string_view>

class FolderRules {
public:
    enum Result { Ok = 0, Invalid = 1, CannotCreate = 2 };

    static constexpr std::size_t kMaxPathLength = 4096; // including the terminating NUL

    // 0 when the folder exists or has been created (level by level, without asking), 1 when
    // the path is invalid, 2 when it cannot be created. 1 and 2 are reported with a warning
    // message box ("The folder:\n\n<path>\n\nis invalid. Please reenter." / "...can not be
    // created. Please double check.") captioned `caption`.
    static int EnsureFolder(const std::string& path, std::string_view caption = "Brevant");

    // The level-by-level walk: checks every component and, unless `checkOnly`, creates each
    // level that is missing. 0, 1 or 2 as above; reports nothing. In check-only mode the
    // root gives 0 and nothing on disk is looked at.
    static int CreatePath(const std::string& path, bool checkOnly);

    // One path component: false when empty, when it begins or ends with a tab, a blank or a
    // full stop, or when it contains any of " * / : < > ? \ |.
    static bool IsValidFolderName(std::string_view name);
};
