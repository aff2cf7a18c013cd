/*
 * Checks the calculations behind the viewer's layout: zoom modes and scales, the placing of label
 * text and the list of toolbar items. They are plain functions of their arguments, so the tests
 * need no window and mostly run tables of inputs and expected results. The tables spell out edge
 * cases such as unknown styles, zero sizes, text larger than its label and flags that are all off.
 */
#include "viewershared/CommandIds.h"
#include "viewershared/LabelLayout.h"
#include "viewershared/ToolbarModel.h"
#include "viewershared/ZoomStyle.h"

#include <gtest/gtest.h>

namespace {

using namespace viewer;

TEST(ZoomStyle, DisplayStyleTable) {
    // A 2550x3300 page in a 1000x800 client area; style 1 also with a small image that fits.
    struct Case {
        int style;
        ZoomMode load, initial, uspto;
    } cases[] = {
        {0, kZoomNormal, kZoomNormal, kZoomNormal},       {1, kZoomFit, kZoomFit, kZoomFit},
        {2, kZoomStretch, kZoomStretch, kZoomStretch},    {3, kZoomFitHeight, kZoomFitHeight, kZoomFitHeight},
        {4, kZoomFitWidth, kZoomFitWidth, kZoomFitWidth}, {5, kZoomFitWidth, kZoomFitHeight, kZoomFitHeight},
        {6, kZoomFitWidth, kZoomFitWidth, kZoomFitWidth}, {7, kZoomNormal, kZoomNormal, kZoomNormal},
        {-1, kZoomNormal, kZoomNormal, kZoomNormal},
    };
    // Style 5 is the only row where the contexts differ: loading fits the width, the other two fit
    // the height. Styles 7 and -1 stand for unknown numbers, which get the actual size.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        EXPECT_EQ(ZoomByDisplayStyle(c.style, ZoomContext::Load, 2550, 3300, 1000, 800), c.load);
        EXPECT_EQ(ZoomByDisplayStyle(c.style, ZoomContext::InitialUpdate, 2550, 3300, 1000, 800), c.initial);
        EXPECT_EQ(ZoomByDisplayStyle(c.style, ZoomContext::UsptoSizing, 2550, 3300, 1000, 800), c.uspto);
    }
    // Style 1 fits only an image that reaches the client area (height with 40 pixels to spare);
    // else a page opened or first shown gets its actual size, while sizing a patent page leaves
    // the zoom as it is.
    struct Small {
        int width, height;
        std::optional<ZoomMode> load, uspto;
    } small[] = {
        {300, 200, kZoomNormal, std::nullopt},
        {300, 760, kZoomFit, kZoomFit},
        {300, 759, kZoomNormal, std::nullopt},
        {1000, 10, kZoomFit, kZoomFit},
    };
    for (const Small& c : small) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        EXPECT_EQ(ZoomByDisplayStyle(1, ZoomContext::Load, c.width, c.height, 1000, 800), c.load);
        // Compared with the load column because style 1 treats only patent page sizing
        // differently.
        EXPECT_EQ(ZoomByDisplayStyle(1, ZoomContext::InitialUpdate, c.width, c.height, 1000, 800), c.load);
        EXPECT_EQ(ZoomByDisplayStyle(1, ZoomContext::UsptoSizing, c.width, c.height, 1000, 800), c.uspto);
    }
}

// The loose column holds the result when the page is not fitted at the time of the reload; an
// empty value there keeps the zoom the user has. Style 5 gives the width in both columns because a
// reload counts as a load.
TEST(ZoomStyle, ReloadFitsTheWidthOrAppliesTheStyleOnlyWhenFitted) {
    // A 2550x3300 page in a 1000x800 client area.
    struct Case {
        int style;
        std::optional<ZoomMode> loose, fitted;
    } cases[] = {
        {0, std::nullopt, kZoomNormal},    {1, std::nullopt, kZoomFit},
        {2, std::nullopt, kZoomStretch},   {3, std::nullopt, kZoomFitHeight},
        {4, kZoomFitWidth, kZoomFitWidth}, {5, kZoomFitWidth, kZoomFitWidth},
        {6, kZoomFitWidth, kZoomFitWidth},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        EXPECT_EQ(ReloadZoomByDisplayStyle(c.style, false, 2550, 3300, 1000, 800), c.loose);
        EXPECT_EQ(ReloadZoomByDisplayStyle(c.style, true, 2550, 3300, 1000, 800), c.fitted);
    }
}

TEST(ZoomStyle, ScalesAndSteps) {
    // The width gives 1000 / 2000 = 0.5 and the height 800 / 4000 = 0.2. Fitting the whole page
    // takes the smaller, as 0.5 would make it 2000 high in a window of 800.
    EXPECT_DOUBLE_EQ(ZoomScale(kZoomFitWidth, 100, 2000, 4000, 1000, 800), 0.5);
    EXPECT_DOUBLE_EQ(ZoomScale(kZoomFitHeight, 100, 2000, 4000, 1000, 800), 0.2);
    EXPECT_DOUBLE_EQ(ZoomScale(kZoomFit, 100, 2000, 4000, 1000, 800), 0.2);
    EXPECT_DOUBLE_EQ(ZoomScale(kZoomNormal, 150, 2000, 4000, 1000, 800), 1.5);
    // Before the first layout sizes can be zero; the scale must still be usable as a factor or
    // divisor.
    EXPECT_GT(ZoomScale(kZoomFit, 100, 0, 0, 0, 0), 0);
    EXPECT_EQ(ZoomStepIn(100), 125);
    EXPECT_EQ(ZoomStepOut(100), 75);
    // At either end of the ladder a step returns the end itself, so repeated steps stay there.
    EXPECT_EQ(ZoomStepIn(3200), 3200);
    EXPECT_EQ(ZoomStepOut(5), 5);
    EXPECT_EQ(ZoomStepIn(110), 125); // from a fitted scale to the next step
}

// Only the line feed separates lines. A carriage return before it stays at the end of its line,
// and feeds at the start or end of the text add no empty entries.
TEST(LabelLayout, LinesSplitAtLineFeedsWithoutBlankLines) {
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"one", {"one"}},
        {"one\ntwo", {"one", "two"}},
        {"one\n\ntwo", {"one", "two"}},
        {"\none\n", {"one"}},
        {"\n\n", {}},
        {"a b\r\nc", {"a b\r", "c"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitLabelLines(c.text), c.lines) << c.text;
}

// The label is 100 by 50. Centring text of 40 by 20 leaves (100 - 40) / 2 = 30 at the left and (50
// - 20) / 2 = 15 above. For text 150 wide the same sum is negative, so it starts at 0 and is cut
// to 100.
TEST(LabelLayout, PlacementInTheClientArea) {
    struct Case {
        const char* label;
        int textW, textH, align;
        LabelRect rect;
    } cases[] = {
        {"left top", 40, 20, 0, {0, 0, 40, 20}},
        {"centre both", 40, 20, kAlignCentre | kAlignVCentre, {30, 15, 40, 20}},
        {"right bottom", 40, 20, kAlignRight | kAlignBottom, {60, 30, 40, 20}},
        {"wider than the label starts left and is cut", 150, 20, kAlignCentre, {0, 0, 100, 20}},
        {"taller than the label is cut", 40, 80, kAlignVCentre, {0, 0, 40, 50}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlaceLabelText(c.textW, c.textH, 100, 50, c.align), c.rect) << c.label;
    EXPECT_EQ(LabelLineX(20, 60, kAlignCentre), 20);
    EXPECT_EQ(LabelLineX(20, 60, kAlignRight), 40);
    EXPECT_EQ(LabelLineX(20, 60, 0), 0);
    // The horizontal choice replaces the one already there, so centre gives way to right in the
    // second call, while bottom survives the first call because no vertical centring is asked for.
    EXPECT_EQ(AlignmentFromStyle(kAlignBottom, true, false, false), kAlignCentre | kAlignBottom);
    EXPECT_EQ(AlignmentFromStyle(kAlignCentre, false, true, true), kAlignRight | kAlignVCentre);
}

// Reduces items to ids so that order can be compared with a plain list; separators appear as 0.
// Pictures and widths are lost here and are checked on whole items instead.
std::vector<int> Ids(const std::vector<ToolItem>& items) {
    std::vector<int> ids;
    for (const ToolItem& i : items)
        ids.push_back(i.kind == ToolKind::Separator ? 0 : i.id);
    return ids;
}

TEST(ToolbarModel, ButtonsFromTheTenFlags) {
    const std::vector<int> all = {ID_STATUS_EDIT,
                                  ID_FILE_PRINT,
                                  ID_FILE_SAVE,
                                  0,
                                  ID_OPEN_BREVANT,
                                  ID_OPEN_LENTARA,
                                  0,
                                  ID_FIRST_PAGE,
                                  ID_PREVIOUS_PAGE,
                                  ID_GOTO_PAGE,
                                  ID_NEXT_PAGE,
                                  ID_LAST_PAGE,
                                  0,
                                  ID_PLAYBACK_PLAY,
                                  ID_PLAYBACK_STOP,
                                  0,
                                  ID_PREF_MENU,
                                  ID_ABORT,
                                  ID_PAN_TOOL,
                                  ID_ZOOM_REGIONAL,
                                  ID_ZOOM_IN,
                                  ID_ZOOM_OUT,
                                  ID_CLIPBOARD_MENU,
                                  0,
                                  ID_RELOAD};
    EXPECT_EQ(Ids(BuildToolbarItems(ToolbarFlags::All(true))), all);
    // All off: the status edit alone.
    const auto none = BuildToolbarItems(ToolbarFlags::All(false));
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0], (ToolItem{ToolKind::StatusEdit, ID_STATUS_EDIT, 0, kStatusEditWidth}));

    // Without the first group the other buttons keep their own pictures.
    ToolbarFlags flags = ToolbarFlags::All(true);
    flags.savePrint = false;
    const auto items = BuildToolbarItems(flags);
    // Item 0 is the status edit, so item 1 is the first button. Its picture is still 3, which
    // shows that pictures are fixed numbers and not counted from the visible buttons.
    EXPECT_EQ(items[1], (ToolItem{ToolKind::Button, ID_OPEN_BREVANT, 3, 0}));
    EXPECT_EQ(items.back(), (ToolItem{ToolKind::Button, ID_RELOAD, 19, 0}));

    // Each flag alone shows exactly its group.
    struct Case {
        // This is the index used by operator[], not the place on the bar: 1 is the page group,
        // though the group of flag 2 stands before it. A closing 0 in a row shows that a separator
        // stays even when nothing follows.
        int flag;
        std::vector<int> ids;
    } cases[] = {
        {0, {ID_STATUS_EDIT, ID_FILE_PRINT, ID_FILE_SAVE, 0}},
        {1, {ID_STATUS_EDIT, ID_FIRST_PAGE, ID_PREVIOUS_PAGE, ID_GOTO_PAGE, ID_NEXT_PAGE, ID_LAST_PAGE, 0}},
        {2, {ID_STATUS_EDIT, ID_OPEN_BREVANT, ID_OPEN_LENTARA, 0}},
        {3, {ID_STATUS_EDIT, ID_PLAYBACK_PLAY, ID_PLAYBACK_STOP, 0}},
        {4, {ID_STATUS_EDIT, ID_PREF_MENU}},
        {5, {ID_STATUS_EDIT, ID_ABORT}},
        {6, {ID_STATUS_EDIT, ID_ZOOM_REGIONAL, ID_ZOOM_IN, ID_ZOOM_OUT}},
        {7, {ID_STATUS_EDIT, ID_CLIPBOARD_MENU, 0}},
        {8, {ID_STATUS_EDIT, ID_RELOAD}},
        {9, {ID_STATUS_EDIT, ID_PAN_TOOL}},
    };
    for (const Case& c : cases) {
        ToolbarFlags one = ToolbarFlags::All(false);
        // Writes through the reference that operator[] returns, which ties the index order to the
        // groups and to the name printed on failure.
        one[c.flag] = true;
        EXPECT_EQ(Ids(BuildToolbarItems(one)), c.ids) << kToolbarFlagNames[c.flag];
    }
    EXPECT_EQ(ToolbarFlags::Basic(),
              (ToolbarFlags{true, true, true, true, true, true, false, false, false, false}));
}

} // namespace
