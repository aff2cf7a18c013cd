/*
 * Plays the DEPATIS service from generated text. One route classifies each request by its query
 * keys, finds or creates the client's session, logs the request and copies the configuration, all
 * under one lock, then builds the answer from those copies with the static page generators. A
 * session must have fetched the language and menu pages before a first result page stores its
 * query, and later result pages rely on that stored query. Configured faults, stalls and text
 * changes are applied on the way out.
 */
#include "officesim/DepatisPages.h"

#include "officesim/Fixtures.h"
#include "officesim/Simulator.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <thread>

namespace officesim {

namespace {

// Hits per result page.
constexpr int kPageSize = 50;
// Limits the hits that can be listed, not the total shown: with 750 hits the page still says 750,
// but the rows end at 500.
constexpr int kCap = 500;
constexpr const char* kSessionCookie = "JSESSIONID";

// The whole text must be one decimal number: "51" gives 51, while "", "12x" or a number too large
// for an int gives the fallback. A minus sign is accepted, so callers can get negative values.
int ParamInt(const Request& req, const char* key, int fallback) {
    const std::string text = req.Param(key);
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() ? value : fallback;
}

// The session named by the request's cookie; empty when it sent none.
std::string SessionOf(const Request& req) {
    const std::string cookies = req.Header("Cookie");
    const std::string key = std::string(kSessionCookie) + "=";
    size_t at = cookies.find(key);
    if (at == std::string::npos)
        return {};
    // Skips the name and the equals sign, then reads up to the next semicolon or the end: "a=1;
    // JSESSIONID=S3; b=2" gives "S3".
    at += key.size();
    const size_t end = cookies.find(';', at);
    return cookies.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// The order matters: a language request also carries an action, so its own key is tested first.
// Both result kinds share the action "treffer", and only the content "ikofax" marks a first page.
std::string Kind(const Request& req) {
    const std::string action = req.Param("action");
    if (req.HasParam("switchToLang"))
        return "language";
    if (req.Param("space") == "menu" && action == "recherche")
        return "menu";
    if (action == "treffer")
        return req.Param("content") == "ikofax" ? "first" : "later";
    if (action == "bibdat")
        return "biblio";
    if (action == "pdf")
        return "document";
    if (action == "showpdf")
        return "page";
    return "other";
}

void DropMarkers(std::string& html, const std::vector<std::string>& markers) {
    for (const auto& marker : markers) {
        // An empty marker is found at any position and erasing it removes nothing, so the loop
        // below would never end.
        if (marker.empty())
            continue;
        // The search goes on from the same position, because the erase has moved the following
        // text there.
        for (size_t at = html.find(marker); at != std::string::npos; at = html.find(marker, at))
            html.erase(at, marker.size());
    }
}

} // namespace

DepatisPages::DepatisPages() = default;

std::string DepatisPages::DocumentNumber(int hit) {
    return "DE" + std::to_string(10000000 + hit) + "A1";
}

// An unknown kind gets the general text; the route uses "other" that way for sessions that aren't
// ready.
std::string DepatisPages::ErrorPage(const std::string& kind) {
    std::string detail;
    if (kind == "breakdown")
        detail = "Momentary breakdown of search system. Please try again later.";
    else if (kind == "syntax")
        detail = "SyntaxError: unexpected token in query";
    else if (kind == "internal")
        detail = "An internal communication error has occurred.";
    else
        detail = "The request could not be served.";
    return "<html><head><title>DEPATISnet</title></head><body><h2>An error has occurred</h2>\n<p>" + detail +
           "</p></body></html>\n";
}

std::string DepatisPages::ResultPage(const DepatisConfig& config, int first) {
    const int listed = std::min(config.total, kCap);
    // With 120 hits, first = 51 gives 100 and first = 101 gives 120 rather than 150. When first
    // lies past the listed hits, last is smaller than first and the table stays empty.
    const int last = std::min(listed, first + kPageSize - 1);
    std::string html = "<html><head><title>DEPATISnet | Result list</title></head>\n<body>\n"
                       "<div id=\"inhalt\"><h1>Result list</h1>\n<p class=\"trefferzahl\">Total hits: " +
                       std::to_string(config.total) + " (Display: " + std::to_string(first) + " - " +
                       std::to_string(last) +
                       ")</p>\n<table class=\"tab_ergebnis\">\n<thead><tr><th>No.</th>"
                       "<th>Publication</th><th>Title</th><th>PDF</th></tr></thead>\n<tbody>\n";
    for (int hit = first; hit <= last; ++hit) {
        const std::string id = DocumentNumber(hit);
        html += "<tr>";
        // Just the number is blanked; the row keeps its document link and title, so a reader of
        // the page meets a gap in the numbering.
        if (hit != config.skippedRow)
            html += "<th>" + std::to_string(hit) + "</th>";
        else
            html += "<th>&nbsp;</th>";
        html += "<td><a href=\"/DepatisNet/depatisnet?action=bibdat&amp;docid=" + id + "\">" + id +
                "</a></td>\n<td> Golf ball number " + std::to_string(hit) + "&nbsp;</td>\n<td>";
        if (config.hitsWithoutPdf.count(hit) == 0)
            html += "<span class=\"hidden\">Display PDF " + id +
                    "</span><a href=\"/DepatisNet/depatisnet?action=pdf&amp;docid=" + id +
                    "&amp;firstdoc=" + std::to_string(first) + "\"><img src=\"/pdf.gif\" alt=\"PDF\"></a>";
        else
            html += "&nbsp;";
        html += "</td></tr>\n";
    }
    html += "</tbody>\n</table>\n";
    // Compared with the capped count, so a list of 750 hits offers no next link on the page that
    // ends at 500.
    if (last < listed)
        html += "<a href=\"/DepatisNet/depatisnet?action=treffer&amp;firstdoc=" + std::to_string(last + 1) +
                "\">next</a>\n";
    html += "</div></body></html>\n";
    return html;
}

std::string DepatisPages::DocumentPage(const DepatisDocument& doc, const std::string& docId) {
    std::string keys;
    // Keys follow the order of the vector and values go in unchecked. The separator is written as
    // an HTML entity because the link stands inside an attribute.
    for (const auto& [key, value] : doc.keys)
        keys += "&amp;" + key + "=" + value;
    // The text replaces just the count in the link; the pages that can be fetched are still
    // bounded by the number in doc.pages.
    const std::string count = doc.pageCountText.empty() ? std::to_string(doc.pages) : doc.pageCountText;
    return "<html><head><title>DEPATISnet | " + docId + "</title></head>\n<body>\n<h1>Document " + docId +
           "</h1>\n<iframe name=\"pdf\" "
           "src=\"/DepatisNet/depatisnet?window=1&amp;space=menu&amp;content=treffer"
           "&amp;action=showpdf&amp;docid=" +
           docId + "&amp;struct=" + keys + "&amp;NrFaxPages=" + count +
           "&amp;so=asc&amp;sf=vn&amp;struct=&amp;pdfpage=1&amp;origin=viewer\"></iframe>\n</body></html>\n";
}

std::string DepatisPages::BiblioPage(const std::string& docId) {
    return "<html><head><title>DEPATISnet | " + docId +
           "</title><span class=\"nav\">Menu Content</span></head>\n<body><img src=\"/logo.gif\">\n"
           "<h3 class=\"title\">Bibliographic data</h3>\n<table><tr><td>Publication</td><td>" +
           docId + "</td></tr><tr><td>Title</td><td>BIBLIO-CONTENT " + docId +
           "</td></tr></table>\n<a href=\"/DepatisNet/depatisnet?action=pdf&amp;docid=" + docId +
           "\">PDF</a>\n<p class=\"blaettern\">previous next<!-- End Main -->\n</body></html>\n";
}

// Returns copies, so the caller can read them without the lock. The caller must not hold the lock
// already, since the mutex isn't recursive.
std::vector<DepatisRequest> DepatisPages::Requests(const std::string& kind) {
    std::lock_guard lock(m_mutex);
    std::vector<DepatisRequest> out;
    for (const auto& r : requests) {
        if (r.kind == kind)
            out.push_back(r);
    }
    return out;
}

void DepatisPages::ReleaseStalls() {
    std::lock_guard lock(m_mutex);
    // Nothing sets this back, so after a release later stalls on this object return at once too.
    m_released = true;
}

void DepatisPages::Register(Simulator& sim) {
    sim.AddHost(kDepatisHost);
    auto stall = [this] {
        // At most 300 rounds of 10 ms, about 3 s. The lock is held just for the look at the flag;
        // sleeping with it would block the release and other requests.
        for (int i = 0; i < 300; ++i) {
            {
                std::lock_guard lock(m_mutex);
                if (m_released)
                    return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    };

    sim.Get(kDepatisPath, [this, stall](const Request& req) {
        const std::string kind = Kind(req);
        std::string session = SessionOf(req);
        bool newSession = false;
        DepatisConfig cfg;
        Session state;
        {
            // One lock covers the session, the log and the copies. It ends before any stall or
            // mutate function runs, so a test can change the configuration meanwhile; such a
            // change affects later requests, not this one.
            std::lock_guard lock(m_mutex);
            // A cookie naming an unknown session isn't adopted: the client gets a fresh name, such
            // as "S1" for the first one.
            if (session.empty() || m_sessions.count(session) == 0) {
                session = "S" + std::to_string(m_nextSession++);
                m_sessions[session];
                newSession = true;
            }
            requests.push_back(DepatisRequest{kind, session, req.params, req.query});
            Session& s = m_sessions[session];
            if (kind == "language")
                s.language = true;
            else if (kind == "menu")
                s.menu = true;
            else if (kind == "first" && s.language && s.menu) {
                // Stored just when both preparatory pages came before. A first page asked too
                // early leaves no query behind and must be asked again.
                s.query = req.Param("query");
                s.searched = true;
            }
            state = s;
            cfg = config;
        }

        auto answer = [&](Response res) {
            // Sent once, with the answer that created the session; a client that doesn't return it
            // starts anew with each request.
            if (newSession)
                res.headers.emplace_back("Set-Cookie",
                                         std::string(kSessionCookie) + "=" + session + "; Path=/");
            return res;
        };
        auto html = [&](std::string body) { return answer(Response::Html(std::move(body))); };

        if (kind == "language" || kind == "menu") {
            if (cfg.stallPreparatory)
                stall();
            return html("<html><body><h1>DEPATISnet</h1><p>" +
                        std::string(kind == "language" ? "English" : "Search menu") + "</p></body></html>\n");
        }
        if (kind == "first" || kind == "later") {
            if (cfg.stallSearch)
                stall();
            std::string page;
            // Without the two preparatory pages, or without a query, the service has nothing to show.
            const bool prepared = state.language && state.menu && state.searched;
            // Tested before the configured error page, so a session that isn't ready gets the
            // general error whatever the test has set.
            if (!prepared || state.query.empty())
                page = ErrorPage("other");
            else if (!cfg.errorPage.empty())
                page = ErrorPage(cfg.errorPage);
            else
                page = ResultPage(cfg, kind == "first" ? 1 : ParamInt(req, "firstdoc", 1));
            // Error pages pass through this and the mutate function as well.
            DropMarkers(page, cfg.dropMarkers);
            if (cfg.mutateResults)
                page = cfg.mutateResults(page);
            Response res = answer(Response::Html(page));
            // The status alone changes; the body stays the full page even when a failure status is
            // set.
            res.status = cfg.searchStatus;
            return res;
        }
        const std::string docId = req.Param("docid");
        auto it = cfg.documents.find(docId);
        // A number without an entry, even an empty one, gets the default document, so no document
        // is reported as missing for that reason.
        const DepatisDocument doc = it == cfg.documents.end() ? cfg.defaultDocument : it->second;
        if (kind == "biblio") {
            Response res = answer(Response::Html(BiblioPage(docId)));
            res.status = cfg.biblioStatus;
            return res;
        }
        if (kind == "document") {
            std::string page = DocumentPage(doc, docId);
            DropMarkers(page, cfg.dropMarkers);
            if (cfg.mutateDocument)
                page = cfg.mutateDocument(page);
            Response res = answer(Response::Html(page));
            res.status = doc.documentStatus;
            return res;
        }
        if (kind == "page") {
            // A missing or malformed page number becomes 0, which the range check below turns into
            // a 404 unless a fault is set for page 0.
            const int n = ParamInt(req, "pdfpage", 0);
            // Looked up before the range check, so "html" set for page 15 of a 14-page document is
            // still served.
            auto fault = doc.pageFaults.find(n);
            if (fault != doc.pageFaults.end()) {
                if (fault->second == "404")
                    return answer(Response::NotFound());
                if (fault->second == "html")
                    return html("<html><body>Too many requests, please wait</body></html>");
                if (fault->second == "broken")
                    return answer(Response::Pdf("%PDF-1.4\n% the rest of this page never arrived\n"));
                // A stalled page isn't lost: after the wait it goes on to the range check and the
                // normal PDF.
                if (fault->second == "stall")
                    stall();
            }
            if (n < 1 || n > doc.pages)
                return answer(Response::NotFound());
            const std::string label = docId + " P" + std::to_string(n);
            if (fault != doc.pageFaults.end() && fault->second == "twopages")
                return answer(Response::Pdf(MakeLabelledPdfPages({label, label})));
            return answer(Response::Pdf(MakeLabelledPdf(label)));
        }
        // Requests of kind "other" end here, already logged and with a session cookie if they were
        // the first.
        return answer(Response::NotFound());
    });
}

void RegisterDepatisOffice(Simulator& sim) {
    // The demo's pages: one object for the life of the program.
    static DepatisPages pages;
    // The routes keep a pointer to the object after this function returns, hence the static
    // storage above.
    pages.Register(sim);
}

} // namespace officesim
