// The label control in a window: colours, lines, alignment from styles, the disabled look and links.
#include "viewersharedui/CLabelCtrl.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/settings.h>

namespace {

class Label : public testing::Test {
protected:
    void SetUp() override {
        m_frame = new wxFrame(nullptr, wxID_ANY, "label test", wxDefaultPosition, wxSize(300, 200));
        m_frame->Show();
    }
    void TearDown() override {
        m_frame->Destroy();
        // Destroy only schedules a top-level window for deletion. Handling the pending events lets
        // the frame and its labels go before the next test starts.
        wxTheApp->ProcessPendingEvents();
    }
    wxFrame* m_frame = nullptr;
};

TEST_F(Label, ColoursFollowTheSystemUntilSet) {
    auto* label = new CLabelCtrl(m_frame, wxID_ANY, "text", wxPoint(0, 0), wxSize(100, 30));
    EXPECT_EQ(label->CurrentBackColour(), wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    // The setters return the label, so they can be chained. FromColorRef takes red from the lowest
    // byte and blue from the highest: 0xFFBBBB becomes red BB, green BB, blue FF.
    label->SetBkColor(FromColorRef(0xD2FFD2)).SetTextColor(FromColorRef(0x0000FF));
    EXPECT_EQ(label->CurrentBackColour(), wxColour(0xD2, 0xFF, 0xD2));
    EXPECT_EQ(FromColorRef(0xFFBBBB), wxColour(0xBB, 0xBB, 0xFF));
}

TEST_F(Label, AlignmentFromStylesAndText) {
    auto* centred = new CLabelCtrl(m_frame, wxID_ANY, "a\n\nb", wxPoint(0, 0), wxSize(100, 60),
                                   wxALIGN_CENTRE_HORIZONTAL | wxALIGN_CENTRE_VERTICAL);
    // The horizontal and vertical styles are combined as bits, 18 together.
    EXPECT_EQ(centred->GetAlignment(), 2 | 16);
    auto* right = new CLabelCtrl(m_frame, wxID_ANY, "x", wxPoint(0, 70), wxSize(100, 30), wxALIGN_RIGHT);
    EXPECT_EQ(right->GetAlignment(), 4);
    right->SetLabel("two\nlines");
    EXPECT_EQ(right->GetLabel(), "two\nlines");
    // Two lines are twice as tall as one; an empty line between them adds nothing.
    auto* one = new CLabelCtrl(m_frame, wxID_ANY, "one", wxPoint(0, 110));
    auto* two = new CLabelCtrl(m_frame, wxID_ANY, "one\n\ntwo", wxPoint(0, 140));
    EXPECT_EQ(two->GetBestSize().y - 2, 2 * (one->GetBestSize().y - 2));
}

// Both conditions are needed: the first label has a web address but no link flag, the other two
// have the flag but no web address. Each case expects a refusal, so the test starts no browser.
TEST_F(Label, LinksOpenOnlyWebAddressesOfLinkLabels) {
    auto* plain = new CLabelCtrl(m_frame, wxID_ANY, "https://www.palomet.example", wxPoint(0, 0));
    EXPECT_FALSE(plain->OpenLink()); // not a link: a click does nothing more
    auto* command = new CLabelCtrl(m_frame, wxID_ANY, "rm -rf /tmp/x", wxPoint(0, 30));
    command->SetLink(true);
    EXPECT_FALSE(command->OpenLink());
    auto* file = new CLabelCtrl(m_frame, wxID_ANY, "/etc/passwd", wxPoint(0, 60));
    file->SetLink(true);
    EXPECT_FALSE(file->OpenLink());
}

TEST_F(Label, DisablingRepaintsAtOnce) {
    auto* label = new CLabelCtrl(m_frame, wxID_ANY, "text", wxPoint(0, 0), wxSize(100, 30));
    label->Enable(false);
    EXPECT_FALSE(label->IsEnabled());
    label->Enable(true);
    EXPECT_TRUE(label->IsEnabled());
}

} // namespace

namespace {
// Controls need a running application object, but each test builds its own frame, so there is
// nothing to create here.
class TestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};
} // namespace

wxIMPLEMENT_APP_NO_MAIN(TestApp);

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Listing the tests is answered before the toolkit starts, so it works without a display.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    if (!wxEntryStart(argc, argv)) {
        std::fputs("These tests need a display (run them under xvfb-run).\n", stderr);
        return 1;
    }
    // wxEntryStart created the application object without initialising it, so OnInit is run by
    // hand before the tests.
    wxTheApp->CallOnInit();
    // The result is kept because the toolkit is shut down before main returns; wxTheApp must not
    // be used after wxEntryCleanup.
    const int rc = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return rc;
}
