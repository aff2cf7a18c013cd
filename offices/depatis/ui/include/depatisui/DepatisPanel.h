// The DEPATIS tab: the page's controls laid out with sizers and shown to the page core through
// offices::WxPageView; every event is forwarded to the core's handler.
#pragma once

#include "depatis/CPage_DEPATIS.h"
#include "officesui/OfficePanel.h"

class DepatisPanel : public offices::OfficePanel<CPage_DEPATIS> {
public:
    // `shell` must outlive the panel.
    DepatisPanel(wxWindow* parent, offices::OfficeShell& shell, PreferencesRunner onPreferences = {});

private:
    offices::PanelBuilder::Roles BuildControls();
};

// The DEPATIS page for the main window's sheet.
wxWindow* CreateDepatisPage(wxWindow* parent, offices::OfficeShell& shell,
                            DepatisPanel::PreferencesRunner onPreferences);
// Tells the page it came to the front (caption, current office, its status texts).
void ActivateDepatisPage(wxWindow* page);
