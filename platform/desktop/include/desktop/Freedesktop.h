// Freedesktop file associations: desktop entries in the user's applications folder and the
// user's mimeapps.list.
//
// The folders follow the XDG base directory rules: $XDG_DATA_HOME (else ~/.local/share) and
// $XDG_CONFIG_HOME (else ~/.config); a relative value is ignored as the rules say. Files are
// replaced through a hidden temporary file, so a failed write leaves the old file whole.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace desktop {

std::filesystem::path DataHome();
std::filesystem::path ConfigHome();
// $XDG_DATA_HOME/applications: where the user's desktop entries live.
std::filesystem::path ApplicationsFolder();
// $XDG_CONFIG_HOME/mimeapps.list: the user's default and added applications.
std::filesystem::path MimeAppsFile();

// One argument of an Exec line: left bare when it needs no quoting, else in double quotes with
// '"', '`', '$' and '\' escaped. Field codes such as %f are added by the caller, unquoted.
std::string QuoteExecArgument(std::string_view argument);

// Writes a [Desktop Entry] group with these keys in this order (string values escaped as the
// format requires: backslash, newline, tab, carriage return). Creates the folder when missing.
// False with `error` filled when the file cannot be written; an existing file is then untouched.
bool WriteDesktopEntry(const std::filesystem::path& file,
                       const std::vector<std::pair<std::string, std::string>>& entries,
                       std::string* error = nullptr);

// Groups of mimeapps.list.
inline constexpr std::string_view kDefaultApplications = "Default Applications";
inline constexpr std::string_view kAddedAssociations = "Added Associations";

// The value of `mimeType` in `group`; nullopt when the file, the group or the line is missing.
std::optional<std::string> ReadMimeApps(const std::filesystem::path& file, std::string_view group,
                                        std::string_view mimeType);

// Sets (or with nullopt removes) the line of `mimeType` in `group`. Every other line of the file
// stays byte for byte; a missing group is added at the end, a missing file is created. False with
// `error` filled when the file cannot be read or written (it is then untouched).
bool WriteMimeApps(const std::filesystem::path& file, std::string_view group, std::string_view mimeType,
                   const std::optional<std::string>& value, std::string* error = nullptr);

// A ";"-separated list of desktop ids: whether it holds `id`, and the list with `id` added at the
// end or removed (an empty result means the line should go).
bool ListHas(std::string_view list, std::string_view id);
std::string ListWith(std::string_view list, std::string_view id);
std::string ListWithout(std::string_view list, std::string_view id);

// The desktop id (such as "lentara.desktop") of the application GIO opens `mimeType` with, as the
// user's desktop sees it: mimeapps.list defaults and the installed desktop entries, where an
// entry whose program is missing does not count. Empty when there is none.
std::string DefaultApplicationFor(std::string_view mimeType);

} // namespace desktop
