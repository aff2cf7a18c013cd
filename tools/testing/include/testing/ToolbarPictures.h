// What a toolbar shows of its buttons' pictures, for window tests of the viewers' toolbars.
#pragma once

#include <wx/toolbar.h>

#include <map>
#include <string>

namespace testsupport {

// The number of buttons by the size of their picture ("32x32" -> 21); separators and controls
// (the status edit) are left out.
inline std::map<std::string, int> ButtonPictureSizes(const wxToolBar& bar) {
    std::map<std::string, int> sizes;
    for (std::size_t i = 0; i < bar.GetToolsCount(); ++i) {
        const wxToolBarToolBase* tool = bar.GetToolByPos(static_cast<int>(i));
        if (tool && tool->IsButton()) {
            const wxSize size = tool->GetNormalBitmap().GetSize();
            ++sizes[std::to_string(size.x) + "x" + std::to_string(size.y)];
        }
    }
    return sizes;
}

} // namespace testsupport
