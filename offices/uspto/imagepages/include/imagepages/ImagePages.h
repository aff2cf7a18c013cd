// Reading the USPTO image server's pages: the index page of a document (page count, access key,
// the server's document id, the section table), a section's first image page (its page number)
// and the image link on the text page of a published application.
//
// Shared by the download engine and the viewer control: neither fetching nor error numbers live
// here. Every reader says which marker it missed, so each caller maps that to its own report.
// Values that later go into addresses (key, document id, host label, page numbers) are checked
// here: text values hold letters and digits only, numbers are whole decimal numbers in range.
#pragma once

#include "imagepages/SectionRecord.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace imagepages {

enum class ReadStatus {
    Ok,
    NoOpenMarker,  // the marker before the value is missing
    NoCloseMarker, // the marker after the value is missing
    BadValue,      // both markers are there, the value between them is not acceptable
};

struct NumberField {
    ReadStatus status = ReadStatus::NoOpenMarker;
    int value = 0;
};

struct TextField {
    ReadStatus status = ReadStatus::NoOpenMarker;
    std::string value;
};

// The page count of an index page: the number between "<!-- NumPages=" and the next " -->".
// BadValue for anything but a decimal number from 1 to offices::kMaxPageCount.
NumberField ReadNumPages(std::string_view page);

// The first page of a section, from its first image page: the number between "<!-- PageNum="
// and the next " -->". BadValue for anything but a decimal number from 1 to `pageCount`.
NumberField ReadPageNum(std::string_view page, int pageCount);

// The access key of a granted patent's index page: after "IDKey value=" and the double quote
// that follows it, up to the next "\">". NoOpenMarker also when that quote is missing;
// BadValue for an empty key or one with anything but letters and digits.
TextField ReadIdKey(std::string_view page);

// The server's document id on a granted patent's index page: between "docid=" and the next "&";
// BadValue unless letters and digits only.
TextField ReadImageDocId(std::string_view page);

// The access key on the text page of a published application: after "idkey=" up to the next
// ">", blanks at its end removed; BadValue unless letters and digits only.
TextField ReadApplicationKey(std::string_view page);

// The image address base of a published application, from the link on its text page that holds
// "." + `domain` + ":80/.aiw?". The host's first label is the whole run of letters, digits and
// hyphens just before it. Returns "http://" + label + "." + domain + ":80/.aiw?"; NoOpenMarker
// without the link, BadValue when no label stands before it.
TextField ReadApplicationImageBase(std::string_view page, std::string_view domain);

// The eight-character image document id of a granted patent number: the type prefix ("D",
// "PP", "RE", "T", "H", at the start), then zeros, then the digits, so that the whole has eight
// characters (more when the number itself is longer). Commas are dropped. Empty when the number
// is not a prefix and digits.
std::string MakeImageDocId(std::string_view number);

// 1 for image host 1 (the document id's last two digits below 50), 2 for image host 2;
// 0 for an id that does not end in two digits.
int ImageHostFor(std::string_view docId);

// The section table of an index page.
struct SectionTable {
    std::vector<SectionRecord> records; // in the order the index page lists the sections
    // Parse result: Ok, or the first missing marker: NoOpenMarker for "SectionNum=" + n,
    // NoCloseMarker for the "</b>" after it; `failedSection` is that n. Records read before
    // the failure stay.
    ReadStatus status = ReadStatus::Ok;
    int failedSection = 0;

    // Position of the section's record in `records`; nullopt when the document lacks it.
    std::optional<size_t> Find(std::string_view name) const;
};

// Names of the four sections, as records carry them.
inline constexpr const char* kFrontPage = "Front Page";
inline constexpr const char* kDrawings = "Drawings";
inline constexpr const char* kSpecifications = "Specifications";
inline constexpr const char* kClaims = "Claims";

// Reads the section table: the number of sections is 1 (the front page) plus one for each of
// "Drawings", "Specifications", "Claims" found on the page; section i's title is the text
// after "SectionNum=" + i up to the next "</b>". A title naming none of the four gives a
// record with an empty name, so the section before it still ends where it starts.
SectionTable ParseSections(std::string_view page);

// Fetches the first image page of a section by its server number and returns its text;
// nullopt when the fetch failed.
using SectionPageFetch = std::function<std::optional<std::string>(int sectionNumber)>;

enum class RangeStatus {
    Ok,
    FetchFailed,   // the section page could not be fetched
    NoPageNum,     // the section page lacks "<!-- PageNum="
    NoPageNumEnd,  // ... or the " -->" after it
    BadPageNumber, // the page number is not a number from 1 to the page count
    NoSuchRecord,  // the position is not in the table
};

// Works out the page range of the section at `position`: its first page (1 for the front page,
// otherwise read through `fetch` unless already known), and its last page: the page count for
// the last section, else the page before the next section's first page; a section whose first
// page lies after the next one's ends at the page count; one that shares its first page with
// the next is one page long. First pages read are stored in the table, so each section page is
// fetched at most once.
RangeStatus FindSectionRange(SectionTable& table, size_t position, int pageCount,
                             const SectionPageFetch& fetch);

} // namespace imagepages
