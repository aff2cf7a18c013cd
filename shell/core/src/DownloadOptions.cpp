/*
 * Translates between an office's download choices and their stored text, driven by one constant
 * table per office. The builder and the parser both fetch the table through the same lookup, so a
 * flag's index means the same section in both directions. Reordering a table therefore shifts the
 * meaning of every index-based flag.
 */
#include "shell/DownloadOptions.h"

namespace {

constexpr SectionInfo kUsptoSections[] = {
    {1215, "Front", "PG1"},
    {1216, "Drw", "DRW"},
    {1217, "Spec", "SPEC"},
    {1218, "Clm", "CLM"},
};
constexpr SectionInfo kEpoSections[] = {
    {1205, "biblio", "PG1"},       {1207, "claims", "CLM"},      {1208, "drawings", "DRW"},
    {1206, "description", "DESC"}, {1209, "searchreport", "SR"},
};
// Seven rows fill kMaxSections exactly; a longer table would make the loops index past the flag
// array.
constexpr SectionInfo kDepatisSections[] = {
    {1225, "Abs", "ABS"},  {1227, "Clm", "CLM"}, {1224, "Bib", "BIB"}, {1230, "Front", "FP"},
    {1226, "Des", "DESC"}, {1228, "Drw", "DRW"}, {1229, "S.R", "SR"},
};
constexpr SectionInfo kCipoSections[] = {
    {1198, "Abs", "ABS"}, {1199, "Clm", "CLM"}, {1197, "Cov", "COV"},
    {1200, "Dis", "DIS"}, {1201, "Drw", "DRW"}, {1202, "Rep", "REP"},
};

} // namespace

std::span<const SectionInfo> OfficeSections(Office office) {
    switch (office) {
    case Office::Epo:
        return kEpoSections;
    case Office::Depatis:
        return kDepatisSections;
    case Office::Cipo:
        return kCipoSections;
    case Office::Uspto:
        return kUsptoSections;
    }
    // An office value outside the enumeration gets an empty span, so the section loops do nothing.
    return {};
}

std::string BuildDownloadOptions(Office office, const DownloadOptions& options) {
    if (!options.images)
        return "IMN";
    std::string text = "IMY";
    if (options.scope != 1)
        return text;
    text += "-FUN";
    const auto sections = OfficeSections(office);
    for (std::size_t i = 0; i < sections.size(); ++i)
        if (options.sections[i])
            text += std::string("-") + sections[i].token + "Y";
    return text;
}

void ParseDownloadOptions(Office office, std::string_view text, DownloadOptions& options) {
    const auto sections = OfficeSections(office);
    // Cleared first because the early returns below rely on it.
    options.sections.fill(false);
    if (text.find("IMY") == std::string_view::npos) {
        options.images = false;
        return;
    }
    options.images = true;
    if (text.find("FUN") == std::string_view::npos) {
        options.scope = 0;
        // A whole DEPATIS document is all seven of its sections.
        if (office == Office::Depatis)
            for (std::size_t i = 0; i < sections.size(); ++i)
                options.sections[i] = true;
        return;
    }
    options.scope = 1;
    // For USPTO, "IMY-FUN-PG1Y-CLMY" sets flags 0 and 3. No token may end with another of its
    // table, or one piece would set both.
    for (std::size_t i = 0; i < sections.size(); ++i)
        options.sections[i] = text.find(std::string(sections[i].token) + "Y") != std::string_view::npos;
}
