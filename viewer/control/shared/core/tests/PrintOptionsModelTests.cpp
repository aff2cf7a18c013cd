/*
 * Checks the model behind a print options dialog: how margins, sizes, style and orientation
 * influence one another, and how they are stored as texts. A model first reads the printer's
 * metrics and lays out the page, and the margin limits and the largest size come from there. Edits
 * then go through its methods, which adjust dependent values and return what to show. Saving
 * writes to a settings key that must already exist. A last table covers the parsing of typed
 * inches.
 */
#include "viewershared/PrintOptionsModel.h"

#include "settings/SettingsStore.h"
#include "testing/SettingsRootTest.h"

#include <gtest/gtest.h>

namespace {

using namespace viewer;

// The model gets this key by name, so the tests work on a key of their own and not on a viewer's
// preferences.
constexpr const char* kKey = "Software\\Test\\Preferences";

// Letter at 300 dpi; the printer reaches to 50 dots (1/6 inch) from every edge.
PrinterMetrics Letter() {
    // 1/6 inch has no exact two-digit text, which brings out the rounding and truncation the tests
    // below look at.
    return PrinterMetrics::ForSheet(8.5, 11, 1.0 / 6, 1.0 / 6, 1.0 / 6, 1.0 / 6);
}

// A portrait image of 3 x 4.5 inches with metrics and layout already in place. Tests that swap the
// image afterwards keep this layout until they call Layout again.
PrintOptionsModel Model(bool printModes = true) {
    PrintOptionsModel m(kKey, printModes);
    m.image = {600, 900, 200, 200};
    m.ReadPrinterMetrics(Letter());
    m.Layout(Letter());
    return m;
}

TEST(PrintOptionsModel, SpinRangesComeFromThePrinter) {
    PrintOptionsModel m = Model();
    EXPECT_NEAR(m.Unprintable(kLeft), 1.0 / 6, 1e-9);
    // The limit is the far end of the printable width measured from the paper's edge: the 50
    // unprintable dots plus 2450 printable ones, about 8.33 inches.
    EXPECT_NEAR(m.Limit(kLeft), 1.0 / 6 + 2450.0 / 300, 1e-9);
    // Hundredths truncated, then tenths by integer division: 16 / 10 and (833 - 16) / 10.
    EXPECT_EQ(m.MarginSpin(kLeft), (SpinRange{1, 81, 10}));
    // The same sum for the height: (1083 - 16) / 10 = 106. The third number is the current
    // position in tenths, 10 for a margin of one inch.
    EXPECT_EQ(m.MarginSpin(kBottom), (SpinRange{1, 106, 10}));
    m.values.settings.widthSize = 2.25;
    // A width of 2.25 inches lies between two positions; the spin shows the lower one, 22.
    EXPECT_EQ(m.WidthSpin(), (SpinRange{1, 81, 22}));
}

TEST(PrintOptionsModel, MarginsSnapToTheUnprintableWidth) {
    PrintOptionsModel m = Model();
    struct Case {
        MarginSide side;
        int position;
        const char* shown;
    } cases[] = {{kLeft, 1, "0.17"}, {kTop, 0, "0.17"}, {kRight, 2, "0.20"}, {kBottom, 25, "2.50"}};
    for (const Case& c : cases) {
        // Positions are tenths of an inch. 0 and 1 lie below the unprintable 0.1667, so the margin
        // becomes 0.17, while 2 is already past it and stays 0.20.
        EXPECT_EQ(m.SpinMargin(c.side, c.position), c.shown);
        // The stored margin equals the text shown, 0.17 and not 1/6, so what the user reads is
        // what gets printed and saved.
        EXPECT_DOUBLE_EQ(m.Margin(c.side), std::stod(c.shown));
    }
    m.Minimum();
    for (MarginSide side : {kLeft, kTop, kRight, kBottom})
        EXPECT_DOUBLE_EQ(m.Margin(side), 0.17);
}

TEST(PrintOptionsModel, AspectRulesForWidthAndHeight) {
    PrintOptionsModel m = Model();
    m.SetStyle(kSpecifySize);
    // The natural size: 3.00 x 4.50 inches, within the 6.5 x 9 inch area.
    EXPECT_DOUBLE_EQ(m.values.settings.widthSize, 3.0);
    EXPECT_DOUBLE_EQ(m.values.settings.heightSize, 4.5);
    // The image is 1.5 times as high as wide: a width of 2 gives a height of 3, and a height of 6
    // gives a width of 4.
    m.ChangeWidth(2);
    EXPECT_DOUBLE_EQ(m.values.settings.heightSize, 3.0);
    EXPECT_TRUE(m.ChangeHeight(6));
    EXPECT_DOUBLE_EQ(m.values.settings.widthSize, 4.0);
    // 12 inches high would need 8 inches of width: more than fits, so the width stays.
    EXPECT_FALSE(m.ChangeHeight(12));
    EXPECT_DOUBLE_EQ(m.values.settings.widthSize, 4.0);
    // Height 12 was kept although its width was refused, so the next check finds it unchanged next
    // to the new width of 5. Turning the aspect on again gives 5 x 1.5 = 7.5.
    m.ToggleAspect(); // off: the sides are free
    m.ChangeWidth(5);
    EXPECT_DOUBLE_EQ(m.values.settings.heightSize, 12);
    m.ToggleAspect(); // on again: the height follows the width
    EXPECT_DOUBLE_EQ(m.values.settings.heightSize, 7.5);

    // A natural size larger than the area is capped; an image without resolution counts 72 dpi.
    m.image = {3000, 900, 0, 0};
    m.SetNaturalSize();
    EXPECT_DOUBLE_EQ(m.values.settings.widthSize, 6.5);
    EXPECT_DOUBLE_EQ(m.values.settings.heightSize, 9);
}

TEST(PrintOptionsModel, DefaultsKeepTheSize) {
    PrintOptionsModel m = Model();
    // A reference into the model, so the checks after Defaults see its changes. The values are
    // first moved away from their defaults, otherwise a reset that did nothing would pass.
    PrintSettings& s = m.values.settings;
    s.style = kSpecifySize;
    s.leftMargin = 0.3;
    s.headerUrlName = s.footerDate = true;
    s.horzAlign = 0;
    s.maintainAspect = false;
    s.widthSize = 2.5;
    m.values.landscape = false;
    m.values.printDirect = m.values.printSave = m.values.printSaveOpen = true;
    m.Defaults();
    EXPECT_EQ(s.style, kImageDpi);
    EXPECT_DOUBLE_EQ(s.leftMargin, 1);
    EXPECT_FALSE(s.AnyHeader() || s.AnyFooter());
    EXPECT_EQ(s.horzAlign, 1);
    EXPECT_TRUE(s.maintainAspect && m.values.landscape);
    EXPECT_FALSE(m.values.printDirect || m.values.printSave || m.values.printSaveOpen);
    EXPECT_DOUBLE_EQ(s.widthSize, 2.5);
    // Defaults went back to the image's own size, a style with nothing to type in and no aspect to
    // choose.
    EXPECT_FALSE(m.SizeControlsShown());
    EXPECT_FALSE(m.AspectCheckShown());
}

TEST(PrintOptionsModel, WideImagesPreviewLandscapeOnlyWithTheCheck) {
    PrintOptionsModel m = Model();
    m.image = {900, 600, 200, 200};
    // The sheet turns when the image is wider than high and the landscape check is on; a new model
    // starts with it on. A portrait image stays on the upright sheet even then.
    EXPECT_EQ(m.SheetFor(Letter()).physicalWidth, 3300);
    m.values.landscape = false;
    EXPECT_EQ(m.SheetFor(Letter()).physicalWidth, 2550);
    m.values.landscape = true;
    m.image = {600, 900, 200, 200};
    EXPECT_EQ(m.SheetFor(Letter()).physicalWidth, 2550);
    // Turning on a header item lowers the area by 50 dots, a footer item by 50 more.
    const int plain = m.Layout(Letter()).availHeight;
    m.values.settings.headerFileName = true;
    EXPECT_EQ(m.Layout(Letter()).availHeight, plain - 50);
    m.values.settings.footerPageNum = true;
    EXPECT_EQ(m.Layout(Letter()).availHeight, plain - 100);
}

class PrintOptionsStore : public testsupport::SettingsRootTest {
protected:
    // Gives an empty text when the key or the value is missing, so a comparison with a non-empty
    // text also proves that the value exists.
    std::string Value(const char* name) {
        settings::Key key;
        std::string v;
        if (settings::Key::Open(settings::Hive::CurrentUser, kKey, key) == settings::Status::Ok)
            key.GetString(name, v);
        return v;
    }
};

TEST_F(PrintOptionsStore, SaveWritesTheValuesAsTexts) {
    settings::Key key;
    // Save does not create its key, so the test has to do it first.
    ASSERT_EQ(settings::Key::Create(settings::Hive::CurrentUser, kKey, key), settings::Status::Ok);
    PrintOptionsModel m = Model();
    PrintSettings& s = m.values.settings;
    s.style = kSpecifySize;
    s.topMargin = 0.5;
    // Three decimals on purpose: sizes are stored with two, as 3.33.
    s.widthSize = 3.333;
    s.heightSize = 5;
    s.vertAlign = 2;
    s.horzAlign = 0;
    s.headerUrlName = true;
    m.values.printSave = true;
    ASSERT_TRUE(m.Save());
    EXPECT_EQ(Value("Print_Style"), "Specify Size");
    EXPECT_EQ(Value("Top_Margin"), "0.50");
    EXPECT_EQ(Value("Left_Margin"), "1.00");
    EXPECT_EQ(Value("Width_Size"), "3.33");
    EXPECT_EQ(Value("Height_Size"), "5.00");
    EXPECT_EQ(Value("Vert_Align"), "Bottom");
    EXPECT_EQ(Value("Horz_Align"), "Left");
    EXPECT_EQ(Value("H_URLName"), "Yes");
    EXPECT_EQ(Value("H_FileName"), "No");
    EXPECT_EQ(Value("PRINT_SAVE"), "Yes");
    EXPECT_EQ(Value("PRINT_Direct"), "No");

    // Another style leaves the stored size alone; without print modes those stay as they were.
    PrintOptionsModel desk(kKey, false);
    desk.values.settings.style = kFitToPage;
    // Neither the 9 nor a reset of the print modes may reach the store: the width belongs to the
    // specified size style, and this model was built without print modes.
    desk.values.settings.widthSize = 9;
    ASSERT_TRUE(desk.Save());
    EXPECT_EQ(Value("Print_Style"), "Fit To Page");
    EXPECT_EQ(Value("Width_Size"), "3.33");
    EXPECT_EQ(Value("PRINT_SAVE"), "Yes");
}

TEST_F(PrintOptionsStore, AMissingKeyIsNotCreated) {
    PrintOptionsModel m = Model();
    // The failure must leave nothing behind, so the key is looked up again after the refused Save.
    EXPECT_FALSE(m.Save());
    settings::Key key;
    EXPECT_NE(settings::Key::Open(settings::Hive::CurrentUser, kKey, key), settings::Status::Ok);
}

} // namespace

TEST(PrintOptionsModel, OnlyWholeNumbersParse) {
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"0.50", 0.5},
        {" 1.25\t", 1.25},
        {"2", 2.0},
        {".5", 0.5},
        {"3.", 3.0},
        {"-0.25", -0.25},
        {"+1", 1.0},
        {"1e1", 10.0},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"abc", std::nullopt},
        {"1.2.3", std::nullopt},
        {"2in", std::nullopt},
        {"1,5", std::nullopt},
        {".", std::nullopt},
        {"-", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"0x10", std::nullopt},
        {"1e999", std::nullopt},
    };
    // The number must fill the text apart from blanks around it. Infinity, NaN and hexadecimal are
    // refused although strtod would take them, and 1e999 because it overflows a double. An empty
    // optional is distinct from a valid 0.
    for (const auto& c : cases)
        EXPECT_EQ(viewer::ParseInchesText(c.text), c.value) << '"' << c.text << '"';
}
