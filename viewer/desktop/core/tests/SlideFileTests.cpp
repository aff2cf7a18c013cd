/*
 * Checks how slide-list text and files are recognised. Text cases go straight to ParseSlideText,
 * which sets a local or internet flag and collects paths, while file cases go through
 * ReadSlideFile on entries made in a temporary folder. Both tests expect input without a usable
 * signature to come back as a plain result with its flags false.
 */
#include "lentara/SlideFile.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using namespace lentara;

TEST(SlideFile, ExtensionDecidesCaseSensitively) {
    EXPECT_TRUE(IsSlidePath("/x/show.sld"));
    EXPECT_FALSE(IsSlidePath("/x/show.SLD"));
    EXPECT_FALSE(IsSlidePath("/x/a.sld.d/page.tif")) << "\".sld\" inside the path is not the extension";
    EXPECT_FALSE(IsSlidePath("/x/my.sldfile.tif"));
}

TEST(SlideFile, SignatureAndPaths) {
    struct Case {
        const char* text;
        bool local, internet;
        // The first signature line is taken out and other non-empty lines stay in order, even
        // those before it. A second signature counts as a path, so "USPTOSLIDE\nZEPHLSLIDE\n"
        // gives one path, "ZEPHLSLIDE".
        std::vector<std::string> paths;
    } cases[] = {
        {"USPTOSLIDE\r\n/a.tif\r\n\r\n/b.tif\r\n/c.tif\r\n", true, false, {"/a.tif", "/b.tif", "/c.tif"}},
        {"ZEPHLSLIDE\n/a.tif", true, false, {"/a.tif"}},
        {"/before.tif\nZEPHLSLIDE\n/after.tif\n", true, false, {"/before.tif", "/after.tif"}},
        {"USPTOSLIDE\nZEPHLSLIDE\n", true, false, {"ZEPHLSLIDE"}},
        {"ZEPHSLIDE\nUSPTOSLIDE\n", false, true, {"USPTOSLIDE"}},
        {"ZEPHSLIDE_OLD\nhttp://x/a.tif\n", false, true, {"http://x/a.tif"}},
        {"usptoslide\n/a.tif\n", false, false, {"usptoslide", "/a.tif"}},
        {" USPTOSLIDE\n", false, false, {" USPTOSLIDE"}},
        {"", false, false, {}},
        {"USPTOSLIDE\n\n\n", true, false, {}},
    };
    for (const Case& c : cases) {
        const SlideList list = ParseSlideText(c.text);
        EXPECT_EQ(list.local, c.local) << c.text;
        EXPECT_EQ(list.internet, c.internet) << c.text;
        EXPECT_EQ(list.paths, c.paths) << c.text;
    }
}

TEST(SlideFile, UnreadableFifoBinaryAndHugeFilesGiveNoSignature) {
    testsupport::TempFolder dir("lentara-slide");
    const auto fifo = dir.Path() / "pipe.sld";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(ReadSlideFile(fifo).local) << "returns at once, no writer needed";
    EXPECT_FALSE(ReadSlideFile(dir.Path() / "missing.sld").local);
    EXPECT_FALSE(ReadSlideFile(dir.Path()).local);
    const auto binary = dir.Path() / "binary.sld";
    // The explicit length keeps the bytes after the leading zero, which would otherwise end the
    // string at once.
    testsupport::WriteFile(binary, std::string("\x00\xff\xfe\x01\nUSPTO\x00SLIDE\n", 16));
    EXPECT_FALSE(ReadSlideFile(binary).local);
    const auto huge = dir.Path() / "huge.sld";
    // The signature line adds 11 bytes to a body already at the limit, so a valid start does not
    // rescue an oversized file.
    testsupport::WriteFile(huge, "USPTOSLIDE\n" + std::string(kMaxSlideFileBytes, 'a'));
    EXPECT_FALSE(ReadSlideFile(huge).local);
    const auto good = dir.Path() / "good.sld";
    testsupport::WriteFile(good, "USPTOSLIDE\n/a.tif\n");
    EXPECT_TRUE(ReadSlideFile(good).local);
}

} // namespace
