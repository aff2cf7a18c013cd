#include "cipo/CEngine_CIPO.h"

#include "offices/UrlText.h"
#include "pdf/DocumentStore.h"
#include "shell/CBrevantApp.h"

#include <system_error>

using cipo::kHtmlBox;
using cipo::kImagesBox;
using cipo::kSectionCount;
using cipo::kSections;

namespace {

constexpr const char* kRowFailedTexts[] = {"Download Aborted", "No Matching Patent!!!", "Download Failed!!!",
                                           "Download error!!!"};

// Pages of a PDF file; 0 when it is missing, is not a PDF or cannot be read.
int PdfPages(const std::filesystem::path& file) {
    pdf::DocumentStore store;
    const int id = store.Load(file);
    return id == 0 ? 0 : store.PageCount(id);
}

std::filesystem::path FetchTemp(const std::filesystem::path& target) {
    return target.parent_path() / ("." + target.filename().string() + ".fetch");
}

} // namespace

void CEngine_CIPO::DownloadAll(Host& host) {
    m_strServerMessage.clear();
    m_nErrorCode = 0;
    m_bAborted = 0;
    for (int row = host.FirstQueueRow(); row < host.EndQueueRow(); ++row) {
        // Every flag describes the row in work only.
        const bool stopped = m_bAborted;
        ClearFlags();
        m_nCurrentRow = row;
        m_strNumber = host.QueueNumber(row);
        if (stopped) {
            // Stop ends the batch: the rows after the stopped one are left as they were.
            m_bAborted = 1;
            m_bError = 1;
            return;
        }
        host.SetStatusMessage(" Downloading  " + m_strNumber);
        host.SetSectionStatus(true, true);
        host.BeginRow();
        DownloadOne(host);
    }
}

void CEngine_CIPO::DownloadOne(Host& host) {
    host.SetRowText(m_nCurrentRow, "Contacting CIPO Database....");
    host.ShowRow(m_nCurrentRow);
    m_strSectionUrl = {};
    m_bSectionPresent = {};
    m_bPartial = 0;
    m_bMerged = 0;
    // The number names the patent's folder, its files and its addresses.
    if (!cipo::IsPatentNumber(m_strNumber)) {
        m_bNotFound = 1;
        m_bError = 1;
    } else {
        DownloadTextStep(host);
    }
    if (m_bError) {
        SetRowError(host);
        m_nErrorCode = 809;
        host.ShowResultStatus(809);
        FinishDownload(host);
        host.SetSectionStatus(false, true);
        return;
    }
    if (host.ImagesChosen()) {
        if (host.FullScope())
            host.ChooseAllSections();
        DownloadImages(host);
    }
    OpenResults(host);
}

void CEngine_CIPO::DownloadTextStep(Host& host) {
    if (!m_bError)
        DownloadText(host);
    if (m_bError) {
        host.SetBoxText(kHtmlBox, "Failed");
        return;
    }
    host.SetRowText(m_nCurrentRow, host.ImagesChosen() ? "Downloading Images..." : "Download Complete");
    host.SetBoxText(kHtmlBox, "Complete");
}

void CEngine_CIPO::DownloadText(Host& host) {
    host.SetBoxText(kHtmlBox, "Saving");
    BuildDocumentUrls(host);
    m_folder = host.PrepareSaveFolder(m_strNumber);
    SaveHtmlPage(host, "ABS", 1);
    if (m_bError)
        return;
    SaveHtmlPage(host, "CLM", 2);
}

void CEngine_CIPO::BuildDocumentUrls(Host& host) {
    m_strSummaryUrl = cipo::PatentUrl(host.CipoHost(), m_strNumber, "summary.html");
    m_strClaimsUrl = cipo::PatentUrl(host.CipoHost(), m_strNumber, "claims.html");
}

void CEngine_CIPO::SaveHtmlPage(Host& host, const std::string& kind, int /*index*/) {
    const bool summary = kind == "ABS";
    const std::filesystem::path file = m_folder / (m_strNumber + (summary ? "-abstract.htm" : "-claims.htm"));
    m_strPageUrl = summary ? m_strSummaryUrl : m_strClaimsUrl;
    cipo::FetchRequest request{m_strPageUrl, file,         true, summary ? "Abstract HTML" : "Claims HTML",
                               {},           m_nCurrentRow};
    cipo::FetchResult fetched;
    if (!FetchUrl(host, request, &fetched))
        return;
    if (summary) {
        host.SetAbstractHtml(file);
        CheckSummaryPage(host, fetched.text);
    } else {
        host.SetClaimsHtml(file);
    }
}

void CEngine_CIPO::CheckSummaryPage(Host& host, const std::string& text) {
    m_strSummaryText = offices::Trim(text);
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
        SetError(host, table.errorCode, table.notFound ? m_bNotFound : m_bInternalError);
        return;
    }
    for (int s = 0; s < kSectionCount; ++s) {
        const auto i = static_cast<size_t>(s);
        m_bSectionPresent[i] = table.present[i] ? 1 : 0;
        m_strSectionUrl[i] = table.links[i].empty()
                                 ? std::string()
                                 : cipo::PatentUrl(host.CipoHost(), m_strNumber, table.links[i] + ".pdf");
    }
}

void CEngine_CIPO::DownloadImages(Host& host) {
    theApp.m_nCipoPartCount = 0;
    m_bPartial = 0;
    for (int s = 0; s < kSectionCount; ++s) {
        m_bPartSaved[s] = 0;
        m_strPartFile[s].clear();
        m_nPartPages[static_cast<size_t>(s)] = 0;
    }
    host.SetBoxText(kImagesBox, "Saving");
    for (int s = 0; s < kSectionCount; ++s) {
        if (!m_bSectionPresent[static_cast<size_t>(s)])
            host.SetBoxText(s, "N/A");
    }
    const bool full = host.FullScope();
    for (int s = 0; s < kSectionCount; ++s) {
        if (!host.SectionChosen(s))
            continue;
        if (s > 0) {
            if (m_bAborted)
                break;
            m_bServerError = m_bError = m_bInternalError = 0;
        }
        host.SetRowText(m_nCurrentRow, kSections[static_cast<size_t>(s)].locating);
        if (!m_bSectionPresent[static_cast<size_t>(s)])
            continue;
        host.SetBoxText(s, "Saving..");
        m_strPdfUrl = m_strSectionUrl[static_cast<size_t>(s)];
        DownloadSectionPdf(host, s);
        if (!m_bError) {
            host.SetSectionFile(s, m_strPartFile[s]);
            host.SetBoxText(s, "Success");
            m_bPartSaved[s] = 1;
            ++theApp.m_nCipoPartCount;
        } else {
            m_bPartial = 1;
            host.SetBoxText(s, m_bAborted ? "Aborted" : "Failed");
        }
    }

    if (full) {
        m_strSuffix = "-FULL";
        const int parts = theApp.m_nCipoPartCount;
        int pages = 0;
        for (int s = 0; s < kSectionCount; ++s)
            pages += m_bPartSaved[s] ? m_nPartPages[static_cast<size_t>(s)] : 0;
        // Only the parts saved for this patent in this row are joined; with none there is
        // nothing to join and the row fails instead of merging an older part file.
        const int result = parts > 0 ? MergePdfParts(m_folder.string(), m_strNumber, m_strSuffix) : 0;
        if (result != 1 || PdfPages(m_strMergedFile) != pages) {
            host.SetBoxText(kImagesBox, "Failed");
            m_bError = 1;
        } else {
            m_bMerged = 1;
            host.SetBoxText(kImagesBox, "Success");
            host.SetLastDocument(m_strMergedFile);
            host.SetBoxText(kImagesBox, "Clean Up...");
            host.SetRowText(m_nCurrentRow, "Cleaning Up....");
            // Exactly the parts that went into the merged file go to the trash.
            for (int s = 0; s < kSectionCount; ++s) {
                if (m_bPartSaved[s])
                    host.TrashFile(m_strPartFile[s]);
            }
            host.SetBoxText(kImagesBox, "Complete");
            host.SetRowText(m_nCurrentRow, "Download Complete");
        }
    }
    FinishDownload(host);
}

void CEngine_CIPO::DownloadSectionPdf(Host& host, int index) {
    host.SetStatusMessage("Saving in " + m_folder.string());
    const auto& section = kSections[static_cast<size_t>(index)];
    const std::filesystem::path file =
        host.FullScope()
            ? m_folder / (m_strNumber + "--" + std::to_string(theApp.m_nCipoPartCount + 1) + ".pdf")
            : m_folder / (m_strNumber + section.suffix);
    m_strPartFile[index] = file.string();
    if (m_strPdfUrl.empty()) {
        // The summary page gave no usable link for this section.
        m_bInternalError = 1;
        m_bError = 1;
    } else {
        // The body lands beside the target first and replaces it only once it reads as a
        // PDF, so an error page never takes the place of a good section file.
        const std::filesystem::path temp = FetchTemp(file);
        cipo::FetchRequest request{m_strPdfUrl, temp, false, {}, section.label, m_nCurrentRow};
        std::error_code ec;
        if (FetchUrl(host, request)) {
            const int pages = PdfPages(temp);
            if (pages > 0)
                std::filesystem::rename(temp, file, ec);
            if (pages <= 0 || ec) {
                m_bServerError = 1;
                m_bError = 1;
            } else {
                m_nPartPages[static_cast<size_t>(index)] = pages;
            }
        }
        std::filesystem::remove(temp, ec);
    }
    if (m_bError) {
        SetRowError(host);
        m_nErrorCode = 814;
        host.ShowResultStatus(814);
    }
}

void CEngine_CIPO::SetRowError(Host& host) {
    const char* text = m_bAborted       ? kRowFailedTexts[0]
                       : m_bNotFound    ? kRowFailedTexts[1]
                       : m_bServerError ? kRowFailedTexts[2]
                                        : kRowFailedTexts[3];
    host.SetRowText(m_nCurrentRow, text);
}

void CEngine_CIPO::FinishDownload(Host& host) {
    if (m_bPartial) {
        host.SetBoxText(kImagesBox, "Partial");
        host.SetRowText(m_nCurrentRow, "Some Section(s) Failed");
    } else if (!m_bError) {
        host.SetBoxText(kImagesBox, "Complete");
        host.SetRowText(m_nCurrentRow, "Download Complete");
        for (int s = 0; s < kSectionCount; ++s) {
            if (host.SectionChosen(s) && m_bSectionPresent[static_cast<size_t>(s)])
                host.SetBoxText(s, " ");
        }
    } else {
        SetRowError(host);
    }
}

void CEngine_CIPO::OpenResults(Host& host) {
    if (m_bError)
        return;
    host.ShowResultStatus(0);
    if (host.OpenImagesAfterDownload() && host.ImagesChosen()) {
        host.SetStatusMessage("Opening Patent for Viewing....");
        if (host.FullScope()) {
            if (m_bMerged)
                host.OpenPatentFile(m_strMergedFile, false);
        } else {
            // Only the files this row saved, last section first.
            for (int s = kSectionCount - 1; s >= 0; --s) {
                if (m_bSectionPresent[static_cast<size_t>(s)] && m_bPartSaved[s])
                    host.OpenPatentFile(m_strPartFile[s], false);
            }
        }
        host.ShowResultStatus(0);
    }
    if (host.OpenHtmlAfterDownload()) {
        host.SetStatusMessage("Opening HTML for Viewing....");
        host.OpenPatentFile(m_folder / (m_strNumber + "-abstract.htm"), true);
        host.OpenPatentFile(m_folder / (m_strNumber + "-claims.htm"), true);
        host.ShowResultStatus(0);
    }
}
