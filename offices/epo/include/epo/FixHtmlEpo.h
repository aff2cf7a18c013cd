// The clean-up of an EPO HTML page before it is saved: navigation, headers and print-hidden
// rows cut out so the saved page reads well from disk. `database` 0 is Worldwide.
#pragma once

#include <string>

namespace epo {

std::string FixHtmlEpo(std::string page, int database);

// Cut(A, B): the text between the first A and the next B is removed wherever it occurs;
// nothing happens when a marker is missing or the span is empty.
void CutSpan(std::string& page, const std::string& a, const std::string& b);

} // namespace epo
