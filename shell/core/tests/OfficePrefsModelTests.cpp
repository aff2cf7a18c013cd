/*
 * Exercises the logic of an office's preferences dialog without a window. A test fills the model
 * from a CBrevantApp, calls OnInitDialog, then imitates the user by changing a member and calling
 * the matching handler, which works out the control states anew from the members. Results are read
 * through State, SectionState and OptionString, or from the application after Apply. The number
 * passed to Fill and Apply is the Office value: EPO 0, DEPATIS 1, CIPO 2, USPTO 3.
 */
#include "shell/OfficePrefsModel.h"

#include "shell/CBrevantApp.h"

#include <gtest/gtest.h>

using M = OfficePrefsModel;

namespace {

bool Enabled(const M& model, M::Control control) {
    return model.State(control).enabled;
}
bool Shown(const M& model, M::Control control) {
    return model.State(control).shown;
}
bool SectionsEnabled(const M& model) {
    bool all = true;
    for (std::size_t i = 0; i < model.SectionCount(); ++i)
        all = all && model.SectionState(i).enabled;
    return all;
}
bool NoSectionEnabled(const M& model) {
    for (std::size_t i = 0; i < model.SectionCount(); ++i)
        if (model.SectionState(i).enabled)
            return false;
    return true;
}

// Stores the same options and start mode in the fields of all four offices, so the caller need not
// know which ones Fill reads for this office. The application ends with this call; tests that need
// Apply build their own.
M Opened(Office office, const std::string& options, int startMode = 0) {
    CBrevantApp app;
    app.m_strDL_E = app.m_strDL_D = app.m_strDL_C = app.m_strDL_U = options;
    app.m_nSD_E = app.m_nSD_D = app.m_nSD_C = app.m_nSD_U = startMode;
    M model(office);
    model.Fill(app, static_cast<int>(office));
    model.OnInitDialog();
    return model;
}

} // namespace

TEST(OfficePrefsModel, OpeningEnablesByTheStoredOptions) {
    // Each step of the stored text unlocks more: images on enables the scope radios, and scope 1
    // enables the sections. OK is refused only for scope 1 without a section, a choice that would
    // download nothing definite.
    struct Case {
        const char* options;
        bool scope;
        bool sections;
        bool ok;
    } cases[] = {
        {"IMN", false, false, true},
        {"IMY", true, false, true},
        {"IMY-FUN-CLMY", true, true, true},
        {"IMY-FUN", true, true, false}, // sections chosen but none set
    };
    for (Office office : {Office::Epo, Office::Depatis, Office::Cipo, Office::Uspto})
        for (const Case& c : cases) {
            const M model = Opened(office, c.options);
            SCOPED_TRACE(std::string(c.options) + " office " + std::to_string(static_cast<int>(office)));
            EXPECT_TRUE(Enabled(model, M::Images));
            // The HTML box is ticked but disabled, so the user cannot turn it off.
            EXPECT_FALSE(Enabled(model, M::Html));
            EXPECT_EQ(model.m_bHtml, 1);
            EXPECT_EQ(Enabled(model, M::ScopeWhole), c.scope);
            EXPECT_EQ(Enabled(model, M::ScopeSections), c.scope);
            EXPECT_EQ(SectionsEnabled(model), c.sections);
            if (!c.sections) {
                EXPECT_TRUE(NoSectionEnabled(model));
            }
            EXPECT_EQ(Enabled(model, M::OkButton), c.ok);
            // Working out the initial states must not count as a change by the user.
            EXPECT_EQ(model.m_bChanged, 0);
        }
}

TEST(OfficePrefsModel, DownloadModeRadioIsShownOnlyForUspto) {
    EXPECT_TRUE(Shown(Opened(Office::Uspto, "IMY"), M::ModeDownload));
    for (Office office : {Office::Epo, Office::Depatis, Office::Cipo}) {
        const M model = Opened(office, "IMY", 1);
        EXPECT_FALSE(Shown(model, M::ModeDownload));
        EXPECT_EQ(model.m_nStartMode, 1); // a stored Download mode still selects it
    }
}

TEST(OfficePrefsModel, ImagesCheckTurnsScopeAndSectionsOnAndOff) {
    M model = Opened(Office::Uspto, "IMY-FUN-PG1Y-DRWY");
    // The member is set before the handler runs, as a real check box would already hold its new
    // value when its click is handled.
    model.m_bImages = 0;
    model.OnImagesClicked();
    EXPECT_FALSE(Enabled(model, M::ScopeWhole));
    EXPECT_FALSE(Enabled(model, M::ScopeSections));
    EXPECT_TRUE(NoSectionEnabled(model));
    EXPECT_TRUE(Enabled(model, M::OkButton));
    // Flags 0 and 1 are the stored PG1 and DRW. They are cleared, not just disabled, so they
    // cannot come back when images are switched on again.
    EXPECT_EQ(model.m_bSections[0] + model.m_bSections[1], 0);
    EXPECT_EQ(model.OptionString(), "IMN");

    // The scope stayed at sections while images were off, so the sections are enabled at once, but
    // the earlier clearing leaves none set and OK stays disabled until one is ticked.
    model.m_bImages = 1;
    model.OnImagesClicked();
    EXPECT_TRUE(Enabled(model, M::ScopeSections));
    EXPECT_TRUE(SectionsEnabled(model));
    EXPECT_FALSE(Enabled(model, M::OkButton)); // Sections with nothing set
    model.m_bSections[3] = 1;
    model.OnSectionClicked();
    EXPECT_TRUE(Enabled(model, M::OkButton));
    EXPECT_EQ(model.OptionString(), "IMY-FUN-CLMY");
}

TEST(OfficePrefsModel, WholeScopeClearsSectionsExceptDepatisWhichSetsAll) {
    for (Office office : {Office::Epo, Office::Depatis, Office::Cipo, Office::Uspto}) {
        M model = Opened(office, "IMY-FUN-CLMY");
        model.m_nScope = 0;
        model.OnScopeClicked();
        EXPECT_TRUE(NoSectionEnabled(model));
        EXPECT_TRUE(Enabled(model, M::OkButton));
        // With the whole document chosen, DEPATIS shows all its sections ticked though disabled,
        // while the other offices show none. Both give the plain "IMY", because section flags are
        // not written for this scope.
        const int expected = office == Office::Depatis ? 1 : 0;
        for (std::size_t i = 0; i < model.SectionCount(); ++i)
            EXPECT_EQ(model.m_bSections[i], expected);
        EXPECT_EQ(model.OptionString(), "IMY");

        // Going back to sections keeps the flags as the whole scope left them: DEPATIS has all set
        // and OK is enabled, the others have none and must wait for a tick.
        model.m_nScope = 1;
        model.OnScopeClicked();
        EXPECT_TRUE(SectionsEnabled(model));
        EXPECT_EQ(Enabled(model, M::OkButton), office == Office::Depatis);
    }
}

TEST(OfficePrefsModel, StartModeEnablesTheDatabaseRadios) {
    // Start mode 1 disables the database radios and mode 0 enables them. USPTO uses two of the
    // three, so the third is hidden.
    M uspto = Opened(Office::Uspto, "IMY", 1);
    EXPECT_FALSE(Enabled(uspto, M::Database0));
    EXPECT_FALSE(Enabled(uspto, M::Database1));
    EXPECT_FALSE(Shown(uspto, M::Database2));
    uspto.m_nStartMode = 0;
    uspto.OnStartModeClicked();
    EXPECT_TRUE(Enabled(uspto, M::Database0));
    EXPECT_TRUE(Enabled(uspto, M::Database1));
    EXPECT_EQ(uspto.m_bChanged, 1);

    // For EPO the visible radios depend on the mode the dialog was opened with: mode 0 hides
    // Database1, while mode 1, further down, shows it.
    M epo = Opened(Office::Epo, "IMY", 0);
    EXPECT_TRUE(Enabled(epo, M::Database0));
    EXPECT_FALSE(Shown(epo, M::Database1));
    EXPECT_FALSE(Shown(epo, M::Database2));
    EXPECT_FALSE(Enabled(epo, M::Database2));
    EXPECT_FALSE(Enabled(epo, M::StartWith));
    epo.m_nStartMode = 1;
    epo.OnStartModeClicked();
    EXPECT_FALSE(Enabled(epo, M::Database0));
    EXPECT_FALSE(Enabled(epo, M::Database1));
    EXPECT_FALSE(Enabled(epo, M::Database2));

    M epoDownload = Opened(Office::Epo, "IMY", 1);
    EXPECT_TRUE(Shown(epoDownload, M::Database1));
    EXPECT_FALSE(Enabled(epoDownload, M::Database0));
    EXPECT_TRUE(Enabled(epoDownload, M::StartWith));

    // These offices have no database choice, so the database handler must leave m_bChanged at 0,
    // while the start mode handler still sets it.
    for (Office office : {Office::Depatis, Office::Cipo}) {
        M model = Opened(office, "IMY");
        EXPECT_FALSE(Shown(model, M::Database0));
        model.OnStartDatabaseClicked();
        EXPECT_EQ(model.m_bChanged, 0);
        model.OnStartModeClicked();
        EXPECT_EQ(model.m_bChanged, 1);
    }
}

TEST(OfficePrefsModel, DefaultsResetEverythingAndDepatisEndsWithAllSections) {
    for (Office office : {Office::Epo, Office::Depatis, Office::Cipo, Office::Uspto}) {
        // Opens with images off and start mode 1, and the next lines move two more members off
        // their defaults, so that OnDefaults has something to reset.
        M model = Opened(office, "IMN", 1);
        model.m_bStartWith = 1;
        model.m_nStartDatabase = 1;
        model.OnDefaults();
        EXPECT_EQ(model.m_bStartWith, 0);
        EXPECT_EQ(model.m_nStartMode, 0);
        EXPECT_EQ(model.m_nStartDatabase, 0);
        EXPECT_EQ(model.m_bImages, 1);
        EXPECT_EQ(model.m_nScope, 0);
        EXPECT_EQ(model.m_bOpenImages, 1);
        EXPECT_EQ(model.m_bChanged, 1);
        EXPECT_TRUE(Enabled(model, M::ScopeSections));
        EXPECT_TRUE(Enabled(model, M::OkButton));
        int set = 0;
        for (std::size_t i = 0; i < model.SectionCount(); ++i)
            set += model.m_bSections[i];
        // The defaults choose the whole scope, so the DEPATIS rule applies here too: seven flags
        // set there, none elsewhere, and OK is enabled either way.
        EXPECT_EQ(set, office == Office::Depatis ? 7 : 0);
    }
}

TEST(OfficePrefsModel, FillAndApplyRoundTripThroughTheApplication) {
    CBrevantApp app;
    app.m_nStarting_Database = 0;
    app.m_nSD_U = 1;
    app.m_nS_U = 1;
    app.m_nV_U = 0;
    app.m_strDL_U = "IMY-FUN-PG1Y";
    M model(Office::Uspto);
    // Fill alone loads the members and the section flags; OnInitDialog is not needed for a round
    // trip. The start office is 0 and this one is 3, so the start tick is clear.
    model.Fill(app, 3);
    EXPECT_EQ(model.m_bStartWith, 0);
    EXPECT_EQ(model.m_nStartMode, 1);
    EXPECT_EQ(model.m_nStartDatabase, 1);
    EXPECT_EQ(model.m_bOpenImages, 0);

    model.m_bStartWith = 1;
    model.m_nStartMode = 0;
    model.m_bOpenImages = 1;
    model.m_bSections[2] = 1; // Spec
    // Apply builds the option text again from the flags: PG1 came from Fill and SPEC was set by
    // hand, so both appear.
    model.Apply(app, 3);
    EXPECT_EQ(app.m_nStarting_Database, 3);
    EXPECT_EQ(app.m_nSD_U, 0);
    EXPECT_EQ(app.m_nV_U, 1);
    EXPECT_EQ(app.m_strDL_U, "IMY-FUN-PG1Y-SPECY");
    // Other offices' values are untouched.
    EXPECT_EQ(app.m_strDL_E, "");

    // Clearing start-with on an office that is not the start office changes nothing.
    CBrevantApp other;
    other.m_nStarting_Database = 1;
    other.m_nH_C = 1;
    M cipo(Office::Cipo);
    cipo.Fill(other, 2);
    EXPECT_EQ(cipo.m_bStartWith, 0);
    EXPECT_EQ(cipo.m_bOpenHtml, 1);
    cipo.m_bOpenHtml = 0;
    cipo.Apply(other, 2);
    EXPECT_EQ(other.m_nStarting_Database, 1);
    EXPECT_EQ(other.m_nH_C, 0);
    // The option text was never set for this office. It is read as images off, and Apply writes
    // that back in its explicit form.
    EXPECT_EQ(other.m_strDL_C, "IMN");
}

// Apply follows three rules. A tick makes this office the start office; a cleared tick on the
// current start office falls back to 0, EPO; a cleared tick elsewhere changes nothing. So DEPATIS
// (1) unticked with 1 stored gives 0, but CIPO (2) unticked with 3 stored keeps 3.
TEST(OfficePrefsModel, StartTickDecidesTheStartOffice) {
    struct Case {
        const char* label;
        Office office;
        int startingBefore;
        bool defaults; // "Get Default Settings" instead of setting the tick by hand
        // Not used when defaults is true, since OnDefaults clears the tick itself.
        int tick;
        int startingAfter;
    };
    const Case cases[] = {
        {"tick another office", Office::Depatis, 0, false, 1, 1},
        {"tick moves the start from one office to another", Office::Uspto, 2, false, 1, 3},
        {"keep the tick of the start office", Office::Cipo, 2, false, 1, 2},
        {"clear the tick of the start office: back to EPO", Office::Depatis, 1, false, 0, 0},
        {"clear the tick of the start office: USPTO", Office::Uspto, 3, false, 0, 0},
        {"no tick on an office that is not the start office", Office::Cipo, 3, false, 0, 3},
        {"EPO without its tick stays the start office", Office::Epo, 0, false, 0, 0},
        {"defaults on the start office: back to EPO", Office::Cipo, 2, true, 0, 0},
        {"defaults on another office leave the start office", Office::Uspto, 1, true, 0, 1},
        {"an unknown stored start office is left alone", Office::Depatis, 7, false, 0, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        CBrevantApp app;
        app.m_nStarting_Database = c.startingBefore;
        const int current = static_cast<int>(c.office);
        M model(c.office);
        model.Fill(app, current);
        // The tick is not stored on its own but comes from comparing the stored number with this
        // office, so an unknown 7 ticks no office and survives Apply.
        EXPECT_EQ(model.m_bStartWith, c.startingBefore == current ? 1 : 0);
        model.OnInitDialog();
        if (c.defaults)
            model.OnDefaults();
        else
            model.m_bStartWith = c.tick;
        model.Apply(app, current);
        EXPECT_EQ(app.m_nStarting_Database, c.startingAfter);
    }
}
