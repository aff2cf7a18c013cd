/*
 * Turns hive files into trees of keys and back, and gives each open key a private copy of its
 * values. Reading goes from Load through Parse to a tree, in which Find locates the key and
 * TakeSnapshot copies it; the tree is then dropped. Each change goes through Modify, which holds
 * the lock while it loads, applies a callback and saves. Readers take no lock, since Save replaces
 * the file in one step. Failures leave their detail in a per-thread string that Describe adds to
 * its text. The number readers at the end are independent of the store.
 */
#include "settings/SettingsStore.h"

#include "ascii/Ascii.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace settings {

namespace {

// Hive file layout, one record per line, fields separated by a tab:
//
//   suite-settings<TAB>1          first line, format marker and version
//   K<TAB><key path>              a key (full path from the hive root, "\" between levels)
//   V<TAB><name><TAB><value>      a value of the key named by the last K line
//   end                           last line; a file without it was cut short
//
// Names and values are escaped so that any byte survives: "%" and every byte below 0x20 or
// equal to 0x7f is written as "%" and two hex digits; all other bytes, UTF-8 included, are
// written as they are. Tabs and newlines therefore never appear inside a field.
constexpr std::string_view kMagic = "suite-settings\t1";
// Cannot be confused with a record, because records have a tab as their second character.
constexpr std::string_view kEnd = "end";
// Deepest key path accepted. The tree is walked recursively when written and freed, so a
// damaged file with an absurdly deep path must not reach it.
constexpr size_t kMaxDepth = 512;

// Written only by Fail, so Ok and NotFound leave an older text in place. Describe therefore has to
// run on the thread that got the failure, and before another one replaces the detail.
thread_local std::string t_lastDetail;

Status Fail(Status status, std::string detail) {
    t_lastDetail = std::move(detail);
    return status;
}

// One key. The root has an empty name and stands for the hive itself. Vectors keep the order of
// writing, and children are held by pointer so that a Node stays at its address when siblings are
// added.
struct Node {
    std::string name;
    std::vector<std::pair<std::string, std::string>> values;
    std::vector<std::unique_ptr<Node>> children;

    Node* Child(std::string_view childName) const {
        for (const auto& child : children)
            if (ascii::EqualNoCase(child->name, childName))
                return child.get();
        return nullptr;
    }
    // Returns the existing child when the name differs only in case, so "SOFTWARE" after
    // "Software" adds nothing and the first spelling stays. This keeps sibling names unique.
    Node* AddChild(std::string_view childName) {
        if (Node* existing = Child(childName))
            return existing;
        children.push_back(std::make_unique<Node>());
        children.back()->name = std::string(childName);
        return children.back().get();
    }
    // The pointer goes into the vector and is valid only until a value is added or removed.
    std::pair<std::string, std::string>* Value(std::string_view valueName) {
        for (auto& value : values)
            if (ascii::EqualNoCase(value.first, valueName))
                return &value;
        return nullptr;
    }
};

// Splits a key path at "\"; empty parts (leading, trailing or doubled separators) are dropped.
std::vector<std::string_view> SplitPath(std::string_view path) {
    // The parts are views into the caller's text, which has to outlive them.
    std::vector<std::string_view> parts;
    size_t start = 0;
    // A start equal to the size is allowed and yields an empty last part, which is dropped. For
    // "\A\\B\" the result is "A" and "B".
    while (start <= path.size()) {
        size_t end = path.find('\\', start);
        if (end == std::string_view::npos)
            end = path.size();
        if (end > start)
            parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Applied to the result of SplitPath, this gives the normalized path: "\A\\B\" becomes "A\B".
std::string JoinPath(const std::vector<std::string_view>& parts) {
    std::string joined;
    for (const auto& part : parts) {
        if (!joined.empty())
            joined += '\\';
        joined += part;
    }
    return joined;
}

// An empty list of parts returns the root, so an empty path names the hive itself.
Node* Find(Node& root, const std::vector<std::string_view>& parts) {
    Node* node = &root;
    for (const auto& part : parts) {
        node = node->Child(part);
        if (!node)
            return nullptr;
    }
    return node;
}

// Follows the existing keys as far as they go and adds only the missing levels.
Node* FindOrCreate(Node& root, const std::vector<std::string_view>& parts) {
    Node* node = &root;
    for (const auto& part : parts)
        node = node->AddChild(part);
    return node;
}

void Escape(std::string_view text, std::string& out) {
    static const char kHex[] = "0123456789ABCDEF";
    for (char c : text) {
        // Where char is signed, UTF-8 bytes are negative and would pass as control characters in
        // the test below; the unsigned value prevents that. The text "50%" followed by a tab is
        // written as "50%25%09".
        unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f || byte == '%') {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0f];
        } else {
            out += c;
        }
    }
}

// Accepts both cases, although Escape writes capitals only. -1 marks any other character.
int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool Unescape(std::string_view text, std::string& out) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char byte = static_cast<unsigned char>(text[i]);
        // Escape never leaves such a byte raw, so finding one means the line was not written by
        // it. This also rejects a second tab in a V line and a carriage return at the end of a
        // record.
        if (byte < 0x20 || byte == 0x7f)
            return false;
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // A "%" needs two characters after it. In "A%4" the sign is at 1 and 3 - 1 = 2, so the
        // text is refused before anything past its end is read.
        if (text.size() - i < 3)
            return false;
        int high = HexDigit(text[i + 1]);
        int low = HexDigit(text[i + 2]);
        if (high < 0 || low < 0)
            return false;
        out += static_cast<char>(high * 16 + low);
        // Together with the loop's own increment this steps over the whole escape: "%41" gives 4 *
        // 16 + 1 = 65, the letter A.
        i += 2;
    }
    return true;
}

// One "V" line per value of the node.
void SerializeValues(const Node& node, std::string& out) {
    for (const auto& [name, value] : node.values) {
        out += "V\t";
        Escape(name, out);
        out += '\t';
        Escape(value, out);
        out += '\n';
    }
}

void Serialize(const Node& node, std::string& path, std::string& out) {
    // One buffer serves the whole walk. Each level appends its name and finally cuts the buffer
    // back to this length, so the next sibling starts from the parent's path again.
    const size_t pathLength = path.size();
    if (!path.empty())
        path += '\\';
    path += node.name;
    // Every key gets its own line, even without values, so empty keys survive a rewrite.
    out += "K\t";
    Escape(path, out);
    out += '\n';
    // The values must precede the children, because a V line belongs to the last K line before it.
    SerializeValues(node, out);
    for (const auto& child : node.children)
        Serialize(*child, path, out);
    path.resize(pathLength);
}

std::string Serialize(const Node& root) {
    std::string out(kMagic);
    out += '\n';
    std::string path;
    // The root has no K line. Its values stand directly after the first line, where Parse still
    // has the root as its current key.
    SerializeValues(root, out);
    for (const auto& child : root.children)
        Serialize(*child, path, out);
    out += kEnd;
    out += '\n';
    return out;
}

// True for a line that holds nothing but blanks (an editor's stray empty line).
bool IsBlankLine(std::string_view line) {
    return line.find_first_not_of(" \t\r") == std::string_view::npos;
}

// Parses a whole hive file. On failure `error` names the line and what is wrong with it.
// Blank lines after the end marker and a last line without its newline are accepted: both
// are what a text editor leaves behind, and neither loses a record.
bool Parse(std::string_view text, Node& root, std::string& error) {
    size_t lineNumber = 0;
    size_t pos = 0;
    bool ended = false;
    // V lines before the first K line therefore go to the root.
    Node* current = &root;
    std::string field;
    std::string field2;
    while (pos < text.size()) {
        size_t eol = text.find('\n', pos);
        if (eol == std::string_view::npos)
            eol = text.size();
        std::string_view line = text.substr(pos, eol - pos);
        // After a last line without a newline this is one past the size, which ends the loop.
        pos = eol + 1;
        ++lineNumber;
        auto bad = [&](const char* what) {
            error = "line " + std::to_string(lineNumber) + ": " + what;
            return false;
        };
        if (ended) {
            if (IsBlankLine(line))
                continue;
            return bad("text after the end marker");
        }
        if (lineNumber == 1) {
            if (line != kMagic)
                return bad("not a settings file (unknown first line)");
            continue;
        }
        // Has to be tested before the record check below, which would refuse "end" for lacking a
        // tab in second place.
        if (line == kEnd) {
            ended = true;
            continue;
        }
        // The length test also protects the access to line[1].
        if (line.size() < 2 || line[1] != '\t')
            return bad("unknown record");
        std::string_view rest = line.substr(2);
        if (line[0] == 'K') {
            if (!Unescape(rest, field))
                return bad("bad escape in a key path");
            // The path is split after unescaping, so a "\" written as %5C separates levels too.
            // The parts view `field`, and the tree copies the names before `field` is used again.
            auto parts = SplitPath(field);
            if (parts.empty())
                return bad("empty key path");
            if (parts.size() > kMaxDepth)
                return bad("key path nested too deep");
            // Parents without a line of their own are created here, and a repeated key path
            // continues the key already read.
            current = FindOrCreate(root, parts);
        } else if (line[0] == 'V') {
            // The first raw tab is the divider, because a tab inside the name is written as %09.
            size_t tab = rest.find('\t');
            if (tab == std::string_view::npos)
                return bad("value without a tab between name and value");
            if (!Unescape(rest.substr(0, tab), field) || !Unescape(rest.substr(tab + 1), field2))
                return bad("bad escape in a value");
            // For a repeated name the later value wins, while the position and spelling of the
            // first remain.
            if (auto* existing = current->Value(field))
                existing->second = field2;
            else
                current->values.emplace_back(field, field2);
        } else {
            return bad("unknown record");
        }
    }
    // An existing file of zero length counts as damaged, unlike a missing one, which Load takes as
    // an empty hive.
    if (lineNumber == 0) {
        error = "line 1: the file is empty";
        return false;
    }
    if (!ended) {
        error = "line " + std::to_string(lineNumber) +
                ": the end marker is missing after it (the file was cut short)";
        return false;
    }
    return true;
}

// The names double as file names, so changing one would detach the store from its existing file.
const char* HiveName(Hive hive) {
    switch (hive) {
    case Hive::CurrentUser:
        return "HKEY_CURRENT_USER";
    case Hive::LocalMachine:
        return "HKEY_LOCAL_MACHINE";
    case Hive::ClassesRoot:
        return "HKEY_CLASSES_ROOT";
    }
    throw std::logic_error("unknown settings hive");
}

std::string ErrnoText(int error) {
    return std::strerror(error);
}

// Reads the hive file into `root`. A missing file is an empty hive.
Status Load(Hive hive, Node& root) {
    root = Node();
    const auto file = HiveFile(hive);
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // ENOTDIR means that a part of the folder path is not a folder, so the file cannot exist
        // there either.
        if (errno == ENOENT || errno == ENOTDIR)
            return Status::Ok;
        return Fail(Status::IoError, "cannot read " + file.string() + ": " + ErrnoText(errno));
    }
    std::string text;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Kept because close may overwrite errno.
            int saved = errno;
            ::close(fd);
            return Fail(Status::IoError, "cannot read " + file.string() + ": " + ErrnoText(saved));
        }
        if (n == 0)
            break;
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    std::string error;
    if (!Parse(text, root, error)) {
        // Parse may have filled part of the tree before it failed. The caller gets an empty one
        // together with Damaged, and that status stops Modify before it could save over the file.
        root = Node();
        return Fail(Status::Damaged, file.string() + " (" + error + ")");
    }
    return Status::Ok;
}

// A write may take fewer bytes than offered: if 60 of 100 go out, the next round sends the
// remaining 40.
bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Writes the hive to a temporary file beside it, flushes it and renames it over the old one,
// so a reader or a crash only ever sees the old or the new file whole. The caller holds the lock.
Status Save(Hive hive, const Node& root) {
    const auto file = HiveFile(hive);
    auto temporary = file;
    // The temporary file stays in the same folder because rename replaces a file atomically only
    // within one file system.
    temporary += ".tmp";
    const std::string text = Serialize(root);
    // The fixed name works because the lock admits one writer at a time, and O_TRUNC discards what
    // an interrupted write left there.
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return Fail(Status::IoError, "cannot write " + temporary.string() + ": " + ErrnoText(errno));
    // The data must reach the disk before the rename. Otherwise a power loss could leave the final
    // name pointing at incomplete content.
    if (!WriteAll(fd, text) || ::fsync(fd) != 0) {
        int saved = errno;
        ::close(fd);
        ::unlink(temporary.c_str());
        return Fail(Status::IoError, "cannot write " + temporary.string() + ": " + ErrnoText(saved));
    }
    ::close(fd);
    if (::rename(temporary.c_str(), file.c_str()) != 0) {
        int saved = errno;
        ::unlink(temporary.c_str());
        return Fail(Status::IoError, "cannot replace " + file.string() + ": " + ErrnoText(saved));
    }
    // Make the rename itself durable.
    int dirFd = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new file is already in place, so a failure to open or flush the folder does not change
    // the result.
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return Status::Ok;
}

// An exclusive lock on the hive's lock file, held for one read-modify-write. The hive file itself
// cannot carry the lock because every write replaces it with a new file.
class HiveLock {
public:
    explicit HiveLock(Hive hive) {
        const auto root = SettingsRoot();
        std::error_code ec;
        // The error code is not examined: if the folder is missing, opening the lock file fails
        // and reports it.
        std::filesystem::create_directories(root, ec);
        auto lockFile = HiveFile(hive);
        lockFile += ".lock";
        m_fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0) {
            m_error = "cannot open the lock file " + lockFile.string() + ": " + ErrnoText(errno);
            return;
        }
        // Waits until the current holder is done. flock belongs to the opened descriptor, so two
        // threads of one process exclude each other as well. For the same reason a callback given
        // to Modify must not start another write to the same hive: it would wait for its own lock.
        while (::flock(m_fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                m_error = "cannot lock " + lockFile.string() + ": " + ErrnoText(errno);
                ::close(m_fd);
                m_fd = -1;
                return;
            }
        }
    }
    // Closing the descriptor releases the lock. The lock file itself stays for the next writer.
    ~HiveLock() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same descriptor a second time.
    HiveLock(const HiveLock&) = delete;
    HiveLock& operator=(const HiveLock&) = delete;

    bool Locked() const { return m_fd >= 0; }
    const std::string& Error() const { return m_error; }

private:
    int m_fd = -1;
    std::string m_error;
};

// One locked read-modify-write of a hive. `change` returns the status to report; the file is
// rewritten only when it returns Ok and reports that it changed something.
template <typename Change> Status Modify(Hive hive, Change&& change) {
    // Lives until the function returns, so it covers the load, the change and the save.
    HiveLock lock(hive);
    if (!lock.Locked())
        return Fail(Status::IoError, lock.Error());
    Node root;
    // Loading under the lock gives the callback the latest saved state, not the snapshot of some
    // open key.
    if (Status status = Load(hive, root); status != Status::Ok)
        return status;
    bool changed = false;
    Status status = change(root, changed);
    if (status != Status::Ok || !changed)
        return status;
    return Save(hive, root);
}

} // namespace

// Only Damaged and IoError include the stored detail; the other texts are fixed.
std::string Describe(Status status) {
    switch (status) {
    case Status::Ok:
        return "No error.";
    case Status::NotFound:
        return "The settings key or value does not exist.";
    case Status::Damaged:
        return "The settings file " + t_lastDetail + " is damaged and was left as it is.";
    case Status::IoError:
        return "The settings could not be read or written: " + t_lastDetail + ".";
    }
    return "Unknown settings status.";
}

// The environment is read on every call, so a changed variable takes effect with the next access
// to a hive. An empty SUITE_SETTINGS_DIR counts as unset.
std::filesystem::path SettingsRoot() {
    if (const char* dir = std::getenv("SUITE_SETTINGS_DIR"); dir && *dir)
        return dir;
    // A relative XDG_CONFIG_HOME is passed over, as it would depend on the current folder.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
        return std::filesystem::path(config) / "patent-suite";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".config" / "patent-suite";
    // Without any usable variable the settings end up below the current folder.
    return std::filesystem::path(".config") / "patent-suite";
}

// Save and HiveLock append to this name, giving for example HKEY_CURRENT_USER.txt.tmp and
// HKEY_CURRENT_USER.txt.lock.
std::filesystem::path HiveFile(Hive hive) {
    return SettingsRoot() / (std::string(HiveName(hive)) + ".txt");
}

// What an open key remembers: where it is and a copy of its content, but no pointer into a tree.
// The object sits behind a unique_ptr, so moving a Key does not move `path` and the views in
// `parts` stay valid.
struct Key::Impl {
    Hive hive = Hive::CurrentUser;
    std::string path;
    std::vector<std::string_view> parts; // views into `path`
    std::vector<std::pair<std::string, std::string>> values;
    std::vector<std::string> subkeys;

    // `parts` must view the normalized copy this object owns, not the caller's text.
    void SetPath(std::string_view text) {
        // This first split views the caller's text and serves only to build `path`; the second one
        // replaces it with views of that string.
        parts = SplitPath(text);
        path = JoinPath(parts);
        parts = SplitPath(path);
    }
    void TakeSnapshot(const Node& node) {
        values = node.values;
        subkeys.clear();
        for (const auto& child : node.children)
            subkeys.push_back(child->name);
    }
};

// These are defined here because unique_ptr can destroy Impl only where its definition is known.
Key::Key() = default;
Key::~Key() = default;
// The moved-from key has no Impl afterwards: IsOpen gives false, and reading or writing through it
// throws.
Key::Key(Key&&) noexcept = default;
Key& Key::operator=(Key&&) noexcept = default;

Status Key::Open(Hive hive, std::string_view path, Key& out) {
    auto impl = std::make_unique<Impl>();
    impl->hive = hive;
    impl->SetPath(path);
    Node root;
    if (Status status = Load(hive, root); status != Status::Ok)
        return status;
    const Node* node = Find(root, impl->parts);
    if (!node)
        return Status::NotFound;
    impl->TakeSnapshot(*node);
    // Reached only on success, so after any failure `out` still holds the key it had before.
    out.m_impl = std::move(impl);
    return Status::Ok;
}

Status Key::Create(Hive hive, std::string_view path, Key& out) {
    auto impl = std::make_unique<Impl>();
    impl->hive = hive;
    impl->SetPath(path);
    // Parse refuses deeper paths, so saving one would make the entire hive unreadable. A path of
    // 513 levels is turned away before the file is touched.
    if (impl->parts.size() > kMaxDepth)
        return Fail(Status::IoError,
                    "the key path " + impl->path + " has more than " + std::to_string(kMaxDepth) + " levels");
    Status status = Modify(hive, [&](Node& root, bool& changed) {
        // Looking first shows whether anything has to be made; opening an existing key this way
        // does not rewrite the file.
        Node* node = Find(root, impl->parts);
        if (!node) {
            node = FindOrCreate(root, impl->parts);
            changed = true;
        }
        impl->TakeSnapshot(*node);
        return Status::Ok;
    });
    if (status == Status::Ok)
        out.m_impl = std::move(impl);
    return status;
}

Status Key::Delete(Hive hive, std::string_view path) {
    const std::string normalized = JoinPath(SplitPath(path));
    const auto parts = SplitPath(normalized);
    // True for "" and also for "\", since empty parts are dropped.
    if (parts.empty())
        throw std::logic_error("the root of a settings hive cannot be deleted");
    return Modify(hive, [&](Node& root, bool& changed) {
        // Deletion happens in the parent's list: for "A\B\C" this finds "A\B" and then removes "C"
        // from its children.
        std::vector<std::string_view> parentParts(parts.begin(), parts.end() - 1);
        Node* parent = Find(root, parentParts);
        if (!parent)
            return Status::NotFound;
        auto it = std::find_if(parent->children.begin(), parent->children.end(), [&](const auto& child) {
            return ascii::EqualNoCase(child->name, parts.back());
        });
        if (it == parent->children.end())
            return Status::NotFound;
        // The child is owned by the vector, so erasing it frees everything below it too.
        parent->children.erase(it);
        changed = true;
        return Status::Ok;
    });
}

bool Key::IsOpen() const {
    return m_impl != nullptr;
}

const std::string& Key::Path() const {
    // Static, so the returned reference stays valid for a key that is not open.
    static const std::string empty;
    return m_impl ? m_impl->path : empty;
}

Status Key::GetString(std::string_view name, std::string& value) const {
    if (!m_impl)
        throw std::logic_error("settings key used before it was opened");
    // Searches the snapshot only and does not touch the file. Values set through this object are
    // seen, because SetString renews the snapshot.
    for (const auto& [valueName, text] : m_impl->values) {
        if (ascii::EqualNoCase(valueName, name)) {
            value = text;
            return Status::Ok;
        }
    }
    value.clear();
    return Status::NotFound;
}

Status Key::SetString(std::string_view name, std::string_view value) {
    if (!m_impl)
        throw std::logic_error("settings key used before it was opened");
    return Modify(m_impl->hive, [&](Node& root, bool& changed) {
        // A key deleted by another process since it was opened is made again: the write wins.
        Node* node = FindOrCreate(root, m_impl->parts);
        if (auto* existing = node->Value(name)) {
            // Storing the same text again leaves `changed` false, which spares a rewrite. The name
            // is matched without case, the value exactly.
            if (existing->second != value) {
                existing->second = std::string(value);
                changed = true;
            }
        } else {
            node->values.emplace_back(std::string(name), std::string(value));
            changed = true;
        }
        // The snapshot comes from the freshly loaded tree, so it also picks up what other writers
        // changed in this key.
        m_impl->TakeSnapshot(*node);
        return Status::Ok;
    });
}

Status Key::DeleteValue(std::string_view name) {
    if (!m_impl)
        throw std::logic_error("settings key used before it was opened");
    return Modify(m_impl->hive, [&](Node& root, bool& changed) {
        // Uses Find, not FindOrCreate: removing a value must not bring a deleted key back.
        Node* node = Find(root, m_impl->parts);
        if (!node)
            return Status::NotFound;
        auto it = std::find_if(node->values.begin(), node->values.end(),
                               [&](const auto& value) { return ascii::EqualNoCase(value.first, name); });
        // Even when the value is not there, the snapshot below is renewed from the loaded tree.
        Status status = Status::NotFound;
        if (it != node->values.end()) {
            node->values.erase(it);
            changed = true;
            status = Status::Ok;
        }
        m_impl->TakeSnapshot(*node);
        return status;
    });
}

std::vector<std::pair<std::string, std::string>> Key::Values() const {
    if (!m_impl)
        throw std::logic_error("settings key used before it was opened");
    return m_impl->values;
}

std::vector<std::string> Key::Subkeys() const {
    if (!m_impl)
        throw std::logic_error("settings key used before it was opened");
    return m_impl->subkeys;
}

Status Key::Refresh() {
    if (!m_impl)
        throw std::logic_error("settings key used before it was opened");
    Node root;
    // If loading fails, the old snapshot stays in use.
    if (Status status = Load(m_impl->hive, root); status != Status::Ok)
        return status;
    const Node* node = Find(root, m_impl->parts);
    // The key was deleted meanwhile. Its snapshot is emptied but its path is kept, so a later
    // SetString creates it again.
    if (!node) {
        m_impl->values.clear();
        m_impl->subkeys.clear();
        return Status::NotFound;
    }
    m_impl->TakeSnapshot(*node);
    return Status::Ok;
}

namespace {

bool IsBlank(char c) {
    // A fixed set instead of isspace, whose answer depends on the locale.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

long ReadLeadingInteger(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Negative numbers are built downwards, because LONG_MIN has no positive counterpart in long.
    // "-42in" goes 0, -4, -42 and stops at the "i".
    long result = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        const int digit = text[i] - '0';
        if (negative) {
            if (result < (LONG_MIN + digit) / 10)
                return LONG_MIN;
            result = result * 10 - digit;
        } else {
            // Tests before multiplying, since signed overflow is undefined. With a maximum of 127
            // and 12 read so far, a 7 gives (127 - 7) / 10 = 12 and passes, while an 8 gives 11
            // and clamps.
            if (result > (LONG_MAX - digit) / 10)
                return LONG_MAX;
            result = result * 10 + digit;
        }
    }
    return result;
}

double ReadLeadingNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    const size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    const size_t digitsStart = i;
    while (i < text.size() && IsDigit(text[i]))
        ++i;
    size_t digits = i - digitsStart;
    if (i < text.size() && text[i] == '.') {
        size_t fractionStart = i + 1;
        size_t j = fractionStart;
        while (j < text.size() && IsDigit(text[j]))
            ++j;
        // A point counts only with a digit on at least one side, so "5." and ".5" are numbers and
        // "." is not. In "1.50in" this leaves i at 4 and the number "1.50".
        if (digits > 0 || j > fractionStart) {
            digits += j - fractionStart;
            i = j;
        }
    }
    // Covers empty text, a lone sign and a lone point. Exponents are not read either, so "1e5"
    // gives 1.
    if (digits == 0)
        return 0.0;
    // from_chars takes no leading "+" and is locale-independent.
    std::string_view number = text.substr(start, i - start);
    bool negative = false;
    // Either sign is removed here and a minus is applied on return, so the clamping below deals
    // with magnitudes only.
    if (number.front() == '+' || number.front() == '-') {
        negative = number.front() == '-';
        number.remove_prefix(1);
    }
    double value = 0.0;
    auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    (void)end;
    if (ec == std::errc::result_out_of_range) {
        // Past the range of double: clamp like the integer reader does. Without an exponent
        // only a huge whole part overflows; anything else is a fraction too small to hold.
        const std::string_view whole = number.substr(0, number.find('.'));
        // from_chars reports too large and too small with the same error. A non-zero digit before
        // the point means too large; a whole part that is empty or all zeros means the value is
        // too close to zero.
        const bool huge = whole.find_first_of("123456789") != std::string_view::npos;
        value = huge ? HUGE_VAL : 0.0;
    }
    return negative ? -value : value;
}

} // namespace settings
