/*
 * Feeds sample result pages from four patent offices through the page-rewriting methods of
 * CDownloadDataPath and compares each outcome with a complete expected page. A table row names the
 * office, the database number and the page; a helper loads these into a new object, calls the
 * method for that office and hands back the rewritten text. The same helper checks that the
 * object's byte buffer agrees with its text, so each page is tested twice. Long pages of no-print
 * rows are built by one generator and their expected results by a second one, and the two must
 * keep the same numbering and kept rows.
 */
#include "shell/CDownloadDataPath.h"

#include <gtest/gtest.h>

namespace {

enum class Office { Uspto, Cipo, Epo, Depatis };

// The table fills this by position, so the field order must match its initialisers.
struct Case {
    const char* name;
    Office office;
    // Chooses the rules as well as the host. For USPTO, 0 gives links the granted host and 1 the
    // applications host; for EPO, 0 is worldwide and 1 is EP/WIPO.
    int database; // USPTO or EPO database
    std::string page;
    // The whole page after rewriting, so text that was cut or kept by mistake shows up even far
    // from the markers.
    std::string expected;
};

std::string Clean(const Case& c) {
    // A new object for each case keeps members set for one page from reaching the next.
    CDownloadDataPath d;
    d.m_strUsptoGrantHost = "patft.example";
    d.m_strUsptoApplicationHost = "appft.example";
    d.m_strCipoHost = "cipo.example";
    d.m_strDepatisHost = "depatis.example";
    // Both database members get the same number; the office of the case decides which rewriting
    // method then runs.
    d.m_nUsptoDatabase = c.database;
    d.m_nEpoDatabase = c.database;
    // The methods take no arguments and rewrite this member in place, so it must be filled before
    // the switch.
    d.m_strText = c.page;
    // There is no default: an office added to the enum without a branch here would have its page
    // returned as it came.
    switch (c.office) {
    case Office::Uspto:
        d.FixHtml_USPTO();
        break;
    case Office::Cipo:
        d.FixHtml_CIPO();
        break;
    case Office::Epo:
        d.FixHtml_EPO();
        break;
    case Office::Depatis:
        d.FixHtml_DEPATIS();
        break;
    }
    // The bytes a file-mode transfer writes are exactly the rewritten text.
    EXPECT_EQ(std::string(d.m_pData, d.m_nDataLength), d.m_strText);
    // The check above is an EXPECT, so the text is still returned and compared after a mismatch.
    // An ASSERT would not compile in a function that returns a value.
    return d.m_strText;
}

// Rows n1 and n2 share one marker, which separates the two EPO modes: worldwide empties both,
// EP/WIPO only n1. Row n3 has a marker without valign and is emptied in both. The span is cut only
// for worldwide, the div cell only for EP/WIPO.
const std::string kEpoPage =
    "<html><body class=\"x\"><form>nav</form><h2>Title</h2><table>hdr</table>"
    "<table><tr valign=\"top\" class=\"noPrint\"><td>n1</td></tr><tr><td>keep</td></tr>"
    "<tr valign=\"top\" class=\"noPrint\"><td>n2</td></tr></table>"
    "<span style=\"float:right\"><a>print</a></span>"
    "<tr class=\"noPrint\"><td>n3</td></tr><td><div>x</div></td></html>";

// Must stay above the table, whose initialisers read it while globals are being set up in order of
// definition.
const std::string kNoPrintRow = "<tr valign=\"top\" class=\"noPrint\">";

// Worldwide no-print rows of the text "<td>r<i></td>", or with `bare` "r<i>" (too short to be
// told apart by its pieces), i from `first` in three digits, each followed by a row that stays. Pages
// with more than a few such rows are cut in one pass over the rows.
std::string NoPrintRows(int first, int count, bool bare = false) {
    // Several cases put ten or twelve of these rows before an unusual one, so that it is met on a
    // page with many rows.
    std::string rows;
    for (int i = first; i < first + count; ++i) {
        const std::string number = std::to_string(i);
        // Padding stops one row's text from being part of another's: a bare "r1" would also be cut
        // out of "r12" and leave "2". Numbers must stay below 1000, since the unsigned subtraction
        // would wrap with four digits.
        const std::string text = "r" + std::string(3 - number.size(), '0') + number;
        // Row 7 holds "<td>r007</td>" and is followed by a row reading "k7". A cut that ran past
        // its own end marker would take that kept row with it.
        rows += kNoPrintRow + (bare ? text : "<td>" + text + "</td>") + "</tr><tr><td>k" + std::to_string(i) +
                "</td></tr>";
    }
    return rows;
}

// The rows of NoPrintRows once cut, each cut row reading `cut`.
std::string CutRows(int first, int count, const std::string& cut = kNoPrintRow + "</tr>") {
    // The default leaves both markers with nothing between them. One case passes "<tr valign=r>"
    // instead: its last span, "top" in quotes up to "</t", is also removed from each row emptied
    // earlier.
    std::string rows;
    for (int i = first; i < first + count; ++i)
        rows += cut + "<tr><td>k" + std::to_string(i) + "</td></tr>";
    return rows;
}

// A cut takes the text between a start and an end marker, leaves both markers, and removes that
// same text wherever else it stands. With "abab" cut, "ababab" becomes "ab": matches are taken
// left to right and the remainder is not searched again. Order matters across cuts: removing "Z"
// turns "cZlass" into "class", which completes a new row marker, so the "W" behind it is cut as
// well.
const Case kCases[] = {
    {"uspto granted: relative links get the host, absolute ones stay", Office::Uspto, 0,
     "<a href=\"/netacgi/nph-Parser?x\">n</a><img src=\"/netaicon/PTO/h.gif\">"
     "<a href=\"/netahtml/search.htm\">s</a><a href=\"http://patft.example/netahtml/x\">abs</a>"
     "<a href='/netacgi/q'>single</a><a href=/netahtml/bare.htm>bare</a>"
     "<a href=\"https://other.example/netacgi/y\">other</a><a href=\"/docs/netahtml/z\">deeper</a>",
     "<a href=\"http://patft.example/netacgi/nph-Parser?x\">n</a>"
     "<img src=\"http://patft.example/netaicon/PTO/h.gif\">"
     "<a href=\"http://patft.example/netahtml/search.htm\">s</a>"
     "<a href=\"http://patft.example/netahtml/x\">abs</a>"
     "<a href='http://patft.example/netacgi/q'>single</a>"
     "<a href=http://patft.example/netahtml/bare.htm>bare</a>"
     "<a href=\"https://other.example/netacgi/y\">other</a><a href=\"/docs/netahtml/z\">deeper</a>"},
    {"uspto granted: a page of absolute links is left as it is", Office::Uspto, 0,
     "<a href=\"http://patft.example/netacgi/a\">a</a><img src=\"http://patft.example/netaicon/PTO/i.gif\">",
     "<a href=\"http://patft.example/netacgi/a\">a</a><img src=\"http://patft.example/netaicon/PTO/i.gif\">"},
    {"uspto applications", Office::Uspto, 1,
     "<img src=\"/netaicon1/PTO/h.gif\"><a href=\"/netahtml/PTO/search.htm\">s</a><a "
     "href=\"/netacgi/nph\">n</a><a href=\"http://appft.example/netahtml/PTO/x\">abs</a>",
     "<img src=\"http://appft.example/netaicon1/PTO/h.gif\">"
     "<a href=\"http://appft.example/netahtml/PTO/search.htm\">s</a><a href=\"/netacgi/nph\">n</a>"
     "<a href=\"http://appft.example/netahtml/PTO/x\">abs</a>"},
    {"cipo: links absolute, head and image view cut everywhere", Office::Cipo, 0,
     "<html><head><META NAME=\"x\" CONTENT=\"y\"><title>T</title><!--  MAIN CONTENT -->"
     "<img src=\"/i.gif\"><a href=\"/a\">A</a><A HREF=\"/b\">B</A><script src=\"/s.js\"></script>"
     "<P><A NAME=\"imageview\"><div>images</div><!-- FOOTER --><p>foot</p><div>images</div></html>",
     "<html><head><META NAME<!--  MAIN CONTENT -->"
     "<img src=\"http://cipo.example/i.gif\"><a href=\"http://cipo.example/a\">A</a>"
     "<A HREF=\"http://cipo.example/b\">B</A><script src=\"http://cipo.example/s.js\"></script>"
     "<P><A NAME=\"imageview\"><!-- FOOTER --><p>foot</p></html>"},
    {"cipo without <META NAME keeps its head", Office::Cipo, 0,
     "<head><title>T</title><!--  MAIN CONTENT -->body", "<head><title>T</title><!--  MAIN CONTENT -->body"},
    {"cipo with the main-content marker before the first marker", Office::Cipo, 0,
     "<!--  MAIN CONTENT --><META NAME=\"a\">", "<!--  MAIN CONTENT --><META NAME=\"a\">"},
    {"epo worldwide: every no-print row", Office::Epo, 0, kEpoPage,
     "<html><body class</form><h2>Title</h2></table><table><tr valign=\"top\" class=\"noPrint\"></tr>"
     "<tr><td>keep</td></tr><tr valign=\"top\" class=\"noPrint\"></tr></table>"
     "<span style=\"float:right\"</a></span><tr class=\"noPrint\"></tr><td><div>x</div></td></html>"},
    {"epo ep/wipo: first no-print row only, and the div cell", Office::Epo, 1, kEpoPage,
     "<html><body class</form><h2>Title</h2></table><table><tr valign=\"top\" class=\"noPrint\"></tr>"
     "<tr><td>keep</td></tr><tr valign=\"top\" class=\"noPrint\"><td>n2</td></tr></table>"
     "<span style=\"float:right\"><a>print</a></span><tr class=\"noPrint\"></tr><td><div</div></td></html>"},
    {"epo without <body class keeps its beginning", Office::Epo, 0, "<body><form>x</form>",
     "<body><form>x</form>"},
    {"epo second marker only before the first", Office::Epo, 0, "</table><h2>x</h2>y", "</table><h2>x</h2>y"},
    {"epo worldwide rows with the same content", Office::Epo, 0,
     "<tr valign=\"top\" class=\"noPrint\">Q1</tr>Q1b<tr valign=\"top\" class=\"noPrint\">Q1</tr>"
     "<tr valign=\"top\" class=\"noPrint\">Q2</tr>",
     "<tr valign=\"top\" class=\"noPrint\"></tr>b<tr valign=\"top\" class=\"noPrint\"></tr>"
     "<tr valign=\"top\" class=\"noPrint\"></tr>"},
    {"epo worldwide: many rows, each cut in its own row", Office::Epo, 0,
     "<table>" + NoPrintRows(1, 12) + "</table>", "<table>" + CutRows(1, 12) + "</table>"},
    {"epo worldwide: a row's text that also stands outside the rows goes there too", Office::Epo, 0,
     "<p><td>r007</td>x</p>" + NoPrintRows(1, 12) + "<td>r003</td> ", "<p>x</p>" + CutRows(1, 12) + " "},
    // Past the first few such rows, short row texts are looked for in the page as a whole.
    {"epo worldwide: short row texts that also stand outside the rows go there too", Office::Epo, 0,
     "<p>r150x</p>" + NoPrintRows(1, 200, true) + "r180 ", "<p>x</p>" + CutRows(1, 200) + " "},
    // The last span stands nowhere in the page as it came, but across every row cut before it,
    // where a row marker meets an end marker.
    {"epo worldwide: a row's text that stands across the rows cut before it", Office::Epo, 0,
     NoPrintRows(1, 12) + kNoPrintRow + "\"top\" class=\"noPrint\"></t</tr>" + NoPrintRows(13, 2),
     CutRows(1, 12, "<tr valign=r>") + kNoPrintRow + "</tr>" + CutRows(13, 2)},
    // The last span, Yq, a row marker and "</t", stands across the row cut after "Yq" before it.
    {"epo worldwide: a row's text ending in a row marker that stands across a row cut before it", Office::Epo,
     0,
     NoPrintRows(1, 10) + "Yq" + kNoPrintRow + "j-unique</tr>" + NoPrintRows(11, 2) + kNoPrintRow + "Yq" +
         kNoPrintRow + "</t</tr>" + NoPrintRows(13, 1),
     CutRows(1, 10) + "r>" + CutRows(11, 2) + kNoPrintRow + "</tr>" + CutRows(13, 1)},
    {"epo worldwide: rows inside rows", Office::Epo, 0,
     NoPrintRows(1, 10) + kNoPrintRow + "a" + kNoPrintRow + "b</tr>" + kNoPrintRow + "a" + kNoPrintRow +
         "c</tr>" + NoPrintRows(11, 2),
     CutRows(1, 10) + kNoPrintRow + "</tr>" + kNoPrintRow + "</tr>" + CutRows(11, 2)},
    {"epo worldwide: a row marker that a cut joins is a row", Office::Epo, 0,
     NoPrintRows(1, 10) + kNoPrintRow + "Z</tr><tr valign=\"top\" cZlass=\"noPrint\">W</tr>W",
     CutRows(1, 10) + kNoPrintRow + "</tr>" + kNoPrintRow + "</tr>"},
    {"epo worldwide: rows from one without an end marker on stay", Office::Epo, 0,
     NoPrintRows(1, 10) + kNoPrintRow + "open" + kNoPrintRow + "x" + kNoPrintRow + "<td>r11",
     CutRows(1, 10) + kNoPrintRow + "open" + kNoPrintRow + "x" + kNoPrintRow + "<td>r11"},
    {"a span that overlaps itself is removed left to right", Office::Cipo, 0,
     "<META NAMEabab<!--  MAIN CONTENT -->ababab ababa aabab", "<META NAME<!--  MAIN CONTENT -->ab a a"},
    {"a span found after a false start inside it", Office::Cipo, 0,
     "<META NAMEaab<!--  MAIN CONTENT -->aaab aab aaaab", "<META NAME<!--  MAIN CONTENT -->a  aa"},
    {"a cut span is removed wherever it occurs, also inside other words", Office::Epo, 1,
     "<tr class=\"noPrint\">a</tr>", "<tr clss=\"noPrint\"></tr>"},
    {"depatis", Office::Depatis, 0,
     "<html><head><title>D</title><span>Content</span></head><body><img src=\"/logo.gif\">"
     "<a href=\"/doc?x=1\">doc</a><h3 class=\"t\">Heading</h3><p class=\"blaettern\">1 2 3<!-- End Main -->"
     "</body></html>",
     "<html></head><body><img src=\"http://depatis.example/logo.gif\"><a "
     "href=\"http://depatis.example/doc?x=1\">"
     "doc</a><h3</h3><p class=\"blaettern\"><!-- End Main --></body></html>"},
    {"depatis empty span stays", Office::Depatis, 0, "<h3</h3>", "<h3</h3>"},
};

} // namespace

TEST(FixHtml, RewritesEachOfficePage) {
    for (const auto& c : kCases) {
        // Adds the case name to failures from the buffer check inside the helper as well as from
        // the comparison below.
        SCOPED_TRACE(c.name);
        // A mismatch does not end the loop, so one run reports every failing case.
        EXPECT_EQ(Clean(c), c.expected);
    }
}
