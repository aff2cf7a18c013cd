// The download-option string of an office ("IMN", "IMY", "IMY-FUN-PG1Y-CLMY"): whether
// images are downloaded, whole or by sections, and which sections. It is the only form in
// which these choices are stored (values DL_E, DL_D, DL_C, DL_U of the preferences).
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

// Office index, the same everywhere in the program (tab order of the main window).
enum class Office { Epo = 0, Depatis = 1, Cipo = 2, Uspto = 3 };

inline constexpr std::size_t kMaxSections = 7;

// One section check of an office's Preferences dialog.
struct SectionInfo {
    int id;              // control id
    const char* caption; // check caption
    const char* token;   // token in the option string ("CLM" -> "-CLMY")
};

// The office's sections in token order (the order in which they are written).
std::span<const SectionInfo> OfficeSections(Office office);

struct DownloadOptions {
    bool images = false;
    int scope = 0; // 0 whole document, 1 sections
    // In the office's token order; entries past OfficeSections(office).size() are unused.
    std::array<bool, kMaxSections> sections{};
};

// "IMN" when images are off, "IMY" for the whole document, else "IMY-FUN" and "-<token>Y"
// for every set section in token order.
std::string BuildDownloadOptions(Office office, const DownloadOptions& options);

// Reads a stored string into `options` (pieces are searched anywhere, case-sensitive):
//   no "IMY"           images off, sections cleared, the scope left as it was;
//   "IMY" but no "FUN" images on, whole document, sections cleared (DEPATIS: all set);
//   "IMY" and "FUN"    images on, sections, each set when "<token>Y" occurs.
void ParseDownloadOptions(Office office, std::string_view text, DownloadOptions& options);
