/*
 * Runs a pdf::DocumentStore through loading, appending, saving, freeing and finishing, and judges
 * the outcome mainly by reading saved files back from disk. Each test has a store and a temporary
 * folder of its own, so neither ids nor files carry over. The input pages carry the text "Page n",
 * which lets ReadPageLabels show both which pages reached the output and in what order. Loading
 * moves the current document to the new one, so a test that appends first switches back to the
 * receiving document.
 */
#include "pdf/DocumentStore.h"

#include "PdfFixtures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace pdf::fixtures;

namespace {

class DocumentStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep tests that run in parallel processes out of each
        // other's folders; the removal that follows clears anything an earlier run left under the
        // same name.
        m_dir = fs::temp_directory_path() / ("pdfstore-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // Writes the page on the first request and reuses the file afterwards, so repeated calls with
    // the same n return the same path.
    fs::path Page(int n) {
        fs::path file = m_dir / ("page--" + std::to_string(n) + ".pdf");
        if (!fs::exists(file))
            WriteLabelledPdf(file, "Page " + std::to_string(n));
        return file;
    }

    fs::path m_dir;
};

TEST_F(DocumentStoreTest, AppendsPagesInOrderAndSavesACheckablePdf) {
    pdf::DocumentStore store;
    const int first = store.Load(Page(1));
    ASSERT_GT(first, 0);
    for (int n = 2; n <= 5; ++n) {
        const int id = store.Load(Page(n));
        ASSERT_GT(id, 0);
        EXPECT_EQ(store.Current(), id) << "a loaded document becomes current";
        // Without this switch the new document would still be current and the append would be
        // refused as a document onto itself. Four rounds, n = 2 to 5, add four pages to the first
        // one, giving the 5 checked below.
        ASSERT_TRUE(store.SetCurrent(first));
        ASSERT_TRUE(store.AppendToCurrent(id));
    }
    EXPECT_EQ(store.PageCount(first), 5);
    const fs::path out = m_dir / "merged.pdf";
    ASSERT_TRUE(store.SaveCurrent(out));
    EXPECT_EQ(ReadPageLabels(out),
              (std::vector<std::string>{"Page 1", "Page 2", "Page 3", "Page 4", "Page 5"}));
    EXPECT_EQ(RunCommand("qpdf --check '" + out.string() + "' >/dev/null 2>&1"), 0);
}

TEST_F(DocumentStoreTest, RefusesFilesThatAreNotLoadablePdfs) {
    struct Case {
        const char* name;
        std::string bytes; // written as the file; "-" leaves it missing, "<dir>" and "<fifo>" make one
    };
    const Case cases[] = {
        {"missing", "-"},
        {"folder", "<dir>"},
        {"named pipe without a writer", "<fifo>"},
        {"empty", ""},
        {"html error page", "<html><head><title>Error</title></head><body>Not found</body></html>\n"},
        {"header only", "%PDF-1.4\n%%EOF\n"},
    };
    for (const Case& c : cases) {
        const fs::path file = m_dir / "bad.pdf";
        // The cases share one path, so the previous entry must go first. This removes a file, a
        // pipe or an empty folder alike, and does nothing on the first pass.
        fs::remove(file);
        if (c.bytes == "<dir>")
            fs::create_directory(file);
        else if (c.bytes == "<fifo>")
            ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
        else if (c.bytes != "-")
            std::ofstream(file, std::ios::binary) << c.bytes;
        pdf::DocumentStore store;
        std::string error;
        // A load that opened the pipe and waited for a writer would hang here rather than fail.
        EXPECT_EQ(store.Load(file, &error), 0) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        EXPECT_EQ(store.Count(), 0) << c.name;
        EXPECT_EQ(store.Current(), 0) << c.name;
    }
}

TEST_F(DocumentStoreTest, RefusesAppendWithoutTwoDistinctDocuments) {
    pdf::DocumentStore store;
    EXPECT_FALSE(store.AppendToCurrent(1)) << "nothing loaded";
    const int a = store.Load(Page(1));
    EXPECT_FALSE(store.AppendToCurrent(a)) << "a document onto itself";
    EXPECT_FALSE(store.AppendToCurrent(a + 100)) << "unknown id";
    EXPECT_FALSE(store.SetCurrent(a + 100));
    // Still one page: the refused appends changed nothing.
    EXPECT_EQ(store.PageCount(a), 1);
    EXPECT_TRUE(store.Free(a));
    EXPECT_EQ(store.Current(), 0);
    EXPECT_FALSE(store.SaveCurrent(m_dir / "none.pdf")) << "no current document";
    EXPECT_FALSE(fs::exists(m_dir / "none.pdf"));
}

TEST_F(DocumentStoreTest, SourceFreedBeforeSaveStillSavesItsPages) {
    pdf::DocumentStore store;
    const int a = store.Load(Page(1));
    const int b = store.Load(Page(2));
    ASSERT_TRUE(store.SetCurrent(a));
    ASSERT_TRUE(store.AppendToCurrent(b));
    // The source leaves the store between append and save, so finding "Page 2" in the output shows
    // that the appended page does not depend on the source staying loaded.
    ASSERT_TRUE(store.Free(b));
    ASSERT_TRUE(store.SaveCurrent(m_dir / "out.pdf"));
    EXPECT_EQ(ReadPageLabels(m_dir / "out.pdf"), (std::vector<std::string>{"Page 1", "Page 2"}));
}

TEST_F(DocumentStoreTest, FinishFreesTheDocumentsAppendedToIt) {
    pdf::DocumentStore store;
    const int a = store.Load(Page(1));
    const int b = store.Load(Page(2));
    const int other = store.Load(Page(3));
    ASSERT_TRUE(store.SetCurrent(a));
    ASSERT_TRUE(store.AppendToCurrent(b));
    EXPECT_TRUE(store.Finish(a));
    // Three documents were loaded; finishing a removes a and the appended b, which leaves only the
    // third.
    EXPECT_EQ(store.Count(), 1);
    EXPECT_EQ(store.PageCount(other), 1) << "a document not appended stays";
    EXPECT_FALSE(store.Finish(a));
}

TEST_F(DocumentStoreTest, FailedSaveLeavesTheTargetAndNoTemporaryFile) {
    pdf::DocumentStore store;
    ASSERT_GT(store.Load(Page(1)), 0);
    // A non-empty folder under the target name cannot be replaced by a file.
    const fs::path blocked = m_dir / "blocked.pdf";
    fs::create_directories(blocked / "inside");
    std::string error;
    EXPECT_FALSE(store.SaveCurrent(blocked, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(fs::is_directory(blocked / "inside"));
    EXPECT_FALSE(store.SaveCurrent(m_dir / "no-such-folder" / "out.pdf"));

    // Saving over an existing file replaces it whole.
    const fs::path existing = m_dir / "existing.pdf";
    std::ofstream(existing) << "old contents";
    ASSERT_TRUE(store.SaveCurrent(existing));
    EXPECT_EQ(ReadPageLabels(existing), (std::vector<std::string>{"Page 1"}));

    // Names starting with a dot count 100, others 1. The folder should hold page--1.pdf,
    // blocked.pdf and existing.pdf, so the sum is 3, and a single dot file lifts it past the
    // limit.
    int entries = 0;
    for (const auto& entry : fs::directory_iterator(m_dir))
        entries += entry.path().filename().string().starts_with(".") ? 100 : 1;
    EXPECT_LT(entries, 100) << "a temporary file was left behind";
}

} // namespace
