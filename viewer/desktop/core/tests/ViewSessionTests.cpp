/*
 * Drives a ViewSession without a window, from opening a file through paging, playing, editing and
 * saving. The fixture writes small TIFFs into a temporary folder and routes user messages into a
 * recording sink, so a test can compare the status text, the image shown and the messages after
 * each command. Image widths differ between pages and files, which lets a width tell which image
 * is on show. State carries over between the commands of one test, so the order of calls matters.
 * The last test checks the save-format choices without a session.
 */
#include "TiffFixture.h"
#include "lentara/ViewSession.h"
#include "raster/ImageLibrary.h"
#include "testing/RecordingMessageSink.h"
#include "testing/RunCommand.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <functional>

namespace {

using namespace lentara;
namespace fs = std::filesystem;

// A one-page bilevel TIFF header declaring width x height over 16 bytes of data.
std::string HugeHeaderTiff(std::uint32_t width, std::uint32_t height) {
    std::string b = "II*";
    b.push_back('\0');
    // Writes the low byte first, as the "II" byte order demands. With u32 built on it, 1000000
    // (0x000F4240) becomes 40 42 0F 00.
    auto u16 = [&](unsigned v) { b.push_back(char(v & 255)), b.push_back(char(v >> 8)); };
    auto u32 = [&](std::uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
    u32(8);
    // Must equal the number of entry() calls below, because both the stored count and the data
    // offset depend on it.
    const int entries = 8;
    u16(entries);
    // Offset of the pixel data: 8 header bytes, 2 for the entry count, 8 * 12 for the entries and
    // 4 for the next-directory offset, so 110. The finished file is 126 bytes long whatever size
    // it declares.
    const std::uint32_t data = 8 + 2 + entries * 12 + 4;
    auto entry = [&](unsigned tag, unsigned type, std::uint32_t value) {
        u16(tag), u16(type), u32(1);
        // Each value field takes four bytes. A 16-bit value fills the first two and needs two
        // bytes of padding, or the following entries would shift.
        type == 3 ? (u16(value), u16(0)) : u32(value);
    };
    // TIFF wants the entries in ascending tag order, so a new one has to go in at its sorted
    // place.
    entry(256, 4, width);
    entry(257, 4, height);
    entry(258, 3, 1);
    entry(259, 3, 1);
    entry(262, 3, 0);
    entry(273, 4, data);
    entry(278, 4, height);
    entry(279, 4, 16);
    // A next-directory offset of zero ends the chain, which makes this a one-page file.
    u32(0);
    b.append(16, '\x55');
    return b;
}

class ViewSessionTest : public testing::Test {
protected:
    // The pages of three.tif are 64, 65 and 66 pixels wide, one.tif is 40 and two.tif is 50. Tests
    // rely on these widths to identify what is shown.
    void SetUp() override {
        desktop::SetMessageSink(&m_messages);
        viewertest::WriteTiff(Path("three.tif"), viewertest::kG4, 3);
        viewertest::WriteTiff(Path("one.tif"), viewertest::kG4, 1, 40, 20);
        viewertest::WriteTiff(Path("two.tif"), viewertest::kG4, 1, 50, 20);
    }
    // The sink is a member of the fixture, so the global pointer has to be dropped before the
    // fixture is destroyed.
    void TearDown() override { desktop::SetMessageSink(nullptr); }
    fs::path Path(const std::string& name) const { return m_dir.Path() / name; }
    std::vector<std::string> Messages() const {
        std::vector<std::string> texts;
        for (const auto& r : m_messages.shown)
            texts.push_back(r.text);
        return texts;
    }

    testsupport::TempFolder m_dir{"lentara-view"};
    desktop::RecordingMessageSink m_messages;
    LentaraPreferences m_prefs;
    // Declared after m_prefs because members are built in declaration order and the session takes
    // the preferences in its constructor.
    ViewSession m_view{m_prefs};
};

TEST_F(ViewSessionTest, PagesThroughAMultiPageFileWithThePartTexts) {
    ASSERT_TRUE(m_view.OpenDocument(Path("three.tif")));
    // The slash form belongs to a freshly opened file. After a move the text reads "Page 2 of 3",
    // and coming back to page 1 gives "Page 1 of 3", not the opening text.
    EXPECT_EQ(m_view.Status(), "Page 1/3");
    EXPECT_EQ(m_view.Shown().Width(), 64);
    EXPECT_FALSE(m_view.CanPrevious());
    EXPECT_TRUE(m_view.CanNext() && m_view.CanGoTo() && m_view.CanPlay());
    m_view.Next();
    EXPECT_EQ(m_view.Status(), "Page 2 of 3");
    EXPECT_EQ(m_view.Shown().Width(), 65);
    m_view.Last();
    EXPECT_EQ(m_view.Status(), "Page 3 of 3");
    EXPECT_FALSE(m_view.CanNext());
    // Next on the last page does nothing and shows no message, which the single message expected
    // at the end confirms.
    m_view.Next();
    EXPECT_EQ(m_view.CurrentPage(), 3);
    m_view.Previous();
    EXPECT_EQ(m_view.Status(), "Page 2 of 3");
    EXPECT_TRUE(m_view.GoTo(1));
    EXPECT_EQ(m_view.Status(), "Page 1 of 3");
    // A page past the end is refused with a message, while zero and negative numbers are refused
    // silently. Three refusals therefore leave one message.
    EXPECT_FALSE(m_view.GoTo(4));
    EXPECT_FALSE(m_view.GoTo(0));
    EXPECT_FALSE(m_view.GoTo(-2));
    EXPECT_EQ(m_view.CurrentPage(), 1);
    EXPECT_EQ(Messages(), std::vector<std::string>{std::string(kPageExceedsMessage)});
}

// The window opens a file with its page count left for later: page 1 shows at once with an
// empty status, and the count gives "Page 1/3". Every command that needs the count runs it first.
TEST_F(ViewSessionTest, PageCountLeftForLater) {
    ASSERT_TRUE(m_view.OpenDocument(Path("three.tif"), raster::PageCounting::Later));
    EXPECT_TRUE(m_view.HasImage());
    EXPECT_TRUE(m_view.PagesPending());
    EXPECT_EQ(m_view.Status(), "");
    // While the count is pending the session behaves as if more pages may follow, so these
    // commands stay enabled.
    EXPECT_TRUE(m_view.CanNext() && m_view.CanGoTo() && m_view.CanPlay() && m_view.SavesAllPages());
    EXPECT_TRUE(m_view.CountPages());
    EXPECT_EQ(m_view.Status(), "Page 1/3");
    EXPECT_EQ(m_view.PageCount(), 3);
    // The count runs once per opened file; with nothing pending the call returns false.
    EXPECT_FALSE(m_view.CountPages());

    const struct {
        const char* name;
        std::function<void(ViewSession&)> command;
        // A refused Go To still runs the count, so its status is the opening text "Page 1/3" and
        // not the "of" form that a move leaves.
        std::string status;
        std::vector<std::string> messages;
    } cases[] = {
        {"Last", [](ViewSession& v) { v.Last(); }, "Page 3 of 3", {}},
        {"Go To the last page", [](ViewSession& v) { v.GoTo(3); }, "Page 3 of 3", {}},
        {"Go To past the end",
         [](ViewSession& v) { v.GoTo(4); },
         "Page 1/3",
         {std::string(kPageExceedsMessage)}},
        {"Play to the end",
         [](ViewSession& v) {
             v.StartPlay();
             // PlayStep returns false on the step that goes back to page 1, which ends the loop
             // and explains the expected "Page 1 of 3".
             while (v.PlayStep()) {
             }
         },
         "Page 1 of 3",
         {}},
        {"Image Info",
         [](ViewSession& v) {
             ViewSession::FileInformation info;
             ASSERT_TRUE(v.Describe(info));
             EXPECT_EQ(info.positionOf, 3);
         },
         "Page 1/3",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_messages.shown.clear();
        ASSERT_TRUE(m_view.OpenDocument(Path("three.tif"), raster::PageCounting::Later));
        c.command(m_view);
        EXPECT_FALSE(m_view.PagesPending());
        EXPECT_EQ(m_view.Status(), c.status);
        EXPECT_EQ(Messages(), c.messages);
    }

    // A single page has nothing left to count.
    ASSERT_TRUE(m_view.OpenDocument(Path("one.tif"), raster::PageCounting::Later));
    EXPECT_FALSE(m_view.PagesPending());
    EXPECT_EQ(m_view.Status(), "Showing 1/1");
}

TEST_F(ViewSessionTest, SlideFiles) {
    // The upper-case extension is not a slide extension, so this copy must open as an ordinary
    // three-page TIFF.
    testsupport::WriteFile(Path("tiff-named.SLD"), testsupport::ReadFile(Path("three.tif")));
    const std::string local = "USPTOSLIDE\r\n" + Path("one.tif").string() + "\r\n\r\n" +
                              Path("two.tif").string() + "\r\n" + Path("three.tif").string() + "\r\n";
    struct Case {
        // An empty text means the file already exists and must not be overwritten, as with
        // tiff-named.SLD.
        std::string name, text;
        bool opens;
        std::string status, message;
    } cases[] = {
        {"local.sld", local, true, "Showing 1/3", ""},
        {"web.sld", "ZEPHSLIDE\n" + Path("one.tif").string(), false, "", std::string(kInternetSlideMessage)},
        {"none.sld", Path("one.tif").string(), false, "", std::string(kInternetSlideMessage)},
        {"empty.sld", "ZEPHLSLIDE\r\n\r\n", false, "", std::string(kProblemMessage)},
        {"missing-first.sld", "ZEPHLSLIDE\n" + Path("nothing.tif").string(), false, "",
         std::string(kProblemMessage)},
        {"binary.sld", std::string("\0\x01\xff\nZEPH\0", 9), false, "", std::string(kInternetSlideMessage)},
        {"tiff-named.SLD", "", true, "Page 1/3", ""},
    };
    for (const Case& c : cases) {
        m_messages.shown.clear();
        if (!c.text.empty())
            testsupport::WriteFile(Path(c.name), c.text);
        EXPECT_EQ(m_view.OpenDocument(Path(c.name)), c.opens) << c.name;
        // The cases share one session. The empty status expected for web.sld, right after
        // local.sld showed "Showing 1/3", proves that a failed open also clears the previous
        // document's status.
        EXPECT_EQ(m_view.Status(), c.status) << c.name;
        const std::vector<std::string> expected =
            c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message};
        EXPECT_EQ(Messages(), expected) << c.name;
    }
    // Opening a pipe for reading normally waits for a writer. None exists here, so a session that
    // waited would hang the test.
    ASSERT_EQ(::mkfifo(Path("fifo.sld").c_str(), 0600), 0);
    EXPECT_FALSE(m_view.OpenDocument(Path("fifo.sld")));
}

TEST_F(ViewSessionTest, SlideListStepsAndPlays) {
    testsupport::WriteFile(Path("show.sld"), "USPTOSLIDE\n" + Path("one.tif").string() + "\n\n" +
                                                 Path("two.tif").string() + "\n" +
                                                 Path("three.tif").string() + "\n");
    ASSERT_TRUE(m_view.OpenDocument(Path("show.sld")));
    EXPECT_EQ(m_view.Status(), "Showing 1/3");
    // Go To works on page numbers, so it stays off for a slide list.
    EXPECT_FALSE(m_view.CanGoTo());
    m_view.Next();
    EXPECT_EQ(m_view.Status(), "Slide:2/3");
    EXPECT_EQ(m_view.Shown().Width(), 50);
    m_view.Next();
    EXPECT_EQ(m_view.Status(), "Slide:3/3");
    // The third slide is the three-page file, yet Next is off: the list steps from file to file,
    // not through the pages inside one.
    EXPECT_FALSE(m_view.CanNext() || m_view.CanPlay());
    m_view.Next();
    EXPECT_EQ(m_view.Status(), "Slide:3/3");
    m_view.First();
    EXPECT_EQ(m_view.Status(), "Slide:1/3");
    // From slide 1 of 3, two steps return true for slides 2 and 3. The third returns false, goes
    // back to slide 1 and stops the run.
    m_view.StartPlay();
    EXPECT_TRUE(m_view.PlayStep());
    EXPECT_EQ(m_view.Status(), "Slide:2/3");
    EXPECT_TRUE(m_view.PlayStep());
    EXPECT_FALSE(m_view.PlayStep());
    EXPECT_EQ(m_view.Status(), "Slide:1/3");
    EXPECT_FALSE(m_view.IsRunning());

    // A slide that is gone: the message, and the list stays on the slide it showed.
    fs::remove(Path("two.tif"));
    m_view.Next();
    EXPECT_EQ(m_view.Status(), "Slide:1/3");
    // SlideIndex counts from zero, while the status text counts from one.
    EXPECT_EQ(m_view.SlideIndex(), 0);
    // The sink was never cleared in this test, so this also shows that Next on the last slide gave
    // no message.
    EXPECT_EQ(Messages(), std::vector<std::string>{std::string(kProblemMessage)});
}

TEST_F(ViewSessionTest, PlayStepsToTheEndThenShowsPageOne) {
    ASSERT_TRUE(m_view.OpenDocument(Path("three.tif")));
    // Changed after the session was built, and still honoured: the delay follows the current
    // preference, in seconds turned into milliseconds.
    m_prefs.slideSpeed = 1;
    EXPECT_EQ(m_view.PlayDelayMs(), 1000);
    m_view.StartPlay();
    EXPECT_TRUE(m_view.IsRunning());
    // A running show locks the other commands; only Stop remains available.
    EXPECT_FALSE(m_view.CanNext() || m_view.CanGoTo() || m_view.CanSave() || m_view.CanPlay());
    EXPECT_TRUE(m_view.CanStop());
    EXPECT_TRUE(m_view.PlayStep());
    EXPECT_EQ(m_view.Status(), "Page 2 of 3");
    EXPECT_TRUE(m_view.PlayStep());
    EXPECT_EQ(m_view.Status(), "Page 3 of 3");
    EXPECT_FALSE(m_view.PlayStep());
    EXPECT_EQ(m_view.Status(), "Page 1 of 3");
    EXPECT_FALSE(m_view.IsRunning());
    m_view.StartPlay();
    m_view.Stop();
    // After Stop a further step returns false and leaves the page where it was.
    EXPECT_FALSE(m_view.PlayStep());
    EXPECT_EQ(m_view.CurrentPage(), 1);
}

// Inverts the first pixel as an image command would.
void InvertFirstPixel(ViewSession& view) {
    // The copy must be taken before the pixel is written, or Undo would bring back the edited
    // image.
    view.SaveUndoCopy();
    raster::Image& image = view.ShownForEdit();
    // Flipping the lowest bit guarantees a changed value, 0 to 1 or 1 to 0, whatever the fixture
    // drew there.
    image.Set(0, 0, image.Get(0, 0) ^ 1u);
    view.MarkChanged();
}

TEST_F(ViewSessionTest, UndoRedoOriginalAndEveryPageChangeClearsThem) {
    ASSERT_TRUE(m_view.OpenDocument(Path("three.tif")));
    const std::uint32_t before = m_view.Shown().Get(0, 0);
    EXPECT_FALSE(m_view.CanUndo() || m_view.CanRedo() || m_view.CanOriginal());
    InvertFirstPixel(m_view);
    EXPECT_TRUE(m_view.CanUndo() && m_view.CanOriginal());
    EXPECT_FALSE(m_view.CanRedo());
    m_view.Undo();
    EXPECT_EQ(m_view.Shown().Get(0, 0), before);
    EXPECT_TRUE(m_view.CanRedo());
    EXPECT_FALSE(m_view.CanUndo()) << "one level";
    m_view.Redo();
    EXPECT_NE(m_view.Shown().Get(0, 0), before);
    // Original drops the undo and redo copies too, so it cannot itself be undone.
    m_view.Original();
    EXPECT_EQ(m_view.Shown().Get(0, 0), before);
    EXPECT_FALSE(m_view.CanUndo() || m_view.CanRedo() || m_view.CanOriginal());

    // Starting on page 1, this order visits pages 2, 1, 3 and 2, so each command really changes
    // the page. Next tried on the last page would test nothing.
    for (auto move : {&ViewSession::Next, &ViewSession::First, &ViewSession::Last, &ViewSession::Previous}) {
        InvertFirstPixel(m_view);
        (m_view.*move)();
        EXPECT_FALSE(m_view.CanUndo() || m_view.CanRedo() || m_view.CanOriginal()) << m_view.Status();
    }
    // Original gives back the page shown, never page 1's pixels under another number.
    m_view.GoTo(2);
    InvertFirstPixel(m_view);
    m_view.Original();
    // 65 is the width of page 2; page 1 would give 64.
    EXPECT_EQ(m_view.Shown().Width(), 65);
    EXPECT_EQ(m_view.Status(), "Page 2 of 3");
}

// Unlike in a multi-page file, Original in a slide list does not restore the slide on show but
// goes back to the image of the first one, 40 pixels wide.
TEST_F(ViewSessionTest, OriginalInASlideListReturnsTheFirstSlide) {
    testsupport::WriteFile(Path("show.sld"), "USPTOSLIDE\n" + Path("one.tif").string() + "\n" +
                                                 Path("two.tif").string() + "\n" +
                                                 Path("three.tif").string() + "\n");
    ASSERT_TRUE(m_view.OpenDocument(Path("show.sld")));
    ASSERT_EQ(m_view.Shown().Width(), 40);
    for (auto move : {&ViewSession::Next, &ViewSession::Last}) {
        (m_view.*move)();
        InvertFirstPixel(m_view);
        // Guards the check below: had the move stayed on the first slide, a width of 40 after
        // Original would prove nothing.
        ASSERT_NE(m_view.Shown().Width(), 40) << m_view.Status();
        m_view.Original();
        EXPECT_EQ(m_view.Shown().Width(), 40) << "after " << m_view.Status();
        EXPECT_FALSE(m_view.CanOriginal());
    }
}

TEST_F(ViewSessionTest, BadInputGivesMessagesNeverACrash) {
    const std::string three = testsupport::ReadFile(Path("three.tif"));
    // Cutting the file at 100 bytes may fail in more than one way, so its case leaves the message
    // text open and checks only that one message appears.
    testsupport::WriteFile(Path("truncated.tif"), three.substr(0, 100));
    viewertest::WriteTiff(Path("lzw.tif"), {COMPRESSION_LZW, PHOTOMETRIC_MINISBLACK, 1, 8});
    const unsigned char gif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 1, 0, 1, 0,    0x80, 0, 0,    0, 0,
                                 0,    0xFF, 0xFF, 0xFF, 0x21, 0xF9, 4, 1, 0, 0,    0,    0, 0x2C, 0, 0,
                                 0,    0,    1,    0,    1,    0,    0, 2, 2, 0x44, 1,    0, 0x3B};
    testsupport::WriteFile(Path("one.gif"), std::string(reinterpret_cast<const char*>(gif), sizeof gif));
    testsupport::WriteFile(Path("huge.tif"), HugeHeaderTiff(1000000, 1000000));
    testsupport::WriteFile(Path("short-map.tif"), viewertest::PaletteTiff(16));
    struct Case {
        const char* name;
        // Says what OpenDocument returns, not whether an image appears. The refused formats return
        // true and still leave the session without an image.
        bool opens;
        std::string_view message;
    } cases[] = {
        {"missing.tif", false, kProblemMessage}, {"truncated.tif", false, {}},
        {"lzw.tif", true, kRefusedMessage},      {"one.gif", true, kRefusedMessage},
        {"huge.tif", false, kProblemMessage},    {"short-map.tif", false, kProblemMessage},
    };
    for (const Case& c : cases) {
        m_messages.shown.clear();
        EXPECT_EQ(m_view.OpenDocument(Path(c.name)), c.opens) << c.name;
        EXPECT_FALSE(m_view.HasImage()) << c.name;
        EXPECT_FALSE(m_view.CanSave() || m_view.CanImageInfo()) << c.name;
        // Must be an ASSERT, because the next check reads the first message and would index an
        // empty list.
        ASSERT_EQ(m_messages.shown.size(), 1u) << c.name;
        if (!c.message.empty()) {
            EXPECT_EQ(m_messages.shown[0].text, c.message) << c.name;
        }
    }

    viewertest::WriteTiff(Path("five.tif"), viewertest::kG4, 5);
    // The page index counts from zero, so 2 damages the third page.
    viewertest::DamagePage(Path("five.tif"), 2);
    ASSERT_TRUE(m_view.OpenDocument(Path("five.tif")));
    m_view.Next();
    m_messages.shown.clear();
    m_view.Next();
    EXPECT_EQ(Messages(), std::vector<std::string>{std::string(kProblemMessage)});
    // A page that cannot be read leaves number, status and image as they were, so the three still
    // describe the same page.
    EXPECT_EQ(m_view.CurrentPage(), 2);
    EXPECT_EQ(m_view.Status(), "Page 2 of 5");
    EXPECT_EQ(m_view.Shown().Width(), 65);
    EXPECT_TRUE(m_view.GoTo(4)) << "the pages after the damaged one still show";
}

TEST_F(ViewSessionTest, MultiPageSaveWritesEveryPageThroughAHiddenFile) {
    ASSERT_TRUE(m_view.OpenDocument(Path("three.tif")));
    // Saving starts from page 2 to show that the copy holds all pages, not just those from the
    // current one on, and that the view returns to page 1.
    m_view.Next();
    EXPECT_TRUE(m_view.SavesAllPages());
    ASSERT_EQ(m_view.SaveAllPages(Path("copy.tif"), raster::kTiffG4), raster::kOk);
    // The trailing blank is part of the status text after a full save and sets it apart from the
    // text after a move.
    EXPECT_EQ(m_view.Status(), "Page 1 of 3 ");
    EXPECT_EQ(m_view.ShownPath(), Path("three.tif"));
    const std::string cmp =
        "tiffcmp '" + Path("three.tif").string() + "' '" + Path("copy.tif").string() + "'";
    // tiffcmp exits with 0 when the files match. On a mismatch the command runs again so that its
    // output appears in the failure report.
    EXPECT_EQ(std::system(cmp.c_str()), 0) << testsupport::RunCommand(cmp + " 2>&1");

    // The open file itself is a valid target; nothing is left beside it.
    ASSERT_EQ(m_view.SaveAllPages(Path("three.tif"), raster::kTiffPackBits), raster::kOk);
    EXPECT_EQ(m_view.PageCount(), 3);
    m_view.Last();
    EXPECT_EQ(m_view.Shown().Width(), 66);
    raster::ViewerFileInfo info;
    ASSERT_EQ(raster::GetViewerFileInfo(Path("three.tif"), 0, info), raster::kOk);
    // Reading the compression back from disk proves that the open file was really rewritten, since
    // it started out as group 4.
    EXPECT_EQ(info.format, raster::formatcode::kTiffPackBitsRgb);

    // A target that cannot be written: the message, and no file appears.
    m_messages.shown.clear();
    EXPECT_NE(m_view.SaveAllPages(Path("no-such-folder") / "x.tif", raster::kTiffG4), raster::kOk);
    EXPECT_EQ(Messages(), std::vector<std::string>{std::string(kFormatNotSupportedMessage)});
    // Temporary files have names starting with a dot, so this catches any left by the two good
    // saves or the failed one. The iterator itself skips "." and "..".
    for (const auto& entry : fs::directory_iterator(m_dir.Path()))
        EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
}

TEST_F(ViewSessionTest, SingleSaveRefusesAnExistingFileAndShowsTheSavedOne) {
    ASSERT_TRUE(m_view.OpenDocument(Path("one.tif")));
    EXPECT_FALSE(m_view.SavesAllPages());
    const std::string before = testsupport::ReadFile(Path("two.tif"));
    // Saving a single image never replaces a file, whereas SaveAllPages above may overwrite even
    // the open one.
    EXPECT_NE(m_view.SaveSingle(Path("two.tif"), raster::FileFormat::Tiff, raster::kTiffG4), raster::kOk);
    EXPECT_EQ(Messages(), std::vector<std::string>{std::string(kFileExistsMessage)});
    EXPECT_EQ(testsupport::ReadFile(Path("two.tif")), before);
    ASSERT_EQ(m_view.SaveSingle(Path("new.tif"), raster::FileFormat::Tiff, raster::kTiffNone), raster::kOk);
    // After a single save the session shows the new file, so the information below describes
    // new.tif. A full save keeps the source on show.
    EXPECT_EQ(m_view.ShownPath(), Path("new.tif"));
    ViewSession::FileInformation info;
    ASSERT_TRUE(m_view.Describe(info));
    EXPECT_EQ(info.fileName, "new.tif");
    EXPECT_EQ(info.image.format, "TIFF, No compression, RGB");
    EXPECT_EQ(info.image.width, 40);
    EXPECT_EQ(info.position, 1);
    EXPECT_EQ(info.positionOf, 1);
}

TEST(SaveChoices, PreselectTheEntryWritingTheFileAsStored) {
    namespace fc = raster::formatcode;
    struct Case {
        int bits, code;
        // The TIFF compression expected to be preselected for an image of this depth stored with
        // this code. Where the list has no matching entry, as for LZW or for group 4 at 24 bits,
        // the choice falls back to no compression.
        int tiffCode;
    } cases[] = {
        {1, fc::kTiffG4, raster::kTiffG4},
        {1, fc::kTiffG3TwoD, raster::kTiffG3},
        {1, fc::kTiffG3OneD, raster::kTiffCcittMh},
        {1, fc::kTiffNoneRgb, raster::kTiffNone},
        {1, fc::kTiffPackBitsRgb, raster::kTiffPackBits},
        {8, fc::kTiffPackBitsRgb, raster::kTiffPackBits},
        {24, fc::kTiffJpeg422, raster::kTiffJpeg},
        {24, fc::kTiffNoneCmyk, raster::kTiffNone},
        {24, fc::kTiffG4, raster::kTiffNone},
        {8, fc::kTiffLzwRgb, raster::kTiffNone},
    };
    for (const Case& c : cases) {
        const auto entries = SaveEntries(true, c.bits);
        const int index = PreselectedEntry(c.bits, c.code);
        // Stops the test before an index past the end is used on the vector below.
        ASSERT_LT(index, static_cast<int>(entries.size()));
        EXPECT_EQ(entries[static_cast<std::size_t>(index)].tiffCode, c.tiffCode) << c.bits << " " << c.code;
    }
    for (int bits : {1, 8, 24})
        for (const SaveEntry& e : SaveEntries(true, bits))
            EXPECT_NE(e.tiffCode, raster::kTiffLzw) << "no LZW entry";
    // The save path accepts mixed case in its extension, unlike the slide extension, which has to
    // be lower case.
    EXPECT_TRUE(IsTiffSavePath("/a/b.Tif"));
    EXPECT_FALSE(IsTiffSavePath("/a/b.jpg"));
    EXPECT_EQ(SaveEntries(false, 24).size(), 2u);
}

} // namespace
