/*
 * Works through the queued documents one row at a time: checks the row's number and links, reads
 * the page viewer's link and section starts, saves the bibliographic page, then fetches the PDF
 * pages one by one and merges them whole or by section. The steps share the engine's members
 * rather than passing results, so their order matters: each reads what an earlier one stored, and
 * m_bError stops the rest of the row. Status boxes go through SetBox, whose record lets a failed
 * row settle the boxes it left unfinished. Page files are removed after the merges have been
 * verified; a failed row leaves them in the folder.
 */
#include "depatis/CEngine_DEPATIS.h"

#include "offices/EngineFailure.h"
#include "offices/PageFiles.h"
#include "offices/UrlText.h"
#include "pdf/DocumentStore.h"

#include <system_error>

using namespace depatis;

namespace {

// Merged here when a section's merge cannot be verified.
constexpr int kMergeFailed = 741;

} // namespace

// Judges the file m_strMergedFile names at that moment, so it has to be called right after the
// merge it is meant to verify, before another merge or row changes that path.
bool CEngine_DEPATIS::MergedPagesOk(int pages) {
    return offices::KeepMergedPdfOfPages(m_strMergedFile, pages);
}

// The end row is asked for again on each pass, so a queue range that changes during the run is
// followed; the size check keeps the index inside the queue whatever the host answers.
void CEngine_DEPATIS::DownloadAll(Host& host) {
    m_strServerMessage.clear();
    m_nErrorCode = 0;
    m_bDownloadRunning = true;
    const auto& queue = host.Queue();
    for (int row = host.FirstQueueRow(); row < host.EndQueueRow(); ++row) {
        if (row < 0 || static_cast<size_t>(row) >= queue.size())
            break;
        // Flags from the row before would otherwise stop this one at its first m_bError test.
        ClearFlags();
        m_bNoImages = 0;
        m_bHasPdf = 1;
        m_nCurrentRow = row;
        const DownloadItem& item = queue[static_cast<size_t>(row)];
        m_strDocId = item.strNumber;
        m_strPdfLink = item.strField2;
        m_strDocLink = item.strField3;
        // Exactly "No" marks a hit without PDF pages; with other text, an empty one included, the
        // row counts as having pages, and DownloadOne then insists on a usable PDF link.
        if (item.strField4 == "No") {
            m_bNoImages = 1;
            m_bHasPdf = 0;
        }
        host.StartRow(row, m_strDocId, "Contacting DEPATIS....");
        offices::RunServerStep(*this, host, kUnreadableAnswerError, row, [&] { DownloadOne(host); });
    }
    m_bDownloadRunning = false;
}

void CEngine_DEPATIS::DownloadOne(Host& host) {
    // Taken once per row, so a change of the page's checks in mid-row cannot mix two sets of
    // choices.
    m_choices = host.Choices();
    // EndFailedRowBoxes takes a box missing from this map as one the row did not reach, so the
    // record has to start empty.
    m_boxText.clear();
    m_strDocumentFile.clear();
    m_strBiblioFile.clear();
    m_strMergedFile.clear();
    // Only this row's section files may be opened at its end.
    for (int s = 0; s < kSectionCount; ++s)
        host.SetSectionFile(s, {});

    // The number names the patent folder and its files; the links must stay on the office host.
    if (!IsDocumentNumber(m_strDocId))
        SetError(host, 730, m_bInternalError);
    else if (ResolveLink(m_strHost, m_strDocLink).empty())
        SetError(host, 732, m_bInternalError);
    else if (m_bHasPdf && ResolveLink(m_strHost, m_strPdfLink).empty())
        SetError(host, 736, m_bInternalError);

    // Runs before the bibliographic page is saved, so a document whose viewer link or section keys
    // cannot be read fails without that page being fetched.
    if (!m_bError && m_choices.images && m_bHasPdf)
        PreparePdfPages(host);
    if (!m_bError)
        DownloadBiblioHtml(host);
    if (m_bError) {
        SetRowError(host);
        Cleanup(host);
        return;
    }
    // Without images there are no page files to clean up, and DownloadBiblioHtml has already set
    // the row to "Download Complete".
    if (!m_choices.images) {
        OpenResults(host);
        return;
    }
    // MergeSections, or ProcessPdfPages on a folder failure, has already run Cleanup, so it is not
    // called again here; OpenResults returns at once if the row failed.
    if (m_bHasPdf) {
        ProcessPdfPages(host);
        OpenResults(host);
        return;
    }
    // Images were asked for but the hit has none: with no error set, Cleanup ends the row through
    // SetRowError as "Complete->No Images".
    SetBox(host, IDC_IMAGES_STATUS, "N/A");
    host.SetSectionStatus(false, true);
    Cleanup(host);
    OpenResults(host);
}

void CEngine_DEPATIS::PreparePdfPages(Host& host) {
    // Each step needs what the one before it read, so the first failure ends them.
    FetchDocumentPage(host);
    if (!m_bError)
        ParsePdfLink(host);
    if (!m_bError)
        ParseSectionPages(host);
    if (!m_bError)
        BuildSectionUrls(host);
}

void CEngine_DEPATIS::FetchDocumentPage(Host& host) {
    host.PrepareSaveFolder(false, {});
    if (!FetchUrl(host, ResolveLink(m_strHost, m_strPdfLink))) {
        // Replaces the 793 that FetchUrl set with a number of this step's own. The server flag
        // stays set beside the internal one, so the row text is still "Download Failed!!!".
        m_bInternalError = 1;
        m_bError = 1;
        m_nErrorCode = 7390;
        host.ShowResultStatus(7390);
    }
}

void CEngine_DEPATIS::ParsePdfLink(Host& host) {
    ViewerLink link;
    // The namespace has to be named, because inside the class the plain name finds the member
    // function instead.
    const int code = depatis::ParsePdfLink(m_strFetchedText, HostBase(m_strHost), link);
    if (code != 0) {
        SetError(host, code, m_bInternalError);
        return;
    }
    m_strShowPdfUrl = link.showPdfUrl;
    m_nDocumentPages = link.pages;
}

void CEngine_DEPATIS::CopySectionChoices(Host& host) {
    (void)host;
    for (int s = 0; s < kSectionCount; ++s)
        m_bSectionChosen[s] = m_choices.Section(static_cast<size_t>(s)) ? 1 : 0;
}

void CEngine_DEPATIS::ParseSectionPages(Host& host) {
    // Comes first because the loop below, MergeSections and OpenResults read m_bSectionChosen.
    CopySectionChoices(host);
    SectionPages pages;
    const int code = depatis::ParseSectionPages(m_strShowPdfUrl, m_nDocumentPages, pages);
    // A malformed key ends the row even when the whole document was chosen, whereas a first page
    // past the count is merely recorded and left for MergeSections to judge.
    if (code != 0) {
        SetError(host, code, m_bInternalError);
        return;
    }
    for (int s = 0; s < kSectionCount; ++s) {
        m_nSectionFirst[s] = pages.first[s];
        m_nSectionLast[s] = pages.last[s];
        m_bSectionPresent[s] = pages.present[s] ? 1 : 0;
        m_bSectionPastCount[s] = pages.pastCount[s] ? 1 : 0;
        if (!m_bSectionPresent[s] && m_bSectionChosen[s])
            SetBox(host, kSectionStatusIds[s], "N/A");
    }
}

void CEngine_DEPATIS::BuildSectionUrls(Host& host) {
    (void)host;
    // A section starting on page 4 gets the viewer URL ending in "pdfpage=4"; an absent one gets
    // an empty URL, which also wipes the one left by an earlier row.
    for (int s = 0; s < kSectionCount; ++s) {
        // Every section, the bibliographic pages too, starts at its own first page.
        m_strSectionUrl[s] =
            m_bSectionPresent[s] ? PageUrl(m_strShowPdfUrl, m_nSectionFirst[s]) : std::string();
    }
}

bool CEngine_DEPATIS::FetchFile(Host& host, const std::string& url, const std::filesystem::path& file,
                                const std::string& htmlLabel, int page, int pageCount) {
    offices::FetchRequest request;
    request.url = url;
    request.file = file;
    request.htmlLabel = htmlLabel;
    request.page = page;
    request.pageCount = pageCount;
    request.row = m_nCurrentRow;
    const offices::FetchReply reply = host.Fetch(request);
    // Both tests are needed: a transfer can succeed and still deliver an HTTP error page, such as
    // a 404.
    if (reply.ok && reply.httpStatus < 400)
        return true;
    m_bServerError = 1;
    m_bError = 1;
    // The row text is chosen from the flags, so they have to be set before this call.
    SetRowError(host);
    m_nErrorCode = 793;
    host.ShowResultStatus(793);
    return false;
}

void CEngine_DEPATIS::DownloadBiblioHtml(Host& host) {
    SetBox(host, IDC_HTML_STATUS, "Saving");
    if (!host.PrepareSaveFolder(true, m_strDocId)) {
        SetError(host, 793, m_bServerError);
        return;
    }
    const std::filesystem::path file = host.Folder() / (m_strDocId + ".htm");
    if (!FetchFile(host, ResolveLink(m_strHost, m_strDocLink), file, "Biblio HTML", 0, 0))
        return;
    // Recorded after the fetch succeeded, so OpenResults has no path to open when the page was not
    // saved.
    m_strBiblioFile = file;
    host.SetLastFile(offices::LastFile::DepatisBiblioHtml, file);
    host.SetRowText(m_nCurrentRow, m_choices.images ? "Downloading Images..." : "Download Complete");
    SetBox(host, IDC_HTML_STATUS, "Complete");
}

void CEngine_DEPATIS::ProcessPdfPages(Host& host) {
    if (!host.PrepareSaveFolder(true, m_strDocId)) {
        SetError(host, 793, m_bServerError);
        Cleanup(host);
        return;
    }
    MergeSections(host);
}

bool CEngine_DEPATIS::MergeSections(Host& host) {
    const std::string folder = host.Folder().string();
    SetBox(host, IDC_IMAGES_STATUS, "Saving");
    // Holds the error number of the first chosen section whose start lies past the page count. The
    // other sections are still fetched and merged, and the row is failed with this number
    // afterwards.
    int skippedCode = 0;
    if (!m_choices.sections) {
        // The whole document is every page once, whatever the sections cover: a section key
        // past the page count names no page of it, so the document is complete without it.
        m_strSuffix = "-FULL";
        m_strPageUrl = PageUrl(m_strShowPdfUrl, 1);
        FetchSectionPages(host, 1, m_nDocumentPages, kFrontPage);
        if (!m_bError) {
            SetBox(host, IDC_IMAGES_STATUS, "Merging");
            host.SetRowText(m_nCurrentRow, "Processing Patent Files...");
            const int result =
                MergePdf(host.PdfComponent(), folder, m_strDocId, m_strSuffix, 1, m_nDocumentPages);
            if (result == 1 && MergedPagesOk(m_nDocumentPages)) {
                m_strDocumentFile = m_strMergedFile;
                host.SetLastFile(offices::LastFile::Document, m_strDocumentFile);
            } else {
                SetBox(host, IDC_IMAGES_STATUS, "Failed");
                m_bError = 1;
                m_nErrorCode = kMergeFailed;
            }
        }
    } else {
        // Sections may share pages; a shared page is fetched again for each of them, into the same
        // file name. That is why page files are kept until the whole row is done.
        for (int s = 0; s < kSectionCount && !m_bError && !m_bAborted; ++s) {
            if (!m_bSectionChosen[s] || !m_bSectionPresent[s])
                continue;
            if (m_bSectionPastCount[s]) {
                // Its first page lies past the document's end: nothing can be fetched for it.
                SetBox(host, kSectionStatusIds[s], "Page Count Error");
                skippedCode = skippedCode ? skippedCode : kSections[s].keyError;
                continue;
            }
            m_strSuffix = kSections[s].suffix;
            SetBox(host, kSectionStatusIds[s], "Saving");
            m_strPageUrl = m_strSectionUrl[s];
            FetchSectionPages(host, m_nSectionFirst[s], m_nSectionLast[s], s);
            if (m_bError) {
                // A stopped row's box is emptied rather than marked as failed.
                SetBox(host, kSectionStatusIds[s], m_bAborted ? "" : "Failed");
                break;
            }
            SetBox(host, kSectionStatusIds[s], "Merging");
            host.SetRowText(m_nCurrentRow, kSections[s].merging);
            const int result = MergePdf(host.PdfComponent(), folder, m_strDocId, m_strSuffix,
                                        m_nSectionFirst[s], m_nSectionLast[s]);
            // Both ends count: a section from page 4 to page 6 must give a merged file of 6 - 4 +
            // 1 = 3 pages.
            if (result == 1 && MergedPagesOk(m_nSectionLast[s] - m_nSectionFirst[s] + 1)) {
                SetBox(host, kSectionStatusIds[s], "Success");
                host.SetSectionFile(s, m_strMergedFile);
            } else {
                SetBox(host, kSectionStatusIds[s], "Failed");
                m_bError = 1;
                m_nErrorCode = kMergeFailed;
            }
        }
    }
    if (m_bError && m_nErrorCode == kMergeFailed)
        host.ShowResultStatus(kMergeFailed);
    if (skippedCode != 0 && !m_bError) {
        // Pages the document announces were not delivered: the row is not complete.
        SetError(host, skippedCode, m_bInternalError);
    }
    // Has to follow the skipped-section check: with m_bError set it keeps the page files and
    // leaves boxes reading "Success" or "Page Count Error" as they are.
    Cleanup(host);
    return !m_bError;
}

// The caller must have put the URL of page `first` into m_strPageUrl; later URLs are built here.
// `kind` picks the status box in section mode and has no effect for the whole document.
void CEngine_DEPATIS::FetchSectionPages(Host& host, int first, int last, int kind) {
    const bool whole = !m_choices.sections;
    const int box = whole ? IDC_IMAGES_STATUS : kSectionStatusIds[kind];
    m_nSectionPageCount = last - first + 1;
    host.SetStatusMessage("Saving in " + host.Folder().string());
    // Counts within the section, while n is the document's page number: for pages 4 to 6, n = 5 is
    // reported as page 2 of 3.
    m_nPageOfSection = 1;
    for (int n = first; n <= last && !m_bError; ++n, ++m_nPageOfSection) {
        if (m_nPageOfSection > 1) {
            SetBox(host, box, "......");
            NextPageUrl(host, n);
            m_strPageUrl = m_strNextPageUrl;
        }
        SetBox(host, box, "Saving");
        if (whole)
            FollowWholeDocumentPass(host, n, PassStep::Starting);
        SavePage(host, n);
        if (whole)
            FollowWholeDocumentPass(host, n, m_bError ? PassStep::Failed : PassStep::Saved);
    }
}

void CEngine_DEPATIS::FollowWholeDocumentPass(Host& host, int page, PassStep step) {
    // A stopped row's boxes were emptied by the page; nothing more is written into them.
    if (m_bAborted)
        return;
    // Sections may overlap, so each is tested on its own. With a description on pages 3 to 8, its
    // box reads "Saving" at page 3 and "Success" after page 8; a failure at page 5 turns it to
    // "Failed", while a section that ended on page 2 keeps "Success".
    for (int s = 0; s < kSectionCount; ++s) {
        if (!m_bSectionPresent[s] || m_bSectionPastCount[s])
            continue;
        const int first = m_nSectionFirst[s], last = m_nSectionLast[s];
        if (step == PassStep::Starting && page == first)
            SetBox(host, kSectionStatusIds[s], "Saving");
        else if (step == PassStep::Saved && page == last)
            SetBox(host, kSectionStatusIds[s], "Success");
        else if (step == PassStep::Failed && first <= page && page <= last)
            SetBox(host, kSectionStatusIds[s], "Failed");
    }
}

void CEngine_DEPATIS::NextPageUrl(Host& host, int n) {
    (void)host;
    m_strNextPageUrl = PageUrl(m_strShowPdfUrl, n);
}

void CEngine_DEPATIS::SavePage(Host& host, int n) {
    // Named by the document's page number, not the place in the section, to match the first and
    // last page numbers handed to MergePdf.
    const std::filesystem::path file = host.Folder() / (m_strDocId + "--" + std::to_string(n) + ".pdf");
    if (!FetchFile(host, m_strPageUrl, file, {}, m_nPageOfSection, m_nSectionPageCount))
        return;
    // An error or throttling page is not a page: it must never reach the merge.
    if (!pdf::HasPdfHeader(file)) {
        std::error_code ec;
        // The error_code form does not throw, so a file that cannot be deleted still leads to the
        // failure being recorded below.
        std::filesystem::remove(file, ec);
        m_bServerError = 1;
        m_bError = 1;
        SetRowError(host);
        m_nErrorCode = 793;
        host.ShowResultStatus(793);
    }
}

// The order of the tests decides the text: a stop wins over any error, and "no match" over a
// server failure. Also called for a row without error, where m_bNoImages gives its closing text.
void CEngine_DEPATIS::SetRowError(Host& host) {
    // A failed row never reads as complete, even when its hit had no PDF pages.
    const char* text = m_bAborted                   ? "Download Aborted!!!"
                       : m_bError && m_bNotFound    ? "No Matching Patent!!!"
                       : m_bError && m_bServerError ? "Download Failed!!!"
                       : m_bError                   ? "Download error!!!"
                       : m_bNoImages                ? "Complete->No Images"
                                                    : "Download error!!!";
    host.SetRowText(m_nCurrentRow, text);
}

void CEngine_DEPATIS::SetBox(Host& host, int box, std::string_view text) {
    m_boxText[box] = std::string(text);
    host.SetBoxText(box, text);
}

void CEngine_DEPATIS::EndFailedRowBoxes(Host& host) {
    if (m_bAborted)
        return;
    // The row is over: a box still saving or merging has failed, and one the row never
    // reached no longer waits.
    auto endBox = [&](int box) {
        // Texts that already tell an outcome, such as "Complete", "N/A" or "Page Count Error",
        // pass through unchanged.
        auto it = m_boxText.find(box);
        if (it == m_boxText.end()) {
            SetBox(host, box, "");
            return;
        }
        const std::string& text = it->second;
        if (text == "Saving" || text == "......" || text == "Merging" || text == "Clean Up...")
            SetBox(host, box, "Failed");
    };
    endBox(IDC_HTML_STATUS);
    endBox(IDC_IMAGES_STATUS);
    for (int box : kSectionStatusIds)
        endBox(box);
}

// Ends a row on either outcome, and needs m_bError to be final: without it the page files are
// given up.
void CEngine_DEPATIS::Cleanup(Host& host) {
    if (m_bError) {
        SetRowError(host);
        // Applies even if no PDF page was requested yet, for example when saving the bibliographic
        // page failed: the wanted images were not delivered.
        if (!m_bAborted && m_choices.images && m_bHasPdf)
            SetBox(host, IDC_IMAGES_STATUS, "Failed");
        EndFailedRowBoxes(host);
        return;
    }
    // On success the section boxes end empty, "Success" and "N/A" included; the images box and the
    // row text carry the result.
    for (int s = 0; s < kSectionCount; ++s)
        SetBox(host, kSectionStatusIds[s], "");
    if (!m_bHasPdf) {
        SetRowError(host);
        return;
    }
    // The two hyphens in the prefix below match the names SavePage gives, such as number--1.pdf
    // and number--2.pdf.
    SetBox(host, IDC_IMAGES_STATUS, "Clean Up...");
    host.SetRowText(m_nCurrentRow, "Cleaning Up....");
    // Only reached after every merge of the row was verified.
    host.TrashFiles(host.Folder(), m_strDocId + "--", ".pdf");
    SetBox(host, IDC_IMAGES_STATUS, "Complete");
    host.SetRowText(m_nCurrentRow, "Download Complete");
}

// Returning early on an error keeps the failure's status on the page, since the status 0 below
// would replace it.
void CEngine_DEPATIS::OpenResults(Host& host) {
    if (m_bError)
        return;
    host.ShowResultStatus(0);
    // A preference counts as on when it reads as a decimal number other than 0; a missing one or
    // text that is no number counts as off.
    auto flag = [&](const char* name) {
        return offices::ReadDecimal(host.Preference(name, "0")).value_or(0) != 0;
    };
    if (flag("V_D") && m_choices.images && m_bHasPdf) {
        host.SetStatusMessage("Opening Patent for Viewing....");
        if (!m_choices.sections) {
            if (!m_strDocumentFile.empty())
                host.OpenPatentFile(m_strDocumentFile, false);
        } else {
            // Runs backwards, so the front page is opened last. DownloadOne emptied the section
            // files at its start, so a path found here comes from a verified merge of this row.
            for (int s = kSectionCount - 1; s >= 0; --s) {
                const std::filesystem::path file = host.SectionFile(s);
                if (m_bSectionChosen[s] && m_bSectionPresent[s] && !file.empty())
                    host.OpenPatentFile(file, false);
            }
        }
        host.SetStatusMessage("Idle");
    }
    if (flag("H_D")) {
        host.SetStatusMessage("Opening HTML for Viewing....");
        if (!m_strBiblioFile.empty())
            host.OpenPatentFile(m_strBiblioFile, true);
        host.SetStatusMessage("Idle");
    }
}
