// The desktop viewer's checks and repairs of the TIFF associations of both viewers: local .tif
// and .tiff files opening with this program (ProgID "LENTARA.TIFF", and on the Linux desktop
// lentara.desktop as the image/tiff default that GIO reports), and web TIFF documents going to
// the browser viewer control. The repairs and the Display Settings switch use the shared
// registration operations (viewer::DisplaySettings); no window here, messages go through
// desktop::Messages().
#pragma once

#include "lentara/LentaraPreferences.h"
#include "viewershared/DisplaySettings.h"

#include <functional>
#include <string>
#include <string_view>

namespace lentara {

inline constexpr std::string_view kLocalFixedMessage =
    "Lentara is set as the default for your Local TIFF Files\n";
inline constexpr std::string_view kWebFixedMessage =
    "Sorvia is set as the default for your webbased(internet) TIFF Files";
inline constexpr std::string_view kQuickTimeKey =
    "SOFTWARE\\Apple Computer, Inc.\\QuickTime\\Installed MIME Types";
extern const char* const kQuickTimeInstructions;

// What the checks found. They only ever set a flag; a repair that was written clears it.
struct AssociationFlags {
    bool localNotOurs = false;
    bool webNotOurs = false;
};

class AssociationSettings : public viewer::DisplaySettings {
public:
    // The program folder is that of the installed programs (lentara beside this library's ../bin).
    AssociationSettings();

    // The desktop id that opens image/tiff now (GIO's answer by default); tests may replace it.
    std::function<std::string()> defaultTiffApplication;

    // .tif and .tiff under ClassesRoot: a key that cannot be opened, a default that is missing,
    // empty, unreadable or anything but "LENTARA.TIFF"; and GIO not naming lentara.desktop.
    void CheckLocalTiffAssociation(AssociationFlags& flags) const;
    // The FileExts Progid of .tif and .tiff (sets the local flag).
    void CheckExplorerProgId(AssociationFlags& flags) const;
    // The image/tiff MIME key's CLSID is not the control's (sets the web flag).
    void CheckTiffMimeClsid(AssociationFlags& flags) const;
    // The control's class key has an EnablePlugin subkey (sets the web flag).
    void CheckPluginOwnsTiff(AssociationFlags& flags) const;
    // The other web viewer's settings claim image/tiff (sets the web flag).
    void CheckQuickTimeOwnsTiff(AssociationFlags& flags) const;

    // Associates local TIFF files again and reads the result back: true, the flag cleared and
    // kLocalFixedMessage shown; false, the flag kept and the permissions message shown.
    bool FixLocalAssociation(AssociationFlags& flags);
    // The web side: with the control installed its MIME type and the removal of the plug-in keys,
    // with the other web viewer its instructions; then the flag is cleared and the control's
    // message shown. False (flag kept, permissions message) when the control's keys were not
    // written.
    bool FixWebAssociation(AssociationFlags& flags, bool sorviaX, bool sorviaN);
    // Deletes the control's EnablePlugin keys when they exist. 1, 0 when one stayed.
    int RemovePluginTiffKeys();

    // Display Settings "Save Settings": Display_Style and Slide_Delay in one opening of `keyPath`
    // (nothing when it cannot be opened), F_TIFF under the preferences key, then local TIFF files
    // associated with this program (tiff) or given back to their earlier handler (not tiff).
    void SaveDisplaySettings(const std::string& keyPath, int style, int speed, bool tiff);

private:
    bool LocalAssociationWritten() const;
};

// The start-up check: the local side and the Explorer Progid, the web side when the control is
// installed.
AssociationFlags CheckAtStartup(AssociationSettings& settings, bool sorviaX);
// The menu check: the local side (no Explorer Progid), the web side when the control is installed,
// the other web viewer's claim when it is installed.
AssociationFlags CheckFromMenu(AssociationSettings& settings, bool sorviaX, bool sorviaN);
// After "Change": the ticked repairs, then Initial_Check "Yes" (when 0) or "No" under `keyPath`
// (nothing when it cannot be opened).
void ApplyAssociationChoices(AssociationSettings& settings, AssociationFlags& flags, bool local, bool web,
                             int whenToCheck, const LentaraPreferences& prefs);

} // namespace lentara
