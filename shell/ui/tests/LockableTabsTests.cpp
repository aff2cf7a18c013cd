#include "model/LockableTabs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

using shellui::LockableTabs;

namespace {

// Four tabs with `selected` in front and `locked` locked, recording every selection notice.
struct Strip {
    LockableTabs tabs{4};
    std::vector<int> notices;
    bool pageAccepts = true;

    Strip(int selected, std::initializer_list<int> locked) {
        tabs.SetCurSel(selected);
        for (int i : locked)
            EXPECT_TRUE(tabs.EnableTab(i, false)) << "locking " << i;
        tabs.SetLeaveQuery([this] { return pageAccepts; });
        tabs.SetSelectionChanged([this](int i) { notices.push_back(i); });
    }
};

} // namespace

TEST(LockableTabs, NextEnabledTabWrapsOnceInEitherDirection) {
    struct Case {
        std::initializer_list<int> locked;
        int start;
        bool forward;
        int expected;
    };
    const Case cases[] = {
        {{}, 0, true, 0},         {{}, 3, false, 3},
        {{0, 1}, 0, true, 2},     {{3}, 3, true, 0}, // past the last tab, on from tab 0
        {{1, 3}, 1, true, 2},     {{0, 1, 3}, 3, true, 2},
        {{0, 1}, 1, false, 3}, // nothing at or below start: from the last tab down
        {{0, 1, 3}, 1, false, 2}, {{0, 1, 3}, 0, true, 2},
        {{1, 2}, -1, false, 3}, // a negative start only searches the wrap-round
        {{1, 2, 3}, 1, true, 0},  {{1, 2, 3}, 0, false, 0},
    };
    for (const Case& c : cases) {
        const int selected = [&] {
            for (int i = 0; i < 4; ++i)
                if (std::find(c.locked.begin(), c.locked.end(), i) == c.locked.end())
                    return i;
            return 0;
        }();
        Strip strip(selected, c.locked);
        EXPECT_EQ(strip.tabs.NextEnabledTab(c.start, c.forward), c.expected)
            << "start " << c.start << (c.forward ? " forward" : " backward");
    }
    EXPECT_EQ(LockableTabs(0).NextEnabledTab(0, true), -1);
    EXPECT_EQ(LockableTabs(0).NextEnabledTab(0, false), -1);
}

TEST(LockableTabs, IsTabEnabledRefusesOutOfRangeAndLockedAndTellsThePlace) {
    Strip strip(2, {3, 0});
    int position = -1;
    EXPECT_FALSE(strip.tabs.IsTabEnabled(-1));
    EXPECT_FALSE(strip.tabs.IsTabEnabled(4));
    EXPECT_TRUE(strip.tabs.IsTabEnabled(1));
    EXPECT_FALSE(strip.tabs.IsTabEnabled(0, &position));
    EXPECT_EQ(position, 1);
    EXPECT_FALSE(strip.tabs.IsTabEnabled(3, &position));
    EXPECT_EQ(position, 0);
}

TEST(LockableTabs, LockingOtherTabsKeepsSelectionAndUnlockingIsIdempotent) {
    Strip strip(2, {0, 1, 3});
    EXPECT_EQ(strip.tabs.Selection(), 2);
    EXPECT_EQ(strip.tabs.LockedTabs().size(), 3u);
    EXPECT_TRUE(strip.tabs.EnableTab(1, false)); // already locked: nothing changes
    EXPECT_EQ(strip.tabs.LockedTabs().size(), 3u);
    for (int round = 0; round < 2; ++round)
        for (int i : {0, 1, 3})
            EXPECT_TRUE(strip.tabs.EnableTab(i, true));
    EXPECT_TRUE(strip.tabs.LockedTabs().empty());
    EXPECT_FALSE(strip.tabs.EnableTab(4, false));
    EXPECT_FALSE(strip.tabs.EnableTab(-1, true));
}

TEST(LockableTabs, LockingTheSelectedTabMovesTheSelectionOrRefuses) {
    Strip moves(1, {});
    EXPECT_TRUE(moves.tabs.EnableTab(1, false));
    EXPECT_EQ(moves.tabs.Selection(), 2);
    EXPECT_EQ(moves.notices, std::vector<int>{2});

    Strip lastWraps(3, {});
    EXPECT_TRUE(lastWraps.tabs.EnableTab(3, false));
    EXPECT_EQ(lastWraps.tabs.Selection(), 0);

    Strip alone(2, {0, 1, 3});
    EXPECT_FALSE(alone.tabs.EnableTab(2, false));
    EXPECT_TRUE(alone.tabs.IsTabEnabled(2));
    EXPECT_EQ(alone.tabs.Selection(), 2);
}

TEST(LockableTabs, ClicksOnLockedTabsOrWithARefusingPageChangeNothing) {
    Strip strip(2, {0, 1, 3});
    for (int hit : {0, 1, 3, -1, 7})
        EXPECT_FALSE(strip.tabs.OnClick(hit)) << hit;
    EXPECT_EQ(strip.tabs.Selection(), 2);
    EXPECT_TRUE(strip.notices.empty());

    Strip refusing(0, {});
    refusing.pageAccepts = false;
    EXPECT_FALSE(refusing.tabs.OnClick(3));
    EXPECT_EQ(refusing.tabs.Selection(), 0);
    refusing.pageAccepts = true;
    EXPECT_TRUE(refusing.tabs.OnClick(3));
    EXPECT_EQ(refusing.tabs.Selection(), 3);
    EXPECT_EQ(refusing.notices, std::vector<int>{3});
}

TEST(LockableTabs, ArrowKeysStepWrapAndPassOverLockedTabs) {
    using Key = LockableTabs::Key;
    struct Case {
        int selected;
        std::initializer_list<int> locked;
        Key key;
        int expected;
    };
    const Case cases[] = {
        {3, {}, Key::Right, 0}, // the last tab wraps to the first
        {0, {}, Key::Left, 3},
        {1, {}, Key::Down, 2},
        {2, {}, Key::Up, 1},
        {2, {0, 1, 3}, Key::Right, 2}, // every other tab locked: the selection stays
        {2, {0, 1, 3}, Key::Left, 2},
        {2, {0, 1, 3}, Key::Up, 2},
        {2, {0, 1, 3}, Key::Down, 2},
        {0, {1}, Key::Right, 2},
        {0, {3}, Key::Left, 2},
        {3, {0}, Key::Right, 1}, // wrap-round onto a locked tab goes on forward
        {1, {0}, Key::Left, 3},
    };
    for (const Case& c : cases) {
        Strip strip(c.selected, c.locked);
        strip.tabs.OnKey(c.key);
        EXPECT_EQ(strip.tabs.Selection(), c.expected) << "from " << c.selected;
    }
}

TEST(LockableTabs, ARefusingPageKeepsTheSelectionOnArrowKeys) {
    Strip strip(1, {});
    strip.pageAccepts = false;
    strip.tabs.OnKey(LockableTabs::Key::Right);
    strip.tabs.SetActiveTab(3);
    EXPECT_EQ(strip.tabs.Selection(), 1);
    EXPECT_TRUE(strip.notices.empty());
}

TEST(LockableTabs, ProgramSelectionOfALockedTabMovesOnlyOnStepsAndWraps) {
    struct Case {
        int selected;
        std::initializer_list<int> locked;
        int target;
        int result;   // previous selection, or -1 when refused
        int expected; // selection afterwards
    };
    const Case cases[] = {
        {1, {2}, 2, 1, 3},  // a step forward goes on forward
        {3, {2}, 2, 3, 1},  // a step back goes on back
        {1, {3}, 3, -1, 1}, // a jump of two onto a locked tab is refused
        {3, {0}, 0, 3, 1},  // wrap from the last to the first goes forward
        {0, {3}, 3, 0, 2},  // wrap from the first to the last goes backward
        {2, {}, 0, 2, 0},   // enabled tabs are simply selected
    };
    for (const Case& c : cases) {
        Strip strip(c.selected, c.locked);
        EXPECT_EQ(strip.tabs.SetCurSel(c.target), c.result) << c.selected << "->" << c.target;
        EXPECT_EQ(strip.tabs.Selection(), c.expected) << c.selected << "->" << c.target;
    }
}
