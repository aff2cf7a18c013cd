/*
 * Lets the user choose what to save, where and in which format, with a smaller dialog for the
 * format alone. The main dialog is a view on m_model: handlers pass a change to the model, and
 * Apply then copies the resulting layout onto the controls. What has no handler is collected by
 * ReadControls when GetValues is called, so results should be taken through GetValues while the
 * dialog still exists. Folder and format changes also go to the application object at once, and
 * cancelling the main dialog does not take them back.
 */
#include "viewercontrolui/SaveDialogs.h"

#include "desktopwx/CFolderDialog.h"
#include "desktopwx/WxText.h"
#include "viewercontrol/SaveRun.h"
#include "viewercontrolui/ControlDialogs.h"
#include "viewershared/CPalometApp.h"
#include "viewersharedui/CLabelCtrl.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

using desktopwx::FromWx;
using desktopwx::ToWx;
using namespace viewer;

namespace {

// The starting value is forced into the control's range: 0 becomes 1 and 20000 becomes 10000.
wxSpinCtrl* PageEdit(wxWindow* parent, int id, int value) {
    auto* edit = new wxSpinCtrl(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS,
                                1, 10000, std::clamp(value, 1, 10000));
    // GTK's spin button is wider than wx reckons: room for five digits and its two buttons.
    edit->SetMinSize(wxSize(edit->GetSizeFromTextSize(edit->GetTextExtent("99999").x).x, -1));
    return edit;
}

wxStaticText* Heading(wxWindow* parent, const wxString& text) {
    auto* heading = new wxStaticText(parent, wxID_ANY, text);
    heading->SetFont(heading->GetFont().Bold());
    return heading;
}

} // namespace

// The base class is initialised first, so the title is read from the parameter before the model is
// moved into m_model. From then on the constructor must use m_model, as the parameter has been
// emptied.
CSaveOptionsDlg::CSaveOptionsDlg(wxWindow* parent, CPalometApp& app, SaveOptionsModel model,
                                 LocateSections locate)
    : wxDialog(parent, 270, ToWx(model.Layout().title), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE),
      m_app(app), m_model(std::move(model)), m_locate(std::move(locate)) {
    PaintControlDialog(*this);
    const SaveOptionsValues& v = m_model.Values();
    const SaveOptionsContext& c = m_model.Context();
    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* rangeBox = new wxBoxSizer(wxVERTICAL);
    rangeBox->Add(Heading(this, "Pages"), 0, wxBOTTOM, 4);
    auto* grid = new wxFlexGridSizer(2, 6, 10);
    static constexpr const char* kRangeLabels[4] = {
        "Save All:", "Save Current Page:", "Save Range:", "Save Sections:"};
    static constexpr int kRangeIds[4] = {1078, 1111, 1079, 1080};
    // The loop index is the range number that ChooseRange and the model use, so the order of
    // labels, ids and cases below must stay the same.
    for (int i = 0; i < 4; ++i) {
        // The first radio opens the group and the other three join it. The style and format radios
        // further down open groups of their own, which keeps the three choices independent.
        m_range[i] = new wxRadioButton(this, kRangeIds[i], kRangeLabels[i], wxDefaultPosition, wxDefaultSize,
                                       i == 0 ? long{wxRB_GROUP} : 0L);
        m_range[i]->Bind(wxEVT_RADIOBUTTON, [this, i](wxCommandEvent&) { ChooseRange(i); });
        grid->Add(m_range[i], 0, wxALIGN_CENTRE_VERTICAL);
        auto* right = new wxBoxSizer(wxHORIZONTAL);
        switch (i) {
        case 0:
            m_pages = new wxStaticText(this, 1129, ToWx(m_model.Layout().pagesText));
            right->Add(m_pages, 0, wxALIGN_CENTRE_VERTICAL);
            break;
        case 1:
            m_current = new wxTextCtrl(this, 1002, wxString::Format("%d", c.currentPage), wxDefaultPosition,
                                       wxSize(70, -1), wxTE_READONLY);
            right->Add(m_current);
            break;
        case 2:
            m_from = PageEdit(this, 1000, v.from);
            m_to = PageEdit(this, 1001, v.to);
            right->Add(new wxStaticText(this, wxID_ANY, "From"), 0, wxALIGN_CENTRE_VERTICAL | wxRIGHT, 6);
            right->Add(m_from, 0, wxRIGHT, 12);
            right->Add(new wxStaticText(this, wxID_ANY, "To"), 0, wxALIGN_CENTRE_VERTICAL | wxRIGHT, 6);
            right->Add(m_to);
            break;
        default: {
            auto* sections = new wxFlexGridSizer(3, 4, 8);
            // The index s ties a checkbox to its page count and to the model's section arrays. For
            // s = 2 the ids are 1127 and 1013, and the data comes from sections[2] and
            // sectionPages[2].
            for (int s = 0; s < 4; ++s) {
                m_sections[s] = new wxCheckBox(this, 1125 + s, ToWx(SectionTitle(s)));
                m_sections[s]->SetValue(v.sections[static_cast<std::size_t>(s)]);
                // The tick goes through the model instead of being stored directly, and Apply then
                // refreshes whatever depends on it, such as the OK button.
                m_sections[s]->Bind(wxEVT_CHECKBOX, [this, s](wxCommandEvent& e) {
                    m_model.ChooseSection(s, e.IsChecked());
                    Apply();
                });
                m_counts[s] = new wxStaticText(this, 1011 + s, "0", wxDefaultPosition, wxSize(40, -1));
                sections->Add(m_sections[s], 0, wxALIGN_CENTRE_VERTICAL);
                sections->Add(m_counts[s], 0, wxALIGN_CENTRE_VERTICAL);
                sections->Add(new wxStaticText(this, wxID_ANY, "Pages"), 0, wxALIGN_CENTRE_VERTICAL);
            }
            right->Add(sections);
        }
        }
        grid->Add(right, 0, wxEXPAND);
    }
    rangeBox->Add(grid, 0, wxALL, 6);
    // Created without text, which Apply takes as a reason to keep it hidden until ChooseRange
    // gives it something to say.
    m_status = new CLabelCtrl(this, 1131, "");
    m_status->SetBkColor(FromColorRef(0xFFFF));
    rangeBox->Add(m_status, 0, wxALL | wxEXPAND, 6);
    top->Add(rangeBox, 0, wxALL | wxEXPAND, 10);

    auto* styleBox = new wxBoxSizer(wxVERTICAL);
    styleBox->Add(Heading(this, "Style"), 0, wxBOTTOM, 4);
    m_merge = new wxRadioButton(this, 1104, kMergeLabel, wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    m_perPage = new wxRadioButton(this, 1096, "Save each page as individual File");
    styleBox->Add(m_merge, 0, wxALL, 4);
    styleBox->Add(m_perPage, 0, wxALL, 4);
    top->Add(styleBox, 0, wxLEFT | wxRIGHT | wxEXPAND, 10);

    auto* where = new wxFlexGridSizer(3, 6, 10);
    where->AddGrowableCol(1);
    where->Add(new wxStaticText(this, wxID_ANY, "Save Folder:"), 0, wxALIGN_CENTRE_VERTICAL);
    m_folder = new wxTextCtrl(this, 1151, ToWx(v.folder), wxDefaultPosition, wxSize(320, -1), wxTE_READONLY);
    where->Add(m_folder, 1, wxEXPAND);
    // The subtraction gives id 2985, and 3006 for the format button below. Both lie under 32767,
    // the top of the range wxWidgets allows for window ids.
    m_modifyFolder = new wxButton(this, 32985 - 30000, "Modify Folder");
    m_modifyFolder->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ModifyFolder(); });
    where->Add(m_modifyFolder);
    where->AddSpacer(0);
    m_separate = new wxCheckBox(this, 1130, "Save each Patent in its own Folder");
    m_separate->SetValue(v.separateFolder);
    // Takes effect at once: the model, the application object and its WriteSaveFolder are all
    // updated on the click, so Cancel does not undo it.
    m_separate->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& e) {
        m_model.Values().separateFolder = e.IsChecked();
        m_app.m_bSaveSeparate = e.IsChecked();
        m_app.WriteSaveFolder();
        m_app.m_bFolderChanged = true;
    });
    where->Add(m_separate);
    where->AddSpacer(0);
    where->Add(new wxStaticText(this, wxID_ANY, "Save Format:"), 0, wxALIGN_CENTRE_VERTICAL);
    m_format = new wxTextCtrl(this, 1143, "", wxDefaultPosition, wxSize(160, -1), wxTE_READONLY);
    where->Add(m_format);
    m_modifyFormat = new wxButton(this, 33006 - 30000, "Modify Format");
    m_modifyFormat->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ModifyFormat(); });
    where->Add(m_modifyFormat);
    top->Add(where, 0, wxALL | wxEXPAND, 10);

    auto* openRow = new wxBoxSizer(wxHORIZONTAL);
    m_open = new wxCheckBox(this, 1134, "Open Patent after Saving");
    m_open->SetValue(v.open);
    // In settings mode the tick is also the lasting preference and is written to the application;
    // otherwise it stays in the model.
    m_open->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& e) {
        m_model.SetOpen(e.IsChecked());
        if (m_model.Context().settingsMode) {
            m_app.m_bSaveView = e.IsChecked();
            m_app.WriteSaveView();
        }
        Apply();
    });
    m_tiff = new wxRadioButton(this, 1119, "TIFF", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    m_pdf = new wxRadioButton(this, 1120, "PDF");
    (v.openPdf ? m_pdf : m_tiff)->SetValue(true);
    openRow->Add(m_open, 0, wxALIGN_CENTRE_VERTICAL | wxRIGHT, 16);
    openRow->Add(m_tiff, 0, wxALIGN_CENTRE_VERTICAL | wxRIGHT, 8);
    openRow->Add(m_pdf, 0, wxALIGN_CENTRE_VERTICAL);
    top->Add(openRow, 0, wxLEFT | wxRIGHT, 10);

    m_direct = new wxCheckBox(this, 1148, "Save DIRECT");
    m_direct->SetValue(v.direct);
    // Kept in the model alone. Unlike the folder checkbox, this handler does not write to m_app,
    // so the caller gets the choice from GetValues.
    m_direct->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& e) {
        m_model.Values().direct = e.IsChecked();
        Apply();
    });
    top->Add(m_direct, 0, wxLEFT | wxRIGHT | wxTOP, 10);
    m_note = new CLabelCtrl(this, 1145, "");
    m_note->SetBkColor(FromColorRef(0xD2FFD2));
    top->Add(m_note, 0, wxALL | wxEXPAND, 10);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    m_defaults = new wxButton(this, 1152, "Show Defaults");
    m_defaults->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ShowDefaults(); });
    buttons->Add(m_defaults);
    buttons->AddStretchSpacer();
    m_ok = new wxButton(this, wxID_OK, ToWx(m_model.Layout().okLabel));
    buttons->Add(m_ok, 0, wxRIGHT, 8);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"));
    top->Add(buttons, 0, wxALL | wxEXPAND, 10);
    m_ok->SetDefault();

    // A stored range outside the four radios would index past the array, so it is clamped: -1
    // selects the first and 7 the last.
    m_range[std::clamp(v.range, 0, 3)]->SetValue(true);
    (v.merge ? m_merge : m_perPage)->SetValue(true);
    // Runs before the sizer is fitted, so the dialog's size is worked out from the final labels
    // and leaves out the hidden controls.
    Apply();
    SetSizerAndFit(top);
    CentreOnParent();
}

// Moves state one way, from model to controls. The setters used here raise no command events, so
// handlers can call it without starting themselves again.
void CSaveOptionsDlg::Apply() {
    const SaveOptionsLayout l = m_model.Layout();
    SetTitle(ToWx(l.title));
    m_ok->SetLabel(ToWx(l.okLabel));
    m_ok->Enable(l.okEnabled);
    m_note->SetLabel(ToWx(l.directNote));
    m_merge->SetLabel(ToWx(l.mergeLabel));
    m_pages->SetLabel(ToWx(l.pagesText));
    m_format->ChangeValue(ToWx(l.formatText));
    // Ranges and sections share one loop because there are four of each; the index means a range
    // in the first line and a section in the rest.
    for (int i = 0; i < 4; ++i) {
        m_range[i]->Enable(l.rangeEnabled[static_cast<std::size_t>(i)]);
        m_sections[i]->Enable(l.sectionEnabled[static_cast<std::size_t>(i)]);
        m_counts[i]->Show(l.sectionCountsShown);
        const int pages = m_model.Context().sectionPages[static_cast<std::size_t>(i)];
        m_counts[i]->SetLabel(wxString::Format("%d", pages));
    }
    m_from->Enable(l.fromToEnabled);
    m_to->Enable(l.fromToEnabled);
    m_current->Enable(l.currentEnabled);
    m_merge->Enable(l.mergeEnabled);
    m_merge->Show(l.mergeShown);
    m_perPage->Enable(l.perPageEnabled);
    m_perPage->Show(l.perPageShown);
    (m_model.Values().merge ? m_merge : m_perPage)->SetValue(true);
    m_open->Enable(l.openEnabled);
    m_tiff->Enable(l.tiffEnabled);
    m_pdf->Enable(l.pdfEnabled);
    // When just one format is possible it is selected for the user. With TIFF disabled and PDF
    // enabled, PDF is chosen; if both or neither are enabled, the selection is left alone.
    if (!l.tiffEnabled && l.pdfEnabled)
        m_pdf->SetValue(true);
    else if (l.tiffEnabled && !l.pdfEnabled)
        m_tiff->SetValue(true);
    m_direct->Show(l.directShown);
    m_direct->Enable(l.directEnabled);
    m_defaults->Show(l.showDefaultsEnabled);
    m_modifyFormat->Enable(l.modifyFormatEnabled);
    m_status->Show(!m_status->GetLabel().empty() && m_model.Values().range == kSaveSections &&
                   !m_model.Context().sectionsLocated);
    // The constructor calls Apply before a sizer is attached, and there is nothing to lay out
    // then. Later calls must lay out again because labels and visibility may have changed.
    if (GetSizer())
        Layout();
}

// Also runs the search for sections, which happens when they are first wanted and not when the
// dialog opens.
void CSaveOptionsDlg::ChooseRange(int range) {
    m_range[range]->SetValue(true);
    m_model.ChooseRange(range);
    Apply();
    // The search is skipped for other ranges, in settings mode, and once the model has the
    // sections located. After a failed search the last condition still does not hold, so choosing
    // sections again repeats it.
    if (range != kSaveSections || m_model.Context().settingsMode || m_model.Context().sectionsLocated)
        return;
    m_status->SetLabel(kLocatingSections);
    m_status->Show();
    Layout();
    // Repaints at once. The search runs inside this handler, so the message would otherwise wait
    // for the event loop.
    Update();
    std::array<bool, 4> present{true, false, false, false};
    std::array<int, 4> pages{};
    // The callback is optional and fills both arrays by reference. Unless it returns true they are
    // dropped and the model is not told anything.
    if (m_locate && m_locate(present, pages)) {
        m_model.SectionsLocated(present, pages);
        m_status->SetLabel(kSectionsLocated);
    }
    m_status->Hide();
    Apply();
}

// Sets by hand the controls whose values Apply leaves alone, such as the folder and the
// checkboxes. The defaults are not written to m_app here.
void CSaveOptionsDlg::ShowDefaults() {
    m_model.ShowDefaults(CPalometApp::DefaultSaveDir());
    const SaveOptionsValues& v = m_model.Values();
    // Used as an index without clamping, so the model's default range must lie between 0 and 3.
    m_range[v.range]->SetValue(true);
    m_folder->ChangeValue(ToWx(v.folder));
    m_separate->SetValue(v.separateFolder);
    m_direct->SetValue(v.direct);
    m_open->SetValue(v.open);
    // Comes before Apply so that Apply can still switch to PDF when that is the one format
    // enabled.
    m_tiff->SetValue(true);
    Apply();
}

// Confirming stores the format in the application straight away, even if the main dialog is
// cancelled afterwards; cancelling here changes nothing.
void CSaveOptionsDlg::ModifyFormat() {
    CSaveFormatDlg dialog(this, m_model.Values().saveFormat);
    if (dialog.ShowModal() != wxID_OK)
        return;
    m_app.m_nSaveFormat = dialog.GetFormat();
    m_app.WriteSaveFormat();
    // The model may change openPdf along with the format, so the TIFF and PDF radios are set from
    // it again before Apply.
    m_model.SetFormat(dialog.GetFormat());
    (m_model.Values().openPdf ? m_pdf : m_tiff)->SetValue(true);
    Apply();
}

void CSaveOptionsDlg::ModifyFolder() {
    CFolderDialog dialog("Save Directory Selection", "Your Current Save Directory:", ToWx(m_app.m_strSaveDir),
                         this);
    if (dialog.ShowModal() != wxID_OK)
        return;
    m_app.m_strSaveDir = FromWx(dialog.GetFolderPath());
    // ShowDefaults can change the checkbox without raising its event, so the application's copy
    // may be behind. It is taken from the control here, before WriteSaveFolder.
    m_app.m_bSaveSeparate = m_separate->GetValue();
    m_app.WriteSaveFolder();
    m_app.m_bFolderChanged = true;
    m_model.Values().folder = m_app.m_strSaveDir;
    m_folder->ChangeValue(dialog.GetFolderPath());
}

// The range is not read here because ChooseRange has already put it in the model.
void CSaveOptionsDlg::ReadControls() {
    SaveOptionsValues& v = m_model.Values();
    // A hidden merge radio counts as not merging, even if selected. IsShown reports the control's
    // own state, so this also works after the dialog itself has been closed from view.
    v.merge = m_merge->IsShown() && m_merge->GetValue();
    v.separateFolder = m_separate->GetValue();
    v.open = m_open->GetValue();
    v.openPdf = m_pdf->GetValue();
    v.direct = m_direct->GetValue();
    v.from = m_from->GetValue();
    v.to = m_to->GetValue();
    for (int s = 0; s < 4; ++s)
        v.sections[static_cast<std::size_t>(s)] = m_sections[s]->GetValue() && m_sections[s]->IsEnabled();
}

// Refreshes the model first, which is why it is not const, and returns a copy. It does not check
// how the dialog ended, so the caller must test for wxID_OK.
SaveOptionsValues CSaveOptionsDlg::GetValues() {
    ReadControls();
    return m_model.Values();
}

// The radio's index is the format number, so a new format needs a further radio and wider limits
// in GetFormat and SetFormat.
CSaveFormatDlg::CSaveFormatDlg(wxWindow* parent, int saveFormat)
    : wxDialog(parent, 514, "Save Format", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE) {
    PaintControlDialog(*this);
    auto* top = new wxBoxSizer(wxVERTICAL);
    for (int i = 0; i < 3; ++i) {
        m_radios[i] = new wxRadioButton(this, 1138 + i, ToWx(SaveFormatText(i)), wxDefaultPosition,
                                        wxDefaultSize, i == 0 ? long{wxRB_GROUP} : 0L);
        top->Add(m_radios[i], 0, wxLEFT | wxRIGHT | wxTOP, 12);
    }
    SetFormat(saveFormat);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* defaults = new wxButton(this, wxID_ANY, "Defaults");
    // Only moves the selection to format 0. The dialog stays open, and the caller takes the format
    // after Save Settings.
    defaults->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SetFormat(0); });
    buttons->Add(defaults, 0, wxRIGHT, 8);
    buttons->AddStretchSpacer();
    auto* ok = new wxButton(this, wxID_OK, "Save Settings");
    ok->SetDefault();
    buttons->Add(ok, 0, wxRIGHT, 8);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"));
    top->Add(buttons, 0, wxALL | wxEXPAND, 12);
    SetSizerAndFit(top);
    CentreOnParent();
}

// Returns the first selected index, or 0 if none is selected, so the result lies between 0 and 2.
int CSaveFormatDlg::GetFormat() const {
    for (int i = 0; i < 3; ++i)
        if (m_radios[i]->GetValue())
            return i;
    return 0;
}

// An unknown number falls back to the first format instead of indexing outside the array: 2 stays
// 2, while 3 and -1 become 0.
void CSaveFormatDlg::SetFormat(int saveFormat) {
    m_radios[saveFormat >= 0 && saveFormat <= 2 ? saveFormat : 0]->SetValue(true);
}
