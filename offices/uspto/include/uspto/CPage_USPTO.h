// The USPTO tab on offices::PageCore: two terms with field and year lists, Download mode with a
// typed number and patent type, Next 50 by the server's link. Combo items go through FillCombo
// (a combo's selection is its check value in offices::PageView).
#pragma once

#include "offices/PageCore.h"
#include "uspto/CEngine_USPTO.h"
#include "uspto/UsptoIds.h"

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

class CPage_USPTO : public offices::PageCore {
public:
    static constexpr int kOffice = 3;
    static constexpr const char* kOfficeWord = "USPTO";

    CPage_USPTO(offices::PageView& view, offices::OfficeShell& shell);

    // --- Handlers (the others come from offices::PageCore) ---------------------------------
    void OnSelchangeField1();
    void OnSelchangeField2();
    void OnSelchangeYears();
    void OnSelchangePatentType();
    void OnSetfocusTerm1();
    void OnSetfocusTerm2();
    void OnChangePatentNumber();

    // --- Routines ---------------------------------------------------------------------
    void UpdateData(bool save) override;
    void ApplyStartMode(int mode, int database) override;
    bool HasMorePages() override;
    void SetSearchFieldsReadOnly(bool bReadOnly) override;
    void QueueSelection() override;
    void SetSectionStatus(bool bQueued, bool bDone) override;
    void ShowResultStatus(int code) override;
    void UpdateDownloadPrompt();
    void ShowPatentFieldHint(int position);
    void ShowApplicationFieldHint(int position);
    void FillFieldListsPatents();
    void FillFieldListsApplications();
    void FillFieldListsPnCcl();
    std::string BuildDownloadOptions() const;
    void ParseDownloadOptions(const std::string& options) override;
    // Column widths of the result list ("Num", "Patent Number", "Title") and of the download
    // list ("No", "Patent", "Download Status") for a list `width` pixels wide.
    static std::array<int, 3> ResultColumnWidths(int width);
    static std::array<int, 3> DownloadColumnWidths(int width);

    // The items of a combo box: the panel sets FillCombo to fill its control; the page keeps the
    // items it gave last, by control id.
    std::function<void(int id, const std::vector<std::string>& items)> FillCombo;
    std::map<int, std::vector<std::string>> m_comboItems;

    // --- EngineHost: what only this page knows ------------------------------------------
    std::string SearchTerm(int field) const override;
    offices::DownloadChoices Choices() const override;

    // --- Members ----------------------------------------------------------------------
    CEngine_USPTO m_engine;
    std::string m_strTerm1, m_strTerm2;
    int m_nOperator = 0, m_nField1 = 0, m_nField2 = 0, m_nYears = 0;
    std::string m_strNumber;
    int m_nDatabaseChoice = 0; // 0 granted patents ("issued"), 1 published applications ("applied")
    int m_bText = 1;
    int m_bFront = 0, m_bSpec = 0, m_bClaims = 0, m_bDrawings = 0;
    int m_nPatentType = 0;
    std::string m_strDocumentNumber;

protected:
    offices::EngineState& State() override { return m_engine; }
    void ClearHits() override;
    void CopyChoicesToEngine() override;
    bool RunSearch() override;
    void RunDownload() override;
    size_t HitCount() const override { return m_engine.m_vecHits.size(); }
    void FillResultRow(int row) override;
    std::string DownloadRefusal() override;
    void AfterDownloadSucceeded() override;
    int* SectionFlag(int section) override;
    void PrepareControls() override;
    void PrepareModeForm() override;
    void ModeApplied() override;
    bool TermsSearchable() const override;
    bool CanDownloadNow() const override;
    std::string ReadyPrompt() const override;
    void OnSectionsChosen() override;
    void EnableDatabaseChoice(bool enable) override;
    void EnableNumberControls(bool enable) override;
    void LockOfficeControls(bool bBusy) override;
    void ClearSearchTerms() override;
    std::vector<std::string*> SearchTerms() override;

private:
    void SetCombo(int id, const std::vector<std::string>& items);
    void ShowFieldHint(int position);
    // The hint line when term 1 or 2 gets the focus.
    void OnSetfocusTerm(int which);
    // Opens the files of the download just ended, as the preferences ask.
    void OpenResults();
};
