// The EPO tab: the page's controls laid out with sizers and shown to the page core through
// offices::WxPageView; every event is forwarded to the core's handler.
#pragma once

#include "epo/CPage_EPO.h"
#include "officesui/OfficePanel.h"

class EpoPanel : public offices::OfficePanel<CPage_EPO> {
public:
    // `shell` must outlive the panel.
    EpoPanel(wxWindow* parent, offices::OfficeShell& shell, PreferencesRunner onPreferences = {});

private:
    offices::PanelBuilder::Roles BuildControls();
};

// The EPO page for the main window's sheet.
wxWindow* CreateEpoPage(wxWindow* parent, offices::OfficeShell& shell,
                        EpoPanel::PreferencesRunner onPreferences);
// Tells the page it came to the front (caption, current office, its status texts).
void ActivateEpoPage(wxWindow* page);
