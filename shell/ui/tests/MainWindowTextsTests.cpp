/*
 * Pins down the texts and layout numbers the main window takes from its model: office names,
 * open-failure messages, the view dialog's filter and start folder, and the status pane widths.
 * The tests call plain functions with fixed inputs and need no window.
 */
#include "model/MainWindowTexts.h"

#include <gtest/gtest.h>

using namespace shellui;

TEST(MainWindowTexts, OfficeNameFollowsTheTabIndex) {
    EXPECT_EQ(OfficeName(0), "EPO");
    EXPECT_EQ(OfficeName(1), "DEPATIS");
    EXPECT_EQ(OfficeName(2), "CIPO");
    EXPECT_EQ(OfficeName(3), "USPTO");
    EXPECT_EQ(OfficeName(4), "");
    EXPECT_EQ(OfficeName(-1), "");
}

TEST(MainWindowTexts, OpenFailureMessageChosenByCaseSensitiveExtension) {
    const std::string pdf = OpenFailureMessage("/p/US1.pdf");
    // rfind with position 0 can match only at the start, so this checks a prefix.
    EXPECT_EQ(pdf.rfind("Brevant cannot locate your PDF Reader.\n", 0), 0u);
    EXPECT_NE(pdf.find("appropriate PDF Viewer.\nUncheck the **View the Patents after DownLoad**"),
              std::string::npos);
    EXPECT_NE(pdf.find("Help\n\t\t\tOR\t\t\t\n---If"), std::string::npos);

    EXPECT_EQ(OpenFailureMessage("/p/US1.tif").rfind("Brevant cannot locate your TIFF Viewer.\n", 0), 0u);
    // Both extensions: the PDF text wins.
    EXPECT_EQ(OpenFailureMessage("/p.tif/US1.pdf"), pdf);
    // The PDF text wins although the name ends in .tif: the extension counts anywhere in the path,
    // even in a folder name.
    EXPECT_EQ(OpenFailureMessage("/p/x.pdf.tif"), pdf);
    // The test is case-sensitive: an upper-case name alone gets the general text.
    const std::string upper = OpenFailureMessage("/p/A.PDF");
    EXPECT_EQ(upper.find("PDF Reader"), std::string::npos);
    EXPECT_NE(upper.find("/p/A.PDF"), std::string::npos);
    EXPECT_EQ(OpenFailureMessage("/p.pdf/A.PDF"), pdf);
}

TEST(MainWindowTexts, ViewDialogListsTiffResultsAndStartsInThePatentFolder) {
    EXPECT_NE(std::string(kViewFilter).find("*.tif"), std::string::npos);
    EXPECT_EQ(ViewStartFolder("/s/EPO/EP1/", "/s/"), "/s/EPO/EP1/");
    EXPECT_EQ(ViewStartFolder("", "/s/"), "/s/");
    EXPECT_EQ(ViewStartFolder("", ""), "");
}

TEST(MainWindowTexts, PanesShowTheTitleLineWholeAndPane1GivesWayFirst) {
    // available, title need, message need, message minimum, animation, office -> title, message
    struct Case {
        const char* label;
        int available;
        int title, message;
    };
    // The animation and office panes keep 80 and 120, so the rest is shared. At 475 available, 275
    // remain for a title need of 350 and a message minimum of 200; 275 is half of 550, giving 175
    // and 100. At 150 the fixed panes alone don't fit, and both widths are 0.
    const Case cases[] = {
        {"wide bar: pane 0 takes the room beyond both needs", 1300, 1300 - 80 - 120 - 470, 470},
        {"exactly both needs", 80 + 120 + 350 + 470, 350, 470},
        {"narrower: pane 1 gives way, the title stays whole", 80 + 120 + 350 + 300, 350, 300},
        {"down to pane 1's minimum", 80 + 120 + 350 + 200, 350, 200},
        {"narrower still: both shrink in proportion", 80 + 120 + 275, 175, 100},
        {"nothing left for them", 150, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const PaneWidths w = LayOutPanes(c.available, 350, 470, 200, 80, 120);
        EXPECT_EQ(w.title, c.title);
        EXPECT_EQ(w.message, c.message);
        EXPECT_EQ(w.animation, 80);
        EXPECT_EQ(w.office, 120);
    }
}
