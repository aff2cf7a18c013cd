/*
 * Tables of small cases pin the status texts, reports, address checks and cache file names that
 * the viewer derives from plain values. Where a text depends on a running job, the test fills a
 * ViewRuns through Runs(), sets the flags of the row, and passes it on with a TransferKind that
 * selects the family of wording. Saving and printing carry counters of their own, so the number
 * inside an expected text also proves which counter or page was picked. A null expected text
 * stands for an empty optional.
 */
#include "viewercontrol/TransferTexts.h"

#include <gtest/gtest.h>

using namespace viewer;

namespace {

// The counters 7 and 9 occur nowhere as a current page in these tables, so "Page 9-1234.." can
// only have come from the print counter. No run flag is set here; callers do that afterwards.
ViewRuns Runs(int current, int count) {
    ViewRuns r;
    r.currentPage = current;
    r.pageCount = count;
    r.saveCounter = 7;
    r.printCounter = 9;
    return r;
}

} // namespace

TEST(TransferTexts, ProgressTextsByCaseAndRun) {
    struct Case {
        int code;
        TransferKind kind;
        bool saving, printing;
        int current;
        const char* expected; // nullptr: no text
    };
    // The flags are positional. The first is set for uspto, pair and index alike, the second for
    // pair alone, and the third is off for index alone. A PAIR transfer is therefore also a USPTO
    // one, and code that tests the first flag catches both.
    const TransferKind plain{false, false, true}, uspto{true, false, true}, pair{true, true, true},
        index{true, false, false};
    // The kind is decided before the run: a plain download reads "Reading-->1234" even while
    // saving. For uspto, saving or printing replaces page 3 with 7 or 9. Only the uspto reading
    // texts add the page count, as in "Read 2/12-1234"; pair gives "Read 3-1234". A request for
    // page 1, or for an index at page 5, names no page.
    const Case cases[] = {
        {kConnecting, plain, false, false, 1, "Connecting...."},
        {kRedirecting, uspto, false, false, 1, "Redirecting"},
        {kDownloading, plain, true, false, 1, "Reading-->1234"},
        {kDownloading, uspto, true, false, 3, "Saving 7-1234.."},
        {kDownloading, uspto, false, true, 3, "Page 9-1234.."},
        {kDownloading, pair, false, false, 3, "Read 3-1234"},
        {kDownloading, uspto, false, false, 2, "Read 2/12-1234"},
        {kSendingRequest, uspto, true, false, 3, "Requesting 7...."},
        {kSendingRequest, uspto, false, true, 3, "Requesting 9...."},
        {kSendingRequest, index, false, false, 5, "Please Wait.."},
        {kSendingRequest, uspto, false, false, 1, "Please Wait.."},
        {kSendingRequest, pair, false, false, 4, "Request 4"},
        {kSendingRequest, uspto, false, false, 4, "Request 4/12"},
        {kBeginDownload, uspto, false, false, 1, nullptr},
        {kMimeType, uspto, false, false, 1, nullptr},
        {kCacheFileName, uspto, false, false, 1, nullptr},
    };
    for (const Case& c : cases) {
        ViewRuns runs = Runs(c.current, 12);
        runs.saving = c.saving;
        runs.printing = c.printing;
        const auto text = ProgressText(c.code, runs, c.kind, 1234);
        if (c.expected)
            EXPECT_EQ(text.value_or("<none>"), c.expected) << c.code;
        else
            EXPECT_FALSE(text) << c.code;
    }
}

TEST(TransferTexts, EndOfTransferTexts) {
    struct Case {
        const char* name;
        TransferKind kind;
        bool saving, printing, lastPage, sectionStatus, aborted;
        int current, fedPages;
        const char* expected;
    };
    const TransferKind plain{false, false, true}, uspto{true, false, true}, pair{true, true, true};
    // Rows with several flags fix the precedence: saving, printing and last page together give
    // "Saved: 7", and an abort outranks the running save or print. In "Page 1/3" the 3 is
    // fedPages, not the page count of 12. PAIR has its own wording and leaves the number out of
    // its abort text even while saving.
    const Case cases[] = {
        {"single plain page writes nothing", plain, false, false, false, false, false, 1, 1, nullptr},
        {"multi-page document", plain, false, false, false, false, false, 1, 3, "Page 1/3"},
        {"front page", uspto, false, false, false, false, false, 1, 1, "FRONT PAGE"},
        {"plain USPTO page", uspto, false, false, false, false, false, 5, 1, "Page 5"},
        {"last page", uspto, false, false, true, false, false, 12, 1, "LAST PAGE"},
        {"last page while saving and printing", uspto, true, true, true, false, false, 12, 1, "Saved: 7"},
        {"saving", uspto, true, false, false, false, false, 1, 1, "Saved: 7"},
        {"printing", uspto, false, true, false, false, false, 1, 1, "Printing  9"},
        {"section", uspto, false, false, false, true, false, 4, 1, "Claims - 4"},
        {"aborted reading", uspto, false, false, false, false, true, 4, 1, "Aborted"},
        {"aborted saving", uspto, true, false, false, false, true, 4, 1, "Aborted-Page 7"},
        {"aborted printing", uspto, false, true, false, false, true, 4, 1, "Aborted-Page 9"},
        {"PAIR last page", pair, false, false, true, false, false, 4, 1, "LASTPAGE"},
        {"PAIR page", pair, false, false, false, false, false, 4, 1, "Page 4"},
        {"PAIR aborted", pair, true, false, false, false, true, 4, 1, "Aborted"},
    };
    for (const Case& c : cases) {
        ViewRuns runs = Runs(c.current, 12);
        runs.saving = c.saving;
        runs.printing = c.printing;
        runs.lastPage = c.lastPage;
        runs.sectionStatus = c.sectionStatus;
        // The title is set for every row, so it is sectionStatus alone that decides whether
        // "Claims - 4" appears.
        runs.sectionTitle = "Claims";
        const auto text = EndOfTransferText(runs, c.kind, c.fedPages, c.aborted);
        if (c.expected)
            EXPECT_EQ(text.value_or("<none>"), c.expected) << c.name;
        else
            EXPECT_FALSE(text) << c.name;
    }
}

TEST(TransferTexts, AbortReportsNameTheRunAndItsPage) {
    struct Case {
        bool saving, printing, playback;
        const char* heading;
        const char* shortLine;
        const char* pageLine;
    };
    // The last row, with no flag set, is the fallback: it counts as reading. Playback and reading
    // both report the current page 3, while saving and printing report their counters.
    const Case cases[] = {
        {true, false, false, "SAVING ABORTED", "Saving aborted", "Page 7"},
        {false, true, false, "PRINTING ABORTED", "Printing aborted", "Page 9"},
        {false, false, true, "PLAYBACK ABORTED", "PlayBack aborted", "Page 3"},
        {false, false, false, "READING ABORTED", "Reading aborted", "Page 3"},
    };
    for (const Case& c : cases) {
        ViewRuns runs = Runs(3, 12);
        runs.saving = c.saving, runs.printing = c.printing, runs.playback = c.playback;
        const TransferReport r = AbortReport(runs);
        EXPECT_EQ(r.heading, c.heading);
        EXPECT_EQ(r.shortLine, c.shortLine);
        EXPECT_EQ(r.pageLine, c.pageLine);
        EXPECT_EQ(r.reason, "Reason: USER ABORT");
    }
}

TEST(TransferTexts, NetworkErrorExplainsOnlyUsptoPages) {
    ViewRuns runs = Runs(3, 12);
    // A plain document still gets the heading and the short line, but its explanation and page
    // line stay empty. The double space in the heading and the trailing space in the short line
    // belong to the expected text.
    const TransferReport plain = NetworkErrorReport(runs, {false, false, true});
    EXPECT_EQ(plain.heading, "NETWORK  ERROR");
    EXPECT_EQ(plain.shortLine, "HTTP_STATUS_REQUEST_TIMEOUT ");
    EXPECT_EQ(plain.explanation, "");
    EXPECT_EQ(plain.pageLine, "");
    const TransferReport reading = NetworkErrorReport(runs, {true, false, true});
    EXPECT_EQ(reading.pageLine, "Page 3");
    EXPECT_NE(reading.explanation.find("Arrow Buttons"), std::string::npos);
    // The same runs object is reused, so this one flag is what moves the page line from 3 to 7 and
    // changes the explanation. Only a key phrase of the explanation is searched for, which leaves
    // the rest of its wording free.
    runs.saving = true;
    EXPECT_NE(NetworkErrorReport(runs, {true, true, true}).explanation.find("Save Process"),
              std::string::npos);
    EXPECT_EQ(NetworkErrorReport(runs, {true, true, true}).pageLine, "Page 7");
}

TEST(TransferTexts, HitCountRunsFromOneTo998) {
    // The count wraps after 998, and a value outside the range, such as 999 or -5, restarts at 1
    // instead of being carried on.
    const std::pair<int, int> cases[] = {{0, 1}, {1, 2}, {997, 998}, {998, 1}, {999, 1}, {-5, 1}};
    for (const auto& [count, next] : cases)
        EXPECT_EQ(NextHitCount(count), next) << count;
}

TEST(TransferTexts, PairAndUsptoRecognition) {
    // "pair" has to be a whole host label or path segment, in either letter case. "repair" and
    // "airpair" merely contain it, and a query value does not count. The first row matches through
    // the portal host given as the second argument.
    const std::pair<const char*, bool> pair[] = {
        {"http://portal.uspto.gov/external/x?pageno%3D1", true},
        {"http://pair.example.org/doc.tif", true},
        {"http://host/pair/page.tif", true},
        {"http://host/PAIR", true},
        {"http://host/repair.tif", false},
        {"http://repair.example.org/doc.tif", false},
        {"http://host/doc.tif?mode=pair", false},
        {"http://airpair.example/x", false},
    };
    for (const auto& [address, expected] : pair)
        EXPECT_EQ(IsPairAddress(address, "portal.uspto.gov"), expected) << address;

    // Each accepted call carries one sign only: the host, the .DImg page in the first address, or
    // ImgFormat in the second address. The last call has none of them.
    EXPECT_TRUE(IsUsptoImageAddress("http://patimg1.uspto.gov/x", "", "uspto.gov"));
    EXPECT_TRUE(IsUsptoImageAddress("http://127.0.0.1:5/.DImg?Docid=US1", "", "uspto.gov"));
    EXPECT_TRUE(IsUsptoImageAddress("http://h/x", "http://h/y?ImgFormat=tif", "uspto.gov"));
    EXPECT_FALSE(IsUsptoImageAddress("http://h/doc.tif", "http://h/doc.tif", "uspto.gov"));
}

TEST(TransferTexts, CacheFileNamesStayInTheirFolder) {
    // The name comes from what follows the last slash, with characters such as %, ?, = and $
    // dropped and leading dots removed. "%2F" is not decoded, so "..%2F..%2Fetc" becomes
    // "2F..2Fetc" and no separator can appear. If nothing is left, or there is no path, the name
    // is "document". The query is kept, which gives different pages of one patent different names.
    const std::pair<const char*, const char*> cases[] = {
        {"http://h/files/page.tif", "page.tif"},
        {"http://h/a/..%2F..%2Fetc%2Fpasswd", "2F..2Fetc2Fpasswd"},
        {"http://h/../..", "document"},
        {"http://h/", "document"},
        {"http://h", "document"},
        {"http://h/.DImg?Docid=US7654321&PageNum=2", "DImgDocidUS7654321PageNum2"},
        {"http://h/we ird$name;.tif", "weirdname.tif"},
    };
    for (const auto& [address, name] : cases)
        EXPECT_EQ(CacheFileNameFor(address), name) << address;
    EXPECT_LE(CacheFileNameFor("http://h/" + std::string(500, 'a')).size(), 100u);
}
