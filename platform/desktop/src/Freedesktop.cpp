/*
 * Reads and edits the desktop's association files as plain lines of text. Reading and writing
 * mimeapps.list both go through ReadLines and the same GroupName and LineKey parsers, so they
 * agree on what counts as a group or a key. Edits build a new list of lines, copying unrelated
 * ones as they are, and WriteText then replaces the whole file at once. The list functions work
 * only on strings: a caller reads a value, changes it with ListWith or ListWithout and writes it
 * back, passing nullopt when the list has become empty.
 */
#include "desktop/Freedesktop.h"

#include "files/ReplaceFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <span>
#include <sstream>

namespace desktop {

namespace {

namespace fs = std::filesystem;

void SetError(std::string* error, std::string text) {
    if (error)
        *error = std::move(text);
}

// With the variable set to /srv/data the result is /srv/data. Unset, empty or relative, such as
// "data", it gives the fallback below HOME, or below "/" when HOME is unset or empty too.
fs::path XdgFolder(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    if (value && *value == '/')
        return value;
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : "/") / fallback;
}

// Carriage returns are trimmed as well, so files with CRLF line ends parse the same way. The
// result is a view into the caller's text and must not outlive it.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// A group header's name, or nullopt for any other line.
std::optional<std::string_view> GroupName(std::string_view line) {
    line = Trim(line);
    if (line.size() < 2 || line.front() != '[' || line.back() != ']')
        return std::nullopt;
    // " [Added Associations]\r" gives "Added Associations", and "[]" gives an empty name, which is
    // still a header.
    return line.substr(1, line.size() - 2);
}

// The key of a "key=value" line, or nullopt.
std::optional<std::string_view> LineKey(std::string_view line, std::string_view* value = nullptr) {
    // The first "=" splits the line, so a value may contain more of them. "text/plain =
    // a.desktop;" gives the key "text/plain" and the value "a.desktop;".
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos || Trim(line).starts_with('#'))
        return std::nullopt;
    if (value)
        *value = Trim(line.substr(eq + 1));
    return Trim(line.substr(0, eq));
}

// A file's lines without their "\n", plus whether the last one had it, so that the text can be put
// together again byte for byte. "a\nb" gives two lines and finalNewline false; "a\nb\n" gives the
// same lines and true. A "\r" stays part of its line.
struct Lines {
    std::vector<std::string> lines;
    bool finalNewline = true;
};

// False when the file exists but cannot be read; a missing file gives no lines.
bool ReadLines(const fs::path& file, Lines& out, std::string* error) {
    out = Lines{};
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::error_code ec;
        // Only a file known to be absent counts as empty. If the check itself fails, the error is
        // reported, since treating the file as empty would let WriteMimeApps replace its content.
        if (!fs::exists(file, ec) && !ec)
            return true;
        SetError(error, "Cannot read " + file.string() + ": " + std::strerror(errno));
        return false;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) {
        SetError(error, "Cannot read " + file.string());
        return false;
    }
    const std::string text = buffer.str();
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            out.lines.push_back(text.substr(start));
            out.finalNewline = false;
            break;
        }
        out.lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return true;
}

bool WriteText(const fs::path& file, const std::string& text, std::string* error) {
    std::error_code ec;
    // The result is not checked here: a folder that could not be made shows up as a failed write
    // below.
    fs::create_directories(file.parent_path(), ec);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    std::string reason;
    if (files::ReplaceFile(file, std::span(bytes, text.size()), &reason) != files::ReplaceResult::Replaced) {
        SetError(error, "Cannot write " + file.string() + ": " + reason);
        return false;
    }
    return true;
}

// Without this a newline in a value would end the line and the rest would be read as another
// entry. Exec arguments go through it after QuoteExecArgument, so the backslash in "\$" is doubled
// on disk.
std::string EscapeValue(std::string_view value) {
    std::string out;
    for (char c : value) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Blank items are dropped: "a.desktop; ;b.desktop" gives two items. They are views into list,
// which must outlive them.
std::vector<std::string_view> SplitList(std::string_view list) {
    std::vector<std::string_view> items;
    while (!list.empty()) {
        const size_t semi = list.find(';');
        std::string_view item = Trim(list.substr(0, semi));
        if (!item.empty())
            items.push_back(item);
        if (semi == std::string_view::npos)
            break;
        list.remove_prefix(semi + 1);
    }
    return items;
}

// Each item is followed by ";", the last one too, and no items give an empty string.
std::string JoinList(const std::vector<std::string_view>& items) {
    std::string out;
    for (std::string_view item : items)
        out.append(item).append(";");
    return out;
}

} // namespace

fs::path DataHome() {
    return XdgFolder("XDG_DATA_HOME", ".local/share");
}

fs::path ConfigHome() {
    return XdgFolder("XDG_CONFIG_HOME", ".config");
}

fs::path ApplicationsFolder() {
    return DataHome() / "applications";
}

fs::path MimeAppsFile() {
    return ConfigHome() / "mimeapps.list";
}

std::string QuoteExecArgument(std::string_view argument) {
    // An empty argument is quoted as "", otherwise it would vanish from the command line. For
    // example, 50% $x becomes "50%% \$x", quotes included.
    bool plain = !argument.empty();
    for (char c : argument)
        if (std::strchr(" \t\n\"'\\><~|&;$*?#()`=%", c))
            plain = false;
    if (plain)
        return std::string(argument);
    std::string out = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            out += '\\';
        // A literal percent sign would otherwise read as a field code.
        if (c == '%')
            out += '%';
        out += c;
    }
    return out + "\"";
}

bool WriteDesktopEntry(const fs::path& file, const std::vector<std::pair<std::string, std::string>>& entries,
                       std::string* error) {
    std::string text = "[Desktop Entry]\n";
    // Only values are escaped; keys are written as given, so they must already be valid.
    for (const auto& [key, value] : entries)
        text += key + "=" + EscapeValue(value) + "\n";
    return WriteText(file, text, error);
}

std::optional<std::string> ReadMimeApps(const fs::path& file, std::string_view group,
                                        std::string_view mimeType) {
    Lines content;
    // An unreadable file gives the same nullopt as a missing one; the caller cannot tell them
    // apart.
    if (!ReadLines(file, content, nullptr))
        return std::nullopt;
    bool inGroup = false;
    for (const std::string& line : content.lines) {
        if (auto name = GroupName(line)) {
            inGroup = *name == group;
            continue;
        }
        std::string_view value;
        // A line without a key gives nullopt, which never equals mimeType. The first match wins.
        if (inGroup && LineKey(line, &value) == mimeType)
            return std::string(value);
    }
    return std::nullopt;
}

bool WriteMimeApps(const fs::path& file, std::string_view group, std::string_view mimeType,
                   const std::optional<std::string>& value, std::string* error) {
    Lines content;
    if (!ReadLines(file, content, error))
        return false;
    const std::string newLine = std::string(mimeType) + "=" + value.value_or("");
    std::vector<std::string> out;
    out.reserve(content.lines.size() + 2);
    bool inGroup = false, groupSeen = false, done = false;
    size_t groupEnd = 0; // where a line for the group goes when it has none yet
    for (const std::string& line : content.lines) {
        if (auto name = GroupName(line)) {
            // Only the first group of this name is edited; a repeated header turns inGroup off and
            // its lines are copied.
            inGroup = *name == group && !groupSeen;
            if (inGroup) {
                groupSeen = true;
                // Just after the header, which is where the new line goes if the group is empty.
                groupEnd = out.size() + 1;
            }
            out.push_back(line);
            continue;
        }
        if (inGroup && LineKey(line) == mimeType) {
            // The first line of the type is replaced; later copies in the group would only
            // contradict it.
            if (!done && value)
                out.push_back(newLine);
            // Set on removal too: without a value the matching lines are simply not copied.
            done = true;
            continue;
        }
        out.push_back(line);
        // Blank lines do not move the insertion point, so a new line stays with its group. For
        // "[A]", "x=1", "", "[B]" and group A, groupEnd is 2 and the line lands before the blank
        // one.
        if (inGroup && !Trim(line).empty())
            groupEnd = out.size();
    }
    if (!done && value) {
        if (groupSeen) {
            out.insert(out.begin() + static_cast<std::ptrdiff_t>(groupEnd), newLine);
        } else {
            // Puts one blank line before the new group, unless the file is empty or already ends
            // in a blank line.
            if (!out.empty() && !Trim(out.back()).empty())
                out.emplace_back();
            out.push_back("[" + std::string(group) + "]");
            out.push_back(newLine);
            content.finalNewline = true;
        }
    }
    std::string text;
    for (size_t i = 0; i < out.size(); ++i) {
        text += out[i];
        // A last line that had no newline is written without one again.
        if (i + 1 < out.size() || content.finalNewline)
            text += '\n';
    }
    return WriteText(file, text, error);
}

bool ListHas(std::string_view list, std::string_view id) {
    // Compares whole items, so "a.desktop" is not found in "aa.desktop;".
    for (std::string_view item : SplitList(list))
        if (item == id)
            return true;
    return false;
}

// Keeps the order and does not add a second copy, but rewrites the spacing: "a ;b" with "c" gives
// "a;b;c;".
std::string ListWith(std::string_view list, std::string_view id) {
    auto items = SplitList(list);
    if (!ListHas(list, id))
        items.push_back(id);
    return JoinList(items);
}

// Removes each copy of the id: "a;b;a;" without "a" gives "b;", and "a;" gives an empty string.
std::string ListWithout(std::string_view list, std::string_view id) {
    std::vector<std::string_view> kept;
    for (std::string_view item : SplitList(list))
        if (item != id)
            kept.push_back(item);
    return JoinList(kept);
}

} // namespace desktop
