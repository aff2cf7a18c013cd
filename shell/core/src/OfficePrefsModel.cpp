/*
 * Decides what an office's preferences dialog shows, enables and stores, apart from the window
 * itself. The constructor hides the controls the office lacks, Fill copies the application's
 * values in, and OnInitDialog then applies the enabling rules to those values, so it has to come
 * after Fill. The click handlers expect the new choice to be in the model's members already and
 * reapply the rules that depend on it. Apply writes the result back to the application.
 * PrefsLayout and ValuesOf hold the differences between offices in text and storage.
 */
#include "shell/OfficePrefsModel.h"

#include "shell/CBrevantApp.h"

#include <algorithm>

namespace {

constexpr LabelledControl kOk{1, "Save My Settings"};
constexpr LabelledControl kCancel{2, "Don't Change"};

// The number of entries decides how many start database radios exist: two here and three for EPO,
// while the DEPATIS and CIPO layouts pass an empty list.
constexpr LabelledControl kUsptoDatabases[] = {{1172, "Issued "}, {1173, "Applied"}};
constexpr LabelledControl kEpoDatabases[] = {{1235, "Worldwide"}, {1237, "EP"}, {1238, "WIPO"}};

constexpr LabelledControl kUsptoOpen[] = {{1254, "View the patent after download."}};
constexpr LabelledControl kEpoOpen[] = {{1179, "Open Patent IMAGES after download."},
                                        {1180, "Open Patent HTML after download."}};
constexpr LabelledControl kDepatisOpen[] = {{1255, "Open Patent IMAGES after download."},
                                            {1256, "Open Patent HTML after download."}};
constexpr LabelledControl kCipoOpen[] = {{1256, "Open Patent IMAGES after download."},
                                         {1257, "Open Patent HTML after download."}};

// The initializers are positional, so their order has to follow the members of OfficePrefsLayout;
// two swapped control entries would still compile.
const OfficePrefsLayout kEpoLayout{152,
                                   "ESP@CENET Preferences......",
                                   {1176, "Start brevant with ESP@CENET"},
                                   kOk,
                                   kCancel,
                                   {1245, "Get Default Settings"},
                                   {1233, "Search"},
                                   {1234, "Download"},
                                   kEpoDatabases,
                                   {1204, "Fascimile"},
                                   {1203, "HTML"},
                                   {1211, "Full"},
                                   {1210, "Sections"},
                                   kEpoOpen,
                                   143,
                                   true};
const OfficePrefsLayout kDepatisLayout{153,
                                       "Depatis Preferences...",
                                       {1176, "Start brevant with DEPATIS"},
                                       kOk,
                                       kCancel,
                                       {1247, "Get Default Settings"},
                                       {1186, "Search"},
                                       {1187, "Download"},
                                       {},
                                       {1221, "IMAGES"},
                                       {1220, "HTML"},
                                       {1223, "Full"},
                                       {1222, "Sections"},
                                       kDepatisOpen,
                                       145,
                                       true};
const OfficePrefsLayout kCipoLayout{156,
                                    "CIPO Preferences......",
                                    {1176, "Start brevant with CIPO"},
                                    kOk,
                                    kCancel,
                                    {1246, "Get Default Settings"},
                                    {1189, "Search"},
                                    {1190, "Download"},
                                    {},
                                    {1194, "IMAGES"},
                                    {1193, "HTML"},
                                    {1196, "Full"},
                                    {1195, "Sections"},
                                    kCipoOpen,
                                    144,
                                    true};
const OfficePrefsLayout kUsptoLayout{151,
                                     "USPTO Preferences....",
                                     {1176, "Start brevant with USPTO"},
                                     kOk,
                                     kCancel,
                                     {3, "Get Default Settings"},
                                     {1232, "Search"},
                                     {1174, "Download"},
                                     kUsptoDatabases,
                                     {1212, "IMAGES"},
                                     {1219, "TEXT"},
                                     {1214, "All"},
                                     {1213, "Sections"},
                                     kUsptoOpen,
                                     146,
                                     false};

// The application members that hold one office's preferences.
struct OfficeValues {
    int* startMode;
    int* startDatabase; // null for DEPATIS and CIPO
    int* openImages;
    int* openHtml; // null for USPTO
    std::string* options;
};

// Fill and Apply both go through this one mapping, so they cannot disagree on where a value lives.
// The pointers lead into app itself and are valid only while it lives. USPTO leaves the switch for
// the last return, and so would a value outside the enumeration.
OfficeValues ValuesOf(CBrevantApp& app, Office office) {
    switch (office) {
    case Office::Epo:
        return {&app.m_nSD_E, &app.m_nS_E, &app.m_nV_E, &app.m_nH_E, &app.m_strDL_E};
    case Office::Depatis:
        return {&app.m_nSD_D, nullptr, &app.m_nV_D, &app.m_nH_D, &app.m_strDL_D};
    case Office::Cipo:
        return {&app.m_nSD_C, nullptr, &app.m_nV_C, &app.m_nH_C, &app.m_strDL_C};
    case Office::Uspto:
        break;
    }
    return {&app.m_nSD_U, &app.m_nS_U, &app.m_nV_U, nullptr, &app.m_strDL_U};
}

} // namespace

// The reference is to a constant with static lifetime, so a caller may keep it. With no default
// label, a compiler can warn when an office is added without a case.
const OfficePrefsLayout& PrefsLayout(Office office) {
    switch (office) {
    case Office::Epo:
        return kEpoLayout;
    case Office::Depatis:
        return kDepatisLayout;
    case Office::Cipo:
        return kCipoLayout;
    case Office::Uspto:
        break;
    }
    return kUsptoLayout;
}

OfficePrefsModel::OfficePrefsModel(Office office) : m_office(office) {
    const OfficePrefsLayout& layout = PrefsLayout(office);
    // Only USPTO offers the Download start mode in its dialog; a stored mode of 1 still
    // selects the hidden radio elsewhere.
    m_controls[ModeDownload].shown = office == Office::Uspto;
    // With two databases, i = 0 and 1 give {true, true} and i = 2 gives {false, false}; with an
    // empty list all three radios are hidden.
    for (std::size_t i = 0; i < 3; ++i) {
        const bool exists = i < layout.databases.size();
        m_controls[Database0 + i] = {exists, exists};
    }
    // No rule below enables this control again, so it stays disabled for every office.
    m_controls[Html].enabled = false;
    for (std::size_t i = SectionCount(); i < kMaxSections; ++i)
        m_controls[Section0 + i] = {false, false};
}

// Looks only at the slots the office uses, so a value left in a later slot cannot keep OK enabled.
bool OfficePrefsModel::AnySection() const {
    return std::any_of(m_bSections.begin(), m_bSections.begin() + SectionCount(), [](int v) { return v; });
}

void OfficePrefsModel::SetSectionsEnabled(bool enabled) {
    for (std::size_t i = 0; i < SectionCount(); ++i)
        m_controls[Section0 + i].enabled = enabled;
}

// Slots past the office's count come out false, so the result never names a section that the
// dialog hides.
DownloadOptions OfficePrefsModel::Options() const {
    DownloadOptions options;
    options.images = m_bImages != 0;
    options.scope = m_nScope;
    for (std::size_t i = 0; i < kMaxSections; ++i)
        options.sections[i] = i < SectionCount() && m_bSections[i];
    return options;
}

void OfficePrefsModel::SetOptions(const DownloadOptions& options) {
    m_bImages = options.images ? 1 : 0;
    m_nScope = options.scope;
    // The && binds before the ?:, so a slot past the office's count gets 0 whatever the options
    // say.
    for (std::size_t i = 0; i < kMaxSections; ++i)
        m_bSections[i] = i < SectionCount() && options.sections[i] ? 1 : 0;
}

void OfficePrefsModel::Fill(const CBrevantApp& app, int currentOffice) {
    // ValuesOf also serves Apply and so needs a mutable application. The cast is valid here only
    // as long as Fill does nothing but read through these pointers.
    const OfficeValues values = ValuesOf(const_cast<CBrevantApp&>(app), m_office);
    m_bStartWith = app.m_nStarting_Database == currentOffice ? 1 : 0;
    m_nStartMode = *values.startMode;
    // For DEPATIS and CIPO the pointer is null and m_nStartDatabase keeps the value it had.
    if (values.startDatabase)
        m_nStartDatabase = *values.startDatabase;
    // Any nonzero number counts as ticked, so a stored 5 or -1 becomes 1, and Apply later writes
    // it back as 1.
    m_bOpenImages = *values.openImages != 0 ? 1 : 0;
    m_bOpenHtml = values.openHtml && *values.openHtml != 0 ? 1 : 0;
    // The parser works on the model's present options instead of an empty set, and SetOptions
    // takes over whatever it leaves there.
    DownloadOptions options = Options();
    ParseDownloadOptions(m_office, *values.options, options);
    SetOptions(options);
}

// Changes the application's members only; storing them is a separate step. currentOffice has to be
// the number that Fill was given, because both compare it with m_nStarting_Database.
void OfficePrefsModel::Apply(CBrevantApp& app, int currentOffice) const {
    const OfficeValues values = ValuesOf(app, m_office);
    *values.startMode = m_nStartMode;
    if (values.startDatabase)
        *values.startDatabase = m_nStartDatabase;
    // Clearing the tick of the office the program starts with hands the start back to EPO,
    // the first tab; clearing it on any other office changes nothing.
    if (m_bStartWith)
        app.m_nStarting_Database = currentOffice;
    else if (app.m_nStarting_Database == currentOffice)
        app.m_nStarting_Database = kStartOfficeDefault;
    *values.openImages = m_bOpenImages ? 1 : 0;
    if (values.openHtml)
        *values.openHtml = m_bOpenHtml ? 1 : 0;
    *values.options = OptionString();
}

// Without images there is nothing to choose, so scope and sections are disabled and OK stays
// enabled. With images and scope 1, OK needs at least one section: images 1, scope 1 and no
// section ticked disables it.
void OfficePrefsModel::ApplyImagesRule() {
    m_controls[Images].enabled = true;
    m_controls[ScopeWhole].enabled = m_bImages != 0;
    m_controls[ScopeSections].enabled = m_bImages != 0;
    SetSectionsEnabled(m_bImages && m_nScope == 1);
    m_controls[OkButton].enabled = !(m_bImages && m_nScope == 1 && !AnySection());
}

// Does not look at m_bImages, so it must run only while images are ticked. That holds for a click
// on the scope radios, which are disabled otherwise, and for OnDefaults, which ticks images first.
void OfficePrefsModel::ApplyScopeRule() {
    if (m_nScope == 1) {
        SetSectionsEnabled(true);
        m_controls[OkButton].enabled = AnySection();
        return;
    }
    m_controls[OkButton].enabled = true;
    SetSectionsEnabled(false);
    // A whole DEPATIS document is all of its sections; the other offices keep none.
    const int whole = m_office == Office::Depatis ? 1 : 0;
    for (std::size_t i = 0; i < SectionCount(); ++i)
        m_bSections[i] = whole;
}

// Start mode 1 (Download) disables the database choice. DEPATIS and CIPO have no database radios
// and return with nothing changed. opening is true only from OnInitDialog.
void OfficePrefsModel::ApplyStartModeRule(bool opening) {
    const bool download = m_nStartMode == 1;
    if (m_office == Office::Uspto) {
        m_controls[Database0].enabled = !download;
        m_controls[Database1].enabled = !download;
        return;
    }
    if (m_office != Office::Epo)
        return;
    if (download) {
        m_controls[Database0].enabled = false;
        m_controls[Database1].enabled = false;
        m_controls[Database2].enabled = false;
        return;
    }
    // In Search mode EPO is left with its first database as the only visible choice; the other two
    // radios are hidden even though the layout lists them.
    m_controls[Database0].enabled = true;
    m_controls[Database1].shown = false;
    m_controls[Database2].shown = false;
    m_controls[Database2].enabled = false;
    // StartWith is disabled only here, and no later click or Defaults enables it again.
    if (opening) {
        m_controls[Database1].enabled = false;
        m_controls[StartWith].enabled = false;
    }
}

// ApplyScopeRule is not run here: with scope 0 it would overwrite the section checks that Fill has
// loaded.
void OfficePrefsModel::OnInitDialog() {
    m_bChanged = 0;
    ApplyImagesRule();
    ApplyStartModeRule(true);
}

// Unticking images also drops the section checks, so ticking it again with scope 1 finds no
// section and disables OK until one is chosen.
void OfficePrefsModel::OnImagesClicked() {
    if (!m_bImages) {
        for (std::size_t i = 0; i < SectionCount(); ++i)
            m_bSections[i] = 0;
    }
    ApplyImagesRule();
}

void OfficePrefsModel::OnScopeClicked() {
    ApplyScopeRule();
}

// Needs no test of the scope, because the section checks are enabled only with images ticked and
// scope 1.
void OfficePrefsModel::OnSectionClicked() {
    m_controls[OkButton].enabled = AnySection();
}

void OfficePrefsModel::OnStartModeClicked() {
    ApplyStartModeRule(false);
    m_bChanged = 1;
}

void OfficePrefsModel::OnStartDatabaseClicked() {
    if (m_office == Office::Uspto || m_office == Office::Epo)
        m_bChanged = 1;
}

void OfficePrefsModel::OnDefaults() {
    m_bStartWith = 0;
    m_nStartMode = 0;
    m_nStartDatabase = 0;
    m_bImages = 1;
    m_bHtml = 1;
    m_nScope = 0;
    m_bSections.fill(0);
    m_bOpenImages = 1;
    m_bOpenHtml = m_office == Office::Uspto ? 0 : 1;
    // The scope radios come back with the images check, and the start database radios with
    // the Search mode, so the dialog never shows a choice it cannot change.
    ApplyImagesRule();
    // Has to follow the fill above: with scope 0 it sets the DEPATIS sections back to 1, which an
    // earlier call would lose.
    ApplyScopeRule();
    ApplyStartModeRule(false);
    m_bChanged = 1;
}
