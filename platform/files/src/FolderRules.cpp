/*
 * Judges absolute folder paths and creates their missing levels. EnsureFolder runs CreatePath
 * twice, first as a dry check and then to create, so a bad component far down the path is found
 * before anything is made on disk. CreatePath stays silent; the message box comes from
 * EnsureFolder.
 */
#include "files/FolderRules.h"

#include "desktop/Desktop.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

bool FolderRules::IsValidFolderName(std::string_view name) {
    if (name.empty())
        return false;
    // Refusing a full stop at either end also refuses "." and "..", so a path cannot climb
    // upwards.
    const auto isEdge = [](char c) { return c == '\t' || c == ' ' || c == '.'; };
    if (isEdge(name.front()) || isEdge(name.back()))
        return false;
    // A NUL would end the name early on its way to the system and name another folder.
    return name.find_first_of(std::string_view("\"*/:<>?\\|\0", 10)) == std::string_view::npos;
}

int FolderRules::CreatePath(const std::string& path, bool checkOnly) {
    // An over-long path is refused whole: cutting it down could name a different folder.
    if (path.empty() || path.size() >= kMaxPathLength || path.front() != '/')
        return Invalid;

    // The loop below would see an empty component after the slash and call the root invalid.
    if (path.size() == 1) {
        if (checkOnly)
            return Ok;
        std::error_code ec;
        return fs::is_directory("/", ec) ? Ok : CannotCreate;
    }

    // For "/a/b" the first round checks "a" and handles level "/a", the second checks "b" and
    // handles "/a/b".
    std::string::size_type start = 1;
    for (;;) {
        const std::string::size_type slash = path.find('/', start);
        const std::string::size_type end = slash == std::string::npos ? path.size() : slash;
        if (!IsValidFolderName(std::string_view(path).substr(start, end - start)))
            return Invalid;
        if (!checkOnly) {
            const fs::path level(path.substr(0, end));
            std::error_code ec;
            fs::create_directory(level, ec);
            // This test decides, not the result of create_directory: a level that already exists
            // as a folder passes, a plain file in its place does not.
            if (!fs::is_directory(level, ec))
                return CannotCreate;
        }
        if (slash == std::string::npos)
            return Ok;
        if (slash + 1 == path.size())
            return Invalid;
        start = slash + 1;
    }
}

int FolderRules::EnsureFolder(const std::string& path, std::string_view caption) {
    int result = CreatePath(path, true);
    if (result == Ok) {
        std::error_code ec;
        if (fs::is_directory(path, ec))
            return Ok;
        result = CreatePath(path, false);
        if (result == Ok)
            return Ok;
    }
    const std::string text = result == Invalid
                                 ? "The folder:\n\n" + path + "\n\nis invalid. Please reenter."
                                 : "The folder:\n\n" + path + "\n\ncan not be created. Please double check.";
    desktop::Messages().Show(text, caption, desktop::Buttons::Ok, desktop::Icon::Warning);
    return result;
}
