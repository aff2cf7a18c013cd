/*
 * Downloads the queued patents row by row, as saved HTML texts and as PDFs merged from single page
 * files. The link is cut into query parts, the detail page tells whether there is a facsimile, the
 * viewer page gives the page count and section ranges, and then the pages are fetched and merged.
 * The steps hand their results on through members, so they depend on the order in which
 * DownloadOne calls them. An error flag holds back the later steps, and the facsimile flag decides
 * whether there is anything to merge.
 */
#include "epo/CEngine_EPO.h"

#include "epo/EpoIds.h"
#include "offices/EngineFailure.h"
#include "offices/PageCount.h"
#include "offices/PageFiles.h"
#include "offices/UrlText.h"

#include "pdf/DocumentStore.h"

#include <algorithm>
#include <cstdint>
#include <system_error>

using namespace epo;
using offices::PercentEncode;

namespace {

// The label is searched for in the viewer's page list, the suffix goes to MergePdf, merging is the
// row text during the merge, and secondError is reported when a start page cannot be read. Entry 0
// has zeros for errors because its start page is fixed at 1.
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

// The path is joined directly to m_strDetailQuery, so it has to end with the question mark.
struct HtmlText {
    const char* path;
    const char* suffix;
    const char* label;
};

// The index is the token of SaveHtmlSection. ParseDetailPage and SaveHtmlSection keep arrays of
// their own in the same order, so a change of order here has to be made there too.
const HtmlText kHtmlTexts[3] = {
    {"/publicationDetails/biblio?", "-biblio", "Biblio"},
    {"/publicationDetails/description?", "-description", "Description"},
    {"/publicationDetails/claims?", "-claims", "Claims"},
};

// The value after `key` up to the next "&"; false when the key or the "&" is missing.
enum class Cut { Ok, NoKey, NoEnd };
// Looks at the first occurrence of the key only. In "CC=EP&NR=12" the key "CC=" gives "EP", while
// "CC=EP" at the end of a link gives NoEnd. On a failure value keeps its old content, so the
// caller must not go on to use it.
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
std::filesystem::path PageFilePath(const std::filesystem::path& folder, const std::string& name, int n) {
    // Cleanup finds the page files by the same double hyphen. Document names hold only letters and
    // digits and the HTML suffixes start with a single hyphen, so "EP12--3.pdf" matches the prefix
    // "EP12--" and "EP12-biblio.htm" does not.
    return folder / (name + "--" + std::to_string(n) + ".pdf");
}

} // namespace

// Judges m_strMergedFile, so it has to be called directly after the merge in question and before
// the next one.
bool CEngine_EPO::MergedPagesOk(int pages) {
    return offices::KeepMergedPdfOfPages(m_strMergedFile, pages);
}

// The server message and error number are reset once for the whole run, while the flags are reset
// for each row in DownloadQueue.
void CEngine_EPO::DownloadAll(offices::EngineHost& host) {
    m_strServerMessage.clear();
    m_nErrorCode = 0;
    DownloadQueue(host);
}

void CEngine_EPO::DownloadQueue(offices::EngineHost& host) {
    const std::vector<DownloadItem>& queue = host.Queue();
    for (int row = host.FirstQueueRow(); row < host.EndQueueRow(); ++row) {
        // The row bounds come from the host and are read again on each pass, so a row outside the
        // queue ends the run before it can index past the vector.
        if (row < 0 || static_cast<size_t>(row) >= queue.size())
            break;
        // DownloadOne skips its steps while m_bError is set and does not reset it, so the flags of
        // the previous row have to go first.
        ClearFlags();
        m_nCurrentRow = row;
        const DownloadItem& item = queue[static_cast<size_t>(row)];
        m_strNumber = item.strNumber;
        m_strLink = item.strField4;
        host.StartRow(row, m_strNumber, "Contacting esp@cenet.");
        offices::RunServerStep(*this, host, kUnreadableAnswerError, row, [&] { DownloadOne(host); });
    }
}

// Takes one row from its link to the opened files. HTML texts are saved even when there is no
// facsimile, so a missing facsimile is a result and not an error.
void CEngine_EPO::DownloadOne(offices::EngineHost& host) {
    m_bFacsimile = 0;
    m_bDetailRead = 0;
    m_bHasBiblioHtml = m_bHasDescriptionHtml = m_bHasClaimsHtml = 0;
    std::fill(std::begin(m_bSkipped), std::end(m_bSkipped), 0);
    // Without this, OpenResults could open a section PDF that belongs to the previous row.
    for (int s = 0; s < kSectionCount; ++s)
        host.SetSectionFile(s, {});
    ParseDocumentLink(host);
    if (!m_bError)
        MakeDocumentName(host);
    if (!m_bError) {
        GetDetailPage(host);
        if (!m_bError) {
            if (m_bFacsimile) {
                GetPageCounts(host);
            } else {
                host.SetBoxText(IDC_PDF_STATUS, "N/A");
                for (int s = 0; s < kSectionCount; ++s) {
                    if (host.Choices().Section(static_cast<size_t>(s)))
                        host.SetBoxText(kSectionStatusIds[s], " N/A");
                }
                // With no error set and no facsimile, this call only writes the row text and
                // trashes nothing.
                Cleanup(host);
            }
        }
    }
    if (!m_bError)
        SaveHtmlSections(host);
    // The facsimile flag is tested again because ParsePageCounts clears it when the viewer page
    // gives -1 as the count.
    if (host.Choices().images && !m_bError) {
        if (m_bFacsimile)
            MergeFull(host);
        else
            host.SetBoxText(IDC_PDF_STATUS, "N/A");
    }
    if (m_bError) {
        // The row may have been through Cleanup already. A second pass does no harm, because on an
        // error Cleanup rewrites its texts and returns before it touches a file.
        SetRowError(host);
        Cleanup(host);
    }
    OpenResults(host);
}

// Fills the link members and the query strings that the later URLs are built from. A missing key
// counts as no match (616), a value without its closing "&" as an internal error (617).
void CEngine_EPO::ParseDocumentLink(offices::EngineHost& host) {
    const std::string& link = m_strLink;
    const size_t kc = link.find("KC=");
    if (kc == std::string::npos) {
        SetError(host, 616, m_bNotFound);
        return;
    }
    // The kind code runs to the end of the link, so it has to be the last parameter: "...&KC=A1"
    // gives "A1". The keys below have to be followed by "&".
    m_strKindCode = link.substr(kc + 3);
    const std::pair<const char*, std::string*> keys[] = {{"CC=", &m_strCountry},
                                                         {"locale=", &m_strLocale},
                                                         {"date=", &m_strDate},
                                                         {"DB=", &m_strLinkCollection}};
    for (const auto& [key, value] : keys) {
        switch (ValueOf(link, key, *value)) {
        case Cut::NoKey:
            SetError(host, 616, m_bNotFound);
            return;
        case Cut::NoEnd:
            SetError(host, 617, m_bInternalError);
            return;
        case Cut::Ok:
            break;
        }
    }
    // The link must lead to a page of the office host, never elsewhere.
    if (offices::ResolveOnHost(m_strHostBase, link).empty()) {
        SetError(host, 617, m_bInternalError);
        return;
    }
    // Each value is encoded before it is joined in, so that an "&" or "=" inside it cannot start
    // another parameter.
    const std::string kind = PercentEncode(m_strKindCode), cc = PercentEncode(m_strCountry);
    const std::string locale = PercentEncode(m_strLocale), date = PercentEncode(m_strDate);
    const std::string nr = PercentEncode(m_strNumber), db = PercentEncode(m_strLinkCollection);
    m_strCountQuery = "KC=" + kind + "&date=" + date + "&flavour=plainPage" + "&NR=" + nr +
                      "&locale=" + locale + "&CC=" + cc + "&FT=D";
    m_strDetailQuery = "CC=" + cc + "&NR=" + nr + "&KC=" + kind + "&FT=D" + "&date=" + date + "&DB=" + db +
                       "&locale=" + locale;
    // The page query is kept in two halves because BuildPageUrl puts the page number between them.
    m_strPageQueryHead = "KC=" + kind + "&date=" + date + "&flavour=plainPage" + "&NR=" + nr;
    m_strPageQueryTail = "&locale=" + locale + "&CC=" + cc + "&FT=D";
}

void CEngine_EPO::MakeDocumentName(offices::EngineHost& host) {
    // The name becomes a folder and the stem of every file of the patent.
    m_strDocumentName = offices::KeepLettersAndDigits(m_strCountry + m_strNumber);
    if (m_strDocumentName.empty())
        SetError(host, 616, m_bNotFound);
}

void CEngine_EPO::GetDetailPage(offices::EngineHost& host) {
    host.SetBoxText(IDC_HTML_STATUS, "Saving");
    m_strDetailUrl = offices::ResolveOnHost(m_strHostBase, m_strLink);
    // Set before the fetch so that a failed fetch does not pass for a patent without a facsimile;
    // ParseDetailPage then sets the real value.
    m_bFacsimile = 1;
    host.PrepareSaveFolder(false, m_strDocumentName);
    m_strText.clear();
    if (!FetchUrl(host, m_strDetailUrl)) {
        host.ShowResultStatus(m_nErrorCode);
        // The detail parse starts by clearing the server flag, so the row reads as a plain
        // download error.
        m_bServerError = 0;
        return;
    }
    ParseDetailPage(host);
}

// Reads m_strText, which the next fetch replaces, so it has to run directly after the detail page
// was fetched.
void CEngine_EPO::ParseDetailPage(offices::EngineHost& host) {
    m_bServerError = 0;
    m_bDetailRead = 1;
    const std::string& text = m_strText;
    // The marker means the opposite of the flag: when it is found, the patent has no facsimile.
    m_bFacsimile = text.find("\"white\">Original document") == std::string::npos ? 1 : 0;
    // Outside Worldwide no text page URLs are set. The three flags stay 0 from DownloadOne, and
    // SaveHtmlSections saves the detail page itself.
    if (m_nDatabase != 0) {
        if (!m_bFacsimile) {
            // The number alone names the files now; with nothing usable left in it they would
            // land in the office folder itself.
            m_strDocumentName = offices::KeepLettersAndDigits(m_strNumber);
            if (m_strDocumentName.empty())
                SetError(host, 616, m_bNotFound);
        }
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

// When the fetch fails, the ranges still hold the values of an earlier row; m_bError, set by
// FetchUrl, keeps the merge from using them.
void CEngine_EPO::GetPageCounts(offices::EngineHost& host) {
    m_strCountUrl = m_strHostBase + "/maximizedOriginalDocument?" + m_strCountQuery;
    host.PrepareSaveFolder(false, m_strDocumentName);
    if (!FetchUrl(host, m_strCountUrl)) {
        host.ShowResultStatus(m_nErrorCode);
        return;
    }
    ParsePageCounts(host, m_strText);
}

// Sets the page total, then each section's first page from the option list, then each last page
// from the first page of the section that follows. It has to finish without an error before
// MergeFull or MergeSections can use the ranges.
void CEngine_EPO::ParsePageCounts(offices::EngineHost& host, const std::string& html) {
    for (int s = 0; s < kSectionCount; ++s) {
        m_nFirstPage[s] = m_nLastPage[s] = 0;
        m_bPresent[s] = 1;
        m_bSkipped[s] = 0;
    }
    static const std::string kFirstOption = "<option value=\"1\"";
    const size_t option = html.find(kFirstOption);
    if (option == std::string::npos) {
        SetError(host, 628, m_bNotFound);
        return;
    }
    // The count is the text between the next slash and the "&" after it, so "1/12&" gives 12. A
    // missing slash is carried into amp, so the one test below covers both marks.
    const size_t slash = html.find('/', option + kFirstOption.size());
    const size_t amp = slash == std::string::npos ? slash : html.find('&', slash + 1);
    if (amp == std::string::npos) {
        SetError(host, 629, m_bInternalError);
        return;
    }
    const std::string countText = html.substr(slash + 1, amp - slash - 1);
    // A count of -1 means that there is no facsimile. The flag is cleared without an error, and
    // the row ends like one whose detail page said so.
    if (countText == "-1") {
        m_nPageTotal = 0;
        m_bFacsimile = 0;
    } else {
        // A count past the bound would be a page request and a file for every page it names.
        const auto count = offices::ReadDecimal(countText);
        if (!count || *count > offices::kMaxPageCount) {
            SetError(host, 629, m_bInternalError);
            return;
        }
        m_nPageTotal = *count;
    }
    if (m_nPageTotal < 1)
        return;

    static const std::string kOption = "<option value=";
    // This find cannot fail, because the first-option text found above begins with kOption.
    const size_t listStart = html.find(kOption) + kOption.size();
    // The search stops at the end of this list so that labels or options further down the page are
    // not taken for sections.
    size_t listEnd = html.find("</select>", listStart);
    if (listEnd == std::string::npos)
        listEnd = html.size();
    const std::string list = html.substr(listStart, listEnd - listStart);

    // The abstract is taken to start on page 1 without a search, so the loop begins with section
    // 1.
    m_nFirstPage[0] = 1;
    for (int s = 1; s < kSectionCount; ++s) {
        const size_t label = list.find(kSections[s].label);
        if (label == std::string::npos) {
            m_bPresent[s] = 0;
            if (host.Choices().Section(static_cast<size_t>(s)))
                host.SetBoxText(kSectionStatusIds[s], "N/A");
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
                SetError(host, kSections[s].secondError, m_bInternalError);
                return;
            }
            // The value read belongs to the option after the one with the label, hence the minus
            // one: with the label in option 2 and 3 as the next value, the section starts on page
            // 2.
            m_nFirstPage[s] = *next - 1;
        } else if (list.find("</option>", after) != std::string::npos) {
            // No further option follows, so the label stands in the last one and the section
            // starts on the last page.
            m_nFirstPage[s] = m_nPageTotal;
        } else {
            SetError(host, kSections[s].secondError, m_bInternalError);
            return;
        }
    }
    for (int s = 0; s < kSectionCount; ++s) {
        if (!m_bPresent[s])
            continue;
        // One past the count, in 64 bits: worked out in int it would overflow at the int limit.
        std::int64_t next = std::int64_t{m_nPageTotal} + 1;
        // The nearest later start ends a section. With 12 pages and starts at 1, 2, 8, 11 and 12,
        // the last pages are 1, 7, 10, 11 and 12. Sections that start on the same page do not cut
        // each other off and get the same range.
        for (int o = 0; o < kSectionCount; ++o) {
            if (o != s && m_bPresent[o] && m_nFirstPage[o] > m_nFirstPage[s])
                next = std::min<std::int64_t>(next, m_nFirstPage[o]);
        }
        m_nLastPage[s] = static_cast<int>(next - 1);
    }
    bool inconsistent = false;
    // Section 0 needs no check: it starts on page 1, and the next start is at least 2.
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
        host.ShowMessage("Error in Page Counts");
}

// Saves the text pages the detail page offered, or for the other collections the detail page
// alone. It sets the row text as well, which depends on whether a PDF is still to come.
void CEngine_EPO::SaveHtmlSections(offices::EngineHost& host) {
    if (!host.PrepareSaveFolder(true, m_strDocumentName)) {
        SetError(host, 6006, m_bServerError);
        return;
    }
    if (m_nDatabase == 0) {
        const int has[3] = {m_bHasBiblioHtml, m_bHasDescriptionHtml, m_bHasClaimsHtml};
        int n = 0;
        // An error in one text page ends the loop; n counts the pages tried, so 0 means that none
        // was offered.
        for (int token = 0; token < 3 && !m_bError; ++token) {
            if (has[token])
                SaveHtmlSection(host, token, ++n);
        }
        if (n == 0) {
            // The detail page offered none of its text pages, so no HTML file was saved: the HTML
            // part failed. Without the facsimile that was the whole request, so the row fails.
            host.SetBoxText(IDC_HTML_STATUS, "Failed");
            if (!host.Choices().images) {
                m_bError = 1;
                m_bInternalError = 1;
                m_nErrorCode = 622;
                SetRowError(host);
                host.SetStatusMessage("Download Error!!!");
            } else {
                host.SetRowText(m_nCurrentRow,
                                m_bFacsimile ? "Fascimile Data Check." : "Done->No Fascimile Data");
            }
            return;
        }
    } else {
        // The detail page is fetched a second time, now to a file, under the biblio name.
        m_strBiblioUrl = m_strDetailUrl;
        SaveHtmlSection(host, 0, 1);
    }
    if (m_bError) {
        Cleanup(host);
        return;
    }
    const char* rowText = !host.Choices().images ? "Download Complete"
                          : !m_bFacsimile        ? "Done->No Fascimile Data"
                                                 : "Fascimile Data Check.";
    host.SetRowText(m_nCurrentRow, rowText);
    host.SetBoxText(IDC_HTML_STATUS, "Complete");
}

void CEngine_EPO::SaveHtmlSection(offices::EngineHost& host, int token, int n) {
    const auto file = host.Folder() / (m_strDocumentName + kHtmlTexts[token].suffix + ".htm");
    m_strFilePath = file;
    const offices::LastFile member[3] = {offices::LastFile::EpoBiblioHtml,
                                         offices::LastFile::EpoDescriptionHtml,
                                         offices::LastFile::EpoClaimsHtml};
    m_nPageNumber = n;
    offices::FetchRequest how;
    how.file = file;
    how.htmlLabel = kHtmlTexts[token].label;
    how.row = m_nCurrentRow;
    const std::string* urls[3] = {&m_strBiblioUrl, &m_strDescriptionUrl, &m_strClaimsUrl};
    if (!FetchUrl(host, *urls[token], how)) {
        SetRowError(host);
        return;
    }
    // The file is made known to the host only after a successful fetch, since OpenResults opens
    // what is recorded here.
    host.SetLastFile(member[token], file);
    if (!host.Choices().images)
        host.SetRowText(m_nCurrentRow, "Download Complete");
}

// Makes either one PDF of all pages or one for each chosen section, and ends in Cleanup both ways.
// The page total and ranges must have been read before.
void CEngine_EPO::MergeFull(offices::EngineHost& host) {
    if (host.Choices().sections) {
        CopySectionChoices(host);
        MergeSections(host);
        Cleanup(host);
        return;
    }
    host.PrepareSaveFolder(true, m_strDocumentName);
    m_strSuffix = "-FULL";
    host.SetBoxText(IDC_PDF_STATUS, "Saving");
    FetchPages(host, 1, m_nPageTotal);
    if (!m_bError) {
        host.SetBoxText(IDC_PDF_STATUS, "Merging");
        host.SetRowText(m_nCurrentRow, "Processing Patent Files...");
        // The merge tells the user what went wrong itself.
        const int result = MergePdf(host.PdfComponent(), host.Folder().string(), m_strDocumentName,
                                    m_strSuffix, 1, m_nPageTotal);
        // A merge that reports success is still checked for its page count, because Cleanup
        // trashes the page files once no error is set.
        if (result != 1 || !MergedPagesOk(m_nPageTotal)) {
            host.SetBoxText(IDC_PDF_STATUS, "Failed");
            m_bError = 1;
            m_nErrorCode = 627;
        } else {
            host.SetBoxText(IDC_PDF_STATUS, "Success");
            host.SetLastFile(offices::LastFile::Document, m_strMergedFile);
        }
    }
    Cleanup(host);
}

// MergeSections and OpenResults both work from this copy, so it has to be taken before the merge
// starts.
void CEngine_EPO::CopySectionChoices(offices::EngineHost& host) {
    for (int s = 0; s < kSectionCount; ++s)
        m_bRequested[s] = host.Choices().Section(static_cast<size_t>(s));
}

// Fetches and merges one requested section after another. Page files stay in the folder until the
// caller's Cleanup, so a failure in a later section leaves them all there.
void CEngine_EPO::MergeSections(offices::EngineHost& host) {
    host.PrepareSaveFolder(true, m_strDocumentName);
    host.SetBoxText(IDC_PDF_STATUS, "Saving");
    bool skipped = false;
    for (int s = 0; s < kSectionCount; ++s) {
        if (!m_bRequested[s] || !m_bPresent[s])
            continue;
        if (s > 0 && m_bAborted)
            break;
        if (m_bError)
            break;
        if (m_bSkipped[s]) {
            host.SetBoxText(kSectionStatusIds[s], "Page Count Error");
            skipped = true;
            // The remaining sections are still delivered; the error for the skipped one is set
            // after the loop, because setting it here would end the loop.
            continue;
        }
        m_strSuffix = kSections[s].suffix;
        host.SetBoxText(kSectionStatusIds[s], "Saving");
        FetchPages(host, m_nFirstPage[s], m_nLastPage[s]);
        if (m_bError) {
            host.SetBoxText(kSectionStatusIds[s], "Failed");
            break;
        }
        host.SetBoxText(kSectionStatusIds[s], "Merging");
        host.SetRowText(m_nCurrentRow, kSections[s].merging);
        const int result = MergePdf(host.PdfComponent(), host.Folder().string(), m_strDocumentName,
                                    m_strSuffix, m_nFirstPage[s], m_nLastPage[s]);
        // Both ends of the range count, so pages 2 to 7 have to give 6 pages.
        if (result == 1 && MergedPagesOk(m_nLastPage[s] - m_nFirstPage[s] + 1)) {
            host.SetBoxText(kSectionStatusIds[s], "Success");
            host.SetSectionFile(s, m_strMergedFile);
        } else {
            host.SetBoxText(kSectionStatusIds[s], "Failed");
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

// Fetches the pages one by one and stops at the first failure, so a merge is only tried when no
// page has failed.
void CEngine_EPO::FetchPages(offices::EngineHost& host, int first, int last) {
    m_nPageNumber = first;
    host.SetStatusMessage("Saving in " + host.Folder().string());
    for (int n = first; n <= last && !m_bAborted && !m_bError; ++n) {
        m_nPageNumber = n;
        BuildPageUrl(host, n);
        offices::FetchRequest how;
        how.file = m_strFilePath;
        // Progress is counted within the range: page 9 of a section from 8 to 10 is shown as 2 of
        // 3.
        how.page = n - first + 1;
        how.pageCount = last - first + 1;
        how.row = m_nCurrentRow;
        if (!FetchUrl(host, m_strPageUrl, how))
            break;
        // An error or throttling page is not a page: it must never reach the merge.
        if (!pdf::HasPdfHeader(m_strFilePath.string())) {
            std::error_code ec;
            std::filesystem::remove(m_strFilePath, ec);
            m_bServerError = 1;
            m_bError = 1;
        }
    }
    if (m_bError) {
        // Replaces the number set by FetchUrl, so a page that could not be fetched and one that
        // was not a PDF end with the same error.
        m_nErrorCode = 627;
        SetRowError(host);
        host.ShowResultStatus(m_nErrorCode);
    }
}

// Sets the URL and the target file together. The file carries the page number of the document, not
// of the section, because MergePdf is given the same first and last page.
void CEngine_EPO::BuildPageUrl(offices::EngineHost& host, int n) {
    m_strPageUrl = m_strHostBase + "/espacenetDocument.pdf?" + m_strPageQueryHead +
                   "&pageNumber=" + std::to_string(n) + m_strPageQueryTail;
    m_strFilePath = PageFilePath(host.Folder(), m_strDocumentName, n);
}

// The first condition that holds decides the text, so a stopped row reads as aborted even when a
// server error was set too.
void CEngine_EPO::SetRowError(offices::EngineHost& host) {
    // A number the detail page left without a usable name is no match, facsimile or not.
    const char* text = m_bAborted                       ? "Download Aborted!!!"
                       : m_bNotFound                    ? "No Matching Patent!!!"
                       : !m_bFacsimile && m_bDetailRead ? "Done->No Fascimile Data"
                       : m_bServerError                 ? "Download Failed!!!"
                                                        : "Download error!!!";
    // Without an error there is something to write only when the detail page was read and showed
    // no facsimile. m_bDetailRead is needed because m_bFacsimile is also 0 before that page is
    // fetched.
    if (!m_bError && (m_bFacsimile || !m_bDetailRead))
        return;
    host.SetRowText(m_nCurrentRow, text);
}

// Finishes the row in one of four ways: error, no facsimile, HTML only, or a finished merge. Page
// files are trashed in the last case only.
void CEngine_EPO::Cleanup(offices::EngineHost& host) {
    if (m_bError) {
        SetRowError(host);
        // After a stop the boxes stay empty.
        if (!m_bAborted)
            host.SetBoxText(IDC_PDF_STATUS, "Failed");
        host.SetStatusMessage("Download Error!!!");
        return;
    }
    if (!m_bFacsimile && m_bDetailRead) {
        SetRowError(host);
        return;
    }
    if (!host.Choices().images)
        return;
    host.SetBoxText(IDC_PDF_STATUS, "Clean Up...");
    host.SetRowText(m_nCurrentRow, "Cleaning Up....");
    // Only reached after every merge of the row was verified. Page files the trash refuses
    // (a save folder on a mount without one) stay where they are, and the row says so.
    const std::string prefix = m_strDocumentName + "--";
    // Counted before the trash call, because a lower number of trashed files is the only sign that
    // some were kept. With 12 files and 10 trashed, the row gets the kept text.
    const int pageFiles = offices::CountPageFiles(host.Folder(), prefix, ".pdf");
    const bool kept = host.TrashFiles(host.Folder(), prefix, ".pdf") < pageFiles;
    host.SetBoxText(IDC_PDF_STATUS, "Complete");
    host.SetRowText(m_nCurrentRow, kept ? offices::kPageFilesKeptText : "Download Complete");
}

// Opens the new files as the two preferences ask; both default to 0, which opens nothing. A row
// with an error returns at once and keeps its status message.
void CEngine_EPO::OpenResults(offices::EngineHost& host) {
    if (m_bError)
        return;
    host.SetStatusMessage("Idle");
    const bool viewImages = offices::ReadPreferenceInt(host.Preference("V_E", "0")) != 0;
    const bool viewHtml = offices::ReadPreferenceInt(host.Preference("H_E", "0")) != 0;
    if (viewImages && m_bFacsimile && host.Choices().images) {
        host.SetStatusMessage("Opening Patent for Viewing....");
        if (!host.Choices().sections) {
            const auto document = host.GetLastFile(offices::LastFile::Document);
            if (!document.empty())
                host.OpenPatentFile(document, false);
        } else {
            // Goes from the last section to the first, so the front page is opened last. Sections
            // that were not requested, not present or not merged are passed over.
            for (int s = kSectionCount - 1; s >= 0; --s) {
                if (m_bRequested[s] && m_bPresent[s] && !host.SectionFile(s).empty())
                    host.OpenPatentFile(host.SectionFile(s), false);
            }
        }
    }
    if (viewHtml) {
        host.SetStatusMessage("Opening HTML for Viewing....");
        for (offices::LastFile which :
             {offices::LastFile::EpoBiblioHtml, offices::LastFile::EpoDescriptionHtml,
              offices::LastFile::EpoClaimsHtml}) {
            const auto file = host.GetLastFile(which);
            if (!file.empty())
                host.OpenPatentFile(file, true);
        }
    }
    host.SetStatusMessage("Idle");
}
