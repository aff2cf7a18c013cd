// The lists of the USPTO page that depend on the database and the years range, and the hint
// line of each search field.
#pragma once

#include <string>
#include <vector>

namespace uspto {

// The years list: three granted-patent ranges, or the one application range.
std::vector<std::string> YearsItems(int database);

// The field list both field combos show: 31 granted-patent fields, the three of the years range
// "1790 to 1975" (years 2), or the 25 application fields.
std::vector<std::string> FieldItems(int database, int years);

// The hint line for field position `position`; empty (the line hidden) for position 0 or a
// position past the list.
std::string FieldHint(int database, int years, int position);

} // namespace uspto
