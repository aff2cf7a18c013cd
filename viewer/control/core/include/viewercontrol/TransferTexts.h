// What the control writes and shows while a document comes over the network: progress and
// end-of-transfer status texts, the network error and user abort reports, the USPTO hit count,
// and how an address is recognised as a USPTO image page or a PAIR page.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace viewer {

// Progress codes of a transfer, as the data path receives them.
enum ProgressCode : int {
    kConnecting = 2,
    kRedirecting = 3,
    kBeginDownload = 4,
    kDownloading = 5,
    kSendingRequest = 11,
    kMimeType = 13,
    kCacheFileName = 14,
};

// The view's state that the texts depend on.
struct ViewRuns {
    bool saving = false;
    bool printing = false;
    bool playback = false;
    int saveCounter = 0;
    int printCounter = 0;
    int currentPage = 1; // USPTO page shown
    int pageCount = 0;   // USPTO page count; 0 before the index was read
    bool lastPage = false;
    bool sectionStatus = false;
    std::string sectionTitle;
    int imageIndex = 0;      // page shown of a local multi-page document
    bool ready = false;      // the USPTO document has been set up
    bool abortedRun = false; // a save, print or playback run was ended by a report or an abort
};

struct TransferKind {
    bool usptoPage = false;
    bool pairMode = false;
    bool imageTransfer = true;
};

// The status text for a progress notification; nullopt for codes that write none.
std::optional<std::string> ProgressText(int code, const ViewRuns& runs, const TransferKind& kind,
                                        std::uint64_t bytes);

// The status text when an image transfer stops; nullopt when nothing is written (a single-page
// document that is no USPTO page). `fedPages` is the page count of the fed document.
std::optional<std::string> EndOfTransferText(const ViewRuns& runs, const TransferKind& kind, int fedPages,
                                             bool aborted);

// The report dialog's texts.
struct TransferReport {
    std::string heading;
    std::string shortLine;
    std::string reason;
    std::string explanation;
    std::string pageLine; // "Page %d", or empty
    int page = 0;
};

// The report after a failed transfer. For a document that is no USPTO page the explanation and
// the page line stay empty.
TransferReport NetworkErrorReport(const ViewRuns& runs, const TransferKind& kind);

// The report after a user abort of a USPTO page, by the running operation.
TransferReport AbortReport(const ViewRuns& runs);

// The USPTO hit count after one more page: it runs from 1 to 998 and then starts at 1 again.
int NextHitCount(int count);

// True when `address` holds `word` as a whole host label or a whole path segment (compared
// without case): "pair" counts in "http://pair.host/" and ".../pair/x", not in "repair.tif".
bool HasWholeName(std::string_view address, std::string_view word);

// PAIR mode: the begin address holds the PAIR host or the word "pair" as a whole name.
bool IsPairAddress(std::string_view beginAddress, std::string_view pairHost);

// A USPTO image page: the begin address holds the USPTO domain, "/.DImg?", "ImgFormat=tif" or
// "IDKey", or the current address holds "ImgFormat=tif" or "IDKey".
bool IsUsptoImageAddress(std::string_view beginAddress, std::string_view currentAddress,
                         std::string_view usptoDomain);

// A safe local file name from the address's last path segment: letters, digits, '-', '_' and
// '.' only, no leading dot, at most 100 characters; "document" when nothing is left.
std::string CacheFileNameFor(std::string_view address);

inline constexpr std::string_view kFrontPageText = "FRONT PAGE";
inline constexpr std::string_view kCompleteText = "100% complete";
inline constexpr std::string_view kInvalidMimeType = "Invalid Mime Type";
inline constexpr std::string_view kLzwNotSupported = "Sorvia does not support LZW TIFF and GIF formats";
extern const std::string_view kPatentMissingMessage;

} // namespace viewer
