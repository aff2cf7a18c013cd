#include "annotate/FontChoice.h"

#include <gtest/gtest.h>

namespace {

using raskel::FontState;

TEST(FontChoice, AnnotationValueGivesSizeStyleAndFace) {
    struct Case {
        const char* value;
        double size;
        bool bold, italic, underline;
        const char* face;
        int family;
    } cases[] = {
        {"12", 12, false, false, false, "", raskel::kFamilySwiss},
        {"12b/Arial", 12, true, false, false, "Arial", 0}, // a named face keeps the last family (none yet)
        {"10BIU", 10, true, true, true, "", raskel::kFamilySwiss},
        {"14r", 14, false, false, false, "", raskel::kFamilyRoman},
        {"9c", 9, false, false, false, "", raskel::kPitchFixed},
        {"8rc", 8, false, false, false, "", raskel::kFamilyRoman},
        {"11/  DejaVu Serif  /x", 11, false, false, false, "DejaVu Serif", 0},
        {"", 0, false, false, false, "", raskel::kFamilySwiss},
    };
    for (const auto& c : cases) {
        FontState state;
        raskel::FontChoice f = raskel::ChooseAnnotationFont(c.value, state);
        EXPECT_EQ(f.size, c.size) << c.value;
        EXPECT_EQ(f.bold, c.bold) << c.value;
        EXPECT_EQ(f.italic, c.italic) << c.value;
        EXPECT_EQ(f.underline, c.underline) << c.value;
        EXPECT_EQ(f.face, c.face) << c.value;
        EXPECT_EQ(f.pitchFamily, c.family) << c.value;
        EXPECT_EQ(state.face, c.face) << c.value;
    }
}

TEST(FontChoice, MultiTextFieldsShareTheCallsFontState) {
    FontState state;
    raskel::ChooseAnnotationFont("12r/Liberation Serif", state);
    // Without "(" the face stays as last chosen and the letters pick the family.
    raskel::FontChoice f = raskel::ChooseMultiTextFont("10C", state);
    EXPECT_EQ(f.face, "Liberation Serif");
    EXPECT_EQ(f.pitchFamily, raskel::kPitchFixed);
    // A face in parentheses keeps its case and the family last chosen.
    f = raskel::ChooseMultiTextFont("12bi( DejaVu Sans )", state);
    EXPECT_EQ(f.face, "DejaVu Sans");
    EXPECT_EQ(f.pitchFamily, raskel::kPitchFixed);
    EXPECT_TRUE(f.bold && f.italic && !f.underline);
    EXPECT_EQ(f.size, 12);
    // A "(" that is never closed takes the rest of the field as the face.
    f = raskel::ChooseMultiTextFont("8u(Arial", state);
    EXPECT_EQ(f.face, "Arial");
    EXPECT_TRUE(f.underline);
    f = raskel::ChooseMultiTextFont("8(", state);
    EXPECT_EQ(f.face, "");
    // The letters inside the parentheses are not style letters.
    f = raskel::ChooseMultiTextFont("8(bui)", state);
    EXPECT_FALSE(f.bold || f.underline || f.italic);
    EXPECT_EQ(f.face, "bui");
}

TEST(FontChoice, SizesFollowTheResolution) {
    EXPECT_EQ(raskel::CellHeightFor(12, 200), 36);
    EXPECT_EQ(raskel::CellHeightFor(12, 100), 18);
    EXPECT_EQ(raskel::CellHeightFor(0, 100), 20); // no size: 20 at 100 dpi
    EXPECT_EQ(raskel::CellHeightFor(0.5, 300), 60);
    EXPECT_EQ(raskel::CellHeightFor(0.7, 100), 1); // 1.05 is not below 1
    EXPECT_EQ(raskel::CharWidthFor(204, 98), 49);  // fax pixels twice as wide: 24 * 2.08 - 1
    EXPECT_EQ(raskel::CharWidthFor(200, 200), 0);
    EXPECT_EQ(raskel::CharWidthFor(190, 100), 0);
    EXPECT_EQ(raskel::CharWidthFor(100, 0), 0);
}

} // namespace
