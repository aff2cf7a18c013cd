/*
 * Exercises a component object end to end through RunRaskel, both with parameters stored as
 * numbered string properties and with parameters passed in one string. For each test the fixture
 * registers the library, creates the object and then installs a message sink and an event pump
 * that record what a call does. The tests judge a call by its return code, the text logged in test
 * mode and the pages found in the output file.
 */
#include "TestFolder.h"
#include "TiffFixtures.h"
#include "component/Component.h"
#include "desktop/Desktop.h"
#include "shell/CRaskelComponent.h"
#include "testing/RecordingMessageSink.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

class CountingPump : public desktop::EventPump {
public:
    void Pump() override { ++pumped; }
    int pumped = 0;
};

class ClsRaskel50Test : public ::testing::Test {
protected:
    // The settings variable is set before the library is registered, so the store path lies in a
    // temporary folder from the start. A failed assertion returns at once, leaving the sink and
    // pump uninstalled.
    void SetUp() override {
        ::setenv("SUITE_SETTINGS_DIR", (settings.Path() / "store").c_str(), 1);
        std::string error;
        ASSERT_EQ(component::RegisterLibrary(RASKEL50_LIBRARY, &error), 0) << error;
        ASSERT_TRUE(raskel.CreateDispatch(&error)) << error;
        desktop::SetMessageSink(&sink);
        desktop::SetEventPump(&pump);
    }
    // The sink and pump are members of the fixture, so the global pointers to them are cleared
    // before the members are destroyed.
    void TearDown() override {
        raskel.ReleaseDispatch();
        desktop::SetMessageSink(nullptr);
        desktop::SetEventPump(nullptr);
    }

    void Put(std::int32_t dispId, const std::string& value) {
        ASSERT_TRUE(raskel.Object().PutString(dispId, value));
    }

    fixtures::TestFolder settings;
    fixtures::TestFolder dir;
    CRaskelComponent raskel;
    desktop::RecordingMessageSink sink;
    CountingPump pump;
};

constexpr std::int32_t kFileIn = 0x40030000;
constexpr std::int32_t kFileOut = 0x40030001;
constexpr std::int32_t kFormatColors = 0x40030003;
constexpr std::int32_t kSizeImage = 0x40030005;
constexpr std::int32_t kTestMode = 0x40030014;
constexpr std::int32_t kDitherMethod = 0x40030015;

} // namespace

TEST_F(ClsRaskel50Test, EmptyCallOnFreshObjectHasNoInput) {
    EXPECT_EQ(raskel.RunRaskel(""), -1000);
    EXPECT_EQ(raskel.RunRaskel("   "), -1000);
    EXPECT_EQ(pump.pumped, 2);
}

TEST_F(ClsRaskel50Test, PropertiesAreStoredUnchanged) {
    // The ids run without a gap from 0x40030000 to 0x40030015, 22 in all, and the next one must be
    // refused.
    for (std::int32_t id = kFileIn; id <= kDitherMethod; ++id) {
        std::string value = "  value " + std::to_string(id) + " ";
        Put(id, value);
        EXPECT_EQ(raskel.Object().GetString(id), value);
    }
    EXPECT_FALSE(raskel.Object().PutString(kDitherMethod + 1, "x"));
}

TEST_F(ClsRaskel50Test, EmptyCallBuildsStringFromProperties) {
    Put(kFileIn, "a.tif");
    Put(kFileOut, "b.tif");
    // A value of blanks only counts as no size, so the logged Resize entry has neither width nor
    // height.
    Put(kSizeImage, "  ");
    Put(kFormatColors, "-8");
    Put(kTestMode, "1");
    ASSERT_EQ(raskel.RunRaskel(""), 0);
    ASSERT_EQ(sink.logged.size(), 1u);
    EXPECT_EQ(sink.logged[0],
              "Input File = a.tif\r\nOutput File = b.tif\r\nGraphics Format = \r\nCompression = \r\n"
              "Save = Overwrite\r\nResize = Width:    Height: \r\nColor Reduction = Gray\r\n");

    // A non-empty string alone counts.
    EXPECT_EQ(raskel.RunRaskel("out=c.tif"), -1000);
    // The input name stored above is still set, yet a string without in= ends with -1000 and logs
    // nothing.
    EXPECT_EQ(sink.logged.size(), 1u);
}

TEST_F(ClsRaskel50Test, MergeStringsJoinAndCountPages) {
    // Five single-page G4 files as the image server sends them, joined the way the patent search
    // program does: count an old output, then append one page per call.
    std::vector<fixtures::Page> pages;
    for (int n = 1; n <= 5; ++n) {
        // Each page has its box elsewhere, at (40, 30) on the first and (200, 150) on the fifth,
        // so pages joined in the wrong order would not match.
        pages.push_back(fixtures::MarkedPage(850, 1100, 40 * n, 30 * n, 25, 25));
        fixtures::WriteTiff(dir / ("123--" + std::to_string(n) + ".tif"), {pages.back()});
    }
    std::string out = dir / "123-FULL.tif";
    char buffer[1024];
    std::snprintf(buffer, sizeof buffer, "in=%s;out=info_p", out.c_str());
    EXPECT_LT(raskel.RunRaskel(buffer), 1);

    for (int n = 1; n <= 5; ++n) {
        std::string page = dir / ("123--" + std::to_string(n) + ".tif");
        // The blank before out and the one after format must be tolerated. The save=1 item is what
        // makes each call append.
        std::snprintf(buffer, sizeof buffer, "in=%s;pages=%d; out=%s;save=1;format =tif/14;", page.c_str(), 5,
                      out.c_str());
        ASSERT_EQ(raskel.RunRaskel(buffer), 0) << n;
    }
    std::snprintf(buffer, sizeof buffer, "in=%s;out=info_p", out.c_str());
    EXPECT_EQ(raskel.RunRaskel(buffer), 5);

    for (int i = 0; i < 5; ++i) {
        fixtures::Page read = fixtures::ReadPage(out, i);
        EXPECT_TRUE(fixtures::SamePixels(read, pages[static_cast<std::size_t>(i)])) << i;
        EXPECT_EQ(read.compression, COMPRESSION_CCITTFAX4);
        EXPECT_FLOAT_EQ(read.xres, 200);
    }
}
