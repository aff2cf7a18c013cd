// 133 "Merge Single TIFF's AND/OR Convert TIFF To PDF": the user picks TIFF files, arranges them
// (patent sections in front page, drawings, specification, claims order), and merges them into
// one group 4 TIFF and/or converts the result to PDF.
//
// The rules live in lentaramerge (MergeRules, MergeJob); this window only shows them. The merge
// runs in the GUI thread and pumps events between pages (desktop::Pump()), so the bar moves and
// Exit stops it after the current page; nothing is then left under the output name.
#pragma once

#include "lentara/LentaraPreferences.h"

#include <wx/dialog.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class CBitmapProgressCtrl;
class CLabelCtrl;
class CSortingListCtrl;
class wxButton;
class wxRadioButton;
class wxStaticText;
class wxTextCtrl;

class CMergeConvertDlg : public wxDialog {
public:
    static constexpr int kDialogId = 133;
    static constexpr int kListId = 1016;
    static constexpr int kSortId = 1017, kMoveUpId = 1018, kMoveDownId = 1019, kMoveTopId = 1020,
                         kMoveBottomId = 1021, kSelectId = 1022, kDeleteCheckedId = 1026,
                         kSortSectionsId = 1029, kMergeStyle0Id = 1030, kOutputId = 1032,
                         kMergeConvertId = 1033, kProgressId = 1035, kProcedureId = 1048, kSettingsId = 1053,
                         kMergeStyle1Id = 1096;
    static const char* const kProcedureText;
    // Merge/Convert with several files and a blank output name.
    static const char* const kNoOutputMessage;

    CMergeConvertDlg(wxWindow* parent, lentara::LentaraPreferences& prefs);

    // The file chooser: the selected paths in selection order; nothing when cancelled. The
    // default is the multi-select TIFF dialog; tests put their own.
    std::function<std::optional<std::vector<std::string>>()> selectFiles;

    // The handlers, callable from tests as the buttons call them.
    void OnSelectTiffs();
    void OnMergeConvert();
    void OnSortUsptoSections();
    void OnSort();
    void OnDeleteChecked();
    void OnSettings();
    void OnMove(int id);
    // Exit: while a merge runs it asks the merge to stop after the current page (the dialog then
    // closes); otherwise it closes the dialog.
    void OnExit();

    wxString GetStatus() const;
    CSortingListCtrl* List() const { return m_list; }
    wxTextCtrl* OutputEdit() const { return m_output; }
    CBitmapProgressCtrl* Progress() const { return m_progress; }
    wxButton* Button(int id) const;
    bool IsMerging() const { return m_bMerging; }
    bool IsPatentSections() const { return m_bPatentSections; }
    // What the last Merge/Convert wrote.
    const std::vector<std::string>& Written() const { return m_written; }

private:
    void SetStatus(const wxString& text);
    void UpdateButtons();
    std::string OutputName() const;
    void OnClose(wxCloseEvent& event);
    void Finish();

    lentara::LentaraPreferences& m_prefs;
    wxStaticText* m_status = nullptr;
    CSortingListCtrl* m_list = nullptr;
    wxRadioButton* m_styles[2] = {};
    wxTextCtrl* m_output = nullptr;
    CBitmapProgressCtrl* m_progress = nullptr;
    CLabelCtrl* m_procedure = nullptr;
    std::vector<CLabelCtrl*> m_stepLabels;
    std::vector<std::string> m_selection;
    std::string m_outputName; // as proposed, in bytes; the edit shows it
    bool m_bRearranged = false;
    bool m_bPatentSections = false;
    bool m_bMerging = false;
    bool m_bStop = false;
    std::vector<std::string> m_written;
};

// Tile 134 of the merge progress bar, drawn here.
wxBitmap MergeProgressTile();
// The Tiff2PDF toolbar picture, size by size pixels: two pages joined into one.
wxBitmap MergeToolPicture(int size);
