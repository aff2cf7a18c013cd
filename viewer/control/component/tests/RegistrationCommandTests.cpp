// regcomponent on the control's library in a fresh settings root and private XDG folders, checked
// with GIO's own view of the image/tiff handlers.
#include "testing/RunCommand.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::WriteFile;

// Writes a script that does nothing and succeeds. It has to be executable, because GIO ignores a
// desktop entry whose Exec program it cannot find as one.
void WriteProgram(const fs::path& path) {
    WriteFile(path, "#!/bin/sh\nexit 0\n");
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

// The line of `gio mime` output that starts with `prefix`, or "".
std::string LineStarting(const std::string& text, const std::string& prefix) {
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        // A last line without a newline counts too: in "a\nb" the second search finds no end, so
        // the rest, "b", is compared before the loop stops.
        const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (line.rfind(prefix, 0) == 0)
            return line;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return {};
}

// Registers the library, asks GIO for the image/tiff handlers, unregisters it and asks again. The
// default has to go from earlier.desktop to lentara.desktop and back.
TEST(RegistrationCommand, GioSeesTheViewersAndGetsTheEarlierDefaultBack) {
    testsupport::TempFolder root("sorvia-register");
    const fs::path& r = root.Path();
    for (const char* sub : {"prefix/lib", "prefix/bin", "settings", "data/applications", "config"})
        fs::create_directories(r / sub);
    // An installed copy of the library: the programs it names are those of prefix/bin.
    fs::copy_file(SORVIAXF_LIBRARY, r / "prefix/lib/libsorviaxf.so");
    for (const char* program : {"lentara", "sorvia-host", "earlier-viewer"})
        WriteProgram(r / "prefix/bin" / program);
    WriteFile(r / "data/applications/earlier.desktop",
              "[Desktop Entry]\nType=Application\nName=Earlier\nExec=" + (r / "prefix/bin/earlier-viewer").string() +
                  " %f\nMimeType=image/tiff;\n");
    // The text/plain and application/pdf entries have nothing to do with the viewers: they are
    // here to show that other associations survive. The list is compared byte for byte at the end,
    // so the semicolon after earlier.desktop has to come back as well.
    const std::string userList = "[Default Applications]\ntext/plain=editor.desktop\nimage/tiff=earlier.desktop;\n"
                                 "[Added Associations]\napplication/pdf=reader.desktop;\n";
    WriteFile(r / "config/mimeapps.list", userList);

    // Put in front of each command, so the settings reach that command alone and the user's own
    // associations stay out of the test. LC_ALL=C keeps the output of gio in English, which the
    // search for "Default application" relies on.
    const std::string env = "LC_ALL=C SUITE_SETTINGS_DIR='" + (r / "settings").string() + "' XDG_DATA_HOME='" +
                            (r / "data").string() + "' XDG_CONFIG_HOME='" + (r / "config").string() + "' ";
    const std::string library = "'" + (r / "prefix/lib/libsorviaxf.so").string() + "'";
    EXPECT_NE(testsupport::RunCommand(env + REGCOMPONENT " " + library + " 2>&1").find("Registered"),
              std::string::npos);
    std::string mime = testsupport::RunCommand(env + "gio mime image/tiff 2>&1");
    EXPECT_NE(LineStarting(mime, "Default application").find("lentara.desktop"), std::string::npos) << mime;
    // The tab picks the indented entry in gio's list of handlers, not a mention on the default
    // line.
    EXPECT_NE(mime.find("\tsorvia-host.desktop"), std::string::npos) << mime;
    // The path has to be that of the copied prefix: registration derives the bin folder from where
    // the loaded library lies.
    EXPECT_NE(ReadFile(r / "data/applications/lentara.desktop")
                  .find("Exec=\"" + (r / "prefix/bin/lentara").string() + "\" %f\n"),
              std::string::npos);

    EXPECT_NE(testsupport::RunCommand(env + REGCOMPONENT " --unregister " + library + " 2>&1").find("Unregistered"),
              std::string::npos);
    mime = testsupport::RunCommand(env + "gio mime image/tiff 2>&1");
    EXPECT_NE(LineStarting(mime, "Default application").find("earlier.desktop"), std::string::npos) << mime;
    EXPECT_EQ(mime.find("sorvia-host.desktop"), std::string::npos) << mime;
    // Only the image/tiff lines were ever rewritten.
    EXPECT_EQ(ReadFile(r / "config/mimeapps.list"), userList);
}

} // namespace
