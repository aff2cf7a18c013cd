/*
 * Checks the parts that work on plain text, without a server: building query addresses, reading
 * answer pages, checking typed numbers and filling the field lists. The builders turn a SearchForm
 * or a number into an address, which Item takes apart again for comparison. The readers turn HTML
 * into a ResultPage, whose kind says which of its other members count. UsptoPages supplies
 * realistic pages, and the failure tests damage one mark in them at a time to reach a particular
 * error number.
 */
#include "uspto/UsptoLists.h"
#include "uspto/UsptoSearch.h"

#include "officesim/UsptoPages.h"

#include <gtest/gtest.h>

#include <map>

using namespace uspto;
using officesim::UsptoConfig;
using officesim::UsptoPages;

namespace {

// Carries a port on purpose: addresses and links are built on the given host, and a lost port
// would show in the comparison.
const std::string kHost = "http://patft.example:8080";

// The query items of an address, raw (not decoded), in order.
std::multimap<std::string, std::string> Items(const std::string& url) {
    // A multimap, so a key that occurs twice is kept twice instead of being merged silently.
    std::multimap<std::string, std::string> out;
    // Without a '?' find gives npos, and npos + 1 wraps to 0, so the whole text is then read as
    // the query.
    std::string query = url.substr(url.find('?') + 1);
    size_t start = 0;
    // After the last item start becomes size + 1 and the loop ends. A query ending in '&' gets one
    // more round with an empty item, which is skipped below.
    while (start <= query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string::npos)
            end = query.size();
        const std::string item = query.substr(start, end - start);
        // Only the first '=' separates, so a value may itself contain further ones.
        const size_t eq = item.find('=');
        if (!item.empty())
            out.emplace(item.substr(0, eq), eq == std::string::npos ? "" : item.substr(eq + 1));
        start = end + 1;
    }
    return out;
}

std::string Item(const std::string& url, const std::string& key) {
    auto items = Items(url);
    auto it = items.find(key);
    return it == items.end() ? "<none>" : it->second;
}

} // namespace

TEST(UsptoSearch, PatentQueries) {
    struct Case {
        const char* name;
        // The values are the two terms, the operator, the two field positions and the years
        // position. {"5146634", "golf", 1, 4, 1, 0} thus means patent number OR title, in 1976 to
        // present.
        SearchForm form;
        // A patent number gets the number form in the first two years ranges. In 1790 to 1975 the
        // field list is a different one, and the number goes out as an ordinary TERM1 with the
        // field WKU.
        bool numberForm;
        // Only the items listed are compared, so a case names just what it is about. Positions
        // outside the lists must still give a valid query: field 99 becomes an empty field, and
        // years 7 falls back to ptxt.
        std::map<std::string, std::string> items;
    } cases[] = {
        {"golf ball in Title",
         {"golf ball", "", 0, 1, 0, 0},
         false,
         {{"TERM1", "golf+ball"},
          {"FIELD1", "TTL"},
          {"d", "ptxt"},
          {"l", "50"},
          {"r", "0"},
          {"f", "S"},
          {"co1", "AND"}}},
        {"number form",
         {"5146634", "", 0, 4, 0, 1},
         true,
         {{"r", "1"},
          {"f", "G"},
          {"s1", "5146634.WKU."},
          {"OS", "PN/5146634"},
          {"RS", "PN/5146634"},
          {"d", "pall"}}},
        {"number and title",
         {"5146634", "golf", 1, 4, 1, 0},
         true,
         {{"s1", "5146634.WKU."}, {"s2", "golf.TTL."}, {"OS", "PN/5146634+OR+TTL/golf"}, {"co1", "OR"}}},
        {"1790 to 1975 with a patent number",
         {"5146634", "", 0, 1, 0, 2},
         false,
         {{"FIELD1", "WKU"}, {"d", "o179"}, {"TERM1", "5146634"}}},
        {"1790 to 1975 classification",
         {"", "473/200", 0, 0, 2, 2},
         false,
         {{"FIELD1", ""}, {"FIELD2", "ORCL"}, {"TERM2", "473%2F200"}}},
        {"ANDNOT sends NOT", {"golf", "club", 2, 0, 0, 0}, false, {{"co1", "NOT"}, {"TERM2", "club"}}},
        {"blank, & and # arrive intact",
         {"a&b #c", "x=y", 0, 0, 0, 0},
         false,
         {{"TERM1", "a%26b+%23c"}, {"TERM2", "x%3Dy"}}},
        {"field past the list", {"golf", "", 0, 99, 0, 7}, false, {{"FIELD1", ""}, {"d", "ptxt"}}},
    };
    for (const auto& c : cases) {
        const Query q = BuildPatentQuery(c.form, kHost);
        EXPECT_EQ(q.numberQuery, c.numberForm) << c.name;
        // rfind with position 0 can match only at the very start, so this is a test for the prefix
        // and for the order of the fixed items.
        EXPECT_EQ(
            q.url.rfind(
                kHost + "/netacgi/nph-Parser?Sect1=PTO2&Sect2=HITOFF&p=1&u=/netahtml/search-bool.html&", 0),
            0u)
            << c.name << ": " << q.url;
        // The values are compared in their encoded form; decoding them first would hide an '&' or
        // '#' that was sent unescaped and cut the term short.
        for (const auto& [key, value] : c.items)
            EXPECT_EQ(Item(q.url, key), value) << c.name << " " << key << ": " << q.url;
    }
}

TEST(UsptoSearch, ApplicationAndNumberQueries) {
    // Field 24 is the last of the 25 application fields. It stands for two codes at once, and
    // their comma is sent as it is.
    const std::string app = BuildApplicationQuery({"golf ball", "", 0, 1, 24, 0}, "http://appft.example");
    EXPECT_EQ(Item(app, "TERM1"), "golf+ball");
    EXPECT_EQ(Item(app, "FIELD1"), "TTL");
    EXPECT_EQ(Item(app, "FIELD2"), "DRTX,DETD");
    EXPECT_EQ(Item(app, "d"), "PG01");
    EXPECT_EQ(Item(app, "u"), "/netahtml/PTO/search-bool.html");

    const std::string granted = BuildNumberQuery("5146634", false, kHost);
    // The whole address is compared here, so order and letter case count too: this query sends
    // d=PALL, while the search form with a number sends d=pall.
    EXPECT_EQ(granted,
              kHost + "/netacgi/nph-Parser?Sect1=PTO1&Sect2=HITOFF&d=PALL&p=1&u=/netahtml/srchnum.htm&r=1&"
                      "f=G&l=50&s1=5146634.WKU.&OS=PN/5146634&RS=PN/5146634");
    const std::string application = BuildNumberQuery("20010000001", true, kHost);
    // An application number is enclosed in encoded quotes and searched in PGNR, unlike the bare
    // number with WKU used for a grant.
    EXPECT_EQ(Item(application, "s1"), "%2720010000001%27.PGNR.");
    EXPECT_EQ(Item(application, "OS"), "DN/20010000001");
    EXPECT_EQ(Item(application, "d"), "PG01");
}

TEST(UsptoSearch, ResultListsReadRowsHitLineAndNextLink) {
    // Each list holds 50 hits, so page 47 of 2345 starts at 46 * 50 + 1 = 2301 and ends at the
    // total, 2345, instead of 2350. The pairs 50 and 51 lie on either side of the point where a
    // second list begins.
    struct Case {
        int total, page;
        int first, last;
        bool next, lastPage;
    } cases[] = {
        {1, 1, 1, 1, false, true},           {50, 1, 1, 50, false, true},
        {51, 1, 1, 50, true, false},         {51, 2, 51, 51, false, true},
        {137, 1, 1, 50, true, false},        {137, 2, 51, 100, true, false},
        {137, 3, 101, 137, false, true},     {2345, 47, 2301, 2345, false, true},
        {2345, 46, 2251, 2300, true, false},
    };
    // Both spellings of the image tags are tried, because the links are found by the tags next to
    // them.
    for (bool upper : {true, false}) {
        for (const auto& c : cases) {
            UsptoConfig config;
            config.total = c.total;
            config.upperImageTags = upper;
            // The query text is given as it stands inside a page, with %2F and &quot;, so that the
            // link below shows how the reader converts it.
            const std::string html = UsptoPages::ResultPage(
                config, false, c.page, "u=%2Fnetahtml%2Fsearch-bool.html&TERM1=&quot;golf+ball&quot;");
            const ResultPage page = ParseResultPage(html, false, c.page, kHost);
            ASSERT_EQ(page.kind, ResultPage::Kind::List) << c.total << "/" << c.page << " " << page.errorCode;
            EXPECT_EQ(page.first, c.first);
            EXPECT_EQ(page.last, c.last);
            EXPECT_EQ(page.total, c.total);
            EXPECT_EQ(page.lastPage, c.lastPage) << c.total << "/" << c.page;
            // Asserted, since front() and back() on an empty list would be undefined.
            ASSERT_EQ(page.hits.size(), static_cast<size_t>(c.last - c.first + 1));
            EXPECT_EQ(page.hits.front().number, UsptoPages::GrantNumber(c.first));
            EXPECT_EQ(page.hits.back().title, "Golf ball number " + std::to_string(c.last));
            if (c.next) {
                // The link is made absolute with the host, %2F becomes a slash and &quot; becomes
                // %22, so that no bare quote is left in the address. The '+' stays as it is.
                EXPECT_EQ(page.nextLink, kHost +
                                             "/netacgi/nph-Parser?Sect1=PTO2&Sect2=HITOFF&u=/netahtml/"
                                             "search-bool.html&TERM1=%22golf+ball%22&p=" +
                                             std::to_string(c.page + 1));
            } else {
                EXPECT_EQ(page.nextLink, "") << c.total << "/" << c.page;
            }
        }
    }
    UsptoConfig config;
    // 75 hits need a second list, so a link to it must be found in the application pages as well.
    config.applicationTotal = 75;
    const ResultPage app = ParseResultPage(UsptoPages::ResultPage(config, true, 1, "d=PG01"), true, 1, kHost);
    ASSERT_EQ(app.kind, ResultPage::Kind::List);
    EXPECT_EQ(app.hits[0].number, "20010000001");
    EXPECT_FALSE(app.nextLink.empty());
}

TEST(UsptoSearch, PatnRowsKeepTheirOwnNumbers) {
    UsptoConfig config;
    config.total = 5;
    // Only the third of five rows gets the different form, so a misread row would show up as a
    // wrong number between correct neighbours.
    config.patnRows = {3};
    const ResultPage page = ParseResultPage(UsptoPages::ResultPage(config, false, 1, "x=1"), false, 1, kHost);
    ASSERT_EQ(page.kind, ResultPage::Kind::List) << page.errorCode;
    ASSERT_EQ(page.hits.size(), 5u);
    // i counts from 0 and GrantNumber from 1, hence the i + 1.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(page.hits[static_cast<size_t>(i)].number, UsptoPages::GrantNumber(i + 1));
}

TEST(UsptoSearch, BrokenResultPagesGiveTheirNumbers) {
    UsptoConfig config;
    config.total = 137;
    // Page 2 of 137 is used because it has everything the cases damage: hits 51 to 100, a previous
    // link and a next link.
    const std::string good = UsptoPages::ResultPage(config, false, 2, "x=1");
    // `good` with the first `times` occurrences of `from` replaced.
    auto replaced = [&](const std::string& from, const std::string& to, int times = 1) {
        std::string html = good;
        size_t at = 0;
        for (int i = 0; i < times; ++i) {
            at = html.find(from, at);
            // Fails when the mark is not in the page at all. Without this check the case would go
            // on with an undamaged page and report a misleading result.
            EXPECT_NE(at, std::string::npos) << from;
            if (at == std::string::npos)
                break;
            html.replace(at, from.size(), to);
            // Continues behind the inserted text, so a replacement that contains the searched text
            // is not replaced again.
            at += to.size();
        }
        return html;
    };
    // code is the expected error number; 0 stands for the kind NoHitLine instead of an error. The
    // number checks depend on the values around them: last = 50 is below first = 51, and total =
    // 99 is below last = 100.
    struct Case {
        const char* name;
        std::string html;
        int page;
        int code;
    } cases[] = {
        {"no table head", replaced("<TD>PAT. NO.</TD>", "<TD>NO.</TD>"), 2, 507},
        {"no table end", replaced("</TABLE>", "</TBL>"), 2, 508},
        {"row without its anchors", replaced("<TD valign=top><A  HREF=", "<TD valign=top><B>", 2), 2, 513},
        // A list without its hit line ends the reading with no number.
        {"no hit line", replaced("<BR><I>Hits <strong>", "<BR><I>Hits "), 2, 0},
        {"first hit not a number", replaced("<strong>51</strong>", "<strong>x</strong>"), 2, 518},
        {"first hit zero", replaced("<strong>51</strong>", "<strong>0</strong>"), 2, 518},
        {"last below first", replaced("<strong>100</strong>", "<strong>50</strong>"), 2, 520},
        {"total below last", replaced("<strong>137</strong>", "<strong>99</strong>"), 2, 522},
        {"no hit line end", replaced("</strong></I><p>", "</strong></I>"), 2, 0},
        {"later page without the previous link", replaced("[PREV_LIST]></A><A HREF=", "[PREV]></A><A HREF="),
         2, 525},
    };
    for (const auto& c : cases) {
        const ResultPage page = ParseResultPage(c.html, false, c.page, kHost);
        EXPECT_EQ(page.kind, c.code ? ResultPage::Kind::Error : ResultPage::Kind::NoHitLine) << c.name;
        EXPECT_EQ(page.errorCode, c.code) << c.name;
        // Rows read before the fault was found must not be handed out, or a caller could show half
        // a list.
        EXPECT_TRUE(page.hits.empty()) << c.name;
    }
    // A next-list link that would leave the host is not followed, but the page read whole keeps
    // its hits: there is simply no next list.
    for (const char* link : {"@evil.example/netacgi", "//evil.example/netacgi", "/net\\acgi"}) {
        // The link is put directly behind the host. A leading '@' would turn that host into a user
        // name, and "//" would begin another host name.
        const ResultPage page = ParseResultPage(
            replaced("[PREV_LIST]></A><A HREF=/netacgi", std::string("[PREV_LIST]></A><A HREF=") + link),
            false, 2, kHost);
        ASSERT_EQ(page.kind, ResultPage::Kind::List) << link << " " << page.errorCode;
        EXPECT_EQ(page.hits.size(), 50u) << link;
        EXPECT_EQ(page.first, 51) << link;
        EXPECT_EQ(page.hits.front().number, UsptoPages::GrantNumber(51)) << link;
        // lastPage comes from the numbers and nextLink from the link, so both can say there is
        // nothing to follow for different reasons. Code that wants to go on must look at nextLink.
        EXPECT_FALSE(page.lastPage) << link;
        EXPECT_EQ(page.nextLink, "") << link;
    }
    // First page: the link starts at the first search link of the page.
    const std::string first = UsptoPages::ResultPage(config, false, 1, "x=1");
    // Each search link is replaced, not just the first, since the reader would otherwise start at
    // a later one. The loop ends because the 26 characters removed do not come back in the
    // replacement.
    std::string noLink = first;
    for (size_t at; (at = noLink.find("/netacgi/nph-Parser?Sect1=")) != std::string::npos;)
        noLink.replace(at, 26, "/cgi/x?");
    EXPECT_EQ(ParseResultPage(noLink, false, 1, kHost).errorCode, 523);
    // Here the start of the link stays and the image tag that closes it is removed, which gives
    // the next number, 524, instead of 523.
    std::string noTag = first;
    for (size_t at; (at = noTag.find("><IMG ALIGN=")) != std::string::npos;)
        noTag.replace(at, 12, "><SPAN ");
    EXPECT_EQ(ParseResultPage(noTag, false, 1, kHost).errorCode, 524);
}

TEST(UsptoSearch, AnswersForOneDocumentAndRefusals) {
    officesim::UsptoDocument doc;
    // number and title are compared only for OneDocument; kind, message and code are compared in
    // each case.
    struct Case {
        const char* name;
        std::string html;
        ResultPage::Kind kind;
        const char* number;
        const char* title;
        // The diagnostic answer is passed on without its full stop. Both the user limit and a
        // plain "Sorry" give one fixed text, whatever else the page says: "Sorry, closed." also
        // becomes "Maximum number of users has been reachedSorry".
        const char* message;
        // NoMatch carries 549 although it is not an Error, so kind has to be asked before the
        // number. The two faulty redirects differ: 501 is a target that leaves the host, 502 a
        // missing end mark, because </head> in small letters does not count as one.
        int code;
    } cases[] = {
        {"one hit", UsptoPages::TextPage("5146634", doc), ResultPage::Kind::OneDocument, "5146634",
         "Golf ball marking guide", "", 0},
        {"full text not available",
         [] {
             // A document without full text still counts as a hit. It keeps its number and gets
             // the fixed title kNoFullTextTitle.
             officesim::UsptoDocument d;
             d.fullText = false;
             return UsptoPages::TextPage("4123456", d);
         }(),
         ResultPage::Kind::OneDocument, "4123456", kNoFullTextTitle, "", 0},
        {"no match", "<html>No patents have matched your query.</html>", ResultPage::Kind::NoMatch, "", "",
         "", 549},
        {"no application match", "<html>No application publications have matched your query</html>",
         ResultPage::Kind::NoMatch, "", "", "", 549},
        {"diagnostic", "<p>A diagnostic message was mailed to the appropriate personel.</p>",
         ResultPage::Kind::ServerMessage, "", "",
         "A diagnostic message was mailed to the appropriate personel", 0},
        {"maximum users", "<p>Maximum number of users has been reached.</p>", ResultPage::Kind::ServerMessage,
         "", "", "Maximum number of users has been reachedSorry", 0},
        {"sorry without a table", "<p>Sorry, closed.</p>", ResultPage::Kind::ServerMessage, "", "",
         "Maximum number of users has been reachedSorry", 0},
        {"redirect off the host",
         "<HEAD><TITLE>Single Document</TITLE><META CONTENT=\"1;URL=@evil/x\"></HEAD>",
         ResultPage::Kind::Error, "", "", "", 501},
        {"redirect without its end", "<HEAD><TITLE>Single Document</TITLE><META CONTENT=\"1;URL=/x\"></head>",
         ResultPage::Kind::Error, "", "", "", 502},
        {"one hit without a title", "<TITLE>United States Patent: 1</TITLE>[Image]", ResultPage::Kind::Error,
         "", "", "", 503},
    };
    for (const auto& c : cases) {
        const ResultPage page = ParseResultPage(c.html, false, 1, kHost);
        EXPECT_EQ(page.kind, c.kind) << c.name;
        EXPECT_EQ(page.errorCode, c.code) << c.name;
        EXPECT_EQ(page.message, c.message) << c.name;
        if (c.kind == ResultPage::Kind::OneDocument) {
            // Asserted before hits[0] is used, because a wrong kind of page could leave the list
            // empty.
            ASSERT_EQ(page.hits.size(), 1u) << c.name;
            EXPECT_EQ(page.hits[0].number, c.number);
            EXPECT_EQ(page.hits[0].title, c.title);
            EXPECT_EQ(page.total, 1);
        }
    }
    // "Sorry" inside a result list is only a word of a title.
    UsptoConfig config;
    config.total = 3;
    std::string list = UsptoPages::ResultPage(config, false, 1, "x=1");
    // The 18 characters are the full title of the second of three hits, so the list around it
    // stays whole.
    list.replace(list.find("Golf ball number 2"), 18, "Sorry golf ball");
    EXPECT_EQ(ParseResultPage(list, false, 1, kHost).kind, ResultPage::Kind::List);

    // The blank after "URL=" belongs to the case: it must not end up between the host and the
    // path.
    const ResultPage redirect = ParseResultPage("<HEAD><TITLE>Single Document</TITLE><META CONTENT=\"1;URL= "
                                                "/netacgi/nph-Parser?s1=5146634.PN.\"></HEAD>",
                                                false, 1, kHost);
    EXPECT_EQ(redirect.kind, ResultPage::Kind::Redirect);
    EXPECT_EQ(redirect.redirectUrl, kHost + "/netacgi/nph-Parser?s1=5146634.PN.");
}

TEST(UsptoSearch, SingleDocumentPages) {
    officesim::UsptoDocument doc;
    // Tags in a title are removed. The closing pair leaves a blank that joins the one already in
    // the text, and blanks are not merged, so two remain in "Golf  ball".
    doc.title = "<B><I>Golf</I></B> ball";
    ResultPage page = ParseSingleDocument(UsptoPages::TextPage("5146634", doc));
    ASSERT_EQ(page.kind, ResultPage::Kind::OneDocument);
    EXPECT_EQ(page.hits[0].title, "Golf  ball");
    EXPECT_EQ(page.hits[0].number, "5146634");

    // The same sentence that makes ParseResultPage answer NoMatch gives ServerMessage with
    // notFound set here. NoMatch from this reader means something else, a page it does not
    // recognise, as the last check shows.
    page = ParseSingleDocument("<html>No patents have matched your query</html>");
    EXPECT_EQ(page.kind, ResultPage::Kind::ServerMessage);
    EXPECT_TRUE(page.notFound);
    EXPECT_EQ(ParseSingleDocument("[Image]<font size=\"+1\">x</font><BR>").errorCode, 529);
    EXPECT_EQ(ParseSingleDocument("<html>nothing</html>").kind, ResultPage::Kind::NoMatch);
}

TEST(UsptoSearch, TypedNumbers) {
    // Type 0 means nothing is chosen, and that is reported for an otherwise good number. An
    // application needs eleven digits and a plausible year: "2001000001" has ten, and
    // "19990000001" has eleven but begins with 1999. Only a capital letter in front gets the
    // advice about the class code; "d123" gets the general message.
    struct Case {
        int type;
        const char* typed;
        const char* number;
        const char* message;
    } cases[] = {
        {2, "5,146,634", "5146634", ""},
        {2, " 5146634 ", "5146634", ""},
        {3, "123,456", "D123456", ""},
        {5, "12300", "RE12300", ""},
        {1, "20010000001", "20010000001", ""},
        {0, "5146634", "", "Please Select the Patent Type"},
        {2, "", "", "Please Enter the Patent Number"},
        {2, "   ", "", "Please Enter the Patent Number"},
        {2, "D123", "", "Please DO NOT Enter the Class Code. Choose from the List instead"},
        {2, "d123", "", "Incorrect Patent Number. Please check the Patent Type..."},
        {2, "../x", "", "Incorrect Patent Number. Please check the Patent Type..."},
        {2, "51466341234", "", "Incorrect Patent Number. Please check the Patent Type..."},
        {1, "2001000001", "", "Incorrect Patent Number. Please check the Patent Type..."},
        {1, "19990000001", "", "Incorrect Patent Number. Please check the Patent Type..."},
    };
    for (const auto& c : cases) {
        std::string number, message;
        // The function must return true exactly when the case expects no message.
        EXPECT_EQ(CheckTypedNumber(c.type, c.typed, number, message), std::string(c.message).empty())
            << c.typed;
        // Compared for refused input too: number stays empty then, so a caller cannot go on with a
        // half-checked one.
        EXPECT_EQ(number, c.number) << c.typed;
        if (*c.message) {
            // Looked at after a refusal only; what message holds after a success is left open
            // here.
            EXPECT_EQ(message, c.message) << c.typed;
        }
    }
}

TEST(UsptoSearch, DocumentNamesAreNumbersOnly) {
    // An empty result means refused. Commas are dropped, but other foreign characters spoil the
    // whole name instead of being cut off: "5146634/.." gives "" and not "5146634".
    const std::pair<const char*, const char*> cases[] = {
        {"5,146,634", "5146634"},
        {"RE12300", "RE12300"},
        {"20010000001", "20010000001"},
        {"../x", ""},
        {"5146634/..", ""},
        {"", ""},
        {"X1", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(DocumentName(in), out) << in;
}

TEST(UsptoLists, FieldListsAndHintsFollowDatabaseAndYears) {
    // The first argument chooses the database: 0 for granted patents, 1 for applications.
    EXPECT_EQ(YearsItems(0),
              (std::vector<std::string>{"1976 to present", "1790 to present", "1790 to 1975"}));
    EXPECT_EQ(YearsItems(1), std::vector<std::string>{"2001-Present"});
    // The two ranges that reach the present share the full list; only position 2, 1790 to 1975,
    // has the short one.
    EXPECT_EQ(FieldItems(0, 0).size(), 31u);
    EXPECT_EQ(FieldItems(0, 1).size(), 31u);
    EXPECT_EQ(FieldItems(0, 2), (std::vector<std::string>{"Select PN or CCL Only", "Patent Number",
                                                          "Current US Classification"}));
    EXPECT_EQ(FieldItems(1, 0).size(), 25u);
    // A position has a meaning only together with its list: position 1 is the title in the first
    // range but the patent number in 1790 to 1975. Positions 31, one past the last of the 31
    // fields, and -1 lie outside the list and must give an empty hint.
    struct Case {
        int database, years, position;
        const char* hint;
    } cases[] = {
        {0, 0, 0, ""},
        {0, 0, 1, "Ex: Golf ball marking guide "},
        {0, 0, 4, "Ex: 5,146,634 OR 5146634 "},
        {0, 1, 8, "last-first-initial(Doe-John-E) or an Entity(Microsoft)"},
        {0, 0, 16, "last-first-initial(Doe-John-E) or Doe-$,Doe-J$"},
        {0, 0, 30, "Ex: golf"},
        {0, 0, 31, ""},
        {0, 2, 1, "Ex: 5,146,634 OR 5146634 "},
        {0, 2, 2, "Ex: G06T015/00, no spaces"},
        {1, 0, 4, "Ex: 20010000001"},
        {1, 0, 7, "last-first-initial(Doe-John-E)"},
        {1, 0, 22, "Ex: B1"},
        {1, 0, 23, "single-digit number for the type of patent.ex:4=Design"},
        {1, 0, -1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FieldHint(c.database, c.years, c.position), c.hint)
            << c.database << "/" << c.years << "/" << c.position;
}

// A page cut off anywhere (a connection that closed early) is read as an error or as what it
// still holds, never past its end.
TEST(UsptoSearch, PagesCutAnywhereAreReadSafely) {
    UsptoConfig config;
    config.total = 137;
    // Rows are numbered over all lists, so 52 is the second row of page 2, and the cuts also fall
    // inside a row of the different form.
    config.patnRows = {52};
    const std::string list = UsptoPages::ResultPage(config, false, 2, "x=1&TERM1=&quot;a+b&quot;");
    // Runs from the empty page up to and including the complete one, so a cut falls behind each
    // single character.
    for (size_t n = 0; n <= list.size(); ++n) {
        // The cut is a view into the full text, with no terminator at its end; the reader has to
        // keep to the length it is given.
        const ResultPage page = ParseResultPage(std::string_view(list).substr(0, n), false, 2, kHost);
        if (page.kind == ResultPage::Kind::List) {
            // A cut list may hold fewer rows than its hit line promises, but never more.
            EXPECT_LE(page.hits.size(), static_cast<size_t>(page.last - page.first + 1));
        } else {
            // No other kind is accepted, NoHitLine included, so a cut page cannot pass for a list
            // that merely lacks its numbers. This holds for the empty page as well.
            EXPECT_EQ(page.kind, ResultPage::Kind::Error) << n;
            EXPECT_GE(page.errorCode, 507) << n;
        }
    }
    officesim::UsptoDocument doc;
    doc.title = "<B><I>Golf</I></B>";
    const std::string text = UsptoPages::TextPage("5146634", doc);
    // The results are ignored on purpose: each cut of a document page only has to be read to the
    // end by both readers without a crash or an exception.
    for (size_t n = 0; n <= text.size(); ++n) {
        (void)ParseSingleDocument(std::string_view(text).substr(0, n));
        (void)ParseResultPage(std::string_view(text).substr(0, n), false, 1, kHost);
    }
}
