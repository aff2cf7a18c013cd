/*
 * Imitates the USPTO full-text databases, image servers and application file host, building
 * answers from UsptoConfig. One search address serves lists, single documents, redirects and
 * refusals, chosen by request keys and the configured answer. A client goes from a list link to a
 * text page, from its image link to an index page, and on to section pages and page TIFFs;
 * document numbers are brought to one plain form on the way so that all routes share one lookup.
 * Handlers that need the configuration work on a copy taken under the mutex, while finished TIFFs
 * are kept in a shared map under the same mutex. The UsptoPages object has to outlive the serving
 * because the routes point to it.
 */
#include "officesim/UsptoPages.h"

#include "officesim/Fixtures.h"
#include "officesim/Simulator.h"
#include "testing/DirectoryFirstTiff.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <thread>

namespace officesim {

namespace {

// Equals the "l=50" in the links. The default 137 hits make pages of 1 to 50, 51 to 100 and 101 to
// 137.
constexpr int kPageSize = 50;
constexpr const char* kNoPatents = "No patents have matched your query";
constexpr const char* kNoApplications = "No application publications have matched your query";

// Accepts only text that is a number from end to end and fits an int. Negative values pass, so the
// callers limit the range themselves.
int ParamInt(const Request& req, const char* key, int fallback) {
    const std::string text = req.Param(key);
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() ? value : fallback;
}

// A query value as a form sends it: "+" stands for a blank, "%XX" for a byte. The first value
// of `key` in the raw query; empty when it is missing.
std::string FormValue(const Request& req, const std::string& key) {
    const std::string& query = req.query;
    size_t start = 0;
    while (start <= query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string::npos)
            end = query.size();
        const size_t eq = query.find('=', start);
        // The check against `end` skips an item without its own equals sign: in "a&TERM1=x" the
        // search from "a" finds the sign that belongs to TERM1.
        if (eq != std::string::npos && eq < end && query.compare(start, eq - start, key) == 0 &&
            eq - start == key.size()) {
            std::string out;
            for (size_t i = eq + 1; i < end; ++i) {
                const char c = query[i];
                // Setting bit 0x20 turns an upper-case letter into lower case, so "F" and "f" both
                // give 15. Valid only for hex digits, which the caller checks first.
                auto hex = [](char h) { return h >= '0' && h <= '9' ? h - '0' : (h | 0x20) - 'a' + 10; };
                // An escape has to fit inside this item; a cut one such as "%4" is copied
                // unchanged instead of reading into the next item.
                if (c == '+')
                    out += ' ';
                else if (c == '%' && i + 2 < end && std::isxdigit(static_cast<unsigned char>(query[i + 1])) &&
                         std::isxdigit(static_cast<unsigned char>(query[i + 2]))) {
                    // "%41" gives 4 * 16 + 1 = 65, the letter "A".
                    out += static_cast<char>(hex(query[i + 1]) * 16 + hex(query[i + 2]));
                    i += 2;
                } else
                    out += c;
            }
            return out;
        }
        // When the last item has been read, `start` becomes one more than the query's length,
        // which ends the loop.
        start = end + 1;
    }
    return {};
}

// Empty text does not count as digits, so a bare prefix such as "RE" is no valid number. The
// comparison does not depend on the locale.
bool AllDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A granted patent's number: an optional type prefix and digits; an application's: 11 digits.
bool ValidNumber(const std::string& number, bool application) {
    if (application)
        return number.size() == 11 && AllDigits(number);
    // The empty prefix at the end admits plain numbers. The limit of 9 characters includes the
    // prefix, so "RE1234567" passes and "1234567890" does not.
    for (const char* prefix : {"PP", "RE", "D", "T", "H", ""}) {
        const std::string p = prefix;
        if (number.rfind(p, 0) == 0 && AllDigits(number.substr(p.size())) && number.size() <= 9)
            return true;
    }
    return false;
}

// The number of a document from an image-server id: "US" or "us" in front, "ki" at the end and
// the zeros between the type prefix and the digits removed ("05146634" -> "5146634",
// "RE012300" -> "RE12300", "us20010000001ki" -> "20010000001").
std::string NumberFromDocId(std::string id) {
    if (id.rfind("US", 0) == 0 || id.rfind("us", 0) == 0)
        id.erase(0, 2);
    if (id.size() > 2 && id.compare(id.size() - 2, 2, "ki") == 0)
        id.erase(id.size() - 2);
    // Everything before the first digit is the type prefix, which is kept; only zeros right after
    // it are dropped.
    size_t digits = 0;
    while (digits < id.size() && !(id[digits] >= '0' && id[digits] <= '9'))
        ++digits;
    size_t zeros = digits;
    // Stops before the last character, so an id of only zeros gives "0" and not an empty number.
    while (zeros + 1 < id.size() && id[zeros] == '0')
        ++zeros;
    return id.substr(0, digits) + id.substr(zeros);
}

// The number in a number query's "s1" value: "5146634.WKU.", "'20010000001'.PGNR.", "5146634.PN.".
std::string NumberFromQuery(std::string s1) {
    // Cuts off the field name first, then the quotes and commas, so "6,000,001.PN." becomes
    // "6000001", the form used as key in `documents` and `unknown`.
    const size_t dot = s1.find('.');
    if (dot != std::string::npos)
        s1.erase(dot);
    s1.erase(std::remove(s1.begin(), s1.end(), '\''), s1.end());
    s1.erase(std::remove(s1.begin(), s1.end(), ','), s1.end());
    return s1;
}

// A search term as the server writes it back into its links: blanks as "+", other unsafe
// bytes percent-encoded, a phrase inside "&quot;".
std::string EchoTerm(const std::string& term) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // The bytes are read as unsigned so that the shift by 4 below gives an index from 0 to 15 for
    // bytes above 0x7F too.
    for (unsigned char c : term) {
        if (c == ' ')
            out += '+';
        else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                 c == '.')
            out += static_cast<char>(c);
        else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    // Tests the original term, since the blanks in `out` are already "+". The term golf ball comes
    // back as "&quot;golf+ball&quot;".
    if (term.find(' ') != std::string::npos)
        out = "&quot;" + out + "&quot;";
    return out;
}

// The two databases word this answer differently, so a number query has to know which one it
// concerns.
std::string NoMatchPage(bool application) {
    return std::string("<html><head><title>Results of Search</title></head><body><BR><B>") +
           (application ? kNoApplications : kNoPatents) + ".</B></body></html>";
}

// Inserts from the right so that positions still to come stay valid: 6000001 becomes "6000,001",
// then "6,000,001".
std::string Thousands(long value) {
    std::string digits = std::to_string(value);
    for (int pos = static_cast<int>(digits.size()) - 3; pos > 0; pos -= 3)
        digits.insert(static_cast<size_t>(pos), ",");
    return digits;
}

} // namespace

UsptoPages::UsptoPages() = default;

std::string UsptoPages::GrantNumber(int hit) {
    return Thousands(6000000L + hit);
}

std::string UsptoPages::ApplicationNumber(int hit) {
    // The sum does not fit 32 bits; the literal has a 64-bit type, which widens `hit` before the
    // addition.
    return std::to_string(20010000000L + hit);
}

// Uses only its arguments and takes no lock. `query` holds the search keys without "p", which is
// added to each list link.
std::string UsptoPages::ResultPage(const UsptoConfig& config, bool application, int page,
                                   const std::string& query) {
    const int total = application ? config.applicationTotal : config.total;
    // Page 3 of 137 hits gives 101 to 137, and no next link because `last` has reached the total.
    const int first = (page - 1) * kPageSize + 1;
    const int last = std::min(total, page * kPageSize);
    // Starts with the ">" that closes the unquoted link before it, so the letter case of the image
    // tag changes right where the address ends.
    const std::string tag = config.upperImageTags ? "><IMG ALIGN=MIDDLE SRC=" : "><img align=middle src=";
    auto link = [&](int p) {
        return "/netacgi/nph-Parser?Sect1=PTO2&Sect2=HITOFF&" + query + "&p=" + std::to_string(p);
    };

    std::string html = "<html><head><title>Results of Search in " +
                       std::string(application ? "PGPUB Production Database" : "US Patent Collection") +
                       " db</title></head>\n<body>\n<CENTER>";
    if (page > 1)
        html +=
            "<A HREF=" + link(page - 1) + tag + "/netaicon/PTO/prevlist.gif border=0 ALT=[PREV_LIST]></A>";
    if (last < total)
        html += "<A HREF=" + config.nextListPrefix + link(page + 1) + tag +
                "/netaicon/PTO/nextlist.gif border=0 ALT=[NEXT_LIST]></A>";
    html += "</CENTER>\n<BR><I>Hits <strong>" + std::to_string(first) + "</strong> through <strong>" +
            std::to_string(last) + "</strong> out of <strong>" + std::to_string(total) + "</strong></I><p>\n";
    html += std::string("<TABLE><TR><TD></TD><TD>") + (application ? "PUB. APP. NO." : "PAT. NO.") +
            "</TD><TD>Title</TD></TR>\n";
    for (int hit = first; hit <= last; ++hit) {
        if (config.missingRows.count(hit))
            continue;
        const std::string number = application ? ApplicationNumber(hit) : GrantNumber(hit);
        // The list shows a grant with commas, while its link carries plain digits, so both forms
        // are needed.
        const std::string plain = application ? number : std::to_string(6000000L + hit);
        // "Sect1=PTO1" leads this link to the number query branch of the search route. It has no
        // "d" key, so that branch recognises an application by its 11 digits.
        const std::string docLink =
            "/netacgi/nph-Parser?Sect1=PTO1&Sect2=HITOFF&p=1&u=%2Fnetahtml%2Fsrchnum.htm&r=" +
            std::to_string(hit) + "&f=G&l=50&s1=" + plain + ".PN.";
        html += "<TR><TD valign=top>" + std::to_string(hit) + "</TD><TD valign=top>";
        // The extra cell text stands between the table cell and the link, so a parser that expects
        // the link right after the cell is put to the test.
        if (config.patnRows.count(hit))
            html += "<PATN:" + std::to_string(hit) + "><A  HREF=" + docLink + ">" + number + "</A></TD>";
        else
            html += "<A  HREF=" + docLink + ">" + number + "</A></TD>";
        html += "<TD valign=top><A  HREF=" + docLink + ">Golf ball number " + std::to_string(hit) +
                "</A></TD></TR>\n";
    }
    html += "</TABLE>\n<HR></body></html>\n";
    return html;
}

std::string UsptoPages::TextPage(const std::string& number, const UsptoDocument& doc) {
    // The database is told from the number alone: 11 digits mean an application.
    const bool application = number.size() == 11 && AllDigits(number);
    std::string html = "<html><head><TITLE>United States Patent" +
                       std::string(application ? " Application" : "") + ": " + number +
                       "</TITLE></head>\n<body>\n";
    html += std::string("<a href=/netahtml/") + (application ? "PTO/" : "") +
            "search-bool.html><img src=/netaicon/PTO/boolean.gif alt=[Boolean]></a>\n";
    // An application's link names another host and already carries the access key, which the index
    // page there demands. A grant's link is relative and says "NONE"; the client learns the key
    // from the index page.
    if (application)
        html += std::string("<A HREF=http://") + kUsptoApplicationImageHost + ":80/.aiw?Docid=" + number +
                "&homeurl=http%3A%2F%2Fappft.uspto.gov%2F&PageNum=&Rtype=&SectionNum=&idkey=" + doc.key +
                "><img src=/netaicon/PTO/image.gif alt=[Image]></A>\n";
    else
        html += "<a href=/.piw?Docid=" + number +
                "&idkey=NONE><img src=/netaicon/PTO/image.gif alt=[Image]></a>\n";
    // Checked after the image link is written, so a document without full text can still be
    // reached as images.
    if (!doc.fullText) {
        html +=
            "<p>Full text is not available for this patent. Click on \"Images\" button above to view full "
            "patent.</p></body></html>\n";
        return html;
    }
    html += "<TABLE><TR><TD>United States Patent</TD><TD>" + number + "</TD></TR></TABLE>\n";
    html += "<font size=\"+1\">" + doc.title + "</font><BR>\n<p>ABSTRACT-TEXT " + number + "</p>\n";
    html += "<a href=\"/netacgi/nph-Parser?Sect1=PTO2&amp;s1=golf\">golf</a></body></html>\n";
    return html;
}

// Only the inner "=" and "&" are encoded. The outer query therefore splits into two values, and
// "request" decodes to "docid=12345678&pageno=0&type=tif", which the PAIR route searches.
std::string UsptoPages::PairPageAddress(const std::string& appId, int pageIndex, const std::string& host) {
    return "http://" + host + kUsptoPairPath + "?AppId=" + appId + "&request=docid%3D" + appId +
           "%26pageno%3D" + std::to_string(pageIndex) + "%26type%3Dtif";
}

std::string UsptoPages::PlaceholderTiff() {
    // The picture has to encode to no more than 4740 bytes, as the next step only adds bytes and
    // cuts none.
    std::string tiff = MakeLabelledG4Tiff("NOT AVAILABLE", 320, 64);
    if (tiff.size() < kUsptoPlaceholderSize)
        tiff.resize(kUsptoPlaceholderSize, '\0'); // bytes after the directory are never read
    return tiff;
}

// The flag stays set, so stalls that start later on this object end at once as well.
void UsptoPages::ReleaseStalls() {
    std::lock_guard lock(m_mutex);
    m_released = true;
}

// Takes the mutex itself; a caller that already holds Lock() would deadlock.
int UsptoPages::HeldCount() {
    std::lock_guard lock(m_mutex);
    return m_held;
}

void UsptoPages::Register(Simulator& sim) {
    for (const char* host : {kUsptoGrantHost, kUsptoApplicationHost, kUsptoImageHost1, kUsptoImageHost2,
                             kUsptoApplicationImageHost, kUsptoPairHost})
        sim.AddHost(host);
    auto log = [this](const Request& req) {
        std::lock_guard lock(m_mutex);
        // The raw query is kept beside the decoded values so that a test can check how a client
        // encoded its request.
        requests.push_back(UsptoRequest{req.host, req.path, req.query, req.params});
    };
    // Polls every 10 ms until the release or the limit read at the start. The count rises and
    // falls under the mutex, so HeldCount sees exactly the answers waiting here.
    auto stall = [this] {
        std::unique_lock lock(m_mutex);
        const auto until = std::chrono::steady_clock::now() + config.stallLimit;
        ++m_held;
        while (!m_released && std::chrono::steady_clock::now() < until) {
            // Sleeping with the mutex held would block ReleaseStalls, the very call meant to end
            // the wait, and all other requests.
            lock.unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            lock.lock();
        }
        --m_held;
    };
    // Returns the whole configuration by value, so handlers can keep references into their copy
    // while a test changes the original.
    auto snapshot = [this] {
        std::lock_guard lock(m_mutex);
        return config;
    };
    // The document of a number; false when the full-text server does not know it.
    auto lookup = [](const UsptoConfig& cfg, const std::string& number, bool application,
                     UsptoDocument& doc) {
        // `unknown` wins over `documents`: a number listed in both is not found. `number` must
        // already be in plain form, without commas.
        if (!ValidNumber(number, application) || cfg.unknown.count(number))
            return false;
        auto it = cfg.documents.find(number);
        doc = it == cfg.documents.end() ? cfg.defaultDocument : it->second;
        return true;
    };

    sim.Get("/netacgi/nph-Parser", [log, stall, snapshot, lookup](const Request& req) {
        log(req);
        // Taken before any stall, so a test that changes the configuration during the wait affects
        // later requests, not this one.
        const UsptoConfig cfg = snapshot();
        const bool application = req.Param("d") == "PG01";
        std::string html;
        int status = 200;
        UsptoDocument doc;
        // This branch neither stalls nor uses `searchStatus`, so a test can make searches fail
        // while document pages still answer with 200.
        if (req.Param("Sect1") == "PTO1") {
            // A number query: the text page of one document.
            const std::string number = NumberFromQuery(req.Param("s1"));
            const bool isApplication = application || (number.size() == 11 && AllDigits(number));
            // While the answer is "singlenomatch", no number query finds its document; this is
            // what the redirect sent below leads to.
            const bool known = cfg.answer != "singlenomatch" && lookup(cfg, number, isApplication, doc);
            html = known ? TextPage(number, doc) : NoMatchPage(isApplication);
        } else {
            if (cfg.stallSearch)
                stall();
            status = cfg.searchStatus;
            const std::string& answer = cfg.answer;
            // A single document asked for without "Sect1=PTO1". It is looked up as a grant and
            // comes before the configured answers, but the stall and status above do apply.
            if (req.Param("f") == "G") {
                const std::string number = NumberFromQuery(req.Param("s1"));
                html = lookup(cfg, number, false, doc) ? TextPage(number, doc) : NoMatchPage(false);
            } else if (answer == "single" || answer == "singlenomatch") {
                // The page refreshes to a "Sect1=PTO1" address, so the client's next request lands
                // in the number query branch: 5146634 is shown, 5146635 ends in the no-match page.
                const std::string number = answer == "single" ? "5146634" : "5146635";
                html =
                    "<html><HEAD><TITLE>Single Document</TITLE><META HTTP-EQUIV=\"REFRESH\" CONTENT=\"1;URL="
                    "/netacgi/nph-Parser?Sect1=PTO1&Sect2=HITOFF&d=PALL&p=1&u=%2Fnetahtml%2Fsrchnum.htm&r=1&"
                    "f=G&l=50&s1=" +
                    number + ".PN.&OS=PN/" + number + "&RS=PN/" + number + "\"></HEAD>\n</html>\n";
            } else if (answer == "onehit") {
                html = TextPage("5146634", cfg.defaultDocument);
            } else if (answer == "nofulltext") {
                // A copy is changed because the configuration here is const; the default document
                // keeps its full text for other requests.
                UsptoDocument one = cfg.defaultDocument;
                one.fullText = false;
                html = TextPage("4123456", one);
            } else if (answer == "diagnostic") {
                html = "<html><body><h1>Error</h1><p>A diagnostic message was mailed to the appropriate "
                       "personel.</p></body></html>";
            } else if (answer == "maxusers") {
                html = "<html><body><p>Maximum number of users has been reached. Please try "
                       "later.</p></body></html>";
            } else if (answer == "sorry") {
                html = "<html><body><p>Sorry, the database is closed for maintenance.</p></body></html>";
            } else if ((application ? cfg.applicationTotal : cfg.total) == 0) {
                // Reached only when no configured answer matched, so a refusal page is sent even
                // if the total is 0.
                html = NoMatchPage(application);
            } else {
                // The query the list links repeat: the search items without the paging ones.
                std::string query =
                    std::string("u=%2Fnetahtml%2F") + (application ? "PTO%2F" : "") +
                    "search-bool.html&r=0&f=S&l=50&TERM1=" + EchoTerm(FormValue(req, "TERM1")) +
                    "&FIELD1=" + req.Param("FIELD1") + "&co1=" + req.Param("co1") +
                    "&TERM2=" + EchoTerm(FormValue(req, "TERM2")) + "&FIELD2=" + req.Param("FIELD2") +
                    "&d=" + req.Param("d");
                // A page number of 0 or below becomes page 1. The terms in `query` were decoded
                // from the raw request and encoded again, so the list links may spell them
                // differently from the client.
                html = ResultPage(cfg, application, std::max(1, ParamInt(req, "p", 1)), query);
            }
        }
        // Applies to every answer of this address, number queries and refusals included.
        if (cfg.mutateResults)
            html = cfg.mutateResults(html);
        Response res = Response::Html(html);
        res.status = status;
        return res;
    });

    // Index and section pages of both image servers.
    auto imageIndex = [log, snapshot, lookup](const Request& req, bool application) {
        log(req);
        const UsptoConfig cfg = snapshot();
        // Clients may spell the key either way; "docid" wins when both are present.
        const std::string id = req.HasParam("docid") ? req.Param("docid") : req.Param("Docid");
        const std::string number = application ? NumberFromDocId(id) : NumberFromDocId(id);
        UsptoDocument doc;
        const std::string notFound = "<html><body>Patent not found.</body></html>";
        if (!lookup(cfg, number, application, doc))
            return Response::Html(notFound);
        if (!application && (req.host == kUsptoImageHost1 || req.host == kUsptoImageHost2)) {
            const int tail = std::stoi(id.substr(id.size() - 2));
            // Grants are divided between the image hosts by their last two digits: 5146634 (34)
            // belongs to the first host, 5146650 (50) to the second. The wrong host answers as if
            // the patent did not exist. Other host names skip this test.
            if ((tail < 50) != (req.host == kUsptoImageHost1))
                return Response::Html(notFound);
        }
        const std::string sectionText = req.Param("SectionNum");
        // A section number turns the request into a section page; without one the index page
        // follows.
        if (!sectionText.empty()) {
            if (req.Param("IDKey") != doc.key)
                return Response::Html("<html><body>Invalid key.</body></html>");
            const int section = ParamInt(req, "SectionNum", 0);
            // Sections count from 1, and text that is no number was read as 0, so this also
            // protects the `section - 1` index below.
            if (section < 1 || section > static_cast<int>(doc.sections.size()))
                return Response::Html(notFound);
            auto fault = doc.sectionFaults.find(section);
            std::string html = "<html><body>";
            if (fault == doc.sectionFaults.end() || fault->second != "nopagenum")
                html += "<!-- PageNum=" + std::to_string(doc.sections[section - 1].second) + " -->";
            return Response::Html(html + "<embed src=x.tif></body></html>");
        }
        // Only applications need the key here, since their text page already gave it. A grant's
        // client arrives with "NONE" and has yet to learn it.
        if (application && req.Param("idkey") != doc.key)
            return Response::Html("<html><body>Invalid key.</body></html>");
        // A grant's id is repeated as the client sent it, leading zeros included, while an
        // application's is rebuilt from the plain number.
        const std::string serverId = application ? "us" + number + "ki" : "US" + id;
        std::string html = "<html><head><title>Images " + number + "</title></head><body>\n";
        const bool unknown = doc.indexFault == "notfound";
        if (doc.indexFault == "zeropages")
            html += "<!-- NumPages=0 -->\n";
        else if (doc.indexFault == "nonumpagesend")
            html += "<!-- NumPages=" + std::to_string(doc.pages) + "\n";
        else if (doc.indexFault != "nonumpages" && !unknown)
            html += "<!-- NumPages=" + std::to_string(doc.pages) + " -->\n";
        if (doc.indexFault != "nodocid" && !unknown)
            html +=
                "<embed src=.DImg?docid=" + serverId + "&PageNum=1&IDKey=" + doc.key + "&ImgFormat=tif>\n";
        // Only the grant pages have this hidden field; an application's client had to send the key
        // to get here.
        if (!application && doc.indexFault != "nokey" && !unknown)
            html += "<form><input type=hidden name=IDKey value=\"" + doc.key + "\"></form>\n";
        // The number in each link is the position in `sections` plus 1, which the section branch
        // above turns back into an index.
        for (size_t i = 0; i < doc.sections.size(); ++i)
            html += std::string("<a href=.") + (application ? "aiw" : "piw") + "?Docid=" + serverId +
                    "&SectionNum=" + std::to_string(i + 1) + "&IDKey=" + doc.key + "><b>" +
                    doc.sections[i].first + "</b></a>\n";
        return Response::Html(html + "</body></html>\n");
    };
    sim.Get("/.piw", [imageIndex](const Request& req) { return imageIndex(req, false); });
    sim.Get("/.aiw", [imageIndex](const Request& req) { return imageIndex(req, true); });

    sim.Get("/.DImg", [this, log, stall, snapshot, lookup](const Request& req) {
        log(req);
        const UsptoConfig cfg = snapshot();
        const std::string id = req.Param("Docid");
        // The index page writes "us" before an application's number and "US" before a grant's, so
        // the letter case decides the database here.
        const bool application = id.rfind("us", 0) == 0;
        const std::string number = NumberFromDocId(id);
        UsptoDocument doc;
        // A wrong key and an unknown document give the same 404, so a client cannot tell them
        // apart.
        if (!lookup(cfg, number, application, doc) || req.Param("IDKey") != doc.key)
            return Response::NotFound();
        const int n = ParamInt(req, "PageNum", 0);
        // Comes before the fault lookup, so a fault set for a page past the last has no effect.
        if (n < 1 || n > doc.pages)
            return Response::NotFound();
        auto fault = doc.pageFaults.find(n);
        const std::string kind = fault == doc.pageFaults.end() ? "" : fault->second;
        if (kind == "404")
            return Response::NotFound();
        if (kind == "500") {
            Response res = Response::Html("<html><body>Internal Server Error</body></html>");
            res.status = 500;
            return res;
        }
        if (kind == "html")
            return Response::Html("<html><body>The image server is busy. Please try again.</body></html>");
        // Goes on to send the full page after the wait; the kinds above return at once.
        if (kind == "stall")
            stall();
        const std::string label = "US" + number + " P" + std::to_string(n);
        std::string tiff;
        {
            std::lock_guard lock(m_mutex);
            // The suffix keeps the two file layouts of one page apart, so switching
            // `pagesDirectoryFirst` between requests does not bring back a page in the old layout.
            auto it = m_tiffs.find(label + (cfg.pagesDirectoryFirst ? "/first" : ""));
            if (it != m_tiffs.end())
                tiff = it->second;
        }
        // The page is made without the lock so that other requests are not held up. Two requests
        // may therefore make the same page; `emplace` keeps the first, and each request sends its
        // own.
        if (tiff.empty()) {
            tiff = MakeLabelledG4Tiff(label);
            if (cfg.pagesDirectoryFirst) {
                const auto moved =
                    testsupport::DirectoryFirstTiff(std::vector<std::uint8_t>(tiff.begin(), tiff.end()));
                tiff.assign(moved.begin(), moved.end());
            }
            std::lock_guard lock(m_mutex);
            m_tiffs.emplace(label + (cfg.pagesDirectoryFirst ? "/first" : ""), tiff);
        }
        Response res = Response::Tiff(tiff);
        // Only this response is cut: the stored page stays whole, so the same page arrives
        // complete once the fault is removed.
        if (kind == "cut")
            res.cutAfter = tiff.size() / 2;
        return res;
    });

    // What the image servers show for a patent they do not have.
    sim.Get(kUsptoMissingPatentPath, [this, log](const Request& req) {
        // Has to come before the lock below, because log() takes the same mutex.
        log(req);
        // Held until the answer is built, since `it` points into the map that the handlers share.
        std::lock_guard lock(m_mutex);
        auto it = m_tiffs.find("missingpatent");
        if (it == m_tiffs.end())
            it =
                m_tiffs.emplace("missingpatent", MakeLabelledG4Tiff("PATENT NOT AVAILABLE", 1728, 400)).first;
        return Response::Tiff(it->second);
    });

    // Application file pages: "AppId=<8 digits>" and, inside the encoded request value,
    // "pageno=<n>" counting from 0. A page past the last is the placeholder TIFF or an HTML page.
    sim.Route("GET", kUsptoPairHost, kUsptoPairPath, [this, log, snapshot](const Request& req) {
        log(req);
        const UsptoConfig cfg = snapshot();
        const std::string appId = req.Param("AppId");
        const std::string request = req.Param("request");
        const size_t at = request.find("pageno=");
        int index = -1;
        if (at != std::string::npos) {
            // 7 is the length of "pageno=". If no "&" follows, the count is still huge and the
            // rest of the text is taken.
            const std::string digits = request.substr(at + 7, request.find('&', at) - (at + 7));
            // At most 4 digits keeps std::stoi from overflowing. Anything else leaves the index at
            // -1, which is answered with a 404 below.
            if (AllDigits(digits) && digits.size() <= 4)
                index = std::stoi(digits);
        }
        if (appId.size() != 8 || !AllDigits(appId) || index < 0)
            return Response::NotFound();
        auto it = cfg.pairApplications.find(appId);
        // Refers into `cfg`, the handler's own copy, so it stays valid without the lock.
        const PairApplication& app =
            it == cfg.pairApplications.end() ? cfg.defaultPairApplication : it->second;
        // The index counts from 0: a file of 5 pages has 0 to 4, and 5 is the first past the end.
        if (index >= app.pages) {
            if (app.pastEnd == "html")
                return Response::Html("<html><body>The requested page is not available.</body></html>");
            return Response::Tiff(PlaceholderTiff());
        }
        // The label counts from 1, so index 0 of file 12345678 is "12345678 P1".
        const std::string label = appId + " P" + std::to_string(index + 1);
        // Taken only now because log() and snapshot() lock the same mutex. It stays held while a
        // page is drawn, so each page is made once.
        std::lock_guard lock(m_mutex);
        auto tiff = m_tiffs.find(label);
        if (tiff == m_tiffs.end())
            tiff = m_tiffs.emplace(label, MakeLabelledG4Tiff(label)).first;
        return Response::Tiff(tiff->second);
    });
}

void RegisterUsptoOffice(Simulator& sim) {
    // The demo's pages: one object for the life of the program. Patent 5146634 has all four
    // sections; 5146650 (image host 2) has no drawings; application 20010000001 has three.
    static UsptoPages pages;
    {
        // Held only while the documents are filled in; the handlers take the same mutex for every
        // request.
        auto lock = pages.Lock();
        UsptoDocument noDrawings;
        noDrawings.pages = 6;
        noDrawings.sections = {{"Front Page", 1}, {"Specifications", 2}, {"Claims", 5}};
        noDrawings.title = "Golf tee with height gauge";
        // The key has no commas, as lookups use the plain number. Its last digits, 50, place the
        // document on the second image host.
        pages.config.documents["5146650"] = noDrawings;
        UsptoDocument application;
        application.pages = 7;
        application.sections = {{"Front Page", 1}, {"Drawings", 2}, {"Claims", 6}};
        application.title = "Golf club head with adjustable weight";
        // Has no "Specifications" section, so a client cannot rely on a fixed set of titles;
        // "Claims" is section 3 here and starts at page 6.
        pages.config.documents["20010000001"] = application;
    }
    pages.Register(sim);
}

} // namespace officesim
