#include "officesim/EpoPages.h"

#include <httplib.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <chrono>
#include <thread>

namespace officesim {

namespace {

constexpr int kPageSize = 15;
constexpr int kCap = 500;

std::string Param(const httplib::Request& req, const char* key)
{
    return req.has_param(key) ? req.get_param_value(key) : std::string();
}

int ParamInt(const httplib::Request& req, const char* key, int fallback)
{
    try {
        return std::stoi(Param(req, key));
    } catch (...) {
        return fallback;
    }
}

std::string Number(int hit) { return std::to_string(1000000 + hit); }

std::string WithThousands(int value)
{
    std::string digits = std::to_string(value);
    for (int pos = static_cast<int>(digits.size()) - 3; pos > 0; pos -= 3)
        digits.insert(static_cast<size_t>(pos), ",");
    return digits;
}

std::string DetailLink(const std::string& nr, const std::string& db)
{
    return "/publicationDetails/biblio?CC=EP&amp;NR=" + nr + "&amp;FT=D&amp;date=20000101&amp;DB=" + db +
           "&amp;locale=en_EP&amp;KC=A1";
}

const char* RefusalText(const std::string& refusal)
{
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

std::string DocName(const httplib::Request& req) { return Param(req, "CC") + Param(req, "NR"); }

} // namespace

EpoPages::EpoPages() = default;

std::string EpoPages::ResultPage(const EpoConfig& config, int pageIndex, const std::string& db)
{
    std::string html = "<html><head><title>Results</title></head><body>\r\n";
    html += "<div class=\"epoBarItem\"><strong>RESULT LIST</strong></div>\r\n";
    html += "<p>Approximately <b>" + (config.totalText.empty() ? WithThousands(config.total) : config.totalText) +
            "</b> results found in the Worldwide database</p>\r\n<table>\r\n";
    const int listed = std::min(config.total, kCap);
    const int first = pageIndex * kPageSize + 1;
    const int last = std::min(listed, (pageIndex + 1) * kPageSize);
    for (int hit = first; hit <= last; ++hit) {
        const std::string nr = Number(hit);
        html += "<tr class=\"rowcol_result_hi\"><td>" + std::to_string(hit) + "</td><td><a href=\"" +
                DetailLink(nr, db) + "\">EP" + nr + "</a></td>\r\n<td><a class=\"title\" href=\"" +
                DetailLink(nr, db) + "\">Widget+<span class=\"highlight\">NUMBER</span>+" +
                std::to_string(hit) + "+%28improved%29</a></td><td><a href=\"#\">Add to my patents list</a> " +
                "in my patents list</td></tr>\r\n";
    }
    html += "</table>\r\n";
    if (last < listed)
        html += "<a href=\"/searchResults?page=" + std::to_string(pageIndex + 1) + "\">>next</a>\r\n";
    html += "</body></html>\r\n";
    return html;
}

std::string EpoPages::PagePdf(const std::string& marker)
{
    QPDF pdf;
    pdf.emptyPDF();
    auto contents = QPDFObjectHandle::newStream(&pdf, "%" + marker + "\n0 0 m 10 10 l S\n");
    auto page = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 612 792] /Resources << >> >>");
    page.replaceKey("/Contents", contents);
    QPDFPageDocumentHelper(pdf).addPage(QPDFPageObjectHelper(pdf.makeIndirectObject(page)), false);
    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    writer.setStreamDataMode(qpdf_s_uncompress);
    writer.write();
    auto buffer = writer.getBufferSharedPointer();
    return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
}

void EpoPages::ReleaseStalls()
{
    std::lock_guard lock(m_mutex);
    m_released = true;
}

void EpoPages::Register(httplib::Server& server)
{
    auto log = [this](const httplib::Request& req) {
        std::lock_guard lock(m_mutex);
        EpoRequest r;
        r.path = req.path;
        for (const auto& [k, v] : req.params)
            r.params.emplace(k, v);
        requests.push_back(std::move(r));
    };
    auto stall = [this] {
        for (int i = 0; i < 300; ++i) {
            {
                std::lock_guard lock(m_mutex);
                if (m_released)
                    return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    };
    auto document = [this](const httplib::Request& req) {
        std::lock_guard lock(m_mutex);
        auto it = config.documents.find(Param(req, "NR"));
        return it == config.documents.end() ? config.defaultDocument : it->second;
    };

    server.Get("/searchResults", [this, log, stall](const httplib::Request& req, httplib::Response& res) {
        log(req);
        EpoConfig cfg;
        {
            std::lock_guard lock(m_mutex);
            cfg = config;
        }
        if (cfg.stallSearch)
            stall();
        std::string html;
        if (const char* refusal = RefusalText(cfg.refusal))
            html = std::string("<html><body><h1>") + refusal + "</h1></body></html>";
        else
            html = ResultPage(cfg, ParamInt(req, "page", 0), Param(req, "DB"));
        if (cfg.mutateResults)
            html = cfg.mutateResults(html);
        res.status = cfg.searchStatus;
        res.set_content(html, "text/html");
    });

    // The detail page of a hit; the same address serves the bibliographic HTML page.
    server.Get("/publicationDetails/biblio", [log, document](const httplib::Request& req, httplib::Response& res) {
        log(req);
        const EpoDocument doc = document(req);
        if (doc.detailStatus != 200) {
            res.status = doc.detailStatus;
            res.set_content("<html><body>Service unavailable</body></html>", "text/html");
            return;
        }
        const std::string query = "CC=EP&amp;NR=" + Param(req, "NR") + "&amp;KC=A1&amp;FT=D";
        std::string html = "<html><head><title>" + DocName(req) +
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
        res.set_content(html, "text/html");
    });

    for (const char* kind : {"description", "claims"}) {
        const std::string upper = kind == std::string("claims") ? "CLAIMS" : "DESCRIPTION";
        server.Get(std::string("/publicationDetails/") + kind,
                   [log, upper](const httplib::Request& req, httplib::Response& res) {
                       log(req);
                       res.set_content("<html><body class=\"page\"><div>NAVIGATION</div><form></form>\r\n<h2>" +
                                           upper + "</h2><table>HEADER</table><p>" + upper + "-CONTENT " +
                                           DocName(req) + "</p></body></html>\r\n",
                                       "text/html");
                   });
    }

    server.Get("/maximizedOriginalDocument", [log, document](const httplib::Request& req, httplib::Response& res) {
        log(req);
        const EpoDocument doc = document(req);
        const int count = doc.pageCountOverride ? doc.pageCountOverride : doc.pages;
        std::string html = "<html><body><form><select name=\"page\" onchange=\"go()\">\r\n";
        for (int n = 1; n <= std::max(count, 1); ++n) {
            html += "<option value=\"" + std::to_string(n) + "\"" + (n == 1 ? " selected" : "") + ">" +
                    std::to_string(n) + "/" + std::to_string(count) + "&nbsp;";
            for (const auto& section : doc.sections) {
                if (section.firstPage == n)
                    html += section.label;
            }
            html += "</option>\r\n";
        }
        html += "</select></form></body></html>\r\n";
        res.set_content(html, "text/html");
    });

    server.Get("/espacenetDocument.pdf",
               [this, log, stall, document](const httplib::Request& req, httplib::Response& res) {
                   log(req);
                   const EpoDocument doc = document(req);
                   const int n = ParamInt(req, "pageNumber", 0);
                   auto fault = doc.pageFaults.find(n);
                   if (fault != doc.pageFaults.end()) {
                       if (fault->second == "404") {
                           res.status = 404;
                           res.set_content("<html><body>Not Found</body></html>", "text/html");
                           return;
                       }
                       if (fault->second == "html") {
                           res.set_content("<html><body>Too many requests, slow down</body></html>", "text/html");
                           return;
                       }
                       if (fault->second == "stall")
                           stall();
                   }
                   if (n < 1 || n > doc.pages) {
                       res.status = 404;
                       res.set_content("no such page", "text/plain");
                       return;
                   }
                   res.set_content(PagePdf("page " + DocName(req) + " " + std::to_string(n)), "application/pdf");
               });
}

} // namespace officesim
