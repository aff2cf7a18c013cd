// The EPO tab, GUI-free: its members, handlers and routines. The widgets are reached
// through offices::PageView, the main window and application through offices::OfficeShell;
// the wx panel forwards its events to the On... handlers.
#pragma once

#include "epo/CEngine_EPO.h"
#include "epo/EpoIds.h"
#include "offices/DownloadItem.h"
#include "offices/OfficeShell.h"
#include "offices/PageListRowSink.h"
#include "offices/PageView.h"
#include "shell/CDownloadDataPath.h"

#include <array>
#include <filesystem>
#include <string>
#include <vector>

class CPage_EPO {
public:
    static constexpr int kOffice = 0;
    static constexpr const char* kOfficeWord = "ESP@CENET";
    // Setting names of the three EPO hosts (host or host:port), with the real hosts as defaults.
    static constexpr const char* kWorldwideHostSetting = "EPO_Worldwide_Host";
    static constexpr const char* kEpHostSetting = "EPO_EP_Host";
    static constexpr const char* kWipoHostSetting = "EPO_WIPO_Host";

    CPage_EPO(offices::PageView& view, offices::OfficeShell& shell);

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
    void OnSetfocusField(int fieldId);
    void OnClickResultList();
    void OnClickDownloadList();
    void OnScopeChanged();
    void OnSectionChanged();
    void OnFormatChanged();
    // After the Preferences dialog was confirmed: the download options (and, when the start
    // settings changed, the start mode and database) go into the page.
    void OnPreferencesSaved(bool bStartSettingsChanged);

    // --- Routines ---------------------------------------------------------------------
    void UpdateData(bool save);
    void ApplyPreferences();
    void ApplyStartMode(int mode, int database);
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
    // Prepares the patent folder (true) or the Temp folder (false); false when it cannot be
    // created (the fetch then fails).
    bool PrepareSaveFolder(bool bPatentFolder);
    void ShowResultStatus(int code);
    void SetStatusMessage(const std::string& text);
    void SetStatusTitle(const std::string& text);
    void SetSectionStatus(bool bQueued, bool bDone);
    std::string BuildDownloadOptions() const;
    void ParseDownloadOptions(const std::string& options);
    void SelectDatabase();
    void HideEpWipo();
    bool AllSearchFieldsEmpty() const;
    static long ReadPreferenceInt(const std::string& text);
    // Column widths of the result list ("Num", "Patent Number", "Title") and of the download
    // list ("No", "Patent Number", "Kind", "Download Status") for a list whose client area is
    // `width` pixels wide; a width that would come out negative is 0.
    static std::array<int, 3> ResultColumnWidths(int width);
    static std::array<int, 4> DownloadColumnWidths(int width);

    // --- Members ----------------------------------------------------------------------
    // Progress texts of the downloader go to the download list's row through the view; the
    // wx panel points m_downloader.m_pList at its list control instead.
    offices::PageListRowSink m_rowSink;
    CDownloadDataPath m_downloader;
    CEngine_EPO m_engine;
    std::vector<DownloadItem> m_queue;
    int m_bSearching = 0, m_bDownloading = 0, m_bSearchAborted = 0;
    int m_bRetry = 0, m_nRetryRow = 0, m_bRetryOffered = 0;
    int m_nFirstQueueRow = 0, m_nEndQueueRow = 0;
    int m_nResultsPerPage = 15, m_nMaxResults = 500;
    std::string m_strStatusTitle, m_strStatusMessage;
    std::string m_strDownloadOptions;
    std::string m_strTerms[10]; // in the order of epo::kSearchFieldIds
    int m_nDatabase = 0;
    int m_bBiblio = 0, m_bDescription = 0, m_bClaims = 0, m_bDrawings = 0, m_bSearchReport = 0;
    int m_nScope = 0;
    int m_bHtml = 1;
    int m_bImages = 1;
    int m_nMode = 0;
    std::string m_strHint;
    int m_bPrefsChanged = 0;
    std::string m_strBiblioFile, m_strDescriptionFile, m_strClaimsFile, m_strDrawingsFile,
        m_strSearchReportFile;
    // The folder of the current operation (patent or Temp folder).
    std::filesystem::path m_folder;

    int* SectionFlag(int section);
    std::string* SectionFile(int section);

private:
    offices::PageView& m_view;
    offices::OfficeShell& m_shell;
};
