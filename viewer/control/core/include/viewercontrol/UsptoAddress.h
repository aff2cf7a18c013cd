// Addresses of the USPTO image server as the control reads and builds them: the image page it
// was given, the pages, index and section pages it asks for, and the page and application
// information in the addresses of PAIR pages; and the reading of index pages.
//
// Values read from an address become parts of new addresses and file names, so they are
// checked: a document number is digits with an optional "D", "PP", "RE", "T" or "H" prefix, a
// key holds URL-safe characters only, a page number is 1 to 9999.
#pragma once

#include <imagepages/ImagePages.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace viewer {

inline constexpr int kMaxUsptoPages = 9999;

struct UsptoDocument {
    std::string prefix; // what precedes "/.DImg": scheme, host and port
    std::string idKey;
    std::string number;       // "7654321", "D512345", "2005123456"
    bool application = false; // the number starts with a year from 2001 to 2010
};

// Reads the image page address the control was given; nullopt for an address that is no
// image server page (no "Docid=" or "IDKey=") or whose values are not acceptable.
std::optional<UsptoDocument> ParseImageUrl(std::string_view address);

// Page, index and section page addresses. A prefix that names no port gets ":80" for the index
// and section pages; one that names a port keeps it.
std::string BuildPageUrl(const UsptoDocument& doc, int page);
std::string BuildIndexUrl(const UsptoDocument& doc);
std::string BuildSectionUrl(const UsptoDocument& doc, int section, std::string_view homeUrl);

// The page number after "PageNum=" (up to the next "&"); nullopt when missing or not 1-9999.
std::optional<int> ReadPageNumber(std::string_view address);

// The page and application number of a PAIR page address: the page after "pageno%3D" up to
// "%26" (the address's zero-based number plus 1), the application after "AppId=" up to "&".
// Each of the two is read whatever became of the other. One that cannot be read stays 0 or
// empty and adds its error text, in this order: "PAIR_Info Error-1" (no "pageno%3D") or "-2"
// (nothing ends the number, or it is no page 1 to 9999), then "-3" (no "AppId=") or "-4"
// (nothing ends the number, or it is not URL-safe).
struct PairPageInfo {
    int page = 0;
    std::string appId;
    std::vector<std::string> errors; // empty when both were read
};
PairPageInfo ReadPairPageInfo(std::string_view address);

// An index page, read as the control reads it.
struct IndexPage {
    bool loaded = false;   // a page count from 1 to 9999 was read
    bool notFound = false; // the server's "not found" page
    int pageCount = 0;
    imagepages::SectionTable sections;
};
IndexPage ReadIndexPage(std::string_view body);

// The section table: 1 + one section for each of "Drawings", "Specifications" and "Claims" on
// the page; section i's title follows "SectionNum=" + i up to the next "</b>". A title that is
// missing, or names none of the four, gives a record with no name.
imagepages::SectionTable ParseSectionTable(std::string_view body);

// Texts of the index load.
inline constexpr std::string_view kNotFoundMessage =
    "Requested Patent is not Found. If you have bookmarked this Page, the link might have expired. Please do "
    "a "
    "Search for this patent again from the USPTO Search Page.";
inline constexpr std::string_view kTimeOutMessage = "Time Out--->Sorvia Timed Out before getting all the "
                                                    "required information. Please Click the Refresh/Reload "
                                                    "Button from your Browser Menu";
inline constexpr std::string_view kMissingInfoMessage =
    "Missing Required Information-->Sorvia is unable to get all the required information!!!. Please Click "
    "the "
    "Refresh/Reload Button from your Browser Menu to Try Again.";
inline constexpr std::string_view kSectionTimeOut =
    "Time Out Searching for the Requested Section. Please Try Again.";
inline constexpr std::string_view kSectionNotFound =
    "Unable to Locate the Requested Section. Please try again.";
inline constexpr std::string_view kPageOutOfRange = "Requested Page is Out of Range.";

// The status text while a section is looked up ("Getting FrontPage", "Getting Drawings",
// "Getting Specs", "Getting Claims") for k = 1 to 4; empty otherwise.
std::string_view GettingSectionText(int k);
// The section name for k = 1 to 4; empty otherwise.
std::string_view SectionNameFor(int k);

} // namespace viewer
