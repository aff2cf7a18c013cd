/*
 * Holds the choices of the save options dialog and derives from them what the dialog shows and
 * enables. The constructor and the Choose and Set methods keep the values consistent with the
 * context, and Layout computes the whole state of the controls from both. SectionsLocated brings
 * in the section data that a save by sections waits for. Two free functions at the end carry the
 * values from and to the application's preferences, translating between flags and stored numbers.
 */
#include "viewercontrol/SaveOptionsModel.h"

#include "viewercontrol/SaveRun.h"
#include "viewershared/CPalometApp.h"

#include <utility>

namespace viewer {

const char* const kSettingsDirectNote =
    "Check this, if you want to start saving the Patent directly without the extra Dialog Boxes, including "
    "this one.\n\nModify STYLE, FORMAT, FOLDER  and VIEW PATENTS  and Click Save Settings.\n\nSave Range and "
    "Save Sections Will be Disabled when using Save DIRECT feature.";

// Stored values may come from another situation, so they are corrected before the first Layout
// call.
SaveOptionsModel::SaveOptionsModel(SaveOptionsContext context, SaveOptionsValues values)
    : m_context(std::move(context)), m_values(std::move(values)) {
    // Outside a patent, in PAIR mode and in settings mode only the current page, or a whole
    // run, can be chosen.
    if ((!m_context.patentDocument || m_context.pairMode) && m_values.range != kSaveCurrent) {
        m_values.range = kSaveCurrent;
        m_values.merge = false;
    }
    // Relies on the order of the range constants: kSaveRange and those above it fall back to the
    // whole run.
    if (m_context.settingsMode && m_values.range >= kSaveRange)
        m_values.range = kSaveAll;
    if (m_values.range == kSaveCurrent)
        m_values.merge = false;
}

// Merging follows the range, so an earlier choice of merge is overwritten. A number outside the
// known ranges changes nothing. The relabel flag makes Layout use the other merge label from now
// on, and ShowDefaults leaves it set.
void SaveOptionsModel::ChooseRange(int range) {
    if (range < kSaveAll || range > kSaveSections)
        return;
    m_values.range = range;
    m_values.merge = range != kSaveCurrent;
    m_mergeRelabelled = true;
}

void SaveOptionsModel::ChooseSection(int section, bool on) {
    if (section >= 0 && section < 4)
        m_values.sections[static_cast<std::size_t>(section)] = on;
}

void SaveOptionsModel::SetOpen(bool on) {
    m_values.open = on;
}

// An unknown format becomes 0, TIFF and PDF. Format 0 leaves openPdf as it was, because either
// file can then be opened.
void SaveOptionsModel::SetFormat(int saveFormat) {
    m_values.saveFormat = saveFormat >= 0 && saveFormat <= 2 ? saveFormat : 0;
    // Opening follows what is written: a PDF when no TIFF stays, the TIFF when no PDF is made.
    if (m_values.saveFormat == 1)
        m_values.openPdf = false;
    else if (m_values.saveFormat == 2)
        m_values.openPdf = true;
}

// The front page counts as present whatever the caller found. Until this has been called, Layout
// keeps OK disabled for a save by sections.
void SaveOptionsModel::SectionsLocated(const std::array<bool, 4>& present, const std::array<int, 4>& pages) {
    m_context.present = present;
    m_context.present[0] = true;
    m_context.sectionPages = pages;
    m_context.sectionsLocated = true;
}

void SaveOptionsModel::ShowDefaults(const std::string& defaultFolder) {
    SetFormat(0);
    if (!m_context.patentDocument || m_context.pairMode) {
        m_values.range = kSaveCurrent;
        m_values.merge = false;
    } else {
        m_values.range = kSaveAll;
        m_values.merge = true;
    }
    m_values.folder = defaultFolder;
    m_values.separateFolder = true;
    m_values.direct = false;
    m_values.open = true;
    // Set explicitly, because SetFormat(0) above does not touch it.
    m_values.openPdf = false;
}

bool SaveOptionsModel::AnySection() const {
    for (bool on : m_values.sections)
        if (on)
            return true;
    return false;
}

// Starts from a fresh layout and changes nothing in the model, so the caller asks again after a
// change. The general rules come first and the switch on the range then overrides some of them, so
// the switch has to stay last.
SaveOptionsLayout SaveOptionsModel::Layout() const {
    SaveOptionsLayout l;
    const bool patent = m_context.patentDocument && !m_context.pairMode;
    const bool settings = m_context.settingsMode;
    l.title = settings ? kSettingsTitle : kSaveModeTitle;
    l.okLabel = settings ? "Save Settings" : "Continue..";
    l.directNote = settings ? kSettingsDirectNote : kSaveModeDirectNote;
    l.formatText = SaveFormatText(m_values.saveFormat);
    l.pagesText = patent ? std::to_string(m_context.pageCount) + " Pages" : " ";
    l.mergeLabel = m_mergeRelabelled ? kMergeSectionLabel : kMergeLabel;
    l.showDefaultsEnabled = settings;
    l.modifyFormatEnabled = settings;
    l.directShown = settings;
    l.directEnabled = settings && m_context.patentDocument;
    l.openEnabled = m_context.patentDocument;
    // An opener is disabled when its file is not kept: format 2 leaves no TIFF to open, format 1
    // makes no PDF.
    if (m_values.open && l.openEnabled) {
        l.tiffEnabled = m_values.saveFormat != 2;
        l.pdfEnabled = m_values.saveFormat != 1;
    }

    if (patent) {
        // Ranges and sections are chosen per save: settings mode and direct saving keep to a
        // whole patent or its current page.
        const bool wholeOnly = settings || m_values.direct;
        l.rangeEnabled = {true, true, !wholeOnly, !wholeOnly};
    }
    l.mergeEnabled = l.perPageEnabled = patent;

    switch (m_values.range) {
    case kSaveCurrent:
        l.currentEnabled = patent;
        l.mergeShown = false;
        break;
    case kSaveRange:
        l.fromToEnabled = patent && !settings;
        break;
    case kSaveSections:
        l.sectionCountsShown = !settings && m_context.sectionsLocated;
        // Takes back what was set just above the switch: sections offer no choice between merged
        // and single pages.
        l.mergeEnabled = false;
        l.perPageShown = false;
        if (!settings) {
            if (!m_context.sectionsLocated) {
                // While the ranges are located nothing else can be chosen.
                l.rangeEnabled = {false, false, false, true};
                l.okEnabled = false;
            } else {
                for (std::size_t i = 0; i < 4; ++i)
                    l.sectionEnabled[i] = i == 0 || m_context.present[i];
                // With the sections known, OK still waits until at least one of them is ticked.
                l.okEnabled = AnySection();
            }
        }
        break;
    default:
        break;
    }
    return l;
}

// Style 0 means merged and view format 1 means PDF; StoreSaveOptions writes the same coding back.
// The ticked sections are not among the preferences and keep their initial values.
SaveOptionsValues SaveOptionsFromPreferences(const CPalometApp& app) {
    SaveOptionsValues v;
    v.range = app.m_nSaveRange;
    v.merge = app.m_nSaveStyle == 0;
    v.separateFolder = app.m_bSaveSeparate;
    v.folder = app.m_strSaveDir;
    v.saveFormat = app.m_nSaveFormat;
    v.open = app.m_bSaveView;
    v.openPdf = app.m_nSaveViewFormat == 1;
    v.direct = app.m_bSaveDirect;
    return v;
}

bool StoreSaveOptions(CPalometApp& app, const SaveOptionsValues& v) {
    app.m_nSaveRange = v.range;
    app.m_nSaveStyle = v.merge ? 0 : 1;
    app.m_bSaveSeparate = v.separateFolder;
    // An empty folder keeps the stored one, so clearing the field does not lose the save folder.
    if (!v.folder.empty())
        app.m_strSaveDir = v.folder;
    app.m_nSaveFormat = v.saveFormat;
    app.m_bSaveView = v.open;
    app.m_nSaveViewFormat = v.openPdf ? 1 : 0;
    app.m_bSaveDirect = v.direct;
    // The result tells whether the preferences were written; the members of app have been changed
    // by then either way.
    return app.WriteSavePreferences();
}

} // namespace viewer
