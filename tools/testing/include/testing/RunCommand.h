// Runs a shell command line from a test for its output.
#pragma once

#include <string>

namespace testsupport {

// Runs the command through the shell and returns what it wrote to standard output; empty when it
// cannot be started. Only for fixed command lines a test builds itself.
std::string RunCommand(const std::string& command);

} // namespace testsupport
