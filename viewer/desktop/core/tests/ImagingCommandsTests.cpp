// The Imaging commands without a window: what each runs on every depth, the dialog texts, and how
// results enter the view's one level of undo.
#include "TiffFixture.h"
#include "lentara/ImagingCommands.h"
#include "lentara/ViewSession.h"
#include "raster/Effects.h"
#include "testing/RecordingMessageSink.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

using namespace lentara;
namespace fs = std::filesystem;

// A small image of each depth with structure in both directions (so a turn or flip that goes
// wrong shows): 1-bit, grey, palette, RGB.
raster::Image Fixture(int depth) {
    // The sides differ, so a transform that fails to swap them is noticed, and neither is a
    // multiple of 8, so 1-bit rows end within a byte.
    const int w = 13, h = 7;
    raster::Image img;
    // 88 is not a bit count but this file's mark for an 8-bit image with a colour palette; plain 8
    // keeps the palette it is allocated with.
    img.Allocate(w, h, depth == 88 ? 8 : depth);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            switch (depth) {
            case 1:
                img.Set(x, y, (x * 3 + y * 5) % 7 < 3);
                break;
            case 8:
            case 88:
                // The mask keeps the value a valid index: at (12, 6) the sum is 228 + 222 = 450,
                // stored as 194.
                img.Set(x, y, (x * 19 + y * 37) & 0xFF);
                break;
            default:
                // No channel spills into the next one: at (12, 6) red is 228, green 186 and blue
                // 198, all below 256.
                img.Set(x, y, std::uint32_t(x * 19) << 16 | std::uint32_t(y * 31) << 8 | ((x + y) * 11));
            }
        }
    // No entry is grey by accident of order: index 100 becomes (100, 155, 44), the blue 300 having
    // wrapped at 256. An operation that treats indices as grey levels therefore gives wrong
    // colours.
    if (depth == 88)
        for (int i = 0; i < 256; ++i)
            img.Palette()[i] = {std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i * 3)};
    // The two resolutions differ so that a quarter turn which forgets to exchange them can be
    // seen.
    img.resolution = {200, 100, raster::ResolutionUnit::Inch};
    return img;
}

// Turns a pixel into 0xRRGGBB whatever the depth, so that images of different depths can be
// compared. A set bit is white in a 1-bit image, an 8-bit value goes through the palette, and a
// 24-bit value is in this form already.
std::uint32_t Colour(const raster::Image& img, int x, int y) {
    const std::uint32_t v = img.Get(x, y);
    if (img.Bits() == 1)
        return v ? 0xFFFFFF : 0;
    if (img.Bits() == 8) {
        const raster::Rgb c = img.Palette()[v];
        return std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b;
    }
    return v;
}

// Compares size, depth and visible colours. Two palettes with a different order still match if the
// pixels look the same, and the resolution is not looked at.
bool SamePixels(const raster::Image& a, const raster::Image& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height() || a.Bits() != b.Bits())
        return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (Colour(a, x, y) != Colour(b, x, y))
                return false;
    return true;
}

const int kDepths[] = {1, 8, 88, 24};

TEST(ImagingCommandTable, DialogTextsAndIdsAreThoseOfTheMenu) {
    struct Row {
        int id;
        const char* caption;
        const char* ok;
        const char* button2;
    } rows[] = {
        {ID_MOSAIC, "Feature----------Mosaic", "Apply", "Mosaic??"},
        {ID_ROTATE_ANGLE, "Feature----------Rotate", "Rotate", "Help"},
        {ID_COLOR_DEPTH, "Feature----------Color Resolution", "Color Res", "Help"},
        {ID_STAMP, "Feature----------Stamp", "Emboss", "Help"},
        {ID_GAMMA, "Feature----------Gamma Correct", "Gamma", "Help"},
        {ID_BRIGHTNESS, "Feature----------Brightness", "Bright", "Help"},
    };
    // The lookup is asserted before the fields are read, because FindImagingCommand returns null
    // for an id without a command.
    for (const Row& r : rows) {
        const ImagingCommand* c = FindImagingCommand(r.id);
        ASSERT_NE(c, nullptr) << r.caption;
        EXPECT_EQ(DialogCaption(*c), r.caption);
        EXPECT_EQ(c->okText, r.ok);
        EXPECT_EQ(c->button2, r.button2);
    }
    std::set<int> ids;
    for (const ImagingCommand& c : ImagingCommands()) {
        // insert reports false in `second` when the id is already in the set, so a number used by
        // two commands fails here.
        EXPECT_TRUE(ids.insert(c.id).second) << c.id;
        // Every dialog command has a caption; every direct one none.
        const bool captioned = c.dialog != ImagingDialog::None && c.dialog != ImagingDialog::Colour;
        EXPECT_EQ(!c.feature.empty(), captioned) << c.menuText;
        // Checked in both directions: a Level dialog without a level fails, and so does a level
        // for a command that has another dialog or none.
        EXPECT_EQ(LevelFor(c.id).has_value(), c.dialog == ImagingDialog::Level) << c.menuText;
    }
    EXPECT_EQ(FindImagingCommand(ID_CANCEL_TOOL), nullptr) << "no command behind Cancel Tool";
}

TEST(ImagingCommandTable, EveryCommandRunsOnEveryDepthWithItsInitialValues) {
    for (const ImagingCommand& c : ImagingCommands()) {
        // Pasting needs a piece that ImagingValues from InitialValues does not bring along here;
        // PasteImage has its own test below. Commands reported as not available are passed over.
        if (c.id == ID_PASTE_REGION || !ImagingAvailable(c.id))
            continue;
        for (int depth : kDepths) {
            // A fresh image for each run, so that the depth left by one command does not become
            // the input of the next.
            raster::Image image = Fixture(depth);
            const ImagingValues v = InitialValues(c, image);
            EXPECT_EQ(ApplyImaging(c.id, v, image), raster::kOk) << c.menuText << " on " << depth;
            EXPECT_FALSE(image.Empty());
            // The fixture starts with 200 by 100, so x is 100 after an exchange. The comparison
            // works both ways: the two quarter turns must exchange the values and the other
            // commands must not.
            EXPECT_EQ(image.resolution.x == 100, c.id == ID_ROTATE_90 || c.id == ID_ROTATE_270)
                << c.menuText << ": the resolution follows the turn";
        }
    }
}

// Describes each transform backwards, from a result pixel to its source, so that every result
// pixel is checked and none can be left unwritten unnoticed.
TEST(ImagingCommandTable, TransformsMovePixelsExactlyOnEveryDepth) {
    struct Case {
        int id;
        bool swapped;
        // Where the result's pixel (x, y) comes from, for a source of w x h.
        std::function<std::pair<int, int>(int x, int y, int w, int h)> from;
    } cases[] = {
        {ID_FLIP, false,
         [](int x, int y, int, int h) {
             // With h = 7, result row 0 comes from source row 6; the column stays.
             return std::pair{x, h - 1 - y};
         }},
        {ID_REVERSE, false,
         [](int x, int y, int w, int) {
             return std::pair{w - 1 - x, y};
         }},
        {ID_ROTATE_90, true,
         [](int x, int y, int, int h) {
             // A clockwise turn. A 13 x 7 source gives 7 x 13, and the result's top left (0, 0)
             // comes from (0, 6), the source's bottom left.
             return std::pair{y, h - 1 - x};
         }},
        {ID_ROTATE_180, false,
         [](int x, int y, int w, int h) {
             return std::pair{w - 1 - x, h - 1 - y};
         }},
        {ID_ROTATE_270, true,
         [](int x, int y, int w, int) {
             // The turn the other way: the result's top left comes from (12, 0), the source's top
             // right.
             return std::pair{w - 1 - y, x};
         }},
    };
    for (const Case& c : cases)
        for (int depth : kDepths) {
            const raster::Image source = Fixture(depth);
            raster::Image image = source;
            ASSERT_EQ(ApplyImaging(c.id, {}, image), raster::kOk);
            // Size and depth are asserted before the pixel loop, because a wrong size would send
            // the mapped coordinates outside the source.
            ASSERT_EQ(image.Width(), c.swapped ? source.Height() : source.Width());
            ASSERT_EQ(image.Bits(), source.Bits());
            for (int y = 0; y < image.Height(); ++y)
                for (int x = 0; x < image.Width(); ++x) {
                    const auto [sx, sy] = c.from(x, y, source.Width(), source.Height());
                    ASSERT_EQ(Colour(image, x, y), Colour(source, sx, sy)) << c.id << " depth " << depth;
                }
        }
}

TEST(ImagingCommandTable, DepthChangesKeepWhatTheTargetHolds) {
    // The fill rows show when a page has to grow deeper: black fits a 1-bit page and (90, 90, 90)
    // an 8-bit grey one, but red turns a 1-bit page into 24 bits. The 4-bit choice is held as 8
    // bits per pixel with a short palette, so its expected depth is 8.
    struct Case {
        int source;
        int id;
        Depth depth;
        raster::Rgb colour;
        int bits;
        bool grey;
    } cases[] = {
        {24, ID_GRAYSCALE, {}, {}, 8, true},
        {1, ID_GRAYSCALE, {}, {}, 8, true},
        {88, ID_COLOR_DEPTH, Depth::Bits1, {}, 1, false},
        {24, ID_COLOR_DEPTH, Depth::Bits4, {}, 8, false},
        {1, ID_COLOR_DEPTH, Depth::Bits24, {}, 24, false},
        {1, ID_FILL, {}, {0, 0, 0}, 1, false},
        {8, ID_FILL, {}, {90, 90, 90}, 8, true},
        {1, ID_FILL, {}, {255, 0, 0}, 24, false},
        {24, ID_HALFTONE_PRINT, {}, {}, 1, false},
    };
    for (const Case& c : cases) {
        raster::Image image = Fixture(c.source);
        ImagingValues v = InitialValues(*FindImagingCommand(c.id), image);
        // Set for every row, including commands that take neither value; those rows carry empty
        // ones.
        v.depth = c.depth;
        v.colour = c.colour;
        ASSERT_EQ(ApplyImaging(c.id, v, image), raster::kOk) << c.id;
        EXPECT_EQ(image.Bits(), c.bits) << c.id;
        // `grey` has a meaning only for 8-bit results; the other rows hold false there and are not
        // checked for it.
        if (c.bits == 8) {
            EXPECT_EQ(image.IsGrey(), c.grey) << c.id;
        }
        if (c.depth == Depth::Bits4) {
            EXPECT_LE(image.PaletteSize(), 16);
        }
        // One pixel inside the page stands for the fill. For (90, 90, 90) the expected value is
        // 0x5A5A5A, even on a page that stores it as a grey index.
        if (c.id == ID_FILL) {
            EXPECT_EQ(Colour(image, 5, 3),
                      std::uint32_t{c.colour.r} << 16 | std::uint32_t{c.colour.g} << 8 | c.colour.b);
        }
    }
    // 1 bit to 24 keeps every pixel's colour.
    raster::Image image = Fixture(1);
    ImagingValues v;
    v.depth = Depth::Bits24;
    ASSERT_EQ(ApplyImaging(ID_COLOR_DEPTH, v, image), raster::kOk);
    // Fixture gives the same pixels on each call, so a second one serves as the untouched
    // original.
    raster::Image expected = Fixture(1);
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            ASSERT_EQ(Colour(image, x, y), Colour(expected, x, y));
}

TEST(ImagingCommandTable, PastedPiecesKeepThePageDepthWhenTheyFit) {
    // The depth depends on page and piece together. Mid grey lifts a 1-bit page to 8 bits and red
    // to 24, while 0x404040 stays at 8 on a grey page. On the palette page it leads to 24: that
    // palette has no such entry, as its red 64 comes with green 191.
    struct Case {
        int page;
        std::uint32_t pieceColour; // RGB piece of one colour
        int bits;
    } cases[] = {
        {1, 0x000000, 1}, {1, 0x808080, 8}, {1, 0xFF0000, 24}, {8, 0x404040, 8}, {88, 0x404040, 24},
    };
    for (const Case& c : cases) {
        raster::Image page = Fixture(c.page);
        raster::Image piece;
        ASSERT_TRUE(piece.Allocate(4, 3, 24));
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                piece.Set(x, y, c.pieceColour);
        // Copied before the paste, because the page may change its depth in place; the checks
        // below compare colours, not stored values.
        const raster::Image before = page;
        // Hanging over the right edge: clipped there.
        ASSERT_EQ(PasteImage(page, piece, page.Width() - 2, 1), raster::kOk);
        EXPECT_EQ(page.Bits(), c.bits) << c.page << " " << c.pieceColour;
        // The 4 x 3 piece is placed at (11, 1) on a page 13 wide, so it covers columns 11 and 12
        // and rows 1 to 3. (12, 3) is the last covered corner, and (10, 1) and (12, 4) are its
        // nearest untouched neighbours.
        EXPECT_EQ(Colour(page, page.Width() - 1, 3), c.pieceColour);
        EXPECT_EQ(Colour(page, page.Width() - 3, 1), Colour(before, page.Width() - 3, 1))
            << "left of the piece";
        EXPECT_EQ(Colour(page, page.Width() - 1, 4), Colour(before, page.Width() - 1, 4))
            << "below the piece";
    }
}

// Runs commands through a ViewSession with a real document open, so that undo, messages and page
// changes are tested together with the pixels.
class ImagingSessionTest : public testing::Test {
protected:
    void SetUp() override {
        desktop::SetMessageSink(&m_messages);
        viewertest::WriteTiff(Path("three.tif"), viewertest::kG4, 3, 60, 40);
        // A fatal failure in SetUp makes gtest skip the test body, so no test works on a view
        // without a document.
        ASSERT_TRUE(m_view.OpenDocument(Path("three.tif")));
    }
    void TearDown() override { desktop::SetMessageSink(nullptr); }
    fs::path Path(const std::string& name) const { return m_dir.Path() / name; }
    // Acts like a dialog confirmed with the values it opened with. The id must belong to a command
    // in the table, since the lookup result is used without a check.
    RunResult Run(int id) {
        return RunImagingCommand(m_view, id, InitialValues(*FindImagingCommand(id), m_view.Shown()));
    }
    struct State {
        bool undo, redo, original;
        // The defaulted comparison lets a whole state be checked with one EXPECT_EQ.
        friend bool operator==(const State&, const State&) = default;
    };
    State Flags() const { return {m_view.CanUndo(), m_view.CanRedo(), m_view.CanOriginal()}; }

    testsupport::TempFolder m_dir{"lentara-imaging"};
    desktop::RecordingMessageSink m_messages;
    // Has to stand before m_view, which is built from it: members are constructed in this order
    // and destroyed in reverse.
    LentaraPreferences m_prefs;
    ViewSession m_view{m_prefs};
};

// Each step, the image it must leave shown (by what was shown after earlier steps) and the
// enabling of Undo, Redo and Original.
TEST_F(ImagingSessionTest, UndoTable) {
    // Holds the images that later steps refer to by index. The steps build on each other, so
    // moving or inserting one changes the meaning of those after it.
    std::vector<raster::Image> seen{m_view.Shown()}; // 0: as loaded
    auto rotate = [&] { EXPECT_EQ(Run(ID_ROTATE_90), RunResult::Changed); };
    auto invert = [&] { EXPECT_EQ(Run(ID_INVERT), RunResult::Changed); };
    // A dialog that was cancelled runs nothing; one confirmed without a change gives an equal image.
    auto cancel = [&] {};
    // The result Unchanged must not enter the undo level. If it did, the next undo would show the
    // rotated image again and not the page as loaded.
    auto unchanged = [&] { EXPECT_EQ(Run(ID_BRIGHTNESS), RunResult::Unchanged); };
    // A view change alone enables Original but neither Undo nor Redo, as the "zoom alone" step
    // shows.
    auto zoom = [&] { m_view.MarkViewChanged(); };
    auto undo = [&] { m_view.Undo(); };
    auto redo = [&] { m_view.Redo(); };
    auto original = [&] { m_view.Original(); };
    auto next = [&] { m_view.Next(); };
    auto grey = [&] { EXPECT_EQ(Run(ID_GRAYSCALE), RunResult::Changed); }; // 1-bit page to grey
    // "undo one level" expects image 1, the rotated page, and not the page as loaded: the
    // inversion replaced the rotation's level. Original leaves no undo or redo behind, and a page
    // change clears all three commands.
    struct Step {
        const char* name;
        std::function<void()> act;
        int shows; // index into `seen`, or -1 for a new image recorded as the next index
        State state;
    } steps[] = {
        {"rotate", rotate, -1, {true, false, true}}, // 1
        {"cancel", cancel, 1, {true, false, true}},
        {"unchanged", unchanged, 1, {true, false, true}},
        {"undo after cancel", undo, 0, {false, true, true}}, // the rotation's undo level survived
        {"redo", redo, 1, {true, false, true}},
        {"zoom", zoom, 1, {true, false, true}},
        {"undo after zoom", undo, 0, {false, true, true}},
        {"redo again", redo, 1, {true, false, true}},
        {"invert", invert, -1, {true, false, true}}, // 2
        {"undo one level", undo, 1, {false, true, true}},
        {"original", original, 0, {false, false, false}},
        {"zoom alone", zoom, 0, {false, false, true}},
        {"original resets zoom", original, 0, {false, false, false}},
        {"grey", grey, -1, {true, false, true}},          // 3
        {"page change", next, -1, {false, false, false}}, // 4: page 2 as loaded
        {"undo after page change", undo, 4, {false, false, false}},
    };
    for (const Step& s : steps) {
        s.act();
        // A new image must differ from the one recorded last, which need not be the one shown just
        // before: "grey" is compared with the inverted image 2. Without this check a command that
        // does nothing would pass.
        if (s.shows < 0) {
            seen.push_back(m_view.Shown());
            EXPECT_FALSE(SamePixels(seen.back(), seen[seen.size() - 2])) << s.name;
        } else {
            EXPECT_TRUE(SamePixels(m_view.Shown(), seen[static_cast<std::size_t>(s.shows)])) << s.name;
        }
        EXPECT_EQ(Flags(), s.state) << s.name;
    }
    EXPECT_TRUE(m_messages.shown.empty());
}

TEST_F(ImagingSessionTest, UndoAfterATurnRestoresTheSizeAndSaysTheSizeChanged) {
    const raster::Image before = m_view.Shown();
    ASSERT_EQ(Run(ID_ROTATE_90), RunResult::Changed);
    EXPECT_TRUE(m_view.SizeChanged());
    // The page is 60 by 40 and becomes 40 by 60.
    EXPECT_EQ(m_view.Shown().Width(), before.Height());
    m_view.Undo();
    EXPECT_EQ(m_view.Shown().Width(), before.Width());
    EXPECT_TRUE(SamePixels(m_view.Shown(), before));
    // An inversion keeps the size, so the flag must drop again; it tells of the latest change and
    // does not stay set from the turn.
    ASSERT_EQ(Run(ID_INVERT), RunResult::Changed);
    EXPECT_FALSE(m_view.SizeChanged());
}

TEST_F(ImagingSessionTest, AResultPastTheSizeCapIsRefusedAndChangesNothing) {
    // Gives the session an undo level, so the refusals below have something they could wrongly
    // discard.
    ASSERT_EQ(Run(ID_INVERT), RunResult::Changed);
    const raster::Image shown = m_view.Shown();
    const unsigned version = m_view.ShownVersion();
    for (int id : {ID_RESIZE, ID_RESAMPLE}) {
        ImagingValues v = InitialValues(*FindImagingCommand(id), shown);
        // One pixel past the side limit, an area of 40,000,000,000 pixels that no longer fits 32
        // bits, and an empty width.
        for (auto [w, h] : {std::pair{raster::kMaxSide + 1, 10}, std::pair{200000, 200000}, std::pair{0, 10}}) {
            v.width = w;
            v.height = h;
            EXPECT_EQ(RunImagingCommand(m_view, id, v), RunResult::Failed) << id << ": " << w << "x" << h;
        }
    }
    EXPECT_TRUE(SamePixels(m_view.Shown(), shown));
    EXPECT_EQ(m_view.ShownVersion(), version);
    EXPECT_EQ(Flags(), (State{true, false, true})) << "the inversion's undo level is kept";
    // Two commands with three sizes each give one message per refusal. Index 1 is the resize to
    // 200000 x 200000, which is reported as a lack of memory.
    ASSERT_EQ(m_messages.shown.size(), 6u);
    EXPECT_EQ(m_messages.shown[1].text, FailureMessage(raster::kNoMemory));
    m_view.Undo();
    // The undo must still lead back to the page before the inversion, so it has to look different
    // from the inverted one.
    EXPECT_FALSE(SamePixels(m_view.Shown(), shown));
}

TEST(ImagingFindEdges, AFailedFilterIsAnErrorAndLeavesThePage) {
    // A 1-bit page whose grey levels would pass the size cap: the filter cannot run, and the
    // command reports that instead of counting the page as changed.
    raster::Image page;
    // At one byte per pixel this height passes the byte limit by up to 64 rows, while at one bit
    // per pixel the page needs about an eighth of that and can be allocated.
    const int height = static_cast<int>(raster::kMaxImageBytes / raster::kMaxSide) + 64;
    ASSERT_TRUE(page.Allocate(raster::kMaxSide, height, 1));
    page.Set(7, 5, 1);
    EXPECT_EQ(ApplyImaging(ID_FIND_EDGES, {}, page), raster::kNoMemory);
    // The depth must still be 1: the grey step inside the filter must not remain on the page when
    // it fails.
    EXPECT_EQ(page.Bits(), 1);
    // One set pixel and its clear neighbour show that the content is unchanged too; edge detection
    // would have altered the surroundings of a lone dot.
    EXPECT_EQ(page.Get(7, 5), 1u);
    EXPECT_EQ(page.Get(8, 5), 0u);
}

} // namespace
