// The Preferences dialog of an office as a model: the values the dialog edits, which
// controls are enabled and shown, how it is filled from and applied to the application's
// preferences. The ui builds the four dialogs from OfficePrefsLayout and forwards each
// click here after storing the clicked control's new value in the model's members.
#pragma once

#include "shell/DownloadOptions.h"

#include <array>
#include <span>
#include <string>

class CBrevantApp;

struct LabelledControl {
    int id;
    const char* caption;
};

// What differs between the four dialogs.
struct OfficePrefsLayout {
    int templateId;
    const char* caption;                        // window caption
    LabelledControl startWith;                  // "Start brevant with ..."
    LabelledControl ok;                         // "Save My Settings"
    LabelledControl cancel;                     // "Don't Change"
    LabelledControl defaults;                   // "Get Default Settings"
    LabelledControl modeSearch;                 // "Search"
    LabelledControl modeDownload;               // "Download"
    std::span<const LabelledControl> databases; // start database radios (USPTO, EPO)
    LabelledControl images;                     // images check
    LabelledControl html;                       // HTML / TEXT check, always disabled and set
    LabelledControl scopeWhole;                 // "All" / "Full"
    LabelledControl scopeSections;              // "Sections"
    std::span<const LabelledControl> openAfter; // [0] images / view, [1] HTML (not USPTO)
    int bitmapId;                               // the picture
    bool hasHtmlOpen;                           // false for USPTO (one open-after check)
};

const OfficePrefsLayout& PrefsLayout(Office office);

class OfficePrefsModel {
public:
    // The start office when no office's start tick is set: EPO, the first tab.
    static constexpr int kStartOfficeDefault = 0;

    // The controls whose state the rules change.
    enum Control {
        StartWith,
        ModeSearch,
        ModeDownload,
        Database0,
        Database1,
        Database2,
        Images,
        Html,
        ScopeWhole,
        ScopeSections,
        OkButton,
        Section0, // Section0 + i for section i in token order
        ControlCount = Section0 + kMaxSections
    };
    struct ControlState {
        bool enabled = true;
        bool shown = true;
    };

    explicit OfficePrefsModel(Office office);

    Office GetOffice() const { return m_office; }
    const ControlState& State(Control control) const { return m_controls[control]; }
    const ControlState& SectionState(std::size_t i) const { return m_controls[Section0 + i]; }
    std::size_t SectionCount() const { return OfficeSections(m_office).size(); }

    // Fills the values from the application: start-with = (Starting_Database equals
    // `currentOffice`), start mode, start database, open-after checks, then the office's
    // option string.
    void Fill(const CBrevantApp& app, int currentOffice);
    // After "Save My Settings": stores the values into the application's members (the
    // option string rebuilt). Starting_Database becomes `currentOffice` when start-with is
    // set, and goes back to kStartOfficeDefault when the tick of the current start office was
    // cleared; otherwise it stays. The caller then runs CBrevantApp::SavePreferences and,
    // when m_bChanged, applies the start settings.
    void Apply(CBrevantApp& app, int currentOffice) const;

    // Dialog events. Each runs after the clicked control's value is in the members.
    void OnInitDialog();
    void OnImagesClicked();
    void OnScopeClicked();
    void OnSectionClicked();
    void OnStartModeClicked();
    void OnStartDatabaseClicked();
    void OnDefaults();

    DownloadOptions Options() const;
    void SetOptions(const DownloadOptions& options);
    std::string OptionString() const { return BuildDownloadOptions(m_office, Options()); }

    // Values (0 or 1 unless said).
    int m_bStartWith = 0;
    int m_bHtml = 1;
    int m_bImages = 1;
    int m_nScope = 0;         // 0 whole document, 1 sections
    int m_nStartDatabase = 0; // radio index (USPTO, EPO)
    int m_nStartMode = 0;     // 0 Search, 1 Download
    std::array<int, kMaxSections> m_bSections{};
    int m_bOpenImages = 0; // USPTO: view the patent after download
    int m_bOpenHtml = 0;   // not USPTO
    int m_bChanged = 0;

private:
    bool AnySection() const;
    void SetSectionsEnabled(bool enabled);
    void ApplyImagesRule();
    void ApplyScopeRule();
    void ApplyStartModeRule(bool opening);

    Office m_office;
    std::array<ControlState, ControlCount> m_controls{};
};
