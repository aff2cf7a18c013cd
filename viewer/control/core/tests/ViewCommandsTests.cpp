/*
 * Checks which menu commands are enabled or checked for a given view state, and how the status
 * texts are worded. The state is a plain struct that each test fills in and passes to
 * IsCommandEnabled or IsCommandChecked, so no window is needed.
 */
#include "viewercontrol/ControlTexts.h"
#include "viewercontrol/ViewCommands.h"
#include "viewershared/CommandIds.h"

#include <gtest/gtest.h>

namespace {

using namespace viewer;

// The base for the tests of a loaded document; a default state counts as not ready.
ViewCommandState Idle() {
    ViewCommandState s;
    s.ready = s.complete = true;
    return s;
}

TEST(ViewCommands, PagingFollowsThePageAndTheBusyFlag) {
    // `first` also stands for the previous-page command and `next` for the last-page one, since
    // each pair is enabled together. On page 2 of 3 both are on, and the busy flag turns them off.
    struct Case {
        const char* label;
        int page, count;
        bool busy;
        bool first, next;
    } cases[] = {
        {"page 1 of 3", 1, 3, false, false, true},    {"page 2 of 3", 2, 3, false, true, true},
        {"page 3 of 3", 3, 3, false, true, false},    {"single page", 1, 1, false, false, false},
        {"busy on page 2", 2, 3, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ViewCommandState s = Idle();
        s.localPage = c.page, s.localPageCount = c.count, s.busy = c.busy, s.multiPage = c.count > 1;
        EXPECT_EQ(IsCommandEnabled(ID_FIRST_PAGE, s), c.first);
        EXPECT_EQ(IsCommandEnabled(ID_PREVIOUS_PAGE, s), c.first);
        EXPECT_EQ(IsCommandEnabled(ID_NEXT_PAGE, s), c.next);
        EXPECT_EQ(IsCommandEnabled(ID_LAST_PAGE, s), c.next);
        // Go To depends on the page count and not on the position: it is on at page 1 and at page
        // 3 of 3.
        EXPECT_EQ(IsCommandEnabled(ID_GOTO_PAGE, s), c.count > 1 && !c.busy);
    }
}

TEST(ViewCommands, IdleCommandsMenusAndReload) {
    ViewCommandState s;
    EXPECT_FALSE(IsCommandEnabled(ID_ZOOM_IN, s));  // not ready
    EXPECT_TRUE(IsCommandEnabled(ID_PREF_MENU, s)); // only the busy flag counts
    EXPECT_TRUE(IsCommandEnabled(ID_NEW_FEATURES, s));
    EXPECT_TRUE(IsCommandEnabled(ID_CLIPBOARD_HOWTO, s));
    s = Idle();
    EXPECT_TRUE(IsCommandEnabled(ID_ZOOM_IN, s));
    EXPECT_FALSE(IsCommandEnabled(ID_COPY_REGION, s));
    EXPECT_FALSE(IsCommandEnabled(ID_RELOAD, s));
    EXPECT_FALSE(IsCommandEnabled(ID_HIT_COUNT, s)); // a local file is no USPTO page
    // Reload needs something to reset; in the idle state above it was off.
    s.zoomNotNormal = s.undoCopy = true;
    EXPECT_TRUE(IsCommandEnabled(ID_RELOAD, s));
    s.busy = true;
    EXPECT_FALSE(IsCommandEnabled(ID_PREF_MENU, s));
    EXPECT_FALSE(IsCommandEnabled(ID_CLIPBOARD_MENU, s));
    EXPECT_FALSE(IsCommandEnabled(ID_ZOOM_IN, s));
    EXPECT_FALSE(IsCommandEnabled(ID_RELOAD, s));
    // Region mode brings Reload back although the view is still busy.
    s.regionMode = true;
    EXPECT_TRUE(IsCommandEnabled(ID_RELOAD, s));
    // Tool 3 is the region tool here, and the region type picks the one shape that is checked: 2
    // gives the ellipse.
    s.tool = 3, s.regionType = 2;
    EXPECT_TRUE(IsCommandChecked(ID_REGION_ELLIPSE, s));
    EXPECT_FALSE(IsCommandChecked(ID_REGION_RECTANGLE, s));
    EXPECT_FALSE(IsCommandChecked(ID_PAN_TOOL, s));
}

TEST(ControlTexts, StatusLines) {
    EXPECT_EQ(PageOfText(2, 3), "Page 2 of 3");
    EXPECT_EQ(PageSlashText(1, 3), "Page 1 / 3");
    EXPECT_EQ(ImageText(1, 1), "Image 1/1");
    // The last argument picks the wording: 1 gives "Showing", 3 gives "Page 1/3".
    EXPECT_EQ(CreatedText(1, 1, 1), "Showing 1/1");
    EXPECT_EQ(CreatedText(1, 1, 3), "Page 1/3");
}

} // namespace
