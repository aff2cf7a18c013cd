// The DEPATIS tab on offices::PageCore: eight search fields, sections that Full ticks all, the
// DEPATIS host, and no result row for a number the server's page lacked.
#pragma once

#include "depatis/CEngine_DEPATIS.h"
#include "depatis/DepatisIds.h"
#include "offices/PageCore.h"

#include <array>
#include <string>
#include <vector>

class CPage_DEPATIS : public offices::PageCore {
public:
    static constexpr int kOffice = 1;
    static constexpr const char* kOfficeWord = "DEPATIS";

    CPage_DEPATIS(offices::PageView& view, offices::OfficeShell& shell);

    // --- Handlers (the others come from offices::PageCore) ---------------------------------
    // Focus entered search field `fieldId`: the hint line.
    void OnSetfocusField(int fieldId);
    // The example text of the hint line for search field `fieldId`.
    static const char* FieldExample(int fieldId);

    // --- Routines ---------------------------------------------------------------------
    void UpdateData(bool save) override;
    // The start database is the office's one collection.
    void ApplyStartMode(int mode, int database) override;
    void SetSearchFieldsReadOnly(bool bReadOnly) override;
    // Every search field but the title read-only.
    void LockSecondaryFields();
    void QueueSelection() override;
    void SetSectionStatus(bool bQueued, bool bDone) override;
    std::string BuildDownloadOptions() const;
    void ParseDownloadOptions(const std::string& options) override;
    // The DEPATIS host setting into the engine and the downloader.
    void ApplyHost();

    // --- EngineHost: what only this page knows ------------------------------------------
    std::string SearchTerm(int field) const override;
    offices::DownloadChoices Choices() const override;

    // --- Members ----------------------------------------------------------------------
    CEngine_DEPATIS m_engine;
    // m_strTitle, m_strApplicant, m_strInventor, m_strPublicationDate, m_strBiblioIpc,
    // m_strApplicationDate, m_strSearchFileIpc, m_strFullText, in query order.
    std::array<std::string, depatis::kFieldCount> m_strTerms;
    int m_bHtml = 1;
    // Front page, bibliographic pages, abstract, description, claims, drawings, search report.
    std::array<int, depatis::kSectionCount> m_bSections{};

protected:
    offices::EngineState& State() override { return m_engine; }
    void ClearHits() override;
    void CopyChoicesToEngine() override;
    bool RunSearch() override;
    void RunDownload() override;
    size_t HitCount() const override { return m_engine.m_hits.size(); }
    // Appends the row of hit `hitIndex`; a number without a hit gets none.
    void FillResultRow(int hitIndex) override;
    int* SectionFlag(int section) override;
    void PrepareControls() override { ApplyHost(); }
    void AfterInitDialog() override;
    void AfterReset() override;
    void OnSectionsChosen() override;
    std::vector<std::string*> SearchTerms() override { return PointersTo(m_strTerms); }

private:
    // The hit index of each result-list row, in row order.
    std::vector<int> m_resultRowHits;
};
