/*
 * Serves a small imitation of the Espacenet site whose pages are built on request from EpoConfig.
 * Each route first logs its request. Routes that depend on the configuration then copy what they
 * need under the mutex and build the answer without the lock, so a test can change the
 * configuration or read the log meanwhile. A client's path runs from the result list to a detail
 * page, from there to the text pages or the viewer's page list, and at last to one PDF per page.
 * The routes hold a pointer to their EpoPages object, so it has to outlive the simulator's
 * serving.
 */
#include "officesim/EpoPages.h"

#include "officesim/Simulator.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <thread>

namespace officesim {

namespace {

constexpr int kPageSize = 15;
// The list stops at this hit even when the stated total is higher: with a total of 1,234 the last
// page is index 33, holding hits 496 to 500.
constexpr int kCap = 500;

// The whole text has to be a number that fits an int; "", "3x" and an overflowing value all give
// the fallback. A minus sign is accepted, so the PDF route still checks the range itself.
int ParamInt(const Request& req, const char* key, int fallback) {
    const std::string text = req.Param(key);
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() ? value : fallback;
}

std::string Number(int hit) {
    return std::to_string(1000000 + hit);
}

// Works from the right so that earlier insertions do not shift later positions: 1234567 becomes
// "1234,567", then "1,234,567". Stopping at position 0 keeps "123" free of a leading comma. Meant
// for values that are not negative.
std::string WithThousands(int value) {
    std::string digits = std::to_string(value);
    for (int pos = static_cast<int>(digits.size()) - 3; pos > 0; pos -= 3)
        digits.insert(static_cast<size_t>(pos), ",");
    return digits;
}

// The result goes into an HTML attribute, hence "&amp;" between the keys; a client has to unescape
// it before requesting the address.
std::string DetailLink(const std::string& nr, const std::string& db) {
    return "/publicationDetails/biblio?CC=EP&amp;NR=" + nr + "&amp;FT=D&amp;date=20000101&amp;DB=" + db +
           "&amp;locale=en_EP&amp;KC=A1";
}

// The detail link of an EP or WIPO hit: the same keys without "FT=D", KC last.
std::string EpWoDetailLink(const std::string& nr, const std::string& db) {
    return "/publicationDetails/biblio?CC=EP&amp;NR=" + nr + "&amp;date=20000101&amp;DB=" + db +
           "&amp;locale=en_EP&amp;KC=A1";
}

// Null means no refusal, which the search route takes as the sign to build a normal list; an
// unlisted word has the same effect as an empty one.
const char* RefusalText(const std::string& refusal) {
    if (refusal == "robot")
        return "Client has been determined to be a robot due to recent behaviour";
    if (refusal == "gateway")
        return "Gateway Timeout";
    if (refusal == "error")
        return "An error has occurred";
    if (refusal == "toomany")
        return "You sent too many queries per minute";
    return nullptr;
}

// Joins the two request keys, so CC=EP with NR=1000001 gives "EP1000001".
std::string DocName(const Request& req) {
    return req.Param("CC") + req.Param("NR");
}

} // namespace

EpoPages::EpoPages() = default;

// Takes no lock, so a caller passes a copy of the configuration or holds Lock() itself.
// `pageIndex` counts from 0.
std::string EpoPages::ResultPage(const EpoConfig& config, int pageIndex, const std::string& db) {
    std::string html = "<html><head><title>Results</title></head><body>\r\n";
    html += "<div class=\"epoBarItem\"><strong>RESULT LIST</strong></div>\r\n";
    // A set `totalText` changes only this sentence; the rows and the next link still follow
    // `total`.
    html += "<p>Approximately <b>" +
            (config.totalText.empty() ? WithThousands(config.total) : config.totalText) +
            "</b> results found in the Worldwide database</p>\r\n<table>\r\n";
    const int listed = std::min(config.total, kCap);
    const int first = pageIndex * kPageSize + 1;
    // With 30 hits, index 1 gives 16 to 30. An index past the end makes `first` greater than
    // `last`, so the table stays empty and no next link appears.
    const int last = std::min(listed, (pageIndex + 1) * kPageSize);
    const bool worldwide = db.empty() || db == "EPODOC";
    for (int hit = first; hit <= last; ++hit) {
        const std::string nr = Number(hit);
        html += "<tr class=\"rowcol_result_hi\"><td>" + std::to_string(hit) + "</td><td><a href=\"";
        if (worldwide) {
            // The title is sent in form encoding, with "+" for blanks and "%28" for a parenthesis,
            // and is split by a highlight tag, so a parser has to strip the tag and decode the
            // rest.
            html += DetailLink(nr, db) + "\">EP" + nr + "</a></td>\r\n<td><a class=\"title\" href=\"" +
                    DetailLink(nr, db) + "\">Widget+<span class=\"highlight\">NUMBER</span>+" +
                    std::to_string(hit) + "+%28improved%29</a></td>";
        } else {
            // The EP and WIPO lists: the number's link has no "FT=D", nor has the family link
            // after it; the title's link to the text view has, and its title keeps an entity
            // for "&".
            html += EpWoDetailLink(nr, db) + "\">EP" + nr + "</a></td>\r\n<td><a href=\"" +
                    "/publicationDetails/inpadocPatentFamily?CC=EP&amp;NR=" + nr +
                    "&amp;KC=A1\">Also published as</a></td>\r\n<td><a class=\"title\" href=\"" +
                    "/textdoc?DB=" + db + "&amp;IDX=EP" + nr + "&amp;FT=D\">Widget &amp; gadget+" +
                    "<span class=\"highlight\">NUMBER</span>+" + std::to_string(hit) +
                    "+%28improved%29</a></td>";
        }
        html += "<td>Add to in my patents list</td></tr>\r\n";
    }
    html += "</table>\r\n";
    // Compared with the capped count and not with the total, so a client following the links stops
    // at hit 500.
    if (last < listed)
        html += "<a href=\"/searchResults?page=" + std::to_string(pageIndex + 1) + "\">>next</a>\r\n";
    html += "</body></html>\r\n";
    return html;
}

std::string EpoPages::PagePdf(const std::string& marker, int pages) {
    QPDF pdf;
    pdf.emptyPDF();
    for (int i = 0; i < pages; ++i) {
        // The marker is a PDF comment and draws nothing. It ends at the line break, without which
        // the drawing operators would belong to the comment too; the marker itself must therefore
        // hold no line break.
        auto contents = QPDFObjectHandle::newStream(&pdf, "%" + marker + "\n0 0 m 10 10 l S\n");
        auto page = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 612 792] /Resources << >> >>");
        page.replaceKey("/Contents", contents);
        QPDFPageDocumentHelper(pdf).addPage(QPDFPageObjectHelper(pdf.makeIndirectObject(page)), false);
    }
    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    // Leaves the content streams uncompressed, so the marker can be found by searching the raw
    // bytes of the file.
    writer.setStreamDataMode(qpdf_s_uncompress);
    writer.write();
    auto buffer = writer.getBufferSharedPointer();
    // The size is passed explicitly because a PDF is binary data and may hold zero bytes.
    return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
}

// Nothing sets the flag back, so later stalls on this object end at once too. Held answers notice
// it at their next poll, after about 10 ms.
void EpoPages::ReleaseStalls() {
    std::lock_guard lock(m_mutex);
    m_released = true;
}

// Locks the mutex itself, so calling it while holding Lock() would deadlock.
int EpoPages::HeldCount() {
    std::lock_guard lock(m_mutex);
    return m_held;
}

void EpoPages::Register(Simulator& sim) {
    for (const char* host : {kWorldwideHost, kEpHost, kWipoHost})
        sim.AddHost(host);
    auto log = [this](const Request& req) {
        std::lock_guard lock(m_mutex);
        requests.push_back(EpoRequest{req.path, req.params});
    };
    // Holds the calling handler until the release or the time limit. The limit is read once at the
    // start, so changing it later does not affect an answer already held.
    auto stall = [this] {
        std::unique_lock lock(m_mutex);
        const auto until = std::chrono::steady_clock::now() + config.stallLimit;
        ++m_held;
        while (!m_released && std::chrono::steady_clock::now() < until) {
            // The mutex is given up while sleeping; otherwise ReleaseStalls, HeldCount and every
            // other request would wait for the whole stall.
            lock.unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            lock.lock();
        }
        --m_held;
    };
    // Returns a copy made under the lock, so the handler can go on using it after the
    // configuration changes.
    auto document = [this](const Request& req) {
        std::lock_guard lock(m_mutex);
        auto it = config.documents.find(req.Param("NR"));
        return it == config.documents.end() ? config.defaultDocument : it->second;
    };

    sim.Get("/searchResults", [this, log, stall](const Request& req) {
        log(req);
        EpoConfig cfg;
        {
            // The lock ends with this block because stall() takes the same mutex. The copy
            // predates the stall, so a change made while the answer is held does not reach it.
            std::lock_guard lock(m_mutex);
            cfg = config;
        }
        if (cfg.stallSearch)
            stall();
        std::string html;
        if (const char* refusal = RefusalText(cfg.refusal))
            html = std::string("<html><body><h1>") + refusal + "</h1></body></html>";
        else
            html = ResultPage(cfg, ParamInt(req, "page", 0), req.Param("DB"));
        // Runs on refusal pages as well as on lists, and outside the lock.
        if (cfg.mutateResults)
            html = cfg.mutateResults(html);
        Response res = Response::Html(html);
        res.status = cfg.searchStatus;
        return res;
    });

    // The detail page of a hit; the same address serves the bibliographic HTML page.
    sim.Get("/publicationDetails/biblio", [log, document](const Request& req) {
        log(req);
        const EpoDocument doc = document(req);
        if (doc.detailStatus != 200) {
            Response res = Response::Html("<html><body>Service unavailable</body></html>");
            res.status = doc.detailStatus;
            return res;
        }
        const std::string query = "CC=EP&amp;NR=" + req.Param("NR") + "&amp;KC=A1&amp;FT=D";
        std::string html =
            "<html><head><title>" + DocName(req) +
            "</title></head>\r\n<body class=\"page\"><div id=\"nav\">NAVIGATION</div><form "
            "action=\"/x\"></form>\r\n<h2>Bibliographic data</h2><table>HEADER</table>\r\n<ul>";
        if (doc.biblioHtml)
            html += "<li><a href=\"/publicationDetails/biblio?" + query + "\">Bibliographic data</a></li>";
        if (doc.descriptionHtml)
            html += "<li><a href=\"/publicationDetails/description?" + query + "\">Description</a></li>";
        if (doc.claimsHtml)
            html += "<li><a href=\"/publicationDetails/claims?" + query + "\">Claims</a></li>";
        if (!doc.facsimile)
            html += "<li><span class=\"white\">Original document</span></li>";
        else
            html += "<li><a href=\"/maximizedOriginalDocument?x\">Original document</a></li>";
        html += "</ul>\r\n<p>BIBLIO-CONTENT " + DocName(req) + "</p></body></html>\r\n";
        return Response::Html(html);
    });

    for (const char* kind : {"description", "claims"}) {
        // Compares text, not pointers. The string is captured by value below because the handler
        // outlives this loop.
        const std::string upper = kind == std::string("claims") ? "CLAIMS" : "DESCRIPTION";
        sim.Get(std::string("/publicationDetails/") + kind, [log, upper](const Request& req) {
            // The document's settings are not consulted: `descriptionHtml = false` removes the
            // link on the detail page, while this address still answers.
            log(req);
            return Response::Html("<html><body class=\"page\"><div>NAVIGATION</div><form></form>\r\n<h2>" +
                                  upper + "</h2><table>HEADER</table><p>" + upper + "-CONTENT " +
                                  DocName(req) + "</p></body></html>\r\n");
        });
    }

    sim.Get("/maximizedOriginalDocument", [log, document](const Request& req) {
        log(req);
        const EpoDocument doc = document(req);
        // 0 means no override. With 12 pages and an override of 20 there are 12 options, reading
        // "1/20" to "12/20".
        const int count = doc.pageCountOverride ? doc.pageCountOverride : doc.pages;
        std::string html = "<html><body><form><select name=\"page\" onchange=\"go()\">\r\n";
        // The options follow the real pages; the "n/count" text says what the viewer claims.
        for (int n = 1; n <= std::max(doc.pages, 1); ++n) {
            html += "<option value=\"" + std::to_string(n) + "\"" + (n == 1 ? " selected" : "") + ">" +
                    std::to_string(n) + "/" + std::to_string(count) + "&nbsp;";
            for (const auto& section : doc.sections) {
                // Sections starting on the same page are joined without a separator; by default
                // page 3 reads "3/12&nbsp;Description".
                if (section.firstPage == n)
                    html += section.label;
            }
            html += "</option>\r\n";
        }
        html += "</select></form></body></html>\r\n";
        return Response::Html(html);
    });

    sim.Get("/espacenetDocument.pdf", [log, stall, document](const Request& req) {
        log(req);
        const EpoDocument doc = document(req);
        const int n = ParamInt(req, "pageNumber", 0);
        // Looked up before the range check, so a fault can also be set for a page the document
        // does not have.
        auto fault = doc.pageFaults.find(n);
        if (fault != doc.pageFaults.end()) {
            if (fault->second == "404")
                return Response::NotFound();
            if (fault->second == "html")
                return Response::Html("<html><body>Too many requests, slow down</body></html>");
            if (fault->second == "broken")
                return Response::Pdf("%PDF-1.4\n% the rest of this page never arrived\n");
            // Falls through after the wait, so a client that kept waiting gets the normal page.
            if (fault->second == "stall")
                stall();
        }
        // Also catches a missing or malformed page number, which was read as 0.
        if (n < 1 || n > doc.pages)
            return Response::NotFound();
        const bool twoPages = fault != doc.pageFaults.end() && fault->second == "twopages";
        return Response::Pdf(PagePdf("page " + DocName(req) + " " + std::to_string(n), twoPages ? 2 : 1));
    });
}

void RegisterEpoOffice(Simulator& sim) {
    // The demo's pages: one object for the life of the program.
    static EpoPages pages;
    {
        auto lock = pages.Lock();
        // Gives three result pages, with 15, 15 and 12 hits.
        pages.config.total = 42;
    }
    pages.Register(sim);
}

} // namespace officesim
