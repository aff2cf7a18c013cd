#include "epo/CEngine_EPO.h"

#include "epo/CPage_EPO.h"
#include "offices/PageFiles.h"
#include "offices/UrlText.h"

#include "pdf/DocumentStore.h"

#include <algorithm>
#include <system_error>

using namespace epo;
using offices::PercentEncode;

namespace {

struct Section {
    const char* label;
    const char* suffix;
    const char* merging;
    int firstError;
    int secondError;
};

// Biblio, description, claims, drawings, search report.
const Section kSections[kSectionCount] = {
    {"Abstract", "-biblio", "Processing Front Page", 0, 0},
    {"Description", "-description", "Processing Description Page", 630, 631},
    {"Claims", "-claims", "Processing Claims Page", 632, 633},
    {"Drawings", "-drawings", "Processing Drawings Page", 634, 635},
    {"Search report", "-searchreport", "Processing SR Page", 636, 637},
};

struct HtmlText {
    const char* path;
    const char* suffix;
    const char* label;
};

const HtmlText kHtmlTexts[3] = {
    {"/publicationDetails/biblio?", "-biblio", "Biblio"},
    {"/publicationDetails/description?", "-description", "Description"},
    {"/publicationDetails/claims?", "-claims", "Claims"},
};

void RowText(CPage_EPO& page, int row, const std::string& text) {
    page.View().SetCell(IDC_DOWNLOADS, row, 3, text);
    page.View().Refresh(IDC_DOWNLOADS);
}

// The value after `key` up to the next "&"; false when the key or the "&" is missing.
enum class Cut { Ok, NoKey, NoEnd };
Cut ValueOf(const std::string& link, const std::string& key, std::string& value) {
    size_t at = link.find(key);
    if (at == std::string::npos)
        return Cut::NoKey;
    at += key.size();
    size_t end = link.find('&', at);
    if (end == std::string::npos)
        return Cut::NoEnd;
    value = link.substr(at, end - at);
    return Cut::Ok;
}

// Page file n of a document: <folder>/<name>--<n>.pdf.
std::string PageFilePath(const std::filesystem::path& folder, const std::string& name, int n) {
    return (folder / (name + "--" + std::to_string(n) + ".pdf")).string();
}

// Pages of a PDF file; -1 when it cannot be read as a PDF.
int CountPdfPages(const std::string& file) {
    pdf::DocumentStore store;
    const int id = store.Load(file);
    return id == 0 ? -1 : store.PageCount(id);
}

} // namespace

bool CEngine_EPO::MergedPagesOk(int pages) const {
    return !m_strMergedFile.empty() && CountPdfPages(m_strMergedFile) == pages;
}

void CEngine_EPO::DownloadAll(CPage_EPO& page) {
    page.m_downloader.m_bHtmlPage = false;
    m_strServerMessage.clear();
    m_nErrorCode = 0;
    DownloadQueue(page);
}

void CEngine_EPO::DownloadQueue(CPage_EPO& page) {
    for (int row = page.m_nFirstQueueRow; row < page.m_nEndQueueRow; ++row) {
        if (row < 0 || static_cast<size_t>(row) >= page.m_queue.size())
            break;
        m_bError = m_bNotFound = m_bNoMatch = m_bAborted = m_bServerError = m_bInternalError = 0;
        m_bServerMessage = 0;
        m_nCurrentRow = row;
        const DownloadItem& item = page.m_queue[static_cast<size_t>(row)];
        m_strNumber = item.strNumber;
        m_strLink = item.strField4;
        page.SetStatusMessage(" Downloading  " + m_strNumber);
        RowText(page, row, "Contacting esp@cenet.");
        page.View().EnsureVisible(IDC_DOWNLOADS, row);
        page.SetSectionStatus(true, false);
        page.m_bDownloading = 1;
        page.Shell().SetBusy(true);
        page.UpdateDownloadButtons(true);
        DownloadOne(page);
    }
}

void CEngine_EPO::DownloadOne(CPage_EPO& page) {
    page.m_downloader.m_nEpoDatabase = m_nDatabase;
    m_bFacsimile = 0;
    m_bDetailRead = 0;
    m_bHasBiblioHtml = m_bHasDescriptionHtml = m_bHasClaimsHtml = 0;
    std::fill(std::begin(m_bSkipped), std::end(m_bSkipped), 0);
    for (int s = 0; s < kSectionCount; ++s)
        page.SectionFile(s)->clear();
    ParseDocumentLink(page);
    if (!m_bError)
        MakeDocumentName(page);
    if (!m_bError) {
        GetDetailPage(page);
        if (!m_bError) {
            if (m_bFacsimile) {
                GetPageCounts(page);
            } else {
                page.View().SetText(IDC_PDF_STATUS, "N/A");
                for (int s = 0; s < kSectionCount; ++s) {
                    if (*page.SectionFlag(s))
                        page.View().SetText(kSectionStatusIds[s], " N/A");
                }
                Cleanup(page);
            }
        }
    }
    if (!m_bError)
        SaveHtmlSections(page);
    if (page.m_bImages && !m_bError) {
        if (m_bFacsimile)
            MergeFull(page);
        else
            page.View().SetText(IDC_PDF_STATUS, "N/A");
    }
    if (m_bError) {
        SetRowError(page);
        Cleanup(page);
    }
    OpenResults(page);
}

void CEngine_EPO::ParseDocumentLink(CPage_EPO& page) {
    const std::string& link = m_strLink;
    const size_t kc = link.find("KC=");
    if (kc == std::string::npos) {
        SetError(page, 616, m_bNotFound);
        return;
    }
    m_strKindCode = link.substr(kc + 3);
    const std::pair<const char*, std::string*> keys[] = {{"CC=", &m_strCountry},
                                                         {"locale=", &m_strLocale},
                                                         {"date=", &m_strDate},
                                                         {"DB=", &m_strLinkCollection}};
    for (const auto& [key, value] : keys) {
        switch (ValueOf(link, key, *value)) {
        case Cut::NoKey:
            SetError(page, 616, m_bNotFound);
            return;
        case Cut::NoEnd:
            SetError(page, 617, m_bInternalError);
            return;
        case Cut::Ok:
            break;
        }
    }
    // The link must lead to a page of the office host, never elsewhere.
    if (offices::ResolveOnHost(m_strHostBase, link).empty()) {
        SetError(page, 617, m_bInternalError);
        return;
    }
    const std::string kind = PercentEncode(m_strKindCode), cc = PercentEncode(m_strCountry);
    const std::string locale = PercentEncode(m_strLocale), date = PercentEncode(m_strDate);
    const std::string nr = PercentEncode(m_strNumber), db = PercentEncode(m_strLinkCollection);
    m_strCountQuery = "KC=" + kind + "&date=" + date + "&flavour=plainPage" + "&NR=" + nr +
                      "&locale=" + locale + "&CC=" + cc + "&FT=D";
    m_strDetailQuery = "CC=" + cc + "&NR=" + nr + "&KC=" + kind + "&FT=D" + "&date=" + date + "&DB=" + db +
                       "&locale=" + locale;
    m_strPageQueryHead = "KC=" + kind + "&date=" + date + "&flavour=plainPage" + "&NR=" + nr;
    m_strPageQueryTail = "&locale=" + locale + "&CC=" + cc + "&FT=D";
}

void CEngine_EPO::MakeDocumentName(CPage_EPO& page) {
    // The name becomes a folder and the stem of every file of the patent.
    m_strDocumentName = offices::KeepLettersAndDigits(m_strCountry + m_strNumber);
    if (m_strDocumentName.empty())
        SetError(page, 616, m_bNotFound);
}

void CEngine_EPO::GetDetailPage(CPage_EPO& page) {
    page.View().SetText(IDC_HTML_STATUS, "Saving");
    m_strDetailUrl = offices::ResolveOnHost(m_strHostBase, m_strLink);
    auto& dl = page.m_downloader;
    dl.m_nListRow = m_nCurrentRow;
    m_bFacsimile = 1;
    page.PrepareSaveFolder(false);
    dl.m_bHtmlPage = false;
    dl.m_strText.clear();
    if (!FetchUrl(page, m_strDetailUrl)) {
        page.ShowResultStatus(m_nErrorCode);
        // The detail parse starts by clearing the server flag, so the row reads as a plain
        // download error.
        m_bServerError = 0;
        return;
    }
    ParseDetailPage(page);
}

void CEngine_EPO::ParseDetailPage(CPage_EPO& page) {
    m_bServerError = 0;
    m_bDetailRead = 1;
    const std::string& text = page.m_downloader.m_strText;
    m_bFacsimile = text.find("\"white\">Original document") == std::string::npos ? 1 : 0;
    if (m_nDatabase != 0) {
        if (!m_bFacsimile)
            m_strDocumentName = offices::KeepLettersAndDigits(m_strNumber);
        return;
    }
    const std::string base = "http://" + m_strWorldwideHost;
    int* has[3] = {&m_bHasBiblioHtml, &m_bHasDescriptionHtml, &m_bHasClaimsHtml};
    std::string* urls[3] = {&m_strBiblioUrl, &m_strDescriptionUrl, &m_strClaimsUrl};
    const char* markers[3] = {"/publicationDetails/biblio", "/publicationDetails/description",
                              "/publicationDetails/claims"};
    for (int i = 0; i < 3; ++i) {
        *has[i] = text.find(markers[i]) != std::string::npos;
        if (*has[i])
            *urls[i] = base + kHtmlTexts[i].path + m_strDetailQuery;
    }
}

void CEngine_EPO::GetPageCounts(CPage_EPO& page) {
    m_strCountUrl = m_strHostBase + "/maximizedOriginalDocument?" + m_strCountQuery;
    page.PrepareSaveFolder(false);
    page.m_downloader.m_bHtmlPage = false;
    if (!FetchUrl(page, m_strCountUrl)) {
        page.ShowResultStatus(m_nErrorCode);
        return;
    }
    ParsePageCounts(page, page.m_downloader.m_strText);
}

void CEngine_EPO::ParsePageCounts(CPage_EPO& page, const std::string& html) {
    for (int s = 0; s < kSectionCount; ++s) {
        m_nFirstPage[s] = m_nLastPage[s] = 0;
        m_bPresent[s] = 1;
        m_bSkipped[s] = 0;
    }
    static const std::string kFirstOption = "<option value=\"1\"";
    const size_t option = html.find(kFirstOption);
    if (option == std::string::npos) {
        SetError(page, 628, m_bNotFound);
        return;
    }
    const size_t slash = html.find('/', option + kFirstOption.size());
    const size_t amp = slash == std::string::npos ? slash : html.find('&', slash + 1);
    if (amp == std::string::npos) {
        SetError(page, 629, m_bInternalError);
        return;
    }
    const std::string countText = html.substr(slash + 1, amp - slash - 1);
    if (countText == "-1") {
        m_nPageTotal = 0;
        m_bFacsimile = 0;
    } else {
        const auto count = offices::ReadDecimal(countText);
        if (!count) {
            SetError(page, 629, m_bInternalError);
            return;
        }
        m_nPageTotal = *count;
    }
    if (m_nPageTotal < 1)
        return;

    static const std::string kOption = "<option value=";
    const size_t listStart = html.find(kOption) + kOption.size();
    size_t listEnd = html.find("</select>", listStart);
    if (listEnd == std::string::npos)
        listEnd = html.size();
    const std::string list = html.substr(listStart, listEnd - listStart);

    m_nFirstPage[0] = 1;
    for (int s = 1; s < kSectionCount; ++s) {
        const size_t label = list.find(kSections[s].label);
        if (label == std::string::npos) {
            m_bPresent[s] = 0;
            if (*page.SectionFlag(s))
                page.View().SetText(kSectionStatusIds[s], "N/A");
            continue;
        }
        const size_t after = label + std::string_view(kSections[s].label).size();
        static const std::string kValue = "option value=\"";
        const size_t value = list.find(kValue, after);
        if (value != std::string::npos) {
            const size_t quote = list.find('"', value + kValue.size());
            const auto next = quote == std::string::npos
                                  ? std::nullopt
                                  : offices::ReadDecimal(std::string_view(list).substr(
                                        value + kValue.size(), quote - value - kValue.size()));
            if (!next) {
                SetError(page, kSections[s].secondError, m_bInternalError);
                return;
            }
            m_nFirstPage[s] = *next - 1;
        } else if (list.find("</option>", after) != std::string::npos) {
            m_nFirstPage[s] = m_nPageTotal;
        } else {
            SetError(page, kSections[s].secondError, m_bInternalError);
            return;
        }
    }
    for (int s = 0; s < kSectionCount; ++s) {
        if (!m_bPresent[s])
            continue;
        int next = m_nPageTotal + 1;
        for (int o = 0; o < kSectionCount; ++o) {
            if (o != s && m_bPresent[o] && m_nFirstPage[o] > m_nFirstPage[s])
                next = std::min(next, m_nFirstPage[o]);
        }
        m_nLastPage[s] = next - 1;
    }
    bool inconsistent = false;
    for (int s = 1; s < kSectionCount; ++s) {
        const bool bad = m_bPresent[s] && (m_nFirstPage[s] > m_nLastPage[s] || m_nFirstPage[s] < 1 ||
                                           m_nLastPage[s] > m_nPageTotal);
        if (bad) {
            // Such a range would merge the wrong pages: the section is skipped, not guessed.
            m_bSkipped[s] = 1;
            inconsistent = true;
        }
    }
    if (inconsistent)
        page.Shell().ShowMessage("Error in Page Counts");
}

void CEngine_EPO::SaveHtmlSections(CPage_EPO& page) {
    if (!page.PrepareSaveFolder(true)) {
        SetError(page, 6006, m_bServerError);
        return;
    }
    if (m_nDatabase == 0) {
        const int has[3] = {m_bHasBiblioHtml, m_bHasDescriptionHtml, m_bHasClaimsHtml};
        int n = 0;
        for (int token = 0; token < 3 && !m_bError; ++token) {
            if (has[token])
                SaveHtmlSection(page, token, ++n);
        }
    } else {
        m_strBiblioUrl = m_strDetailUrl;
        SaveHtmlSection(page, 0, 1);
    }
    if (m_bError) {
        Cleanup(page);
        return;
    }
    const char* rowText = !page.m_bImages ? "Download Complete"
                          : !m_bFacsimile ? "Done->No Fascimile Data"
                                          : "Fascimile Data Check.";
    RowText(page, m_nCurrentRow, rowText);
    page.View().SetText(IDC_HTML_STATUS, "Complete");
}

void CEngine_EPO::SaveHtmlSection(CPage_EPO& page, int token, int n) {
    auto& dl = page.m_downloader;
    dl.m_bHtmlPage = true;
    const auto file = page.m_folder / (m_strDocumentName + kHtmlTexts[token].suffix + ".htm");
    dl.m_strFilePath = file.string();
    std::filesystem::path* member[3] = {&page.Shell().m_strEpoBiblioHtml,
                                        &page.Shell().m_strEpoDescriptionHtml,
                                        &page.Shell().m_strEpoClaimsHtml};
    dl.m_strLabel = kHtmlTexts[token].label;
    m_nPageNumber = n;
    dl.m_nListRow = m_nCurrentRow;
    const std::string* urls[3] = {&m_strBiblioUrl, &m_strDescriptionUrl, &m_strClaimsUrl};
    const bool ok = FetchUrl(page, *urls[token]);
    dl.m_bHtmlPage = false;
    if (!ok) {
        SetRowError(page);
        return;
    }
    *member[token] = file;
    if (!page.m_bImages)
        RowText(page, m_nCurrentRow, "Download Complete");
}

void CEngine_EPO::MergeFull(CPage_EPO& page) {
    if (page.m_nScope == 1) {
        CopySectionChoices(page);
        MergeSections(page);
        Cleanup(page);
        return;
    }
    page.PrepareSaveFolder(true);
    m_strSuffix = "-FULL";
    page.View().SetText(IDC_PDF_STATUS, "Saving");
    FetchPages(page, 1, m_nPageTotal);
    if (!m_bError) {
        page.View().SetText(IDC_PDF_STATUS, "Merging");
        RowText(page, m_nCurrentRow, "Processing Patent Files...");
        // The merge tells the user what went wrong itself.
        const int result = MergePdf(page.m_folder.string(), m_strDocumentName, m_strSuffix, 1, m_nPageTotal);
        if (result != 1 || !MergedPagesOk(m_nPageTotal)) {
            page.View().SetText(IDC_PDF_STATUS, "Failed");
            m_bError = 1;
            m_nErrorCode = 627;
        } else {
            page.View().SetText(IDC_PDF_STATUS, "Success");
            page.Shell().m_strLastDocument = m_strMergedFile;
        }
    }
    Cleanup(page);
}

void CEngine_EPO::CopySectionChoices(CPage_EPO& page) {
    for (int s = 0; s < kSectionCount; ++s)
        m_bRequested[s] = *page.SectionFlag(s);
}

void CEngine_EPO::MergeSections(CPage_EPO& page) {
    page.PrepareSaveFolder(true);
    page.View().SetText(IDC_PDF_STATUS, "Saving");
    bool skipped = false;
    for (int s = 0; s < kSectionCount; ++s) {
        if (!m_bRequested[s] || !m_bPresent[s])
            continue;
        if (s > 0 && m_bAborted)
            break;
        if (m_bError)
            break;
        if (m_bSkipped[s]) {
            page.View().SetText(kSectionStatusIds[s], "Page Count Error");
            skipped = true;
            continue;
        }
        m_strSuffix = kSections[s].suffix;
        page.View().SetText(kSectionStatusIds[s], "Saving");
        FetchPages(page, m_nFirstPage[s], m_nLastPage[s]);
        if (m_bError) {
            page.View().SetText(kSectionStatusIds[s], "Failed");
            break;
        }
        page.View().SetText(kSectionStatusIds[s], "Merging");
        RowText(page, m_nCurrentRow, kSections[s].merging);
        const int result =
            MergePdf(page.m_folder.string(), m_strDocumentName, m_strSuffix, m_nFirstPage[s], m_nLastPage[s]);
        if (result == 1 && MergedPagesOk(m_nLastPage[s] - m_nFirstPage[s] + 1)) {
            page.View().SetText(kSectionStatusIds[s], "Success");
            *page.SectionFile(s) = m_strMergedFile;
        } else {
            page.View().SetText(kSectionStatusIds[s], "Failed");
            m_bError = 1;
            m_nErrorCode = 627;
        }
    }
    if (skipped && !m_bError) {
        // Some requested pages were not delivered: the row must not read as complete.
        m_bError = 1;
        m_bInternalError = 1;
        m_nErrorCode = 629;
    }
}

void CEngine_EPO::FetchPages(CPage_EPO& page, int first, int last) {
    auto& dl = page.m_downloader;
    m_nPageNumber = first;
    dl.m_nPage = 0;
    dl.m_nPageCount = 0;
    dl.m_nListRow = m_nCurrentRow;
    dl.m_bHtmlPage = false;
    page.SetStatusMessage("Saving in " + page.m_folder.string());
    for (int n = first; n <= last && !m_bAborted && !m_bError; ++n) {
        dl.m_nPage = n - first + 1;
        dl.m_nPageCount = last - first + 1;
        dl.m_nListRow = m_nCurrentRow;
        m_nPageNumber = n;
        BuildPageUrl(page, n);
        if (!FetchUrl(page, m_strPageUrl))
            break;
        // An error or throttling page is not a page: it must never reach the merge.
        if (!pdf::HasPdfHeader(dl.m_strFilePath)) {
            std::error_code ec;
            std::filesystem::remove(dl.m_strFilePath, ec);
            m_bServerError = 1;
            m_bError = 1;
        }
    }
    if (m_bError) {
        m_nErrorCode = 627;
        SetRowError(page);
        page.ShowResultStatus(m_nErrorCode);
    }
}

void CEngine_EPO::BuildPageUrl(CPage_EPO& page, int n) {
    m_strPageUrl = m_strHostBase + "/espacenetDocument.pdf?" + m_strPageQueryHead +
                   "&pageNumber=" + std::to_string(n) + m_strPageQueryTail;
    page.m_downloader.m_strFilePath = PageFilePath(page.m_folder, m_strDocumentName, n);
}

void CEngine_EPO::SetRowError(CPage_EPO& page) {
    const char* text = m_bAborted                       ? "Download Aborted!!!"
                       : !m_bFacsimile && m_bDetailRead ? "Done->No Fascimile Data"
                       : m_bNotFound                    ? "No Matching Patent!!!"
                       : m_bServerError                 ? "Download Failed!!!"
                                                        : "Download error!!!";
    if (!m_bError && (m_bFacsimile || !m_bDetailRead))
        return;
    RowText(page, m_nCurrentRow, text);
}

void CEngine_EPO::Cleanup(CPage_EPO& page) {
    if (m_bError) {
        SetRowError(page);
        // After a stop the boxes stay empty.
        if (!m_bAborted)
            page.View().SetText(IDC_PDF_STATUS, "Failed");
        page.SetStatusMessage("Download Error!!!");
        return;
    }
    if (!m_bFacsimile && m_bDetailRead) {
        SetRowError(page);
        return;
    }
    if (!page.m_bImages)
        return;
    page.View().SetText(IDC_PDF_STATUS, "Clean Up...");
    RowText(page, m_nCurrentRow, "Cleaning Up....");
    // Only reached after every merge of the row was verified. Page files the trash refuses
    // (a save folder on a mount without one) stay where they are, and the row says so.
    const std::string prefix = m_strDocumentName + "--";
    page.Shell().DeleteFiles(page.m_folder, prefix, ".pdf");
    const bool kept = offices::CountPageFiles(page.m_folder, prefix, ".pdf") > 0;
    page.View().SetText(IDC_PDF_STATUS, "Complete");
    RowText(page, m_nCurrentRow, kept ? offices::kPageFilesKeptText : "Download Complete");
}

void CEngine_EPO::OpenResults(CPage_EPO& page) {
    if (m_bError)
        return;
    page.SetStatusMessage("Idle");
    auto& shell = page.Shell();
    const bool viewImages = CPage_EPO::ReadPreferenceInt(shell.Preference("V_E", "0")) != 0;
    const bool viewHtml = CPage_EPO::ReadPreferenceInt(shell.Preference("H_E", "0")) != 0;
    if (viewImages && m_bFacsimile && page.m_bImages) {
        page.SetStatusMessage("Opening Patent for Viewing....");
        if (page.m_nScope == 0) {
            if (!shell.m_strLastDocument.empty())
                shell.OpenPatentFile(shell.m_strLastDocument, false);
        } else {
            for (int s = kSectionCount - 1; s >= 0; --s) {
                if (m_bRequested[s] && m_bPresent[s] && !page.SectionFile(s)->empty())
                    shell.OpenPatentFile(*page.SectionFile(s), false);
            }
        }
    }
    if (viewHtml) {
        page.SetStatusMessage("Opening HTML for Viewing....");
        for (const auto* file :
             {&shell.m_strEpoBiblioHtml, &shell.m_strEpoDescriptionHtml, &shell.m_strEpoClaimsHtml}) {
            if (!file->empty())
                shell.OpenPatentFile(*file, true);
        }
    }
    page.SetStatusMessage("Idle");
}
