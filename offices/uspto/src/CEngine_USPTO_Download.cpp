/*
 * Downloads queued documents: saves the text page, fetches the page images one by one and joins
 * them into TIFF files, for the whole document or per chosen section. DownloadAll passes rows to
 * DownloadOne, where LocateDocument saves the text page and reads the key, page count and section
 * table into members that DownloadImages then uses. That order is required, since for applications
 * the text page supplies the image server's key and address base. Failures travel in flags, which
 * the callers test before the next step.
 */
#include "uspto/CEngine_USPTO.h"

#include "offices/EngineFailure.h"
#include "offices/UrlText.h"
#include "shell/CRaskelComponent.h"
#include "uspto/UsptoIds.h"

#include <filesystem>
#include <fstream>
#include <system_error>

using namespace uspto;
namespace fs = std::filesystem;

namespace {

// Both sentences are looked for as exact substrings whatever the database. If the server changed
// their wording, its no-match page would be saved as a document's text page.
constexpr const char* kNoPatents = "No patents have matched your query";
constexpr const char* kNoApplications = "No application publications have matched your query";

// A page image is a TIFF file: it starts with a TIFF byte-order mark and magic number.
bool IsTiffFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    char head[4] = {};
    // A file that cannot be opened or is shorter than four bytes fails this read and counts as no
    // TIFF.
    if (!in.read(head, 4))
        return false;
    const std::string h(head, 4);
    // Each pattern is built with an explicit length of 4 because it holds a zero byte, where a
    // plain C string would end. "*" is 42, the magic number of classic TIFF, and "+" is 43, that
    // of BigTIFF, each in both byte orders.
    return h == std::string("II*\0", 4) || h == std::string("MM\0*", 4) || h == std::string("II+\0", 4) ||
           h == std::string("MM\0+", 4);
}

struct SectionRow {
    int section;             // uspto::Section
    const char* name;        // record name on the image server
    const char* rowText;     // row text while the section is merged
    const char* suffix;      // file-name suffix
    int box;                 // status box
    const char* failureText; // pane 1 text of a section whose range cannot be worked out
};

// The order of the rows is the order in which sections are located, fetched and joined. The
// wanted[] arrays further down are indexed by the section field, so they must keep the order of
// the enum: front 0, drawings 1, specs 2, claims 3.
const SectionRow kSectionRows[] = {
    {kFront, imagepages::kFrontPage, "Processing Front Page", "-front", IDC_FRONT_STATUS,
     "Front Page Section Save Failed"},
    {kDrawings, imagepages::kDrawings, "Processing Drawiing Section...", "-drawings", IDC_DRAWINGS_STATUS,
     "Drawings Section Save Failed"},
    {kSpecs, imagepages::kSpecifications, "Processing Spec Section...", "-specs", IDC_SPEC_STATUS,
     "Specifications Section Save Failed"},
    {kClaims, imagepages::kClaims, "Processing Claims Section...", "-claims", IDC_CLAIMS_STATUS,
     "Claims Section Save Failed"},
};

} // namespace

// --- Image server ------------------------------------------------------------------------

void CEngine_USPTO::ResetDocument() {
    // Starts each document from nothing. When a read ends early, an index, key or page count left
    // from the previous row would otherwise be taken for this one. The document name is not
    // touched here; DownloadOne sets it afterwards.
    m_bHasFront = m_bHasDrawings = m_bHasClaims = m_bHasSpecs = 0;
    m_bWantFront = m_bWantDrawings = m_bWantSpecs = m_bWantClaims = 0;
    m_nFrontIndex = m_nDrawingsIndex = m_nSpecsIndex = m_nClaimsIndex = 0;
    m_bInfoIncomplete = 0;
    m_strSuffix.clear();
    m_vecSections = imagepages::SectionTable{};
    m_strDocId.clear();
    m_strIdKey.clear();
    m_strImageDocId.clear();
    m_strImageHost.clear();
    m_strApplicationImageBase.clear();
    m_nPagesToFetch = 0;
}

void CEngine_USPTO::MakeImageDocId() {
    m_strDocId = m_nDatabase == 0 ? imagepages::MakeImageDocId(m_strDocumentName) : std::string();
}

// For a granted patent (database 0) the key is not known yet, so the address asks with idkey=NONE
// and the answer carries the key. For an application the key and the address base must already be
// in the members, where DownloadText put them from the text page.
void CEngine_USPTO::BuildImageViewerUrl() {
    if (m_nDatabase == 0) {
        MakeImageDocId();
        const int host = imagepages::ImageHostFor(m_strDocId);
        // Any answer but 2 falls to the first host. The closing slash matters: the section and
        // page addresses add ".piw?" or ".DImg?" straight after it.
        m_strImageHost = "http://" + (host == 2 ? m_strImageHost2 : m_strImageHost1) + "/";
        m_strImagePageUrl = m_strImageHost + ".piw?Docid=" + m_strDocId + "&idkey=NONE";
    } else {
        m_strImagePageUrl = m_strApplicationImageBase + "Docid=" + m_strDocumentName +
                            "&homeurl=&PageNum=&Rtype=&SectionNum=&idkey=" + m_strIdKey;
    }
}

bool CEngine_USPTO::TakeIdKey(offices::EngineHost& host, const imagepages::TextField& key, int notFoundCode,
                              int badCode) {
    using imagepages::ReadStatus;
    if (key.status == ReadStatus::NoOpenMarker) {
        // The server does not know the document. Reading on would only replace the not-found
        // number with the number of whatever else such a page lacks.
        m_bNotFound = 1;
        SetError(host, notFoundCode, m_bError);
        return false;
    }
    if (key.status != ReadStatus::Ok) {
        SetError(host, badCode, m_bInternalError);
        return false;
    }
    m_strIdKey = key.value;
    return true;
}

// Reads the key (533, 534), the page count (535, 536) and the image document id (537, 538), in
// that order. The first fault ends the reading, so its number is not replaced by a later one. The
// section and page addresses use the id read here, not the one this page was asked for with.
void CEngine_USPTO::ReadPatentImagePage(offices::EngineHost& host) {
    if (!FetchText(host, m_strImagePageUrl))
        return;
    const std::string& text = m_reply.text;
    using imagepages::ReadStatus;
    if (!TakeIdKey(host, imagepages::ReadIdKey(text), 533, 534))
        return;
    const imagepages::NumberField pages = imagepages::ReadNumPages(text);
    if (pages.status == ReadStatus::NoOpenMarker) {
        SetError(host, 535, m_bInternalError);
        return;
    }
    if (pages.status == ReadStatus::NoCloseMarker) {
        SetError(host, 536, m_bInternalError);
        return;
    }
    if (pages.status == ReadStatus::BadValue) {
        SetInfoIncomplete(host);
        return;
    }
    m_nPagesToFetch = pages.value;
    const imagepages::TextField docId = imagepages::ReadImageDocId(text);
    if (docId.status != ReadStatus::Ok) {
        SetError(host, docId.status == ReadStatus::NoOpenMarker ? 537 : 538, m_bInternalError);
        return;
    }
    m_strImageDocId = docId.value;
    if (m_bSections && !m_bError)
        ParseSections(host, text);
}

// Takes the key and the address base from the text page; no address is put together until
// BuildImageViewerUrl. The key is read first, so a page without one is reported as an unknown
// document (539) and not as a missing base (541).
void CEngine_USPTO::BuildApplicationImageUrl(offices::EngineHost& host, const std::string& text) {
    using imagepages::ReadStatus;
    if (!TakeIdKey(host, imagepages::ReadApplicationKey(text), 539, 540))
        return;
    const imagepages::TextField base =
        imagepages::ReadApplicationImageBase(text, m_strApplicationImageDomain);
    if (base.status != ReadStatus::Ok) {
        SetError(host, 541, m_bInternalError);
        return;
    }
    m_strApplicationImageBase = base.value;
}

// Unlike the patent reader, this one takes neither a key nor a document id. The key came with the
// text page, and application addresses are built from the document name.
void CEngine_USPTO::ReadApplicationImagePage(offices::EngineHost& host) {
    if (!FetchText(host, m_strImagePageUrl))
        return;
    using imagepages::ReadStatus;
    const imagepages::NumberField pages = imagepages::ReadNumPages(m_reply.text);
    if (pages.status == ReadStatus::NoOpenMarker) {
        SetError(host, 531, m_bInternalError);
        return;
    }
    if (pages.status == ReadStatus::NoCloseMarker) {
        SetError(host, 532, m_bInfoIncomplete);
        SetInfoIncomplete(host);
        return;
    }
    if (pages.status == ReadStatus::BadValue) {
        // A count of 0 leaves nothing to fetch: the document ends here, not with an empty join.
        SetInfoIncomplete(host);
        return;
    }
    m_nPagesToFetch = pages.value;
    if (m_bSections)
        ParseSections(host, m_reply.text);
}

// Setting m_bError makes the callers stop the document, while m_nErrorCode is left as it was.
// DownloadOne looks at both to keep this text from being replaced by "Idle".
void CEngine_USPTO::SetInfoIncomplete(offices::EngineHost& host) {
    m_bInfoIncomplete = 1;
    m_bError = 1;
    host.SetStatusMessage("Brevant is unable to get all the required information!!!. Please Click the "
                          "Refresh/Reload Button from your Browser Menu to Try Again.");
}

void CEngine_USPTO::ParseSections(offices::EngineHost& host, const std::string& text) {
    m_vecSections = imagepages::ParseSections(text);
    if (m_vecSections.status != imagepages::ReadStatus::Ok) {
        SetError(host, m_vecSections.status == imagepages::ReadStatus::NoOpenMarker ? 543 : 544,
                 m_bInternalError);
        return;
    }
    // A section is present only when the table has a record of its name.
    const auto front = m_vecSections.Find(imagepages::kFrontPage);
    const auto drawings = m_vecSections.Find(imagepages::kDrawings);
    const auto specs = m_vecSections.Find(imagepages::kSpecifications);
    const auto claims = m_vecSections.Find(imagepages::kClaims);
    m_bHasFront = front.has_value();
    m_bHasDrawings = drawings.has_value();
    m_bHasSpecs = specs.has_value();
    m_bHasClaims = claims.has_value();
    // An absent section gets index 0, which is also the index of the first record. The m_bHas
    // flags must therefore be asked before an index is used.
    m_nFrontIndex = static_cast<int>(front.value_or(0));
    m_nDrawingsIndex = static_cast<int>(drawings.value_or(0));
    m_nSpecsIndex = static_cast<int>(specs.value_or(0));
    m_nClaimsIndex = static_cast<int>(claims.value_or(0));
}

bool CEngine_USPTO::SectionPresent(int section) const {
    switch (section) {
    case kFront:
        return m_bHasFront;
    case kDrawings:
        return m_bHasDrawings;
    case kSpecs:
        return m_bHasSpecs;
    case kClaims:
        return m_bHasClaims;
    }
    return false;
}

int CEngine_USPTO::SectionIndex(int section) const {
    switch (section) {
    case kFront:
        return m_nFrontIndex;
    case kDrawings:
        return m_nDrawingsIndex;
    case kSpecs:
        return m_nSpecsIndex;
    case kClaims:
        return m_nClaimsIndex;
    }
    return 0;
}

// For section 3 of application 20050123456 this gives the base followed by
// "docid=us20050123456ki&SectionNum=3&IDKey=" and the key. The home page is percent-encoded
// because it is an address inside a query value.
void CEngine_USPTO::BuildSectionUrl(int sectionNumber) {
    if (m_nDatabase == 0)
        m_strSectionUrl = m_strImageHost + ".piw?Docid=" + m_strImageDocId;
    else
        m_strSectionUrl = m_strApplicationImageBase + "docid=us" + m_strDocumentName + "ki";
    m_strSectionUrl += "&SectionNum=" + std::to_string(sectionNumber) + "&IDKey=" + m_strIdKey +
                       "&HomeUrl=" + offices::PercentEncode(m_strHomePage);
}

// Works out the page range of each wanted section that is present. The range is not returned:
// DownloadSections reads it from the records of m_vecSections.
void CEngine_USPTO::FindSectionPages(offices::EngineHost& host) {
    // FindSectionRange calls this when it needs the page of a section. It hands back a copy of the
    // text, since the next fetch replaces m_reply; an empty optional means the transfer failed,
    // with the flags and number already set by FetchUrl.
    auto fetch = [&](int sectionNumber) -> std::optional<std::string> {
        BuildSectionUrl(sectionNumber);
        if (!FetchText(host, m_strSectionUrl))
            return std::nullopt;
        return m_reply.text;
    };
    for (const SectionRow& s : kSectionRows) {
        const bool wanted = s.section == kFront      ? m_bWantFront
                            : s.section == kDrawings ? m_bWantDrawings
                            : s.section == kSpecs    ? m_bWantSpecs
                                                     : m_bWantClaims;
        if (!wanted || !SectionPresent(s.section))
            continue;
        using imagepages::RangeStatus;
        const RangeStatus status = imagepages::FindSectionRange(
            m_vecSections, static_cast<size_t>(SectionIndex(s.section)), m_nPagesToFetch, fetch);
        switch (status) {
        case RangeStatus::Ok:
            // This continue belongs to the for loop and moves on to the next section. The other
            // cases return, so one section without a range ends the save before a page image is
            // fetched.
            continue;
        case RangeStatus::FetchFailed:
            host.ShowResultStatus(m_nErrorCode);
            return;
        case RangeStatus::NoPageNum:
        case RangeStatus::NoSuchRecord:
            SetError(host, 545, m_bInternalError);
            return;
        case RangeStatus::NoPageNumEnd:
            SetError(host, 546, m_bInfoIncomplete);
            return;
        case RangeStatus::BadPageNumber:
            SetInfoIncomplete(host);
            return;
        }
    }
}

// For an application the last four characters of the base are replaced by "DImg?", while the
// section address keeps the base whole. The page number counts from the start of the document,
// also when a section is fetched.
void CEngine_USPTO::BuildPageImageUrl(int pageNumber) {
    if (m_nDatabase == 0)
        m_strPageImageUrl = m_strImageHost + ".DImg?Docid=" + m_strImageDocId;
    else
        m_strPageImageUrl = m_strApplicationImageBase.substr(0, m_strApplicationImageBase.size() - 4) +
                            "DImg?Docid=us" + m_strDocumentName + "ki";
    m_strPageImageUrl += "&PageNum=" + std::to_string(pageNumber) + "&IDKey=" + m_strIdKey + "&ImgFormat=tif";
}

// --- Documents --------------------------------------------------------------------------

void CEngine_USPTO::DownloadAll(offices::EngineHost& host) {
    ReadHosts(host);
    m_bSingleNumber = 0;
    ClearFlags();
    m_bInfoIncomplete = 0;
    m_strServerMessage.clear();
    m_nErrorCode = 0;
    const offices::DownloadChoices choices = host.Choices();
    m_bImages = choices.images;
    m_bSections = choices.sections;

    const auto& queue = host.Queue();
    // Runs one row from clean flags, so a failure or stop in one row does not mark the next. A row
    // outside the queue gets an empty number, which DownloadOne ends as a download error.
    // RunServerStep ends a row whose answer cannot be taken in with 550, and the batch goes on.
    auto run = [&](int row) {
        ClearFlags();
        m_bInfoIncomplete = 0;
        m_nCurrentRow = row;
        m_strPatentNumber = row >= 0 && static_cast<size_t>(row) < queue.size()
                                ? queue[static_cast<size_t>(row)].strNumber
                                : std::string();
        host.StartRow(row, m_strPatentNumber, "Contacting USPTO....");
        offices::RunServerStep(*this, host, kUnreadableAnswerError, row, [&] { DownloadOne(host); });
    };
    // Mode 1 and a retry handle a single row: a retry names its own row, mode 1 takes the first of
    // the queue.
    if (m_nMode == 1 || m_bRetry) {
        m_bSingleNumber = 1;
        run(m_bRetry ? m_nRetryRow : host.FirstQueueRow());
        return;
    }
    // A failed or stopped row does not end the batch.
    for (int row = host.FirstQueueRow(); row < host.EndQueueRow(); ++row)
        run(row);
}

void CEngine_USPTO::DownloadOne(offices::EngineHost& host) {
    ResetDocument();
    // Clears the section files of the previous document, so a section not saved this time leaves
    // no old path behind.
    for (int s = 0; s < kSectionCount; ++s)
        host.SetSectionFile(s, {});
    host.SetRowText(m_nCurrentRow, "Contacting USPTO....");
    // The number names the patent folder and files: only a type prefix and digits pass.
    m_strDocumentName = DocumentName(m_strPatentNumber);
    // A number such as "6,123,456" has become "6123456" here. An application name must also be 11
    // characters long. A refused name ends the row before a folder is made or anything is fetched.
    if (m_strDocumentName.empty() || (m_nDatabase != 0 && m_strDocumentName.size() != 11)) {
        m_bError = 1;
        host.SetRowText(m_nCurrentRow, "Download error!!!");
        host.SetSectionStatus(false, false);
        return;
    }
    LocateDocument(host);
    if (m_bError) {
        SetRowError(host);
        // Without a number the incomplete-information text stays in place of "Idle".
        if (m_nErrorCode != 0 || !m_bInfoIncomplete)
            host.ShowResultStatus(m_nErrorCode);
        host.SetSectionStatus(false, false);
        return;
    }
    // DownloadImages relies on the page count, key and ids just read, so it may run only after
    // LocateDocument ended without an error. It writes its own failures into the row, so no check
    // follows.
    if (m_bImages)
        DownloadImages(host);
}

// The text page is saved first in both databases. With images off the document is finished at that
// point, and the image server is not contacted.
void CEngine_USPTO::LocateDocument(offices::EngineHost& host) {
    m_nPagesToFetch = 0;
    BuildNumberQuery(m_strDocumentName);
    DownloadText(host);
    if (!m_bImages || m_bError)
        return;
    BuildImageViewerUrl();
    if (m_nDatabase == 0)
        ReadPatentImagePage(host);
    else
        ReadApplicationImagePage(host);
}

void CEngine_USPTO::BuildNumberQuery(const std::string& number) {
    m_strNumberUrl = uspto::BuildNumberQuery(number, m_nDatabase != 0, HostBase());
}

bool CEngine_USPTO::IsNoMatchPage(const std::string& text) const {
    return text.find(kNoPatents) != std::string::npos || text.find(kNoApplications) != std::string::npos;
}

void CEngine_USPTO::DownloadText(offices::EngineHost& host) {
    host.SetBoxText(IDC_TEXT_STATUS, "Saving");
    m_nCurrentImagePage = 1;
    // The fetch below writes straight into this folder, so it must be ready beforehand.
    if (!host.PrepareSaveFolder(true, m_strDocumentName)) {
        m_bServerError = m_bError = 1;
        m_nErrorCode = 548;
        SetRowError(host);
        return;
    }
    // The page goes to a side name first: a no-match answer must never stand as the
    // document's text page, nor replace one saved earlier.
    const fs::path target = host.Folder() / (m_strDocumentName + ".htm");
    const fs::path incoming = host.Folder() / (m_strDocumentName + ".htm.part");
    offices::FetchRequest request;
    request.url = m_strNumberUrl;
    request.file = incoming;
    request.htmlLabel = "Abstract Text";
    request.row = m_nCurrentRow;
    std::error_code ec;
    if (!FetchUrl(host, request)) {
        // A broken transfer can leave part of a page in the side file. The error_code form of
        // remove does not throw, and its result is ignored because the file may not exist.
        fs::remove(incoming, ec);
        SetRowError(host);
        return;
    }
    if (IsNoMatchPage(m_reply.text)) {
        fs::remove(incoming, ec);
        // No error number is set. DownloadOne sees m_bError and calls SetRowError, which turns
        // m_bNotFound into "No Matching Patent!!!".
        m_bNotFound = 1;
        m_bError = 1;
        host.SetBoxText(IDC_TEXT_STATUS, "");
        return;
    }
    // The new page takes its final name only now, replacing one saved earlier. A failure comes
    // back in ec instead of being thrown.
    fs::rename(incoming, target, ec);
    if (ec) {
        fs::remove(incoming, ec);
        m_bError = 1;
        host.SetRowText(m_nCurrentRow, "Download error!!!");
        return;
    }
    // The text page already has its final name, so it stays saved even when the key or address
    // base for the images cannot be read from it.
    if (m_nDatabase != 0 && m_bImages)
        BuildApplicationImageUrl(host, m_reply.text);
    if (m_bError)
        return;
    host.SetRowText(m_nCurrentRow, m_bImages ? "Downloading Images..." : "Download Complete");
    host.SetBoxText(IDC_TEXT_STATUS, "Complete");
}

// Must run after ParseSections, because "N/A" depends on the m_bHas flags set there. A wanted
// section that is absent is only marked here and skipped later; it does not count as a failure.
void CEngine_USPTO::GetWantedSections(offices::EngineHost& host) {
    const offices::DownloadChoices choices = host.Choices();
    m_bWantFront = choices.Section(kFront);
    m_bWantDrawings = choices.Section(kDrawings);
    m_bWantSpecs = choices.Section(kSpecs);
    m_bWantClaims = choices.Section(kClaims);
    const int wanted[] = {m_bWantFront, m_bWantDrawings, m_bWantSpecs, m_bWantClaims};
    for (const SectionRow& s : kSectionRows) {
        if (wanted[s.section] && !SectionPresent(s.section))
            host.SetBoxText(s.box, "N/A");
    }
}

std::string CEngine_USPTO::MergeChecked(offices::EngineHost& host, const std::string& suffix, int first,
                                        int last) {
    const std::string folder = host.Folder().string();
    if (MergeTiff(host.ImageComponent(), folder, m_strDocumentName, suffix, first, last) != 1)
        return {};
    // The joined file must hold exactly the pages asked for before any page file may go.
    const long pages = host.ImageComponent().RunRaskel("in=" + m_strMergedFile + ";out=info_p");
    // Pages 5 to 7 must give 7 - 5 + 1 = 3. With any other count the result is empty, and the
    // callers then leave the page files in the folder.
    if (pages != last - first + 1)
        return {};
    return m_strMergedFile;
}

void CEngine_USPTO::DownloadImages(offices::EngineHost& host) {
    // DownloadSections fetches, joins, cleans up and writes the row text itself. What remains here
    // is to settle the boxes after an error: reset them after a stop, "Failed" in the images box
    // otherwise.
    if (m_bSections) {
        GetWantedSections(host);
        DownloadSections(host);
        if (m_bError) {
            if (m_bAborted)
                host.SetSectionStatus(false, false);
            else
                host.SetBoxText(IDC_IMAGES_STATUS, "Failed");
        }
        return;
    }
    if (!host.PrepareSaveFolder(true, m_strDocumentName)) {
        m_bServerError = m_bError = 1;
        SetRowError(host);
        return;
    }
    m_strSuffix = "-FULL";
    host.SetBoxText(IDC_IMAGES_STATUS, "Saving");
    // When this returns false the flags, the number and the row text are already set, so the two
    // exits below only deal with the boxes.
    const bool allPages = DownloadPages(host, 1, m_nPagesToFetch);
    if (m_bAborted) {
        host.SetSectionStatus(false, false);
        return;
    }
    if (!allPages) {
        // The pages that came stay in the folder; nothing is joined from an incomplete set.
        host.SetBoxText(IDC_IMAGES_STATUS, "Failed");
        return;
    }
    host.SetBoxText(IDC_IMAGES_STATUS, "Merging");
    host.SetRowText(m_nCurrentRow, "Processing Patent Files...");
    const std::string merged = MergeChecked(host, m_strSuffix, 1, m_nPagesToFetch);
    if (merged.empty()) {
        m_bError = 1;
        m_nErrorCode = 547;
        host.SetBoxText(IDC_IMAGES_STATUS, "Failed");
        SetRowError(host);
        host.ShowResultStatus(547);
        return;
    }
    host.SetLastFile(offices::LastFile::Document, merged);
    host.SetBoxText(IDC_IMAGES_STATUS, "Clean Up...");
    host.SetRowText(m_nCurrentRow, "Cleaning Up....");
    // The double dash picks out page files such as "6123456--1.tif"; the joined "6123456-FULL.tif"
    // has a single dash and stays. This must follow the checked merge, since until then the page
    // files are the only copy of the images.
    host.TrashFiles(host.Folder(), m_strDocumentName + "--", ".tif");
    host.SetBoxText(IDC_IMAGES_STATUS, "Complete");
    host.SetRowText(m_nCurrentRow, "Download Complete");
}

void CEngine_USPTO::DownloadSections(offices::EngineHost& host) {
    const bool anyWanted = m_bWantFront || m_bWantDrawings || m_bWantSpecs || m_bWantClaims;
    if (anyWanted)
        FindSectionPages(host);
    if (m_bError) {
        if (!m_bAborted)
            host.SetStatusMessage("Save Failed. Unable to identify the Sections. Please Try Again.");
        host.SetBoxText(IDC_IMAGES_STATUS, "Failed");
        SetRowError(host);
        return;
    }
    if (!host.PrepareSaveFolder(true, m_strDocumentName)) {
        m_bServerError = m_bError = 1;
        SetRowError(host);
        return;
    }
    host.SetBoxText(IDC_IMAGES_STATUS, "Saving");
    const int wanted[] = {m_bWantFront, m_bWantDrawings, m_bWantSpecs, m_bWantClaims};
    bool failed = false;
    for (const SectionRow& s : kSectionRows) {
        if (!wanted[s.section] || !SectionPresent(s.section))
            continue;
        if (m_bAborted)
            break;
        const SectionRecord& record = m_vecSections.records[static_cast<size_t>(SectionIndex(s.section))];
        m_nSectionFirst = record.m_nFirstPage;
        m_nSectionLast = record.m_nLastPage;
        // With 12 pages in the document, a section of pages 5 to 7 passes, while 7 to 5 or 10 to
        // 13 does not. A bad range fails this section alone, and the remaining ones are still
        // tried.
        if (m_nSectionFirst < 1 || m_nSectionLast < m_nSectionFirst || m_nSectionLast > m_nPagesToFetch) {
            host.SetStatusMessage(s.failureText);
            host.SetBoxText(s.box, "Failed");
            failed = true;
            continue;
        }
        host.SetBoxText(s.box, "Saving");
        if (!DownloadPages(host, m_nSectionFirst, m_nSectionLast)) {
            // DownloadPages returns false for a stop as well as for a failed page. After a stop
            // the box is blanked, and the test at the top of the loop ends the run.
            host.SetBoxText(s.box, m_bAborted ? "" : "Failed");
            failed = true;
            continue;
        }
        host.SetBoxText(s.box, "Merging");
        host.SetRowText(m_nCurrentRow, s.rowText);
        m_strSuffix = s.suffix;
        const std::string merged = MergeChecked(host, m_strSuffix, m_nSectionFirst, m_nSectionLast);
        if (merged.empty()) {
            host.SetBoxText(s.box, "Failed");
            failed = true;
            continue;
        }
        host.SetSectionFile(s.section, merged);
        host.SetBoxText(s.box, "Success");
    }
    // One failed section fails the whole row, though sections already joined keep their files.
    // Returning before Cleanup leaves the page files in the folder. A number set earlier is kept;
    // 547 is used when there is none, as after a bad page range.
    if (failed || m_bAborted) {
        m_bError = 1;
        if (!m_nErrorCode)
            m_nErrorCode = 547;
        SetRowError(host);
        if (!m_bAborted)
            host.ShowResultStatus(m_nErrorCode);
        return;
    }
    Cleanup(host);
}

// Files are named by document page, while progress counts from 1. Pages 5 to 7 are saved as
// "--5.tif" to "--7.tif" and reported as 1 to 3 of 3. A failed page does not end the loop, so the
// later pages are still fetched; a stop does.
bool CEngine_USPTO::DownloadPages(offices::EngineHost& host, int first, int last) {
    m_nCurrentImagePage = first;
    host.SetStatusMessage("Saving in " + host.Folder().string());
    bool all = true;
    int k = 0;
    while (m_nCurrentImagePage <= last && !m_bAborted) {
        ++k;
        BuildPageImageUrl(m_nCurrentImagePage);
        offices::FetchRequest request;
        request.url = m_strPageImageUrl;
        request.file =
            host.Folder() / (m_strDocumentName + "--" + std::to_string(m_nCurrentImagePage) + ".tif");
        request.page = k;
        request.pageCount = last - first + 1;
        request.row = m_nCurrentRow;
        bool ok = FetchUrl(host, request);
        // A page that is no TIFF file (an HTML answer with status 200) is a failed page.
        if (ok && !IsTiffFile(request.file)) {
            std::error_code ec;
            fs::remove(request.file, ec);
            m_bServerError = m_bError = 1;
            m_nErrorCode = 548;
            ok = false;
        }
        all = all && ok;
        ++m_nCurrentImagePage;
    }
    // A stop that comes during the last page must also give false, or the caller would go on to
    // join the pages.
    if (m_bAborted)
        all = false;
    if (!all) {
        m_bError = 1;
        SetRowError(host);
        // Replaces the number of the single page that failed, such as 548, so the callers find 547
        // for an incomplete set whatever the cause.
        m_nErrorCode = 547;
        host.ShowResultStatus(547);
    }
    return all;
}

// Several flags can be set at once, and the first one true in this order gives the text. A page
// that failed sets m_bServerError and m_bError and reads "Download Failed!!!"; a failed merge of
// the full document sets m_bError alone and reads "Download error!!!". A stop comes before both.
void CEngine_USPTO::SetRowError(offices::EngineHost& host) {
    const char* text = m_bAborted       ? "Download Aborted."
                       : m_bNotFound    ? "No Matching Patent!!!"
                       : m_bServerError ? "Download Failed!!!"
                                        : "Download error!!!";
    host.SetRowText(m_nCurrentRow, text);
}

// Called once, after the last section is joined, so the page files of all sections go together.
// Joined files such as "6123456-claims.tif" have a single dash and do not match the "--" prefix.
// With an error set, the page files are kept.
void CEngine_USPTO::Cleanup(offices::EngineHost& host) {
    if (m_bError) {
        SetRowError(host);
        return;
    }
    host.SetBoxText(IDC_IMAGES_STATUS, "Clean Up...");
    host.SetRowText(m_nCurrentRow, "Cleaning Up....");
    host.TrashFiles(host.Folder(), m_strDocumentName + "--", ".tif");
    host.SetBoxText(IDC_IMAGES_STATUS, "Complete");
    host.SetRowText(m_nCurrentRow, "Download Complete");
}
