/*
 * Keeps a list of file paths, newest first, and mirrors it in numbered string values under one
 * settings key of the current user. Load replaces the list with what the key holds; Add and Remove
 * edit it in memory and write the whole of it back through Store.
 */
#include "lentara/RecentFiles.h"

#include "settings/SettingsStore.h"

#include <algorithm>

namespace lentara {

namespace {
// Stored names count from 1, so index 0 becomes File1.
std::string ValueName(std::size_t index) {
    return "File" + std::to_string(index + 1);
}
} // namespace

void RecentFiles::Load() {
    m_files.clear();
    settings::Key key;
    if (settings::Key::Open(settings::Hive::CurrentUser, kRecentFileKey, key) != settings::Status::Ok)
        return;
    for (std::size_t i = 0; i < kRecentFileCount; ++i) {
        std::string value;
        if (key.GetString(ValueName(i), value) == settings::Status::Ok && !value.empty() &&
            std::find(m_files.begin(), m_files.end(), value) == m_files.end())
            m_files.push_back(value);
    }
}

void RecentFiles::Add(const std::string& path) {
    if (path.empty())
        return;
    // Erasing first moves a known path to the front instead of listing it twice.
    std::erase(m_files, path);
    m_files.insert(m_files.begin(), path);
    if (m_files.size() > kRecentFileCount)
        m_files.resize(kRecentFileCount);
    Store();
}

void RecentFiles::Remove(const std::string& path) {
    if (std::erase(m_files, path) > 0)
        Store();
}

void RecentFiles::Store() const {
    settings::Key key;
    if (settings::Key::Create(settings::Hive::CurrentUser, kRecentFileKey, key) != settings::Status::Ok)
        return;
    for (std::size_t i = 0; i < kRecentFileCount; ++i) {
        // Slots past the end are deleted, or Load would bring back entries of an earlier, longer
        // list.
        if (i < m_files.size())
            key.SetString(ValueName(i), m_files[i]);
        else
            key.DeleteValue(ValueName(i));
    }
}

} // namespace lentara
