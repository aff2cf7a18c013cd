/*
 * Runs a shell command and collects its standard output; the exit status is dropped, and a failed
 * start gives an empty string.
 */
#include "testing/RunCommand.h"

#include <cstdio>

namespace testsupport {

std::string RunCommand(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
            out.append(buffer, n);
        pclose(p);
    }
    return out;
}

} // namespace testsupport
