/*
 * Lets the user pick TIFF files, put them in order and merge or convert them, with the buttons
 * enabled to match the list. A selection is arranged by the merge rules and fills the list; the
 * whole selection and the proposed name are kept beside it, so later sorts and name checks can go
 * back to them. Merging takes its files from the list's current order and blocks in the GUI
 * thread, while callbacks pump events. That makes the handlers re-entrant, so m_bMerging must be
 * set before the first pump, and closing during a merge only raises m_bStop.
 */
#include "lentaramergeui/CMergeConvertDlg.h"

#include "desktop/Desktop.h"
#include "desktopwx/WxText.h"
#include "lentaramerge/MergeJob.h"
#include "lentaramerge/MergeRules.h"
#include "lentaramergeui/CSortingListCtrl.h"
#include "viewersharedui/CBitmapProgressCtrl.h"
#include "viewersharedui/CLabelCtrl.h"

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

using desktopwx::FromWx;
using desktopwx::ToWx;

namespace {

// These values hold blue in the high byte and red in the low one, as FromColorRef expects:
// 0x0000FF is the red of the step labels.
constexpr std::uint32_t kDialogColour = 0xFFF2E6;
constexpr std::uint32_t kProcedureColour = 0xD2FFD2;
constexpr std::uint32_t kStepColour = 0x0000FF;
constexpr std::uint32_t kListBack = 0x4F4F4F;
constexpr std::uint32_t kListText = 0xFFFFFF;
// wxWidgets wants explicit window ids below 32767, so the top bit is masked off: 33776 becomes
// 1008 and 33778 becomes 1010, neither used by another control here.
constexpr int kStatusId = 33776 & 0x7FFF;
constexpr int kStatusLabelId = 33778 & 0x7FFF;
// The bar counts files; each file's share is split by its pages so the bar moves page by page.
constexpr int kFileSteps = 1000;

// Cancelling gives nullopt rather than an empty vector; OnSelectTiffs treats both as no change.
std::optional<std::vector<std::string>> ChooseTiffs(wxWindow* parent) {
    wxFileDialog dialog(parent, "Select and Arrange the File(s) in Order for Processing", wxString(),
                        wxString(), "TIFF (*.tif;*.tiff)|*.tif;*.tiff",
                        wxFD_OPEN | wxFD_MULTIPLE | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() != wxID_OK)
        return std::nullopt;
    wxArrayString paths;
    dialog.GetPaths(paths);
    std::vector<std::string> selection;
    for (const wxString& path : paths)
        selection.push_back(FromWx(path));
    return selection;
}

} // namespace

const char* const CMergeConvertDlg::kNoOutputMessage =
    "Enter the name of the merged TIFF file under Save File.";

const char* const CMergeConvertDlg::kProcedureText =
    "STEP 1: Click Select TIFF's and choose the Files to be processed. The Selected Files will be "
    "arranged automatically in USPTO order.\n\nSTEP 2: If necessary, select Merge Options to change the "
    "final format.\n\nSTEP 3: To save it to a different name, enter the file name\n\nSTEP 4: Click "
    "Merge/Convert to Complete the Process.";

wxBitmap MergeProgressTile() {
    return BevelledTile({10, 16}, wxColour(30, 150, 60), wxColour(150, 230, 160), wxColour(10, 70, 25));
}

wxBitmap MergeToolPicture(int size) {
    wxImage canvas(size, size);
    canvas.InitAlpha();
    // InitAlpha starts the image opaque, so the alpha bytes, one per pixel, are cleared to leave
    // everything outside the drawn pages transparent.
    std::fill_n(canvas.GetAlpha(), size * size, 0);
    if (wxGraphicsContext* gc = wxGraphicsContext::Create(canvas)) {
        // The coordinates below are on a 24 by 24 grid: at size 48 the scale is 2, so the first
        // page lands at 4,4 and is 18 by 24 pixels.
        gc->Scale(size / 24.0, size / 24.0); // drawn at the size asked for, not resampled
        gc->SetPen(wxPen(wxColour(60, 60, 60)));
        gc->SetBrush(*wxWHITE_BRUSH);
        gc->DrawRectangle(2, 2, 9, 12);
        gc->DrawRectangle(6, 6, 9, 12);
        gc->SetPen(wxPen(wxColour(190, 30, 30)));
        gc->SetBrush(wxBrush(wxColour(190, 30, 30)));
        gc->DrawRectangle(12, 11, 10, 11);
        gc->SetPen(*wxWHITE_PEN);
        for (double y : {14.5, 16.5, 18.5})
            gc->StrokeLine(14, y, 20, y);
        delete gc; // draws into the image
    }
    // The bitmap is made only after the context is gone, because the drawing reaches the image
    // when the context is deleted. If no context could be created, the picture is simply
    // transparent.
    return wxBitmap(canvas);
}

// The preferences are held by reference, so they must outlive the dialog. Controls are built
// first, then disabled and bound, and the saved merge style is shown last, once the radio buttons
// exist.
CMergeConvertDlg::CMergeConvertDlg(wxWindow* parent, lentara::LentaraPreferences& prefs)
    : wxDialog(parent, kDialogId, "Merge Single TIFF's AND/OR Convert TIFF To PDF", wxDefaultPosition,
               wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_prefs(prefs) {
    selectFiles = [this] { return ChooseTiffs(this); };
    SetBackgroundColour(FromColorRef(kDialogColour));
    auto* top = new wxBoxSizer(wxVERTICAL);

    // The list with the arranging buttons beside it.
    auto* upper = new wxBoxSizer(wxHORIZONTAL);
    m_list = new CSortingListCtrl(this, kListId, {"Filename"}, wxSize(560, 200));
    m_list->SetBackgroundColour(FromColorRef(kListBack));
    m_list->SetForegroundColour(FromColorRef(kListText));
    upper->Add(m_list, 1, wxEXPAND | wxLEFT | wxTOP | wxRIGHT, 8);
    auto* side = new wxBoxSizer(wxVERTICAL);
    auto* arrange = new wxStaticBoxSizer(wxVERTICAL, this, "Re-Arrange File Order");
    for (auto [id, text] :
         {std::pair{kMoveUpId, "Move Up"}, std::pair{kMoveDownId, "Move Down"},
          std::pair{kMoveTopId, "Move To Top"}, std::pair{kMoveBottomId, "Move To Bottom"}}) {
        arrange->Add(new wxButton(arrange->GetStaticBox(), id, text), 0, wxEXPAND | wxALL, 2);
        // The buttons are children of the static box, but command events travel up to the dialog,
        // so one Bind per id is enough. The id is copied by an init-capture because the handler
        // outlives the loop variable.
        Bind(
            wxEVT_BUTTON, [this, id = id](wxCommandEvent&) { OnMove(id); }, id);
    }
    side->Add(arrange, 0, wxEXPAND | wxBOTTOM, 2);
    auto* sortBox = new wxStaticBoxSizer(wxVERTICAL, this, "Sort Order");
    sortBox->Add(new wxButton(sortBox->GetStaticBox(), kSortId, "Sort"), 0, wxEXPAND | wxALL, 2);
    sortBox->Add(new wxButton(sortBox->GetStaticBox(), kSortSectionsId, "Sort USPTO Sections"), 0,
                 wxEXPAND | wxALL, 2);
    sortBox->Add(new wxButton(sortBox->GetStaticBox(), kDeleteCheckedId, "Delete Checked Items"), 0,
                 wxEXPAND | wxALL, 2);
    side->Add(sortBox, 0, wxEXPAND | wxBOTTOM, 2);
    side->Add(new wxButton(this, kSettingsId, "Settings"), 0, wxEXPAND | wxALL, 2);
    side->Add(new wxButton(this, wxID_CANCEL, "Exit"), 0, wxEXPAND | wxALL, 2);
    upper->Add(side, 0, wxTOP | wxRIGHT, 8);
    top->Add(upper, 1, wxEXPAND | wxBOTTOM, 6);

    // The four steps and the status, each after its red label.
    auto* steps = new wxFlexGridSizer(2, 2, 8);
    steps->AddGrowableCol(1, 1);
    // Fills the left cell of a two-column row, so each call must be followed by exactly one Add
    // for the right cell; otherwise all later rows shift.
    auto stepLabel = [&](int id, const char* text) {
        auto* label =
            new CLabelCtrl(this, id, text, wxDefaultPosition, wxDefaultSize, wxALIGN_CENTRE_VERTICAL);
        label->SetBkColor(FromColorRef(kDialogColour));
        label->SetTextColor(FromColorRef(kStepColour));
        m_stepLabels.push_back(label);
        steps->Add(label, 0, wxALIGN_CENTER_VERTICAL | wxEXPAND);
    };
    stepLabel(1049, "STEP 1:");
    steps->Add(new wxButton(this, kSelectId, "Select TIFFs"), 0, wxALIGN_LEFT);
    stepLabel(1050, "STEP 2:");
    auto* options = new wxStaticBoxSizer(wxHORIZONTAL, this, "Merge Options");
    // wxRB_GROUP starts a new group and the second button joins it, so reading m_styles[1] alone
    // is enough to know the style.
    m_styles[0] =
        new wxRadioButton(options->GetStaticBox(), kMergeStyle0Id, "Merge to TIFF and Convert to PDF",
                          wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    m_styles[1] = new wxRadioButton(options->GetStaticBox(), kMergeStyle1Id, "Just Merge to TIFF");
    options->Add(m_styles[0], 0, wxALL, 4);
    options->Add(m_styles[1], 0, wxALL, 4);
    steps->Add(options, 0, wxEXPAND);
    stepLabel(1051, "STEP 3:");
    auto* save = new wxBoxSizer(wxHORIZONTAL);
    save->Add(new wxStaticText(this, wxID_ANY, "Save File:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    m_output = new wxTextCtrl(this, kOutputId);
    save->Add(m_output, 1, wxEXPAND);
    steps->Add(save, 0, wxEXPAND);
    stepLabel(1052, "STEP 4:");
    steps->Add(new wxButton(this, kMergeConvertId, "Merge/Convert"), 0, wxALIGN_LEFT);
    stepLabel(kStatusLabelId, "STATUS:");
    auto* statusLine = new wxBoxSizer(wxHORIZONTAL);
    m_status = new wxStaticText(this, kStatusId, "Idle", wxDefaultPosition, wxSize(110, -1));
    statusLine->Add(m_status, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    m_progress = new CBitmapProgressCtrl(this, kProgressId, wxDefaultPosition, wxSize(300, 20));
    const wxBitmap tile = MergeProgressTile();
    m_progress->SetBitmap(&tile, false);
    m_progress->Hide();
    statusLine->Add(m_progress, 1, wxALIGN_CENTER_VERTICAL);
    steps->Add(statusLine, 0, wxEXPAND);
    top->Add(steps, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);

    auto* procedures = new wxStaticBoxSizer(wxVERTICAL, this, "Procedures");
    m_procedure = new CLabelCtrl(procedures->GetStaticBox(), kProcedureId, kProcedureText);
    m_procedure->SetBkColor(FromColorRef(kProcedureColour));
    // The height is taken from the text's best size plus 8 pixels, so the sizer cannot squeeze the
    // instructions; the width of -1 leaves that side free.
    m_procedure->SetMinSize(wxSize(-1, m_procedure->GetBestSize().y + 8));
    procedures->Add(m_procedure, 0, wxEXPAND | wxALL, 4);
    top->Add(procedures, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);

    // The list starts empty, so nothing that works on rows may be pressed. Select, Settings and
    // Exit stay enabled, and UpdateButtons decides the rest from the first selection on.
    for (int id : {kMoveUpId, kMoveDownId, kMoveTopId, kMoveBottomId, kDeleteCheckedId, kSortId,
                   kSortSectionsId, kMergeConvertId})
        Button(id)->Disable();

    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnSelectTiffs(); }, kSelectId);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnMergeConvert(); }, kMergeConvertId);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnSort(); }, kSortId);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnSortUsptoSections(); }, kSortSectionsId);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnDeleteChecked(); }, kDeleteCheckedId);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnSettings(); }, kSettingsId);
    // wxID_CANCEL is also what a wxDialog triggers for the Escape key, so Escape takes the same
    // path as Exit and can stop a running merge.
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnExit(); }, wxID_CANCEL);
    // Both ids are bound because the event comes from the button that was chosen. This changes the
    // style in memory only; OnSettings is what saves it.
    Bind(
        wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { m_prefs.mergeStyle = m_styles[1]->GetValue() ? 1 : 0; },
        kMergeStyle0Id);
    Bind(
        wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { m_prefs.mergeStyle = m_styles[1]->GetValue() ? 1 : 0; },
        kMergeStyle1Id);
    // The list sorts itself on a header click: these only follow, after it.
    for (auto type :
         {wxEVT_DATAVIEW_SELECTION_CHANGED, wxEVT_DATAVIEW_ITEM_VALUE_CHANGED, wxEVT_DATAVIEW_COLUMN_SORTED})
        m_list->Bind(type, [this](wxDataViewEvent& event) {
            // Skip lets the list's own handlers run as well. A handler bound later is called
            // first, so the update is postponed with CallAfter until the event is finished and the
            // rows show their new state.
            event.Skip();
            CallAfter([this] { UpdateButtons(); });
        });
    Bind(wxEVT_CLOSE_WINDOW, &CMergeConvertDlg::OnClose, this);

    m_prefs.ReadMergeStyle();
    // Any stored value other than 1 selects merge and convert. The handlers later read the style
    // back from the buttons, so only 0 or 1 is saved or used for a merge.
    m_styles[m_prefs.mergeStyle == 1 ? 1 : 0]->SetValue(true);
    SetSizerAndFit(top);
    CentreOnParent();
}

// Searches nested children too, so buttons inside the static boxes are found. The result is null
// for an id that is not a button, and the callers here use it unchecked, so pass only ids created
// in the constructor.
wxButton* CMergeConvertDlg::Button(int id) const {
    return dynamic_cast<wxButton*>(FindWindow(id));
}

wxString CMergeConvertDlg::GetStatus() const {
    return m_status->GetLabel();
}

void CMergeConvertDlg::SetStatus(const wxString& text) {
    m_status->SetLabel(text);
    // Repaints at once: during a merge the GUI thread is busy, and a normal repaint would wait for
    // the next pump.
    m_status->Update();
}

void CMergeConvertDlg::UpdateButtons() {
    // Updates postponed by CallAfter can run while the merge pumps events; without this test they
    // would enable buttons that OnMergeConvert has just disabled.
    if (m_bMerging)
        return;
    // The counts are read afresh from the list each time. With three rows, one selected, the four
    // move buttons are enabled; with two selected they are not, because a move takes a single row.
    const auto s =
        lentara::EnabledButtons(m_list->GetItemCount(), static_cast<int>(m_list->SelectedRows().size()),
                                m_list->AnyChecked(), m_bRearranged, m_bPatentSections);
    for (int id : {kMoveUpId, kMoveDownId, kMoveTopId, kMoveBottomId})
        Button(id)->Enable(s.move);
    Button(kDeleteCheckedId)->Enable(s.deleteChecked);
    Button(kMergeConvertId)->Enable(s.mergeConvert);
    Button(kSortSectionsId)->Enable(s.sortSections);
    Button(kSortId)->Enable(s.sort);
}

void CMergeConvertDlg::OnSelectTiffs() {
    if (m_bMerging)
        return;
    m_output->Enable();
    const auto chosen = selectFiles ? selectFiles() : std::nullopt;
    if (!chosen || chosen->empty())
        return; // a cancelled selection changes nothing
    // Kept whole and untouched by later deletes and moves, since OnSortUsptoSections rebuilds the
    // list from it.
    m_selection = *chosen;
    const lentara::ArrangedSelection arranged = lentara::ArrangeSelection(m_selection);
    m_bPatentSections = arranged.patentSections;
    // A new selection counts as not rearranged, which keeps both sort buttons disabled until a row
    // is moved.
    m_bRearranged = false;
    m_list->DeleteAll();
    for (const std::string& path : arranged.list)
        m_list->InsertItemTexts(m_list->GetItemCount(), {path});
    // Patent files must keep their section order, which a sort by name would break up. Other files
    // already arrive in natural order; sorting them here also puts the indicator on the header.
    if (!m_bPatentSections)
        m_list->SortColumn(0, true);
    m_outputName = arranged.outputName;
    // ChangeValue sets the text without sending a text event, unlike SetValue.
    m_output->ChangeValue(ToWx(m_outputName));
    UpdateButtons();
    m_list->SetFocus();
}

void CMergeConvertDlg::OnSortUsptoSections() {
    // Always from the whole selection, so rows deleted from the list come back.
    m_list->DeleteAll();
    // Only files with a section suffix are listed: from A-drw.tif, A-spe.tif and A-notes.tif, the
    // last one is left out.
    for (const std::string& path : lentara::ArrangePatentSections(m_selection))
        m_list->InsertItemTexts(m_list->GetItemCount(), {path});
    m_list->SetFocus();
    UpdateButtons();
}

void CMergeConvertDlg::OnSort() {
    m_list->SortColumn(0, true);
    m_list->SetFocus();
    UpdateButtons();
    // Must follow UpdateButtons, which would enable the button again because m_bRearranged stays
    // true after a sort. The next update sets it by the rules once more.
    Button(kSortId)->Disable();
}

void CMergeConvertDlg::OnDeleteChecked() {
    // Only the list shrinks; the stored selection and the proposed output name stay as they were.
    m_list->DeleteItemsIf([this](int row) { return m_list->IsChecked(row); });
    m_list->SetFocus();
    UpdateButtons();
}

void CMergeConvertDlg::OnMove(int id) {
    const std::vector<int> rows = m_list->SelectedRows();
    // The selection can have changed since the button was enabled, and tests call this directly,
    // so the single-row rule is checked here too.
    if (rows.size() != 1)
        return;
    const int row = rows.front();
    bool moved = false;
    switch (id) {
    case kMoveUpId:
        moved = m_list->MoveUp(row);
        break;
    case kMoveDownId:
        moved = m_list->MoveDown(row);
        break;
    case kMoveTopId:
        moved = m_list->MoveToTop(row);
        break;
    case kMoveBottomId:
        moved = m_list->MoveToBottom(row);
        break;
    default:
        break;
    }
    // Moving the top row up or the bottom row down returns false, so a move without effect does
    // not unlock the sort buttons.
    if (moved)
        m_bRearranged = true;
    m_list->SetFocus();
    UpdateButtons();
}

// Saves the style shown by the radio buttons for later sessions; a merge uses the shown style
// whether or not it was saved.
void CMergeConvertDlg::OnSettings() {
    m_prefs.mergeStyle = m_styles[1]->GetValue() ? 1 : 0;
    m_prefs.WriteMergeStyle();
    desktop::Messages().Show(m_prefs.mergeStyle == 1 ? "Just Merge to TIFF Option is Saved"
                                                     : "Merge to TIFF and Convert to PDF Option is Saved",
                             lentara::kProgramName, desktop::Buttons::Ok, desktop::Icon::Information);
}

std::string CMergeConvertDlg::OutputName() const {
    // The proposed name keeps its own bytes unless the user typed another.
    const wxString typed = m_output->GetValue();
    // The comparison is made on the shown text, so a path whose bytes do not survive conversion
    // still matches itself and is returned exactly as it was given.
    if (typed == ToWx(m_outputName))
        return m_outputName;
    const std::vector<std::string> texts = m_list->ColumnTexts(0);
    // A typed name is resolved against the row now at the top: "merged" with /d/a.tif first gives
    // /d/merged. Blank text gives an empty name, which OnMergeConvert checks for.
    return lentara::ResolveOutputName(FromWx(typed), texts.empty() ? std::string() : texts.front());
}

void CMergeConvertDlg::OnMergeConvert() {
    if (m_bMerging || m_list->GetItemCount() == 0)
        return;
    const std::string output = OutputName();
    // One file is only converted, so it can do without a merged name; with two or more there would
    // be nowhere to write the result.
    if (output.empty() && m_list->GetItemCount() > 1) {
        desktop::Messages().Show(kNoOutputMessage, lentara::kProgramName, desktop::Buttons::Ok,
                                 desktop::Icon::Warning);
        m_output->SetFocus();
        return;
    }
    // Set before anything pumps events, so a second Merge/Convert or a new selection arriving
    // during the run returns at once. Clearing m_bStop keeps an earlier Exit from stopping this
    // run.
    m_bMerging = true;
    m_bStop = false;
    m_written.clear();
    // Exit is left enabled on purpose, as it is the way to stop the run.
    for (int id : {kMergeConvertId, kSelectId, kMoveUpId, kMoveDownId, kMoveTopId, kMoveBottomId, kSortId,
                   kSortSectionsId, kDeleteCheckedId})
        Button(id)->Disable();
    m_output->Disable();
    m_list->Disable();
    m_prefs.mergeStyle = m_styles[1]->GetValue() ? 1 : 0;
    // The paths are copied from the list's stored bytes in their current order, moves included, so
    // the merge does not depend on the list afterwards.
    const std::vector<std::string> texts = m_list->ColumnTexts(0);
    const std::vector<std::filesystem::path> paths(texts.begin(), texts.end());
    m_progress->SetRange(0, static_cast<int>(paths.size()) * kFileSteps);
    m_progress->SetStep(kFileSteps);
    m_progress->SetPos(0);
    m_progress->Show();
    Layout();

    lentara::MergeCallbacks callbacks;
    callbacks.status = [this](const std::string& text) { SetStatus(ToWx(text)); };
    callbacks.progress = [this](int file, int, int page, int pages) {
        // Each file owns 1000 steps: file 1 at page 2 of 4 gives 1000 + 2 * 1000 / 4 = 1500.
        // Multiplying first keeps the fraction in integer arithmetic, and a page count of 0 skips
        // the division.
        m_progress->SetPos(file * kFileSteps + (pages > 0 ? page * kFileSteps / pages : 0));
        m_progress->Update();
        desktop::Pump().Pump();
    };
    callbacks.stopRequested = [this] {
        // Pumping first lets a click on Exit that is still waiting in the queue set m_bStop before
        // it is read.
        desktop::Pump().Pump();
        return m_bStop;
    };
    callbacks.confirmReplace = [](const std::filesystem::path& path) {
        return desktop::Messages().Show(path.string() + " already exists.\nDo you want to replace it?",
                                        lentara::kProgramName, desktop::Buttons::YesNo,
                                        desktop::Icon::Question) == desktop::Answer::Yes;
    };
    // Blocks until the merge ends, with the callbacks running inside this call. The convert flag
    // is worked out here once, so choosing another radio button during the run affects only the
    // next one.
    const lentara::MergeResult result =
        lentara::MergeConvert(paths, output, m_prefs.mergeStyle == 0, callbacks);
    // Recorded for every outcome, so files finished before a stop or failure are still listed by
    // Written().
    for (const auto& path : result.written)
        m_written.push_back(path.string());
    // Cleared before the switch, because the UpdateButtons call at the end does nothing while it
    // is set.
    m_bMerging = false;
    m_progress->Hide();
    Button(kSelectId)->Enable();
    m_output->Enable();
    m_list->Enable();
    switch (result.outcome) {
    case lentara::MergeOutcome::Done:
        SetStatus("Done");
        // With the list empty, UpdateButtons disables Merge/Convert, so the same files are not
        // merged twice by accident.
        m_list->DeleteAll();
        break;
    case lentara::MergeOutcome::Stopped:
        SetStatus("Idle");
        // A stop comes from Exit or the close box, so the close that was put off is carried out
        // now.
        Finish();
        return;
    case lentara::MergeOutcome::Failed:
        // The list stays, so the failing file can be taken out and the merge run again.
        SetStatus("Idle");
        desktop::Messages().Show(result.message, lentara::kProgramName, desktop::Buttons::Ok,
                                 desktop::Icon::Error);
        break;
    // The user declined to replace the file; list and name stay, so another name can be typed and
    // the merge started again.
    case lentara::MergeOutcome::NotReplaced:
        SetStatus("Idle");
        break;
    }
    Layout();
    UpdateButtons();
}

void CMergeConvertDlg::OnExit() {
    if (m_bMerging) {
        // The merge is further up this same call stack, so the dialog cannot close yet. The flag
        // is returned by stopRequested, and OnMergeConvert then calls Finish itself.
        m_bStop = true;
        return;
    }
    Finish();
}

void CMergeConvertDlg::Finish() {
    // EndModal is valid only while the dialog runs modally; shown modeless it is just hidden and
    // remains its owner's to destroy.
    if (IsModal())
        EndModal(wxID_CANCEL);
    else
        Hide();
}

void CMergeConvertDlg::OnClose(wxCloseEvent& event) {
    if (m_bMerging) {
        m_bStop = true;
        // The veto keeps the window alive while OnMergeConvert is still using its controls; the
        // Stopped outcome closes it later.
        event.Veto();
        return;
    }
    event.Skip();
}
