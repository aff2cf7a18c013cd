/*
 * Pins down the exact text that the MIME association and desktop entry writers leave on disk, and
 * the results of the small list and quoting helpers beside them. Tests that touch the disk work in
 * a temporary folder of their own, so they share no state and can run in any order. The main test
 * is driven by a table: it prepares a file, changes one type in one group, compares the whole file
 * and then reads the value back through the library.
 */
#include "desktop/Freedesktop.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

namespace {

using testsupport::ReadFile;
using testsupport::WriteFile;

// A user's list with other types, comments and a second group around the lines that change.
constexpr const char* kUserList = "# kept as it is\n"
                                  "[Default Applications]\n"
                                  "text/plain=editor.desktop\n"
                                  "image/tiff=other-viewer.desktop;\n"
                                  "image/png = gallery.desktop\n"
                                  "\n"
                                  "[Added Associations]\n"
                                  "image/tiff=gallery.desktop;\n"
                                  "application/pdf=reader.desktop;\n";

TEST(MimeApps, OnlyTheTypesLineChanges) {
    // One edit of image/tiff. An empty `before` means that no file exists at the start, and a
    // `value` of nullopt asks for the type's line to be removed rather than emptied.
    struct Case {
        const char* name;
        std::string before;
        const char* group;
        std::optional<std::string> value;
        std::string after;
    };
    // The expected texts also fix what must survive an edit: comments, the spaces in "image/png =
    // gallery.desktop", and the image/tiff line of the other group. A new line goes directly after
    // the last entry of its group, before the blank line that separates it from [X].
    const Case cases[] = {
        {"replace the default", kUserList, "Default Applications", "lentara.desktop;",
         "# kept as it is\n[Default Applications]\ntext/plain=editor.desktop\nimage/tiff=lentara.desktop;\n"
         "image/png = gallery.desktop\n\n[Added Associations]\nimage/tiff=gallery.desktop;\n"
         "application/pdf=reader.desktop;\n"},
        {"remove the default", kUserList, "Default Applications", std::nullopt,
         "# kept as it is\n[Default Applications]\ntext/plain=editor.desktop\nimage/png = gallery.desktop\n\n"
         "[Added Associations]\nimage/tiff=gallery.desktop;\napplication/pdf=reader.desktop;\n"},
        {"line added at the end of its group",
         "[Added Associations]\napplication/pdf=reader.desktop;\n\n[X]\na=b\n", "Added Associations",
         "sorvia-host.desktop;",
         "[Added "
         "Associations]\napplication/pdf=reader.desktop;\nimage/tiff=sorvia-host.desktop;\n\n[X]\na=b\n"},
        {"group added to a file without one", "[Default Applications]\ntext/plain=editor.desktop",
         "Added Associations", "sorvia-host.desktop;",
         "[Default Applications]\ntext/plain=editor.desktop\n\n[Added Associations]\n"
         "image/tiff=sorvia-host.desktop;\n"},
        {"missing file is created", "", "Default Applications", "lentara.desktop;",
         "[Default Applications]\nimage/tiff=lentara.desktop;\n"},
        {"duplicate lines of the type collapse into one",
         "[Default Applications]\nimage/tiff=a.desktop\nimage/tiff=b.desktop\n", "Default Applications",
         "lentara.desktop;", "[Default Applications]\nimage/tiff=lentara.desktop;\n"},
        {"removing a missing line changes nothing", "[Default Applications]\ntext/plain=e.desktop",
         "Default Applications", std::nullopt, "[Default Applications]\ntext/plain=e.desktop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempFolder folder("mimeapps");
        const auto file = folder.Path() / "config" / "mimeapps.list";
        // With an empty `before` the "config" folder is not made either, so that case also
        // requires WriteMimeApps to create the parent folder.
        if (!c.before.empty()) {
            std::filesystem::create_directories(file.parent_path());
            WriteFile(file, c.before);
        }
        std::string error;
        // Removing a line that is not there still counts as success. A failed case ends the whole
        // test here, so the later cases do not run.
        ASSERT_TRUE(desktop::WriteMimeApps(file, c.group, "image/tiff", c.value, &error)) << error;
        // Comparing whole files catches changes to the final newline too: the last case has none
        // and must not gain one.
        EXPECT_EQ(ReadFile(file), c.after);
        // After a removal the lookup has to give nullopt, which differs from an empty string.
        EXPECT_EQ(desktop::ReadMimeApps(file, c.group, "image/tiff"), c.value ? c.value : std::nullopt);
    }
}

TEST(MimeApps, UnreadableFileIsLeftAlone) {
    testsupport::TempFolder folder("mimeapps");
    // A folder where the file should be cannot be read as a list nor replaced.
    const auto file = folder.Path() / "mimeapps.list";
    std::filesystem::create_directories(file);
    std::string error;
    // Failure is reported twice, by the return value and by a text in `error`; callers may rely on
    // both.
    EXPECT_FALSE(
        desktop::WriteMimeApps(file, desktop::kDefaultApplications, "image/tiff", "x.desktop;", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(std::filesystem::is_directory(file));
}

TEST(MimeApps, DesktopIdLists) {
    // The space after a separator does not belong to the ID. The next check needs whole IDs to be
    // compared, since "ab.desktop" contains "b.desktop" as plain text.
    EXPECT_TRUE(desktop::ListHas("a.desktop; b.desktop;", "b.desktop"));
    EXPECT_FALSE(desktop::ListHas("ab.desktop;", "b.desktop"));
    // The result ends in a semicolon even when the input list did not, and an ID already present
    // is not added again.
    EXPECT_EQ(desktop::ListWith("a.desktop", "b.desktop"), "a.desktop;b.desktop;");
    EXPECT_EQ(desktop::ListWith("b.desktop;", "b.desktop"), "b.desktop;");
    EXPECT_EQ(desktop::ListWithout("a.desktop;b.desktop;", "a.desktop"), "b.desktop;");
    // Taking out the last ID leaves an empty string, not a lone semicolon.
    EXPECT_EQ(desktop::ListWithout("a.desktop;", "a.desktop"), "");
}

TEST(DesktopEntry, ExecArgumentsAndValuesAreQuoted) {
    // Each pair holds a path and its form in an Exec line. A plain path stays bare; a space, a
    // reserved character or a percent sign brings quotes. Inside them a backslash goes before each
    // quote, dollar, backtick and backslash, while a percent sign is doubled because a single one
    // starts a field code such as %f.
    const std::pair<const char*, const char*> args[] = {
        {"/usr/bin/lentara", "/usr/bin/lentara"},
        {"/opt/My Programs/lentara", "\"/opt/My Programs/lentara\""},
        {"/opt/a\"b$c`d\\e", "\"/opt/a\\\"b\\$c\\`d\\\\e\""},
        {"/opt/100%/x", "\"/opt/100%%/x\""},
    };
    for (const auto& [in, out] : args)
        EXPECT_EQ(desktop::QuoteExecArgument(in), out) << in;

    testsupport::TempFolder folder("entry");
    const auto file = folder.Path() / "apps" / "x.desktop";
    // The value holds two backslashes, as quoting a path with one would give, and the file must
    // hold four. The quotes and %f pass through unchanged, and the keys keep the order given.
    ASSERT_TRUE(desktop::WriteDesktopEntry(file, {{"Type", "Application"}, {"Exec", "\"/a b\\\\c\" %f"}}));
    // The Exec value's backslash is escaped once more by the file's own string rules.
    EXPECT_EQ(ReadFile(file), "[Desktop Entry]\nType=Application\nExec=\"/a b\\\\\\\\c\" %f\n");
}

} // namespace
