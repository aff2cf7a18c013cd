// The TIFF association checks at start-up and from the menu.
#include "lentaraui/CFileAssocDlg.h"
#include "lentaraui/CVEKApp.h"

#include <wx/frame.h>

// Shared by both checks below. Any result but OK returns before the choices are read, so a cancel
// applies nothing to settings or m_prefs.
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
    // The result must be in m_associations before the dialog opens, since RunAssociationDialog
    // takes it from there and not as an argument.
    m_associations = lentara::CheckAtStartup(settings, m_prefs.browserControlInstalled);
    if (m_associations.localNotOurs || m_associations.webNotOurs)
        RunAssociationDialog(settings, 0, m_frame);
}

void CVEKApp::FixFileAssociations(wxWindow* parent) {
    lentara::AssociationSettings settings;
    m_associations =
        lentara::CheckFromMenu(settings, m_prefs.browserControlInstalled, m_prefs.otherWebViewerInstalled);
    m_prefs.ReadInitialCheck();
    // A set checkAtStartup gives 0 and a clear one 1, so ReadInitialCheck has to run before this
    // test.
    RunAssociationDialog(settings, m_prefs.checkAtStartup ? 0 : 1, parent);
}
