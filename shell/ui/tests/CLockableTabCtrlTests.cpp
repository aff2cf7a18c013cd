/*
 * Checks how the property sheet and its tab strip change pages: by click, by arrow key and by
 * program call, with tabs locked or a page refusing to be left. SheetTest builds a frame with four
 * pages, and its helpers send input events straight to the strip. Results are read from the active
 * index, the page shown, the events pages receive and the pixels drawn.
 */
#include "GuiTest.h"

#include "shellui/CMyPropertySheet.h"

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/sizer.h>

namespace {

// A page whose data can be made invalid, so that it refuses to be left.
class TestPage : public wxPanel {
public:
    // The minimum size gives the fitted frame room for a page, as the page has no controls of its
    // own.
    explicit TestPage(wxWindow* parent) : wxPanel(parent) { SetMinSize(wxSize(300, 200)); }
    // Returning false keeps this page in front; the tests switch the flag between attempts.
    bool Validate() override { return valid; }
    bool valid = true;
};

class SheetTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        m_frame = new wxFrame(nullptr, wxID_ANY, "sheet");
        m_sheet = new CMyPropertySheet(m_frame);
        for (const char* caption : {"ESP@CENET", "DEPATIS", "CIPO", "USPTO"}) {
            auto* page = new TestPage(m_sheet->GetPageParent());
            // Observing pointers only: wx windows are deleted by their parent.
            m_pages.push_back(page);
            m_sheet->AddPage(page, caption);
        }
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(m_sheet, 1, wxEXPAND);
        // Sizes the frame from the pages' minimum size, so it comes after they have been added.
        m_frame->SetSizerAndFit(sizer);
        m_frame->Show();
        Flush();
    }

    CLockableTabCtrl& Tabs() { return m_sheet->GetTabControl(); }

    void ClickTab(int i) {
        wxMouseEvent down(wxEVT_LEFT_DOWN);
        down.SetPosition(Tabs().GetTabRect(i).GetPosition() + wxPoint(6, 6));
        down.SetEventObject(&Tabs());
        Tabs().GetEventHandler()->ProcessEvent(down);
    }

    void PressKey(int key) {
        wxKeyEvent press(wxEVT_KEY_DOWN);
        // A wxKeyEvent takes no key in its constructor, so the code is set through its public
        // member.
        press.m_keyCode = key;
        press.SetEventObject(&Tabs());
        Tabs().GetEventHandler()->ProcessEvent(press);
    }

    // The front tab as the user sees it: the strip's selection and the page shown.
    int Front() {
        // Reads both sides, so a strip that moved without its page, or the reverse, fails the
        // test.
        const int selected = m_sheet->GetActiveIndex();
        EXPECT_TRUE(m_pages[selected]->IsShown()) << selected;
        return selected;
    }

    // The darkest pixel (sum of R, G, B) of tab i's caption as the strip draws it.
    int DarkestInTab(int i) {
        const wxSize size = Tabs().GetClientSize();
        wxBitmap bitmap(size, 24);
        {
            // The inner block ends the DC before the conversion, since a bitmap should not be read
            // while it is selected into one.
            wxMemoryDC dc(bitmap);
            Tabs().DrawTabs(dc);
        }
        const wxImage image = bitmap.ConvertToImage();
        // Shrinking by 2 pixels on each side keeps the tab's border out of the measurement.
        const wxRect rect = Tabs().GetTabRect(i).Deflate(2);
        // Starts at white, 765, the largest possible sum; black would be 0.
        int darkest = 3 * 255;
        for (int y = rect.GetTop(); y <= rect.GetBottom(); ++y)
            for (int x = rect.GetLeft(); x <= rect.GetRight(); ++x)
                darkest = std::min(darkest, image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y));
        return darkest;
    }

    wxFrame* m_frame = nullptr;
    CMyPropertySheet* m_sheet = nullptr;
    std::vector<TestPage*> m_pages;
};

} // namespace

TEST_F(SheetTest, LockedTabsRefuseClicksArrowKeysAndProgramCalls) {
    m_sheet->SetActivePage(2);
    ASSERT_EQ(Front(), 2);
    // Locks 0, 1 and 3 and leaves the current tab 2 usable.
    m_sheet->EnableOtherTabs(false, 2);
    for (int i : {0, 1, 3}) {
        EXPECT_FALSE(Tabs().IsTabEnabled(i));
        ClickTab(i);
        EXPECT_EQ(Front(), 2) << "click on " << i;
    }
    for (int key : {WXK_RIGHT, WXK_LEFT, WXK_UP, WXK_DOWN}) {
        PressKey(key);
        EXPECT_EQ(Front(), 2) << "key " << key;
    }
    m_sheet->SetActivePage(0);
    EXPECT_EQ(Front(), 2);

    // Unlocking twice is harmless and makes every tab usable again.
    m_sheet->EnableOtherTabs(true, 2);
    m_sheet->EnableOtherTabs(true, 2);
    ClickTab(0);
    EXPECT_EQ(Front(), 0);
    // Left from the first tab wraps round to the last, index 3.
    PressKey(WXK_LEFT);
    EXPECT_EQ(Front(), 3);
    PressKey(WXK_RIGHT); // the last tab wraps to the first
    EXPECT_EQ(Front(), 0);
}

TEST_F(SheetTest, EnableOtherTabsOutsideTheOfficesChangesNothing) {
    // With four tabs the valid indexes are 0 to 3, so these are the nearest values outside on
    // either side.
    for (int current : {4, -1}) {
        m_sheet->EnableOtherTabs(false, current);
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(Tabs().IsTabEnabled(i)) << current << " " << i;
    }
}

TEST_F(SheetTest, LockedTabsAreDrawnGrey) {
    m_sheet->SetActivePage(2);
    const int enabledBefore = DarkestInTab(0);
    // The margin of 60 is on a sum of three channels, about 20 for each, so small drawing
    // differences do not count as grey.
    m_sheet->EnableOtherTabs(false, 2);
    // Enabled captions are drawn in the (dark) button text; locked ones only in lighter greys.
    EXPECT_GT(DarkestInTab(0), enabledBefore + 60);
    EXPECT_GT(DarkestInTab(3), DarkestInTab(2) + 60);
    m_sheet->EnableOtherTabs(true, 2);
    EXPECT_EQ(DarkestInTab(0), enabledBefore);
}

TEST_F(SheetTest, APageWithInvalidDataKeepsTheFront) {
    m_pages[0]->valid = false;
    ClickTab(1);
    EXPECT_EQ(Front(), 0);
    PressKey(WXK_RIGHT);
    EXPECT_EQ(Front(), 0);
    m_pages[0]->valid = true;
    // The refused attempts left nothing behind: once the data is valid, the same key moves on by
    // one.
    PressKey(WXK_RIGHT);
    EXPECT_EQ(Front(), 1);
}

TEST_F(SheetTest, PagesHearWhenTheyComeToTheFront) {
    std::vector<int> activated;
    for (TestPage* page : m_pages)
        page->Bind(EVT_SHEET_PAGE_ACTIVE,
                   [&](wxCommandEvent& event) { activated.push_back(event.GetInt()); });
    // Setting the start page notifies it as well. The click then brings 1 to the front and Left
    // goes from 1 to 0, giving 3, 1, 0.
    m_sheet->SetStartPage(3);
    ClickTab(1);
    PressKey(WXK_LEFT);
    EXPECT_EQ(activated, (std::vector<int>{3, 1, 0}));
}
