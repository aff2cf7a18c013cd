// The CIPO tab, GUI-free: its members, handlers and routines. The widgets are reached through
// offices::PageView, the main window and application through offices::OfficeShell; the wx
// panel forwards its events to the On... handlers. The page is its engine's host.
#pragma once

#include "cipo/CEngine_CIPO.h"
#include "cipo/CipoEngineHost.h"
#include "cipo/CipoIds.h"
#include "offices/OfficeShell.h"
#include "offices/PageListRowSink.h"
#include "offices/PageView.h"
#include "shell/CDownloadDataPath.h"

#include <array>
#include <filesystem>
#include <string>
#include <vector>

class CPage_CIPO : public cipo::CipoEngineHost {
public:
    static constexpr int kOffice = 2;
    static constexpr const char* kOfficeWord = "CIPO";
    // Setting of the CIPO host (host or host:port), with the office's host as default.
    static constexpr const char* kHostSetting = "CIPO_Host";
    static constexpr const char* kDefaultHost = "patents1.ic.gc.ca";

    CPage_CIPO(offices::PageView& view, offices::OfficeShell& shell);

    offices::PageView& View() { return m_view; }
    offices::OfficeShell& Shell() { return m_shell; }

    // --- Handlers ---------------------------------------------------------------------
    void OnInitDialog();
    void OnSetActive() { UpdateCaption(); }
    void OnSearch();
    void OnNext();
    void OnStopSearch();
    void OnReset();
    void OnDownload();
    void OnStopDownload();
    void OnDeleteList();
    void OnModeChanged();
    void OnChangeSearchTerms();
    // Focus on a search edit (by id) or on the country box.
    void OnSetfocusField(int fieldId);
    void OnClickResultList();
    void OnClickDownloadList();
    void OnScopeChanged();
    void OnSectionChanged();
    void OnFormatChanged();
    // After the Preferences dialog was confirmed: the download options (and, when the start
    // settings changed, the start mode) go into the page.
    void OnPreferencesSaved(bool bStartSettingsChanged);

    // --- Routines ---------------------------------------------------------------------
    void UpdateData(bool save);
    void ApplyPreferences();
    void ApplyStartMode(int mode);
    void ShowModeTexts();
    void ResetForm();
    void UpdateCaption();
    void EnableMainControls();
    void LockForOperation(bool bBusy);
    void EnableSearchControls(bool bBusy);
    void EnableModeControls(bool bBusy);
    void UpdateSearchButtons(bool bBusy);
    void UpdateDownloadButtons(bool bBusy);
    void EnableOptionControls(bool bDisable, bool bScope);
    void EnableDownloadActions(bool bDisable);
    void SetSearchFieldsReadOnly(bool bReadOnly);
    void LockSecondaryFields();
    void TrimSearchFields();
    void BeginSearchUI();
    void EndSearchUI();
    void BeginDownloadUI();
    void EndDownloadUI();
    void QueueSelection();
    void FillResultList(size_t firstNewHit);
    void FillDownloadList();
    void ClearResultSelection();
    void ClearDownloadSelection();
    void SetStatusTitle(const std::string& text);
    std::string BuildDownloadOptions() const;
    void ParseDownloadOptions(const std::string& options);
    bool AllSearchFieldsEmpty() const;
    int* SectionFlag(int section);
    // Column widths of the result list ("Num", "Patent Number", "Title") and of the download
    // list ("No", "Patent", "Download Status") for a client area `width` pixels wide.
    static std::array<int, 3> ResultColumnWidths(int width);
    static std::array<int, 3> DownloadColumnWidths(int width);

    // --- The engine's host ------------------------------------------------------------
    std::string CipoHost() const override { return m_downloader.m_strCipoHost; }
    cipo::SearchTerms SearchFields() const override;
    bool ImagesChosen() const override { return m_bImages != 0; }
    bool FullScope() const override { return m_nScope == 0; }
    bool SectionChosen(int section) const override;
    void ChooseAllSections() override;
    bool OpenImagesAfterDownload() const override;
    bool OpenHtmlAfterDownload() const override;
    int FirstQueueRow() const override { return m_nFirstQueueRow; }
    int EndQueueRow() const override { return m_nEndQueueRow; }
    std::string QueueNumber(int row) const override { return m_queue.at(static_cast<size_t>(row)); }
    void SetRowText(int row, std::string_view text) override;
    void ShowRow(int row) override { m_view.EnsureVisible(cipo::IDC_DOWNLOADS, row); }
    void BeginRow() override;
    void SetBoxText(int box, std::string_view text) override;
    void SetSectionStatus(bool bQueued, bool bDone) override;
    void ShowResultStatus(int code) override;
    void SetStatusMessage(std::string_view text) override;
    std::filesystem::path PrepareSaveFolder(std::string_view number) override;
    cipo::FetchResult FetchUrl(const cipo::FetchRequest& request) override;
    bool TrashFile(const std::filesystem::path& file) override;
    bool OpenPatentFile(const std::filesystem::path& file, bool quiet) override;
    void SetSectionFile(int section, const std::filesystem::path& file) override;
    void SetAbstractHtml(const std::filesystem::path& file) override;
    void SetClaimsHtml(const std::filesystem::path& file) override;
    void SetLastDocument(const std::filesystem::path& file) override;

    // --- Members ----------------------------------------------------------------------
    offices::PageListRowSink m_rowSink;
    CDownloadDataPath m_downloader;
    CEngine_CIPO m_engine;
    std::vector<std::string> m_queue; // one patent number per download-list row
    int m_bSearching = 0, m_bDownloading = 0, m_bSearchAborted = 0;
    int m_bRetry = 0, m_nRetryRow = 0, m_bRetryOffered = 0;
    int m_nFirstQueueRow = 0, m_nEndQueueRow = 0;
    int m_nResultsPerPage = cipo::kResultsPerPage, m_nMaxResults = cipo::kMaxResults;
    std::string m_strStatusTitle, m_strStatusMessage;
    std::string m_strDownloadOptions;
    std::string m_strInventor, m_strIntlPubNumber, m_strCpcClass, m_strClaims, m_strAnyText, m_strAbstract,
        m_strApplicant, m_strIpcClass, m_strOwner, m_strPctNumber, m_strTitle;
    std::string m_strPatentNumber;
    int m_nMode = 1;
    int m_bImages = 1;
    int m_bHtml = 1;
    int m_bClaimsSection = 0, m_bAbstractSection = 0, m_bCoverSection = 0, m_bDescriptionSection = 0,
        m_bDrawingsSection = 0, m_bRepSection = 0;
    int m_nScope = 0;
    std::string m_strHint;
    int m_nInventorCountry = 0;
    std::array<std::string, cipo::kSectionCount> m_strSectionFile;
    int m_bPrefsChanged = 0;

private:
    // The eleven field strings in the order of cipo::kSearchFieldIds.
    std::array<std::string*, 11> Fields();
    std::array<const std::string*, 11> Fields() const;

    offices::PageView& m_view;
    offices::OfficeShell& m_shell;
};
