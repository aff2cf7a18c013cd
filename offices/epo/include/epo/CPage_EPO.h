// The EPO tab on offices::PageCore, which holds the order of work of every office page: here
// are its ten search fields, the worldwide/EP/WIPO choice and the refusal after a limit page.
#pragma once

#include "epo/CEngine_EPO.h"
#include "epo/EpoIds.h"
#include "offices/PageCore.h"

#include <string>

class CPage_EPO : public offices::PageCore {
public:
    static constexpr int kOffice = 0;
    static constexpr const char* kOfficeWord = "ESP@CENET";
    // Setting names of the three EPO hosts (host or host:port), with the real hosts as defaults.
    static constexpr const char* kWorldwideHostSetting = "EPO_Worldwide_Host";
    static constexpr const char* kEpHostSetting = "EPO_EP_Host";
    static constexpr const char* kWipoHostSetting = "EPO_WIPO_Host";

    CPage_EPO(offices::PageView& view, offices::OfficeShell& shell);

    // --- Handlers (the others come from offices::PageCore) ---------------------------------
    void OnSetfocusField(int fieldId);
    // The example text of the hint line for search field `fieldId`.
    static const char* FieldExample(int fieldId);

    // --- Routines ---------------------------------------------------------------------
    void UpdateData(bool save) override;
    void ApplyStartMode(int mode, int database) override;
    void SetSearchFieldsReadOnly(bool bReadOnly) override;
    void QueueSelection() override;
    void SetSectionStatus(bool bQueued, bool bDone) override;
    std::string BuildDownloadOptions() const;
    void ParseDownloadOptions(const std::string& options) override;
    void SelectDatabase();
    void HideEpWipo();

    // --- EngineHost: what only this page knows ------------------------------------------
    std::string SearchTerm(int field) const override;
    offices::DownloadChoices Choices() const override;

    // --- Members ----------------------------------------------------------------------
    CEngine_EPO m_engine;
    std::string m_strTerms[10]; // in the order of epo::kSearchFieldIds
    int m_nDatabase = 0;
    int m_bBiblio = 0, m_bDescription = 0, m_bClaims = 0, m_bDrawings = 0, m_bSearchReport = 0;
    int m_bHtml = 1;

    int* SectionFlag(int section) override;

protected:
    offices::EngineState& State() override { return m_engine; }
    void ClearHits() override { m_engine.m_hits.clear(); }
    void CopyChoicesToEngine() override;
    bool RunSearch() override;
    void RunDownload() override;
    size_t HitCount() const override { return m_engine.m_hits.size(); }
    void FillResultRow(int row) override;
    void FillDownloadRow(int row, const DownloadItem& item) override;
    std::string DownloadRefusal() override;
    bool RetryRefused() const override;
    void AfterSearchStopped() override { SelectDatabase(); }
    void ApplyDatabaseChoice() override { SelectDatabase(); }
    void AfterInitDialog() override;
    void AfterReset() override;
    void EnableSectionChoice() override;
    void EnableDatabaseChoice(bool enable) override;
    std::vector<std::string*> SearchTerms() override { return PointersTo(m_strTerms); }
};
