// ImageMagick as an independent reference in tests: making inputs and reading outputs.
#pragma once

#include "testing/RunCommand.h"

#include <filesystem>
#include <string>

namespace fixtures {

inline std::string MagickProgram() {
    return std::filesystem::exists("/usr/bin/convert-im6.q16") ? "/usr/bin/convert-im6.q16"
                                                               : "/usr/bin/convert";
}

inline bool HaveMagick() {
    return std::filesystem::exists(MagickProgram());
}

// Runs ImageMagick's convert with `arguments` (a fixed line the test builds from its own temporary
// paths); true when it succeeded.
inline bool Magick(const std::string& arguments) {
    return testsupport::RunCommand(MagickProgram() + " " + arguments + " >/dev/null 2>&1 && echo ok") ==
           "ok\n";
}

} // namespace fixtures
