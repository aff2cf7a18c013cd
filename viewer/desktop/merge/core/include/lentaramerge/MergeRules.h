// The rules of the merge dialog that need no window: how a selection of TIFF files is arranged
// (patent sections in front page, drawings, specification, claims order; anything else in
// natural order), the comparison of two list texts, the proposed output name and which buttons
// are enabled.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lentara {

// Compares two list texts, both trimmed of blanks at both ends: integers by value, then dates
// and times by value, then everything else as text in natural order (digit runs by value, runs
// with leading zeros digit by digit, white space skipped, case-sensitive). Numbers sort before
// dates and dates before other text, so the result is the same whichever text comes first.
// Returns <0, 0 or >0. 0 only for texts that are equal after trimming.
int CompareItems(std::string_view a, std::string_view b);
// The natural text order alone (no number or date reading); the same sign rules.
int NaturalCompare(std::string_view a, std::string_view b);
// Reads "YYYY-MM-DD", "MM/DD/YYYY" or "DD.MM.YYYY", each optionally followed by " HH:MM" or
// " HH:MM:SS", into seconds from year 0. False for anything else or an impossible date.
bool ParseDateTime(std::string_view text, long long& seconds);

// The order that sorts `texts` by CompareItems, ascending or descending (descending compares
// with the two texts swapped); equal texts keep their order. Indexes into `texts`.
std::vector<std::size_t> SortedOrder(const std::vector<std::string>& texts, bool ascending);

// True when the base name carries one of the section suffixes "-pg1", "-drw", "-spe", "-clm".
bool IsPatentSectionName(std::string_view baseName);

// The list of patent sections built from the whole selection (given in selection order), top
// first: every entry whose path contains "-pg1.tif", then "-drw.tif", "-spe.tif", "-clm.tif"
// (case-sensitive); within one section in reverse selection order. Other entries are left out.
std::vector<std::string> ArrangePatentSections(const std::vector<std::string>& selection);

// What a new selection gives the dialog.
struct ArrangedSelection {
    std::vector<std::string> list; // top first
    bool patentSections = false;
    std::string outputName; // full path of the proposed merged file
};
// The selection in selection order (full paths). An empty selection gives an empty result.
ArrangedSelection ArrangeSelection(const std::vector<std::string>& selection);

// The output name as the merge uses it: ".tif" appended when the name holds no ".tif".
std::string MergeOutputName(std::string name);
// A typed output name made whole: blanks at both ends dropped, and a relative name placed in the
// folder of `firstFile` (where the files were chosen), not in the program's working folder.
// Empty when the name is blank.
std::string ResolveOutputName(std::string_view typed, const std::string& firstFile);

struct ButtonStates {
    bool move = false;          // Move Up, Move Down, Move To Top, Move To Bottom
    bool deleteChecked = false; // Delete Checked Items
    bool mergeConvert = false;  // Merge/Convert
    bool sortSections = false;  // Sort USPTO Sections
    bool sort = false;          // Sort
};
ButtonStates EnabledButtons(int itemCount, int selectedCount, bool anyChecked, bool rearranged,
                            bool patentSections);

} // namespace lentara
