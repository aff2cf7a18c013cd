// The TIFF association checks at start-up and from the menu, and the desktop viewer's Display
// Settings.
#include "lentaraui/CDisplaySettingsDlg.h"
#include "lentaraui/CFileAssocDlg.h"
#include "lentaraui/CMainFrame.h"
#include "lentaraui/CVEKApp.h"
#include "lentaraui/CVEKView.h"

void CVEKApp::RunAssociationDialog(lentara::AssociationSettings& settings, int whenToCheck,
                                   wxWindow* parent) {
    CFileAssocDlg dialog(parent, m_associations, whenToCheck);
    if (showDialog(dialog) != wxID_OK)
        return;
    dialog.ReadValues();
    lentara::ApplyAssociationChoices(settings, m_associations, dialog.m_nLocalReassociate,
                                     dialog.m_nWebReassociate, dialog.m_nWhenToCheck, m_prefs);
}

void CVEKApp::CheckAssociationsAtStartup() {
    lentara::AssociationSettings settings;
    m_associations = lentara::CheckAtStartup(settings, m_prefs.browserControlInstalled);
    if (m_associations.localNotOurs || m_associations.webNotOurs)
        RunAssociationDialog(settings, 0, m_frame);
}

void CVEKView::OnFixFileAssociations() {
    CVEKApp& app = TheApp();
    lentara::AssociationSettings settings;
    app.m_associations = lentara::CheckFromMenu(settings, app.m_prefs.browserControlInstalled,
                                                app.m_prefs.otherWebViewerInstalled);
    app.m_prefs.ReadInitialCheck();
    app.RunAssociationDialog(settings, app.m_prefs.checkAtStartup ? 0 : 1, m_frame);
}

void CVEKView::OnDisplayOptions() {
    if (!Session().HasImage() || Session().IsRunning())
        return;
    CVEKApp& app = TheApp();
    lentara::LentaraPreferences& prefs = app.m_prefs;
    prefs.ReadDisplayPrefs();
    lentara::CDisplaySettingsDlg dialog(m_frame, prefs.displayStyle, prefs.slideSpeed, prefs.tiffAssociated);
    if (app.showDialog(dialog) != wxID_OK)
        return;
    lentara::AssociationSettings settings;
    settings.SaveDisplaySettings(prefs.keyPath, dialog.GetStyle(), dialog.GetSpeed(), dialog.GetTiff());
    OnInitialUpdate(); // takes the new style and speed
}
