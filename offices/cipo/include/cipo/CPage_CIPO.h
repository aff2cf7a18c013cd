// The CIPO tab on offices::PageCore: eleven search fields and the inventor's country, section
// checks that Images off leaves alone, and result texts worded by its engine.
#pragma once

#include "cipo/CEngine_CIPO.h"
#include "cipo/CipoIds.h"
#include "offices/PageCore.h"

#include <array>
#include <string>

class CPage_CIPO : public offices::PageCore {
public:
    static constexpr int kOffice = 2;
    static constexpr const char* kOfficeWord = "CIPO";
    // Setting of the CIPO host (host or host:port), with the office's host as default.
    static constexpr const char* kHostSetting = "CIPO_Host";
    static constexpr const char* kDefaultHost = "patents1.ic.gc.ca";

    CPage_CIPO(offices::PageView& view, offices::OfficeShell& shell);

    // --- Handlers (the others come from offices::PageCore) ---------------------------------
    // Focus on a search edit (by id) or on the country box.
    void OnSetfocusField(int fieldId);
    // The example of the hint line for search field `fieldId`.
    static const char* FieldExample(int fieldId);

    // --- Routines ---------------------------------------------------------------------
    void UpdateData(bool save) override;
    // The start database is the office's one collection.
    void ApplyStartMode(int mode, int database) override;
    void SetSearchFieldsReadOnly(bool bReadOnly) override;
    void LockSecondaryFields();
    void QueueSelection() override;
    void SetSectionStatus(bool bQueued, bool bDone) override;
    void ShowResultStatus(int code) override;
    std::string BuildDownloadOptions() const;
    void ParseDownloadOptions(const std::string& options) override;
    bool AllSearchFieldsEmpty() override;
    int* SectionFlag(int section) override;
    int SectionFlag(int section) const;
    // Column widths of the result list ("Num", "Patent Number", "Title") and of the download
    // list ("No", "Patent", "Download Status") for a client area `width` pixels wide.
    static std::array<int, 3> ResultColumnWidths(int width);
    static std::array<int, 3> DownloadColumnWidths(int width);

    // --- EngineHost: what only this page knows ------------------------------------------
    // Fields 0 to 10 in the order of cipo::kSearchFieldIds; cipo::kCountryField the country index.
    std::string SearchTerm(int field) const override;
    offices::DownloadChoices Choices() const override;

    // --- Members ----------------------------------------------------------------------
    CEngine_CIPO m_engine;
    std::string m_strInventor, m_strIntlPubNumber, m_strCpcClass, m_strClaims, m_strAnyText, m_strAbstract,
        m_strApplicant, m_strIpcClass, m_strOwner, m_strPctNumber, m_strTitle;
    std::string m_strPatentNumber;
    int m_bHtml = 1;
    int m_bClaimsSection = 0, m_bAbstractSection = 0, m_bCoverSection = 0, m_bDescriptionSection = 0,
        m_bDrawingsSection = 0, m_bRepSection = 0;
    int m_nInventorCountry = 0;

protected:
    offices::EngineState& State() override { return m_engine; }
    void ClearHits() override { m_engine.m_vecHits.clear(); }
    void CopyChoicesToEngine() override;
    bool RunSearch() override { return m_engine.Search(*this); }
    void RunDownload() override { m_engine.DownloadAll(*this); }
    size_t HitCount() const override { return m_engine.m_vecHits.size(); }
    void FillResultRow(int row) override;
    void AfterDownloadSucceeded() override { m_strPatentNumber.clear(); }
    void PrepareControls() override;
    void ModeApplied() override;
    void AfterInitDialog() override;
    void AfterReset() override;
    void OnSectionsChosen() override;
    void EnableNumberControls(bool enable) override;
    void ClearSearchTerms() override;
    std::vector<std::string*> SearchTerms() override;

private:
    // The eleven field strings in the order of cipo::kSearchFieldIds.
    std::array<std::string*, 11> Fields();
    std::array<const std::string*, 11> Fields() const;
};
