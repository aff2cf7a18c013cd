// File names shared by the two merges.
#pragma once

#include <string>

namespace merge_detail {

// folder + "/" + file, without doubling a closing "/" of the folder.
inline std::string Join(const std::string& folder, const std::string& file) {
    if (folder.empty() || folder.back() == '/')
        return folder + file;
    return folder + "/" + file;
}

inline std::string PageFile(const std::string& folder, const std::string& name, int n,
                            const char* extension) {
    return Join(folder, name + "--" + std::to_string(n) + extension);
}

} // namespace merge_detail
