/*
 * Builds CIPO result, summary and claims pages and section PDFs from a configuration and serves
 * them through two GET routes. Each handler logs the request, copies the configuration it needs
 * under the mutex, and builds the answer from that copy with the static page functions. Configured
 * faults remove a marker from a page, change its status, replace the answer or delay it. The
 * handlers keep a pointer to the CipoPages object, and ReleaseStalls ends their waits through a
 * flag under the same mutex.
 */
#include "officesim/CipoPages.h"

#include "officesim/Fixtures.h"
#include "officesim/Simulator.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <thread>

namespace officesim {

namespace {

constexpr const char* kPatentPath = "/opic-cipo/cpd/eng/patent/";
constexpr const char* kSearchPath = "/opic-cipo/cpd/eng/search/results.html";

// The whole text must be a number that fits an int. A missing parameter, "12a" or an overflowing
// value gives the fallback.
int ParamInt(const Request& req, const char* key, int fallback) {
    const std::string text = req.Param(key);
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() ? value : fallback;
}

std::string WithThousands(int value) {
    std::string digits = std::to_string(value);
    // Works from the right, so an inserted comma doesn't shift the positions still to come:
    // 1234567 becomes 1234,567 at position 4, then 1,234,567 at position 1.
    for (int pos = static_cast<int>(digits.size()) - 3; pos > 0; pos -= 3)
        digits.insert(static_cast<size_t>(pos), ",");
    return digits;
}

std::string EscapeHtml(const std::string& text) {
    std::string out;
    // Each input character is looked at once, so the ampersand of an entity just written isn't
    // escaped again.
    for (char c : text) {
        switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

const char* Head() {
    return "<html><head>\r\n<META NAME=\"dcterms.title\" CONTENT=\"Canadian Patents Database\">\r\n"
           "<link rel=\"stylesheet\" href=\"/css/cpd.css\">\r\n<title>Canadian Patents Database</title>\r\n"
           "</head><body>\r\n<div class=\"banner\">SITE-BANNER</div>\r\n<!--  MAIN CONTENT -->\r\n";
}

} // namespace

CipoPages::CipoPages() = default;

std::string CipoPages::ResultPage(const CipoConfig& config, const std::string& query, int start, int count) {
    const int fault = config.missingMarker;
    std::string html = Head();
    html += "<h2>Search results</h2>\r\n<p><strong>";
    html += fault == 800 ? "Query:" : "Query Submitted:";
    html += "</strong> " + EscapeHtml(query) + "</p><p>" +
            (config.totalText.empty() ? WithThousands(config.total) : config.totalText) +
            (fault == 801 ? " results" : " documents") + " found.</p>\r\n";
    html += "<table class=\"results\">\r\n<tr><th>Num</th><th>Patent</th><th>Title</th></tr>\r\n";
    start = std::max(start, 1);
    // The last hit is inclusive. With a total of 64, start 51 and count 50, the smaller of 64 and
    // 100 is 64; a shortBy of 2 makes it 62, so rows 51 to 62 are written. A start beyond the
    // total leaves only the header row.
    const int last = std::min(config.total, start + std::max(count, 0) - 1) - std::max(config.shortBy, 0);
    // Each switch takes away what the readers look for, everywhere on the page, so that the
    // first row already fails on it.
    const std::string cell = fault == 803 ? "<td class=\"top\">" : "<td class=\"alignTop\">";
    const std::string endCell = fault == 808 ? "" : "</td>";
    for (int hit = start; hit <= last; ++hit) {
        const std::string number = std::to_string(2000000 + hit);
        const std::string link = std::string(fault == 805 ? "/opic-cipo/cpd/fra/brevet/" : kPatentPath) +
                                 number + (fault == 806 ? "/details.html" : "/summary.html") +
                                 "?type=advanced_search";
        // 807: only the very first cell carries the cell marker.
        const std::string first = cell;
        const std::string other = fault == 807 ? "<td>" : cell;
        html += "<tr>" + (hit == start ? first : other) + std::to_string(hit) + "." + endCell + other +
                "<a href=\"" + link + "\">" + number + "</a>" + endCell + "\r\n" + other +
                " Memory cell array number " + std::to_string(hit) + " " + endCell + "</tr>\r\n";
    }
    // Without the closing tag the page furniture follows the last row directly.
    if (fault != 804)
        html += "</table>\r\n";
    html += "<P><A NAME=\"imageview\">PAGE-FURNITURE<!-- FOOTER -->\r\n</body></html>\r\n";
    return html;
}

// The index must be 0 to 5, as it isn't checked here. SummaryPage and the PDF route both add
// ".pdf" to this result, so the link written and the file name matched stay the same.
std::string CipoPages::SectionLink(int section) {
    return std::string("image/") + kCipoSectionWords[static_cast<size_t>(section)];
}

std::string CipoPages::SummaryPage(const CipoDocument& doc, const std::string& number) {
    std::string html = Head();
    if (!doc.found) {
        html += "<h2>Error</h2><p>Patent number " + EscapeHtml(number) +
                " was not found in the database.</p>\r\n</body></html>\r\n";
        return html;
    }
    html += "<h2>Canadian Patent " + number + "</h2>\r\n<img src=\"/img/flag.gif\">\r\n<p>ABSTRACT-CONTENT " +
            number + "</p>\r\n<a href=\"" + kPatentPath + number + "/claims.html\">Claims</a>\r\n";
    html += "<table class=\"documents\">\r\n<tr><th>Document Description</th><th>Date</th><th>Pages</th><th>";
    html += doc.missingMarker == 810 ? "Image</th>" : "<a href=\"#help\">View Patent Image</a></th>";
    html += "</tr>\r\n";
    for (int s = 0; s < 6; ++s) {
        const auto i = static_cast<size_t>(s);
        html += std::string("<tr><td>") + kCipoSectionNames[i] + "</td>";
        // This comes before the link settings, so a section without pages shows N/A even when
        // links or rowsWithoutLink name it.
        if (doc.pages[i] <= 0) {
            html += "<td>N/A</td><td>N/A</td><td>N/A</td></tr>\r\n";
            continue;
        }
        html += "<td>2001-05-01</td><td>" + std::to_string(doc.pages[i]) + "</td><td>";
        if (doc.rowsWithoutLink.count(s)) {
            html += "Not available online";
        } else {
            // A replacement link also gets ".pdf" appended below, so it is configured without that
            // ending.
            const auto own = doc.links.find(s);
            const std::string link = own != doc.links.end() ? own->second : SectionLink(s);
            html += "<a href=\"" + link + ".pdf\">View image</a>";
        }
        html += "</td></tr>\r\n";
    }
    // Unlike the other markers, this one adds a row: its description is not among the six section
    // names.
    if (doc.missingMarker == 812)
        html += "<tr><td>Correspondence</td><td>2001-05-01</td><td>1</td><td><a "
                "href=\"image/letter.pdf\">View image</a></td></tr>\r\n";
    if (doc.missingMarker != 811)
        html += "</table>\r\n";
    html += "<P><A NAME=\"imageview\">IMAGE-VIEWER-FURNITURE<!-- FOOTER -->\r\n</body></html>\r\n";
    return html;
}

std::string CipoPages::ClaimsPage(const std::string& number) {
    return std::string(Head()) + "<h2>Claims of " + number +
           "</h2>\r\n<img src=\"/img/flag.gif\">\r\n<p>CLAIMS-CONTENT " + number +
           "</p>\r\n<P><A NAME=\"imageview\">IMAGE-VIEWER-FURNITURE<!-- FOOTER -->\r\n</body></html>\r\n";
}

std::string CipoPages::SectionPdf(const CipoDocument& doc, const std::string& number, int section) {
    std::vector<std::string> labels;
    const auto i = static_cast<size_t>(section);
    // Pages count from 1, so three claims pages of 2000001 are labelled "2000001 claims 1" to
    // "2000001 claims 3".
    for (int p = 1; p <= doc.pages[i]; ++p)
        labels.push_back(number + " " + kCipoSectionWords[i] + " " + std::to_string(p));
    return MakeLabelledPdfPages(labels);
}

void CipoPages::ReleaseStalls() {
    std::lock_guard lock(m_mutex);
    // Nothing sets the flag back, so later stalls on this object return at once.
    m_released = true;
}

void CipoPages::Register(Simulator& sim) {
    sim.AddHost(kCipoHost);
    auto log = [this](const Request& req) {
        std::lock_guard lock(m_mutex);
        requests.push_back(CipoRequest{req.path, req.params, req.Param("query")});
    };
    auto stall = [this] {
        // 300 rounds of 10 ms limit the wait to about 3 seconds. The lock is dropped before each
        // sleep, so ReleaseStalls and other requests can take the mutex in between.
        for (int i = 0; i < 300; ++i) {
            {
                std::lock_guard lock(m_mutex);
                if (m_released)
                    return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    };

    sim.Get(kSearchPath, [this, log, stall](const Request& req) {
        // Logging comes first, so a request that is then stalled or answered with an error is
        // still recorded.
        log(req);
        CipoConfig cfg;
        {
            std::lock_guard lock(m_mutex);
            // The copy lets the lock go before stall(), which takes the same non-recursive mutex
            // and would otherwise deadlock. A change to config during the stall doesn't affect
            // this answer.
            cfg = config;
        }
        if (cfg.stallSearch)
            stall();
        std::string html;
        if (cfg.reportError)
            html = std::string(Head()) +
                   "<h2>Error</h2><p>RCIPOrt error: the search service could not be reached.</p>"
                   "</body></html>\r\n";
        else
            html = ResultPage(cfg, req.Param("query"), ParamInt(req, "start", 1), ParamInt(req, "num", 500));
        Response res = Response::Html(html);
        // Only the status changes; the full page is still sent with an error code.
        res.status = cfg.searchStatus;
        return res;
    });

    // Everything under a patent's folder: summary.html, claims.html and image/<section>.pdf.
    sim.Get(std::string(kPatentPath) + "*", [this, log, stall](const Request& req) {
        log(req);
        // The route's prefix guarantees that the path is long enough. For
        // "2000001/image/claims.pdf" the first slash splits off the number 2000001 and leaves
        // "image/claims.pdf" as the file.
        const std::string rest = req.path.substr(std::string_view(kPatentPath).size());
        const size_t slash = rest.find('/');
        if (slash == std::string::npos)
            return Response::NotFound();
        const std::string number = rest.substr(0, slash);
        const std::string file = rest.substr(slash + 1);
        CipoDocument doc;
        {
            std::lock_guard lock(m_mutex);
            auto it = config.documents.find(number);
            doc = it == config.documents.end() ? config.defaultDocument : it->second;
        }
        auto page = [](int status, std::string body) {
            Response res = Response::Html(std::move(body));
            res.status = status;
            return res;
        };
        if (file == "summary.html")
            return page(doc.summaryStatus, SummaryPage(doc, number));
        if (file == "claims.html")
            return page(doc.claimsStatus, ClaimsPage(number));
        for (int s = 0; s < 6; ++s) {
            if (file != SectionLink(s) + ".pdf")
                continue;
            // A document that isn't found loses its PDFs too, while its claims page is still
            // served.
            if (!doc.found || doc.pages[static_cast<size_t>(s)] <= 0)
                return Response::NotFound();
            auto fault = doc.sectionFaults.find(s);
            if (fault != doc.sectionFaults.end()) {
                if (fault->second == "404")
                    return Response::NotFound();
                if (fault->second == "html")
                    return Response::Html("<html><body>The document image service is busy</body></html>");
                if (fault->second == "broken")
                    return Response::Pdf("%PDF-1.4\n% the rest of this document never arrived\n");
                // After the wait, control falls through to the normal PDF, as it does for a fault
                // word not listed here.
                if (fault->second == "stall")
                    stall();
            }
            return Response::Pdf(SectionPdf(doc, number, s));
        }
        return Response::NotFound();
    });
}

void RegisterCipoOffice(Simulator& sim) {
    // The demo's pages: one object for the life of the program.
    static CipoPages pages;
    {
        // The lock ends with this block, and the total is set before the routes that read it
        // exist.
        auto lock = pages.Lock();
        pages.config.total = 64;
    }
    pages.Register(sim);
}

} // namespace officesim
