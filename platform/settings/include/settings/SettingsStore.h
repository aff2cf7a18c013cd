// The registry stand-in: three hives of keys holding string values.
//
// Each hive is one text file under the settings root ($SUITE_SETTINGS_DIR when set,
// else $XDG_CONFIG_HOME/patent-suite, else ~/.config/patent-suite). Key paths use "\"
// between levels ("Software\Quillon\Brevant\Preferences"); a key name may hold "/"
// ("image/tiff"). Key and value names compare without case and keep the case they were
// first written with. Every value is a string; programs store numbers and flags as text.
//
// Reads take a snapshot of the hive file when the key is opened. Every write takes an
// exclusive lock on the hive, re-reads it, applies the one change, writes a temporary
// file and renames it over the old one, so concurrent writers lose no update and a crash
// mid-write leaves the previous file whole.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace settings {

enum class Hive { CurrentUser, LocalMachine, ClassesRoot };

enum class Status {
    Ok,
    NotFound, // the key or value does not exist
    Damaged,  // the hive file cannot be parsed; it is left as it is
    IoError,  // the hive file or its folder cannot be read or written
};

// Human-readable text for a status, with the hive file's path where it helps.
std::string Describe(Status status);

// The folder that holds the hive files.
std::filesystem::path SettingsRoot();
std::filesystem::path HiveFile(Hive hive);

class Key {
public:
    Key();
    ~Key();
    Key(Key&&) noexcept;
    Key& operator=(Key&&) noexcept;

    // Opens an existing key. A missing key gives NotFound and is never created by reading.
    static Status Open(Hive hive, std::string_view path, Key& out);
    // Opens the key, creating it and any missing parents.
    static Status Create(Hive hive, std::string_view path, Key& out);
    // Deletes a key with all its subkeys and values. NotFound when it does not exist.
    static Status Delete(Hive hive, std::string_view path);

    bool IsOpen() const;
    const std::string& Path() const;

    // NotFound when the value is missing; `value` is then cleared.
    Status GetString(std::string_view name, std::string& value) const;
    Status SetString(std::string_view name, std::string_view value);
    Status DeleteValue(std::string_view name);

    // Values and immediate subkey names as in the snapshot, in the order they were written.
    std::vector<std::pair<std::string, std::string>> Values() const;
    std::vector<std::string> Subkeys() const;

    // Re-reads the hive file so later reads see other processes' writes.
    Status Refresh();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Reads a leading decimal integer the way the programs read numbers from text:
// optional blanks, optional sign, digits; the rest is ignored. No digits gives 0;
// values past the range of long are clamped. Locale-independent.
long ReadLeadingInteger(std::string_view text);
// The same for a leading decimal number with an optional fraction ("1.50in" -> 1.5).
double ReadLeadingNumber(std::string_view text);

} // namespace settings
