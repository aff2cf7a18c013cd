// The PDF component through its dispatch ids, as the shell's driver calls it.
#include "PdfFixtures.h"
#include "component/Component.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

constexpr std::int32_t kGetDocumentId = 203, kSetCurrent = 204, kLoad = 206, kSave = 207, kFinish = 212,
                       kAfterLoad = 305, kAppend = 1502;

class PdfComponentTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(m_dir / "settings");
        // Set before the library is registered and the object created, so that a lookup during
        // either step already finds the test's folder. The last argument replaces the value left
        // by the previous test.
        setenv("SUITE_SETTINGS_DIR", (m_dir / "settings").c_str(), 1);
        std::string error;
        // A fatal failure in SetUp keeps the test body from running, so no test calls an object
        // that was not created.
        ASSERT_EQ(component::RegisterLibrary(PDF_COMPONENT, &error), 0) << error;
        ASSERT_EQ(component::Create("iSED.QuickPDF", m_pdf, &error), component::CreateStatus::Ok) << error;
    }
    void TearDown() override { m_pdf.Release(); }

    // The -99 is the fallback handed to CallInt. It differs from the answers 1 and 0, so a test
    // can tell a call that failed from an operation that was refused.
    int Call(std::int32_t dispId) { return m_pdf.CallInt(dispId, {}, -99); }
    int Call(std::int32_t dispId, int value) {
        std::array<component::Value, 1> args{component::Value{std::int32_t{value}}};
        return m_pdf.CallInt(dispId, args, -99);
    }
    int Call(std::int32_t dispId, const std::string& text) {
        std::array<component::Value, 1> args{component::Value{text}};
        return m_pdf.CallInt(dispId, args, -99);
    }
    std::string Page(int n) {
        const fs::path file = m_dir / ("p--" + std::to_string(n) + ".pdf");
        pdf::fixtures::WriteLabelledPdf(file, "Page " + std::to_string(n));
        return file.string();
    }

    testsupport::TempFolder m_temp{"pdfcomponent"};
    // Members are initialised in declaration order, so m_temp has to stand above m_dir, which
    // takes its path from it.
    const fs::path m_dir = m_temp.Path();
    component::Object m_pdf;
};

TEST_F(PdfComponentTest, LoadAppendSaveFinish) {
    EXPECT_EQ(Call(kGetDocumentId), 0) << "nothing loaded yet";
    ASSERT_EQ(Call(kLoad, Page(1)), 1);
    EXPECT_EQ(Call(kAfterLoad), 1);
    // Loading answers 1 for success, not an id, so the id has to be asked for separately while the
    // document is still current.
    const int first = Call(kGetDocumentId);
    ASSERT_GT(first, 0);
    ASSERT_EQ(Call(kLoad, Page(2)), 1);
    const int second = Call(kGetDocumentId);
    ASSERT_GT(second, 0);
    EXPECT_NE(second, first);
    // The second load made its document current; the append needs the first one current again, or
    // it would join a document to itself.
    EXPECT_EQ(Call(kSetCurrent, first), 1);
    EXPECT_EQ(Call(kAppend, second), 1);
    EXPECT_EQ(Call(kSave, (m_dir / "out.pdf").string()), 1);
    EXPECT_EQ(pdf::fixtures::ReadPageLabels(m_dir / "out.pdf"),
              (std::vector<std::string>{"Page 1", "Page 2"}));
    EXPECT_EQ(Call(kFinish, first), 1);
    EXPECT_EQ(Call(kGetDocumentId), 0) << "the finished document was current";
    EXPECT_EQ(Call(kSetCurrent, second), 0) << "appended documents are finished with it";
}

TEST_F(PdfComponentTest, RefusalsAnswerZero) {
    const fs::path html = m_dir / "page.pdf";
    std::ofstream(html) << "<html>Too many requests</html>";
    EXPECT_EQ(Call(kLoad, html.string()), 0);
    EXPECT_EQ(Call(kLoad, (m_dir / "missing.pdf").string()), 0);
    EXPECT_EQ(Call(kLoad, std::string()), 0);
    // A NUL byte would cut the path short at the system call: page 1 must not load through it.
    EXPECT_EQ(Call(kLoad, Page(1) + std::string(1, '\0') + "-gone.pdf"), 0);
    // All the loads above were refused, so there is still nothing to save, and the id 7 used next
    // belongs to no document.
    EXPECT_EQ(Call(kSave, (m_dir / "out.pdf").string()), 0) << "no current document";
    EXPECT_EQ(Call(kSetCurrent, 7), 0);
    EXPECT_EQ(Call(kFinish, 7), 0);
    ASSERT_EQ(Call(kLoad, Page(1)), 1);
    const int id = Call(kGetDocumentId);
    EXPECT_EQ(Call(kAppend, id), 0) << "a document onto itself";
    // A document is current by now, so this refusal comes from the missing folder, unlike the save
    // refused earlier.
    EXPECT_EQ(Call(kSave, (m_dir / "no-folder" / "out.pdf").string()), 0);

    // Wrong argument shapes are call failures, not answers.
    EXPECT_EQ(Call(kLoad, 5), -99);
    // The text "1" is not converted to a number: an argument of the wrong type fails the call, as
    // do a missing argument and an unknown dispatch id below.
    EXPECT_EQ(Call(kAppend, std::string("1")), -99);
    EXPECT_EQ(Call(kLoad), -99);
    EXPECT_EQ(Call(9999), -99);
}

} // namespace
