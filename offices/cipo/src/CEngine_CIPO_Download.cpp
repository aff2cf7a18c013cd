/*
 * Downloads the queued patents one row at a time: first the summary and claims pages, then the
 * chosen section PDFs, which full scope joins into one file. The summary page must come first,
 * because its document table supplies the section links that the image step fetches. Steps report
 * failure through shared member flags, chiefly m_bError, which the next step tests before going
 * on. m_bPartial separately remembers a failed section, since the error flags are cleared between
 * sections.
 */
#include "cipo/CEngine_CIPO.h"

#include "cipo/CipoIds.h"
#include "offices/EngineFailure.h"
#include "offices/UrlText.h"
#include "pdf/DocumentStore.h"

#include <system_error>

using cipo::IDC_HTML_STATUS;
using cipo::IDC_IMAGES_STATUS;
using cipo::kSectionCount;
using cipo::kSections;
using offices::LastFile;

namespace {

constexpr const char* kRowFailedTexts[] = {"Download Aborted", "No Matching Patent!!!", "Download Failed!!!",
                                           "Download error!!!"};

// Pages of a PDF file; 0 when it is missing, is not a PDF or cannot be read.
int PdfPages(const std::filesystem::path& file) {
    // Load gives id 0 for a file it cannot take, so callers can treat a page count of 0 as "not a
    // usable PDF".
    pdf::DocumentStore store;
    const int id = store.Load(file);
    return id == 0 ? 0 : store.PageCount(id);
}

// The temporary name stays in the target's folder, so the later rename does not cross file
// systems. For "123-claims.pdf" it is ".123-claims.pdf.fetch".
std::filesystem::path FetchTemp(const std::filesystem::path& target) {
    return target.parent_path() / ("." + target.filename().string() + ".fetch");
}

int SectionBox(int section) {
    return cipo::kSectionStatusIds[static_cast<size_t>(section)];
}

} // namespace

// In full scope choices.sections is false and each section counts as chosen, whatever the single
// section checks say.
bool CEngine_CIPO::Chosen(const offices::DownloadChoices& choices, int section) const {
    return !choices.sections || choices.Section(static_cast<size_t>(section));
}

void CEngine_CIPO::DownloadAll(Host& host) {
    m_strServerMessage.clear();
    m_nErrorCode = 0;
    m_bAborted = 0;
    for (int row = host.FirstQueueRow(); row < host.EndQueueRow(); ++row) {
        // Every flag describes the row in work only.
        const bool stopped = m_bAborted;
        // The stop flag is read before this call and set again below, so a stop during row 3 is
        // still known when row 4 comes up and ends the loop there.
        ClearFlags();
        m_nCurrentRow = row;
        m_strNumber = host.Queue().at(static_cast<size_t>(row)).strNumber;
        if (stopped) {
            // Stop ends the batch: the rows after the stopped one are left as they were.
            m_bAborted = 1;
            m_bError = 1;
            return;
        }
        // The row index and number are stored before this point because DownloadOne and its
        // helpers read them from the members.
        host.StartRow(row, m_strNumber, "Contacting CIPO Database....");
        offices::RunServerStep(*this, host, kUnreadableAnswerError, row, [&] { DownloadOne(host); });
    }
}

// Runs one row in order: number check, text step, images if chosen, then opening the files. Links
// and result flags are cleared first so that nothing from the previous row can be fetched or
// opened for this one.
void CEngine_CIPO::DownloadOne(Host& host) {
    m_strSectionUrl = {};
    m_bSectionPresent = {};
    m_bPartial = 0;
    m_bMerged = 0;
    // The number names the patent's folder, its files and its addresses.
    if (!cipo::IsPatentNumber(m_strNumber)) {
        // A malformed number is reported like an unknown patent, without any folder being made or
        // any request sent.
        m_bNotFound = 1;
        m_bError = 1;
    } else {
        DownloadTextStep(host);
    }
    if (m_bError) {
        SetRowError(host);
        // Whatever went wrong in the text step, the row ends with 809; the flags still choose the
        // wording. A missing document block (810) therefore shows the not-found text with 809.
        m_nErrorCode = 809;
        host.ShowResultStatus(809);
        FinishDownload(host);
        host.SetSectionStatus(false, true);
        return;
    }
    if (host.Choices().images)
        DownloadImages(host);
    OpenResults(host);
}

void CEngine_CIPO::DownloadTextStep(Host& host) {
    if (!m_bError)
        DownloadText(host);
    if (m_bError) {
        host.SetBoxText(IDC_HTML_STATUS, "Failed");
        return;
    }
    // Without images the row is finished here, since DownloadImages and its FinishDownload call
    // are skipped.
    host.SetRowText(m_nCurrentRow, host.Choices().images ? "Downloading Images..." : "Download Complete");
    host.SetBoxText(IDC_HTML_STATUS, "Complete");
}

void CEngine_CIPO::DownloadText(Host& host) {
    host.SetBoxText(IDC_HTML_STATUS, "Saving");
    BuildDocumentUrls(host);
    if (!host.PrepareSaveFolder(true, m_strNumber)) {
        m_bError = 1;
        return;
    }
    // The folder can be read from the host once PrepareSaveFolder has succeeded; the page and
    // section file names below are built on it.
    m_folder = host.Folder();
    // The summary is needed even when just images are wanted, as reading it fills the section
    // links. If it fails, the claims page is not requested.
    SaveHtmlPage(host, "ABS", 1);
    if (m_bError)
        return;
    SaveHtmlPage(host, "CLM", 2);
}

void CEngine_CIPO::BuildDocumentUrls(Host&) {
    m_strSummaryUrl = cipo::PatentUrl(m_strHost, m_strNumber, "summary.html");
    m_strClaimsUrl = cipo::PatentUrl(m_strHost, m_strNumber, "claims.html");
}

// Fetches one page into the patent's folder. Kind "ABS" means the summary page, which is saved as
// "-abstract.htm" and then checked; another kind takes the claims page, whose text is not
// examined.
void CEngine_CIPO::SaveHtmlPage(Host& host, const std::string& kind, int /*index*/) {
    const bool summary = kind == "ABS";
    const std::filesystem::path file = m_folder / (m_strNumber + (summary ? "-abstract.htm" : "-claims.htm"));
    m_strPageUrl = summary ? m_strSummaryUrl : m_strClaimsUrl;
    offices::FetchRequest request;
    request.url = m_strPageUrl;
    request.file = file;
    // The label also has the office's clean-up run on the page before it is written.
    request.htmlLabel = summary ? "Abstract HTML" : "Claims HTML";
    request.page = 1;
    request.row = m_nCurrentRow;
    offices::FetchReply fetched;
    // FetchUrl has already recorded the server error, so the caller just finds m_bError set.
    if (!FetchUrl(host, request, &fetched))
        return;
    if (summary) {
        host.SetLastFile(LastFile::CipoAbstractHtml, file);
        CheckSummaryPage(host, fetched.text);
    } else {
        host.SetLastFile(LastFile::CipoClaimsHtml, file);
    }
}

void CEngine_CIPO::CheckSummaryPage(Host& host, const std::string& text) {
    m_strSummaryText = offices::Trim(text);
    // The not-found message is tested before the document table, so a page carrying it ends the
    // row without any table reading.
    if (cipo::SummaryNotFound(m_strSummaryText)) {
        m_bNotFound = 1;
        m_bError = 1;
        return;
    }
    ParseSections(host);
}

void CEngine_CIPO::ParseSections(Host& host) {
    const cipo::DocumentTable table = cipo::ParseDocumentTable(m_strSummaryText);
    if (table.errorCode != 0) {
        // Codes 810 and 812 raise m_bNotFound and 811 raises m_bInternalError, which decides both
        // the row text and the status text.
        SetError(host, table.errorCode, table.notFound ? m_bNotFound : m_bInternalError);
        return;
    }
    for (int s = 0; s < kSectionCount; ++s) {
        const auto i = static_cast<size_t>(s);
        m_bSectionPresent[i] = table.present[i] ? 1 : 0;
        // A section can be present and still have no usable link. Its address then stays empty,
        // and DownloadSectionPdf counts that as a failed section instead of skipping it.
        m_strSectionUrl[i] = table.links[i].empty()
                                 ? std::string()
                                 : cipo::PatentUrl(m_strHost, m_strNumber, table.links[i] + ".pdf");
    }
}

// Saves the chosen sections one by one and, in full scope, merges them. A failed section does not
// stop the others, but a user abort does. It relies on the text step having filled
// m_bSectionPresent and m_strSectionUrl.
void CEngine_CIPO::DownloadImages(Host& host) {
    const offices::DownloadChoices choices = host.Choices();
    m_nCipoPartCount = 0;
    m_bPartial = 0;
    for (int s = 0; s < kSectionCount; ++s) {
        m_bPartSaved[s] = 0;
        m_strPartFile[s].clear();
        m_nPartPages[static_cast<size_t>(s)] = 0;
    }
    host.SetBoxText(IDC_IMAGES_STATUS, "Saving");
    for (int s = 0; s < kSectionCount; ++s) {
        if (!m_bSectionPresent[static_cast<size_t>(s)])
            host.SetBoxText(SectionBox(s), "N/A");
    }
    const bool full = !choices.sections;
    for (int s = 0; s < kSectionCount; ++s) {
        if (!Chosen(choices, s))
            continue;
        if (s > 0) {
            if (m_bAborted)
                break;
            // Clears the previous section's failure so that the next one is judged on its own;
            // m_bPartial keeps the memory of it. Section 0 needs no clearing, because DownloadOne
            // does not get here with m_bError set.
            m_bServerError = m_bError = m_bInternalError = 0;
        }
        host.SetRowText(m_nCurrentRow, kSections[static_cast<size_t>(s)].locating);
        // A section the office does not hold is no failure: m_bPartial stays as it is and the box
        // keeps "N/A".
        if (!m_bSectionPresent[static_cast<size_t>(s)])
            continue;
        host.SetBoxText(SectionBox(s), "Saving..");
        m_strPdfUrl = m_strSectionUrl[static_cast<size_t>(s)];
        DownloadSectionPdf(host, s);
        if (!m_bError) {
            host.SetSectionFile(s, m_strPartFile[s]);
            host.SetBoxText(SectionBox(s), "Success");
            m_bPartSaved[s] = 1;
            ++m_nCipoPartCount;
        } else {
            m_bPartial = 1;
            host.SetBoxText(SectionBox(s), m_bAborted ? "Aborted" : "Failed");
        }
    }

    if (full) {
        m_strSuffix = "-FULL";
        const int parts = m_nCipoPartCount;
        // The page sum is the proof of a complete merge: saved parts of 1, 3 and 5 pages require a
        // merged file of 9. A merge that reports success but has another page count is treated as
        // failed.
        int pages = 0;
        for (int s = 0; s < kSectionCount; ++s)
            pages += m_bPartSaved[s] ? m_nPartPages[static_cast<size_t>(s)] : 0;
        // Only the parts saved for this patent in this row are joined; with none there is
        // nothing to join and the row fails instead of merging an older part file.
        const int result =
            parts > 0 ? MergePdfParts(host.PdfComponent(), m_folder.string(), m_strNumber, m_strSuffix, parts)
                      : 0;
        if (result != 1 || PdfPages(m_strMergedFile) != pages) {
            host.SetBoxText(IDC_IMAGES_STATUS, "Failed");
            m_bError = 1;
        } else {
            m_bMerged = 1;
            host.SetBoxText(IDC_IMAGES_STATUS, "Success");
            host.SetLastFile(LastFile::Document, m_strMergedFile);
            host.SetBoxText(IDC_IMAGES_STATUS, "Clean Up...");
            host.SetRowText(m_nCurrentRow, "Cleaning Up....");
            // Exactly the parts that went into the merged file go to the trash.
            for (int s = 0; s < kSectionCount; ++s) {
                // Trashing waits until the merged file has passed the page check, so after a
                // failed merge the parts remain on disk.
                if (m_bPartSaved[s]) {
                    const std::filesystem::path part = m_strPartFile[s];
                    host.TrashFiles(part.parent_path(), part.stem().string(), part.extension().string());
                }
            }
            host.SetBoxText(IDC_IMAGES_STATUS, "Complete");
            host.SetRowText(m_nCurrentRow, "Download Complete");
        }
    }
    // Runs last because it may replace the "Complete" texts above: if a section failed, the merged
    // file exists but the row reads "Some Section(s) Failed".
    FinishDownload(host);
}

void CEngine_CIPO::DownloadSectionPdf(Host& host, int index) {
    host.SetStatusMessage("Saving in " + m_folder.string());
    const auto& section = kSections[static_cast<size_t>(index)];
    // Full-scope parts are numbered by how many were saved before, leaving no gaps, because the
    // merge is told just the count. If the cover fails, the abstract becomes "123--1.pdf". In
    // sections scope the suffix names the file.
    const std::filesystem::path file =
        !host.Choices().sections
            ? m_folder / (m_strNumber + "--" + std::to_string(m_nCipoPartCount + 1) + ".pdf")
            : m_folder / (m_strNumber + section.suffix);
    // Set before the fetch, so a path here does not mean the file arrived; m_bPartSaved tells
    // that.
    m_strPartFile[index] = file.string();
    if (m_strPdfUrl.empty()) {
        // The summary page gave no usable link for this section.
        m_bInternalError = 1;
        m_bError = 1;
    } else {
        // The body lands beside the target first and replaces it only once it reads as a
        // PDF, so an error page never takes the place of a good section file.
        const std::filesystem::path temp = FetchTemp(file);
        offices::FetchRequest request;
        request.url = m_strPdfUrl;
        request.file = temp;
        request.percentLabel = section.label;
        request.page = 1;
        request.row = m_nCurrentRow;
        std::error_code ec;
        if (FetchUrl(host, request)) {
            const int pages = PdfPages(temp);
            if (pages > 0)
                std::filesystem::rename(temp, file, ec);
            // The rename is tried just for a readable PDF, so ec is set when the move itself
            // failed. Either case counts as a server error and leaves the target file unreplaced.
            if (pages <= 0 || ec) {
                m_bServerError = 1;
                m_bError = 1;
            } else {
                m_nPartPages[static_cast<size_t>(index)] = pages;
            }
        }
        // Cleans up after a failed fetch or an unreadable body. After a successful rename the file
        // is gone, and removing a missing file is not an error.
        std::filesystem::remove(temp, ec);
    }
    if (m_bError) {
        SetRowError(host);
        m_nErrorCode = 814;
        host.ShowResultStatus(814);
    }
}

void CEngine_CIPO::SetRowError(Host& host) {
    // Several flags can be set together, so the order decides: an abort outranks not found, which
    // outranks a server error. Other failures get the last text.
    const char* text = m_bAborted       ? kRowFailedTexts[0]
                       : m_bNotFound    ? kRowFailedTexts[1]
                       : m_bServerError ? kRowFailedTexts[2]
                                        : kRowFailedTexts[3];
    host.SetRowText(m_nCurrentRow, text);
}

void CEngine_CIPO::FinishDownload(Host& host) {
    // Tested before m_bError, because a later section that succeeds clears that flag while an
    // earlier one is still missing.
    if (m_bPartial) {
        host.SetBoxText(IDC_IMAGES_STATUS, "Partial");
        host.SetRowText(m_nCurrentRow, "Some Section(s) Failed");
    } else if (!m_bError) {
        host.SetBoxText(IDC_IMAGES_STATUS, "Complete");
        host.SetRowText(m_nCurrentRow, "Download Complete");
        const offices::DownloadChoices choices = host.Choices();
        for (int s = 0; s < kSectionCount; ++s) {
            if (choices.images && Chosen(choices, s) && m_bSectionPresent[static_cast<size_t>(s)])
                host.SetBoxText(SectionBox(s), " ");
        }
    } else {
        SetRowError(host);
    }
}

void CEngine_CIPO::OpenResults(Host& host) {
    if (m_bError)
        return;
    // Reached with m_bError clear; a status of 0 reads "Idle", and it is shown again after each
    // opening step to replace the "Opening" message.
    host.ShowResultStatus(0);
    const offices::DownloadChoices choices = host.Choices();
    const auto flag = [&host](const char* name) {
        return offices::ReadPreferenceInt(host.Preference(name, "0")) != 0;
    };
    if (flag("V_C") && choices.images) {
        host.SetStatusMessage("Opening Patent for Viewing....");
        if (!choices.sections) {
            if (m_bMerged)
                host.OpenPatentFile(m_strMergedFile, false);
        } else {
            // Only the files this row saved, last section first.
            for (int s = kSectionCount - 1; s >= 0; --s) {
                // Both tests matter: a listed section may not have been chosen, or may have failed
                // to download.
                if (m_bSectionPresent[static_cast<size_t>(s)] && m_bPartSaved[s])
                    host.OpenPatentFile(m_strPartFile[s], false);
            }
        }
        host.ShowResultStatus(0);
    }
    if (flag("H_C")) {
        host.SetStatusMessage("Opening HTML for Viewing....");
        // Both pages exist by now, since a failure of either one ends the row in DownloadOne.
        host.OpenPatentFile(m_folder / (m_strNumber + "-abstract.htm"), true);
        host.OpenPatentFile(m_folder / (m_strNumber + "-claims.htm"), true);
        host.ShowResultStatus(0);
    }
}
