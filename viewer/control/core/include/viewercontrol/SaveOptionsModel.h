// The Save Options dialog without its window: its values, which of its controls are enabled or
// shown and their texts, for its two uses (a question before a save, and the preferences'
// settings mode), and the Save Format dialog's choice.
#pragma once

#include <array>
#include <string>

class CPalometApp;

namespace viewer {

enum SaveRangeChoice : int { kSaveAll = 0, kSaveCurrent = 1, kSaveRange = 2, kSaveSections = 3 };

struct SaveOptionsValues {
    int range = kSaveAll;
    bool merge = true; // SAVE_Style 0; false: one file per page
    bool separateFolder = true;
    std::string folder;
    int saveFormat = 0; // 0 TIFF and PDF, 1 TIFF only, 2 PDF only
    bool open = true;
    bool openPdf = false; // SAVE_ViewFormat 1
    bool direct = false;
    int from = 1, to = 1;
    std::array<bool, 4> sections{}; // Front Page, Drawings, Specifications, Claims chosen
};

struct SaveOptionsContext {
    bool settingsMode = false;   // opened from the preferences menu
    bool patentDocument = false; // a USPTO patent is shown
    bool pairMode = false;
    int currentPage = 1;
    int pageCount = 1;
    std::array<bool, 4> present{true, false, false, false}; // sections the patent has
    std::array<int, 4> sectionPages{};                      // pages per section, once located
    bool sectionsLocated = false;
};

// Enabled (and shown, where a control can be hidden) state and texts of the dialog's controls.
struct SaveOptionsLayout {
    std::string title, okLabel, directNote, mergeLabel, pagesText, formatText;
    std::array<bool, 4> rangeEnabled{}; // Save All, Save Current Page, Save Range, Save Sections
    bool mergeEnabled = true, mergeShown = true, perPageEnabled = true, perPageShown = true;
    bool fromToEnabled = false, currentEnabled = false;
    bool sectionCountsShown = false;
    std::array<bool, 4> sectionEnabled{};
    bool openEnabled = false, tiffEnabled = false, pdfEnabled = false;
    bool directEnabled = false, directShown = false;
    bool showDefaultsEnabled = false, modifyFormatEnabled = false;
    bool okEnabled = true;
};

class SaveOptionsModel {
public:
    SaveOptionsModel(SaveOptionsContext context, SaveOptionsValues values);

    // A range radio was chosen: the style follows (current page: one file per page; others:
    // merged).
    void ChooseRange(int range);
    void ChooseSection(int section, bool on);
    void SetOpen(bool on);
    void SetFormat(int saveFormat);
    // The ranges were located (Save Sections in save mode): the counts, the present sections.
    void SectionsLocated(const std::array<bool, 4>& present, const std::array<int, 4>& pages);
    // Show Defaults: "TIFF and PDF", All and merged (current page and one file per page without
    // a patent or in PAIR mode), the default folder, a folder per patent, not direct, opening the
    // TIFF.
    void ShowDefaults(const std::string& defaultFolder);

    SaveOptionsLayout Layout() const;
    const SaveOptionsValues& Values() const { return m_values; }
    SaveOptionsValues& Values() { return m_values; }
    const SaveOptionsContext& Context() const { return m_context; }

private:
    bool AnySection() const;

    SaveOptionsContext m_context;
    SaveOptionsValues m_values;
    bool m_mergeRelabelled = false;
};

// The dialog's values from the save preferences, and back (settings mode: every save value is
// written; false when the preferences cannot be written).
SaveOptionsValues SaveOptionsFromPreferences(const CPalometApp& app);
bool StoreSaveOptions(CPalometApp& app, const SaveOptionsValues& values);

inline constexpr const char* kSaveModeTitle =
    "Save Options: You Can Set/Reset Save Settings from User Preferences->Save Options";
inline constexpr const char* kSettingsTitle = "Save Options";
inline constexpr const char* kSaveModeDirectNote =
    "Check this from User Preferences->Save Options, if you want to start saving the Patent directly without "
    "the extra Dialog Boxes, including this one.";
extern const char* const kSettingsDirectNote;
inline constexpr const char* kMergeLabel = "Merge all patent pages to a Single File";
inline constexpr const char* kMergeSectionLabel =
    "Merge All Patent Pages in a given section to a Single File.";
inline constexpr const char* kLocatingSections = "Please Wait... Locating Sections................";
inline constexpr const char* kSectionsLocated =
    "Section Pages Located. Select any or all Sections, Click Save";

} // namespace viewer
