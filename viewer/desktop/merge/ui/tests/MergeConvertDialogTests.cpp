// The merge dialog under a display (xvfb-run): a selection is injected instead of the file chooser,
// messages are recorded instead of shown, and the event pump is the real one, wrapped so a test
// can act between pages as a user would.
#include "../../tests/MergeFixtures.h"
#include "desktopwx/WxDesktop.h"
#include "lentara/LentaraPreferences.h"
#include "lentaramergeui/CMergeConvertDlg.h"
#include "lentaramergeui/CSortingListCtrl.h"
#include "settings/SettingsStore.h"
#include "testing/RecordingMessageSink.h"
#include "testing/RunCommand.h"
#include "testing/SettingsRootTest.h"
#include "testing/TempFolder.h"
#include "testing/WxTestMain.h"
#include "viewersharedui/CBitmapProgressCtrl.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace {

namespace fs = std::filesystem;
using mergetest::Kind;
using mergetest::Labels;
using mergetest::MakeTiff;
using testsupport::ReadFile;
using testsupport::WriteFile;
using Dlg = CMergeConvertDlg;

// Handling one event can queue another or leave work for idle time, such as deleting a destroyed
// window, so both steps are repeated. The fixed count keeps the loop finite.
void Flush() {
    for (int i = 0; i < 5; ++i) {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
    }
}

// The program's pump with a hook that runs first, once per call.
class HookedPump : public desktop::EventPump {
public:
    // The hook runs before the real pump, so an event it posts is delivered within the same call.
    // The number it gets counts from the fixture's start, not from the moment the hook was set.
    void Pump() override {
        ++calls;
        if (hook)
            hook(calls);
        m_real.Pump();
    }
    std::function<void(int call)> hook;
    int calls = 0;

private:
    desktopwx::WxEventPump m_real;
};

// Directory iteration has no defined order, so the names are sorted to be comparable with a
// literal list.
std::vector<std::string> Files(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class MergeDialogTest : public testsupport::SettingsRootTest {
protected:
    void SetUp() override {
        SettingsRootTest::SetUp();
        desktop::SetMessageSink(&m_messages);
        desktop::SetEventPump(&m_pump);
        ASSERT_TRUE(lentara::WriteDefaultPrefs());
        ASSERT_TRUE(m_prefs.FindPrefsKey());
        m_dlg = new Dlg(nullptr, m_prefs);
        m_dlg->Show();
        Flush();
    }
    void TearDown() override {
        // Destroy only schedules a top-level window for deletion; the idle passes in Flush carry
        // it out while the sink, the pump and m_prefs still exist.
        m_dlg->Destroy();
        Flush();
        desktop::SetEventPump(nullptr);
        desktop::SetMessageSink(nullptr);
        SettingsRootTest::TearDown();
    }
    fs::path P(const std::string& name) const { return m_dir.Path() / name; }
    void Select(const std::vector<fs::path>& files) {
        std::vector<std::string> selection;
        for (const auto& f : files)
            selection.push_back(f.string());
        m_dlg->selectFiles = [selection] { return selection; };
        m_dlg->OnSelectTiffs();
        Flush();
    }
    bool Enabled(int id) { return m_dlg->Button(id)->IsEnabled(); }
    std::vector<std::string> Shown() const {
        std::vector<std::string> texts;
        for (const auto& r : m_messages.shown)
            texts.push_back(r.text);
        return texts;
    }
    testsupport::TempFolder m_dir{"lentara-merge-dialog"};
    desktop::RecordingMessageSink m_messages;
    HookedPump m_pump;
    lentara::LentaraPreferences m_prefs;
    Dlg* m_dlg = nullptr;
};

TEST_F(MergeDialogTest, ShuffledSectionsMergeInPatentOrderAndTheDialogEndsAtDone) {
    MakeTiff(P("US1234-pg1.tif"), {"PG1"}, Kind::Lzw);
    MakeTiff(P("US1234-drw.tif"), {"DRW A", "DRW B"}, Kind::JpegGrey);
    MakeTiff(P("US1234-spe.tif"), {"SPE"}, Kind::G4);
    MakeTiff(P("US1234-clm.tif"), {"CLM"}, Kind::G4);
    EXPECT_EQ(m_dlg->GetStatus(), "Idle");
    EXPECT_FALSE(Enabled(Dlg::kMergeConvertId));
    // The files are handed over out of order: clm, spe, pg1, drw has to come out as pg1, drw, spe,
    // clm, and the output name is the stem the four share.
    Select({P("US1234-clm.tif"), P("US1234-spe.tif"), P("US1234-pg1.tif"), P("US1234-drw.tif")});
    EXPECT_TRUE(m_dlg->IsPatentSections());
    EXPECT_EQ(m_dlg->List()->ColumnTexts(),
              (std::vector<std::string>{P("US1234-pg1.tif").string(), P("US1234-drw.tif").string(),
                                        P("US1234-spe.tif").string(), P("US1234-clm.tif").string()}));
    EXPECT_EQ(m_dlg->OutputEdit()->GetValue(), wxString(P("US1234.tif").string()));
    EXPECT_TRUE(Enabled(Dlg::kMergeConvertId));
    EXPECT_FALSE(Enabled(Dlg::kSortSectionsId));
    EXPECT_FALSE(Enabled(Dlg::kSortId));

    // The bar moves between pages while events are pumped.
    std::vector<int> positions;
    bool barShown = false;
    // The bar is hidden again by the time OnMergeConvert returns, so its visibility has to be
    // caught from inside the merge.
    m_pump.hook = [&](int) {
        positions.push_back(m_dlg->Progress()->State().Pos());
        barShown = barShown || m_dlg->Progress()->IsShown();
    };
    m_dlg->OnMergeConvert();
    EXPECT_TRUE(barShown);
    // is_sorted allows equal neighbours, so pumping twice at one position passes; comparing front
    // and back then rules out a bar that never moved.
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    ASSERT_FALSE(positions.empty());
    EXPECT_LT(positions.front(), positions.back());
    EXPECT_EQ(m_dlg->GetStatus(), "Done");
    EXPECT_FALSE(m_dlg->Progress()->IsShown());
    EXPECT_EQ(m_dlg->List()->GetItemCount(), 0);
    EXPECT_TRUE(Enabled(Dlg::kSelectId));
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(Shown().empty()) << Shown().front();
    EXPECT_EQ(m_dlg->Written(),
              (std::vector<std::string>{P("US1234.tif").string(), P("US1234.pdf").string()}));
    EXPECT_EQ(Labels(P("US1234.tif")), (std::vector<std::string>{"PG1", "DRW A", "DRW B", "SPE", "CLM"}));
    // One page each for pg1, spe and clm and two for drw make 5.
    EXPECT_NE(
        testsupport::RunCommand("pdfinfo '" + P("US1234.pdf").string() + "'").find("Pages:           5\n"),
        std::string::npos);
}

TEST_F(MergeDialogTest, ExitMidMergeStopsAfterThePageAndLeavesNoOutput) {
    MakeTiff(P("a.tif"), {"A1", "A2", "A3"}, Kind::G4);
    MakeTiff(P("b.tif"), {"B1", "B2"}, Kind::G4);
    Select({P("b.tif"), P("a.tif")});
    EXPECT_EQ(m_dlg->OutputEdit()->GetValue(), wxString(P("b.tif").string()));
    m_dlg->OutputEdit()->SetValue("   ");
    m_dlg->OnMergeConvert(); // a blank name: asked for one, nothing merged
    EXPECT_EQ(Shown(), std::vector<std::string>{Dlg::kNoOutputMessage});
    EXPECT_EQ(m_dlg->GetStatus(), "Idle");
    m_dlg->OutputEdit()->SetValue("merged"); // typed without a folder or ".tif": beside the files
    // After the first page, the user presses Exit: a real button event through the pump.
    m_pump.hook = [&](int call) {
        // The blank-name attempt above must not have pumped, or this call number would already be
        // used up and Exit never pressed. Acting on one call posts a single click.
        if (call == 1) {
            wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
            click.SetEventObject(m_dlg->Button(wxID_CANCEL));
            // Posting queues a copy of the event, so the local click may go out of scope; the real
            // pump then delivers it while OnMergeConvert is still running.
            wxPostEvent(m_dlg->Button(wxID_CANCEL), click);
        }
    };
    m_dlg->OnMergeConvert();
    EXPECT_FALSE(m_dlg->IsMerging());
    EXPECT_FALSE(m_dlg->IsShown()); // Exit closed the dialog once the merge had stopped
    EXPECT_TRUE(m_dlg->Written().empty());
    // No merged.tif, merged.pdf or temporary file may remain beside the inputs.
    EXPECT_EQ(Files(m_dir.Path()), (std::vector<std::string>{"a.tif", "b.tif"}));
}

TEST_F(MergeDialogTest, FailedMergeNamesTheFileWritesNoPdfAndKeepsTheOldOutput) {
    MakeTiff(P("one.tif"), {"ONE"}, Kind::G4);
    MakeTiff(P("two.tif"), {"TWO A", "TWO B"}, Kind::Lzw);
    const std::string whole = ReadFile(P("two.tif"));
    // Keeping only the first third of the bytes breaks two.tif while one.tif stays whole, so the
    // error message has to name the right one of the two.
    WriteFile(P("two.tif"), whole.substr(0, whole.size() / 3));
    Select({P("one.tif"), P("two.tif")});
    m_dlg->OutputEdit()->SetValue(P("out.tif").string());
    WriteFile(P("out.tif"), "the old output");
    m_messages.answers = {desktop::Answer::Yes}; // replace out.tif: asked first
    m_dlg->OnMergeConvert();
    ASSERT_EQ(m_messages.shown.size(), 2u);
    EXPECT_EQ(m_messages.shown[0].buttons, desktop::Buttons::YesNo);
    EXPECT_NE(m_messages.shown[0].text.find(P("out.tif").string()), std::string::npos);
    EXPECT_NE(m_messages.shown[1].text.find(P("two.tif").string()), std::string::npos)
        << m_messages.shown[1].text;
    EXPECT_EQ(m_messages.shown[1].icon, desktop::Icon::Error);
    EXPECT_NE(m_dlg->GetStatus(), "Done");
    // The old bytes must survive although Yes was answered: agreeing to replace the file takes
    // effect only if the merge succeeds.
    EXPECT_EQ(ReadFile(P("out.tif")), "the old output");
    EXPECT_FALSE(fs::exists(P("out.pdf")));
    EXPECT_EQ(m_dlg->List()->GetItemCount(), 2); // left to be mended and run again
    EXPECT_TRUE(Enabled(Dlg::kMergeConvertId));
}

TEST_F(MergeDialogTest, ExistingOutputAskedFirstAndNoChangesNothing) {
    MakeTiff(P("a.tif"), {"A"}, Kind::G4);
    MakeTiff(P("b.tif"), {"B"}, Kind::G4);
    static_cast<wxRadioButton*>(m_dlg->FindWindow(Dlg::kMergeStyle1Id))->SetValue(true);
    Select({P("a.tif"), P("b.tif")});
    // Since the merge would write over its own input, the bytes are kept to show that No left them
    // alone.
    const std::string before = ReadFile(P("a.tif"));
    m_messages.answers = {desktop::Answer::No};
    m_dlg->OnMergeConvert(); // proposed a.tif: an input, already there
    ASSERT_EQ(m_messages.shown.size(), 1u);
    EXPECT_EQ(ReadFile(P("a.tif")), before);
    EXPECT_EQ(m_dlg->List()->GetItemCount(), 2);
    EXPECT_EQ(Files(m_dir.Path()), (std::vector<std::string>{"a.tif", "b.tif"}));
    // Another name, typed without folder or ".tif", lands beside the files.
    m_dlg->OutputEdit()->SetValue("merged");
    m_dlg->OnMergeConvert();
    EXPECT_EQ(m_dlg->GetStatus(), "Done");
    EXPECT_EQ(Labels(P("merged.tif")), (std::vector<std::string>{"A", "B"}));
}

TEST_F(MergeDialogTest, OneFileConvertsThatFileEvenWhenJustMerging) {
    MakeTiff(P("US1234-clm.tif"), {"CLM"}, Kind::G4);
    m_prefs.mergeStyle = 1;
    m_prefs.WriteMergeStyle();
    // The dialog is rebuilt so that it starts from the style just stored. The old one is only
    // scheduled for deletion here, and the Flush in Select removes it.
    m_dlg->Destroy();
    m_dlg = new Dlg(nullptr, m_prefs);
    m_dlg->Show();
    Select({P("US1234-clm.tif")});
    m_dlg->OnMergeConvert();
    EXPECT_EQ(m_dlg->GetStatus(), "Done");
    // One input gives a PDF named after it and no second TIFF, although style 1 is the one saved
    // as "Just Merge to TIFF".
    EXPECT_EQ(Files(m_dir.Path()), (std::vector<std::string>{"US1234-clm.pdf", "US1234-clm.tif"}));
}

TEST_F(MergeDialogTest, MovesSortsAndDeletesFollowTheList) {
    for (const char* name : {"b10.tif", "a.tif", "b9.tif"})
        MakeTiff(P(name), {name}, Kind::G4);
    Select({P("b10.tif"), P("a.tif"), P("b9.tif")});
    CSortingListCtrl& list = *m_dlg->List();
    auto names = [&] {
        std::vector<std::string> out;
        for (const auto& t : list.ColumnTexts())
            out.push_back(fs::path(t).filename().string());
        return out;
    };
    EXPECT_FALSE(m_dlg->IsPatentSections());
    // Runs of digits compare as numbers: 9 comes before 10, where a plain character comparison
    // would put b10.tif ahead of b9.tif.
    EXPECT_EQ(names(), (std::vector<std::string>{"a.tif", "b9.tif", "b10.tif"}));
    EXPECT_EQ(list.GetSortColumn(), 0);
    EXPECT_TRUE(list.IsSortAscending());
    // The output is named after the first file selected, b10.tif, not after a.tif, which heads the
    // sorted list.
    EXPECT_EQ(m_dlg->OutputEdit()->GetValue(), wxString(P("b10.tif").string()));

    // Moves need exactly one selected row; Sort waits for one.
    EXPECT_FALSE(Enabled(Dlg::kMoveUpId));
    EXPECT_FALSE(Enabled(Dlg::kSortId));
    list.SelectOnly(2);
    // The tick set on b10.tif here has to stay with it through the moves, header clicks and sort
    // below, until OnDeleteChecked removes that row.
    list.SetChecked(2, true);
    m_dlg->OnMove(Dlg::kMoveTopId);
    EXPECT_EQ(names(), (std::vector<std::string>{"b10.tif", "a.tif", "b9.tif"}));
    EXPECT_EQ(list.SelectedRows(), std::vector<int>{0}); // selection and check move with the row
    EXPECT_TRUE(list.IsChecked(0));
    EXPECT_TRUE(Enabled(Dlg::kSortId));
    EXPECT_FALSE(Enabled(Dlg::kSortSectionsId));
    // Each move acts on the selected row, which the previous one carried along: b10.tif goes from
    // row 0 to 1, then to 2, then back to 1.
    m_dlg->OnMove(Dlg::kMoveDownId);
    EXPECT_EQ(names(), (std::vector<std::string>{"a.tif", "b10.tif", "b9.tif"}));
    m_dlg->OnMove(Dlg::kMoveBottomId);
    EXPECT_EQ(names(), (std::vector<std::string>{"a.tif", "b9.tif", "b10.tif"}));
    m_dlg->OnMove(Dlg::kMoveUpId);
    EXPECT_EQ(names(), (std::vector<std::string>{"a.tif", "b10.tif", "b9.tif"}));

    // A header click on the sorted column turns its direction; the rows follow the header.
    for (bool ascending : {false, true}) {
        // Column 0 holds the ticks, so the first text column is 1. The handler reads the direction
        // from the column, so it is set before the event is sent; the header stands at ascending,
        // hence false comes first.
        list.GetColumn(1)->SetSortOrder(ascending);
        wxDataViewEvent click(wxEVT_DATAVIEW_COLUMN_SORTED, &list, list.GetColumn(1));
        list.ProcessWindowEvent(click);
        EXPECT_EQ(list.IsSortAscending(), ascending);
        EXPECT_EQ(names(), ascending ? (std::vector<std::string>{"a.tif", "b9.tif", "b10.tif"})
                                     : (std::vector<std::string>{"b10.tif", "b9.tif", "a.tif"}));
    }
    m_dlg->OnSort();
    EXPECT_FALSE(Enabled(Dlg::kSortId));

    EXPECT_TRUE(Enabled(Dlg::kDeleteCheckedId));
    m_dlg->OnDeleteChecked();
    EXPECT_EQ(names(), (std::vector<std::string>{"a.tif", "b9.tif"}));
    EXPECT_FALSE(Enabled(Dlg::kDeleteCheckedId));
}

TEST_F(MergeDialogTest, SectionSortBringsDeletedRowsBackAndSettingsSavesTheStyle) {
    for (const char* name : {"X-clm.tif", "X-pg1.tif"})
        MakeTiff(P(name), {name}, Kind::G4);
    Select({P("X-clm.tif"), P("X-pg1.tif")});
    CSortingListCtrl& list = *m_dlg->List();
    // Section order has put X-pg1.tif first, so row 0 is that file and X-clm.tif is what stays.
    list.SetChecked(0, true);
    m_dlg->OnDeleteChecked();
    EXPECT_EQ(list.GetItemCount(), 1);
    list.SelectOnly(0);
    m_dlg->OnMove(Dlg::kMoveUpId); // nothing to move past: not a rearrangement
    EXPECT_FALSE(Enabled(Dlg::kSortSectionsId));
    // The row goes back in below X-clm.tif, straight through the list, so that the next MoveUp has
    // a row to pass and counts as a rearrangement.
    list.InsertItemTexts(1, {P("X-pg1.tif").string()});
    list.SelectOnly(1);
    m_dlg->OnMove(Dlg::kMoveUpId);
    EXPECT_TRUE(Enabled(Dlg::kSortSectionsId));
    m_dlg->OnSortUsptoSections();
    EXPECT_EQ(list.ColumnTexts(),
              (std::vector<std::string>{P("X-pg1.tif").string(), P("X-clm.tif").string()}));

    // SetValue sends no radio event, so OnSettings has to read the button itself to find style 1.
    static_cast<wxRadioButton*>(m_dlg->FindWindow(Dlg::kMergeStyle1Id))->SetValue(true);
    m_dlg->OnSettings();
    EXPECT_EQ(Shown(), std::vector<std::string>{"Just Merge to TIFF Option is Saved"});
    // A fresh object is read, since m_prefs could hold the new style in memory without it having
    // been stored.
    lentara::LentaraPreferences again;
    ASSERT_TRUE(again.FindPrefsKey());
    again.ReadMergeStyle();
    EXPECT_EQ(again.mergeStyle, 1);
}

} // namespace

// Flush and the dialog need a wxTheApp, which plain gtest start-up would not create.
int main(int argc, char** argv) {
    return testsupport::RunWxTests(argc, argv);
}
