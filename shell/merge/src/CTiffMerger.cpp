#include "shell/CTiffMerger.h"

#include "MergePaths.h"
#include "desktop/Desktop.h"
#include "shell/CRaskelComponent.h"

#include <filesystem>
#include <system_error>

using merge_detail::Join;
using merge_detail::PageFile;

namespace {

void ShowMessage(const std::string& text) {
    desktop::Messages().Show(text, "Brevant", desktop::Buttons::Ok, desktop::Icon::None);
}

// Removes `file` if it is there. False only when it exists and stays.
bool Clear(const std::string& file) {
    std::error_code ec;
    std::filesystem::remove(file, ec);
    return !std::filesystem::exists(std::filesystem::symlink_status(file, ec));
}

} // namespace

int CTiffMerger::MergeTiff(CRaskelComponent& raskel, const std::string& folder, const std::string& name,
                           const std::string& suffix, int first, int last) {
    m_strMergedFile.clear();
    std::string out = Join(folder, name + suffix + ".tif");

    auto saveError = [&](bool removeOutput) {
        ShowMessage("Save Error-1");
        if (removeOutput)
            Clear(out);
        return -1;
    };

    // The parameter string has no quoting: a ";" inside a path would end the item early and
    // let the rest of the path be read as further items.
    if (out.find(';') != std::string::npos || Join(folder, name).find(';') != std::string::npos)
        return saveError(false);

    const int count = last - first + 1;
    if (count < 1)
        return saveError(false);

    raskel.RunRaskel("in=" + out + ";out=info_p");
    // Any old file under the output name goes, whatever its page count: a damaged one would
    // otherwise receive the new pages after its own.
    if (!Clear(out)) {
        const std::string fallback = Join(folder, suffix + "Temp.tif");
        ShowMessage("File " + out + " may be opened. Saving as " + fallback + ".");
        out = fallback;
        if (out.find(';') != std::string::npos || !Clear(out))
            return saveError(false);
    }

    for (int n = first; n <= last; ++n) {
        const std::string page = PageFile(folder, name, n, ".tif");
        const long result = raskel.RunRaskel("in=" + page + ";pages=" + std::to_string(count) +
                                             "; out=" + out + ";save=1;format =tif/14;");
        if (result != 0)
            return saveError(true);
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(out, ec))
        return saveError(true);
    m_strMergedFile = out;
    return 1;
}
