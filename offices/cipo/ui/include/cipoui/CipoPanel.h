// The CIPO tab: the page's controls laid out with sizers and shown to the page core through
// offices::WxPageView; every event is forwarded to the core's handler.
#pragma once

#include "cipo/CPage_CIPO.h"
#include "officesui/OfficePanel.h"

class CipoPanel : public offices::OfficePanel<CPage_CIPO> {
public:
    // `shell` must outlive the panel.
    CipoPanel(wxWindow* parent, offices::OfficeShell& shell, PreferencesRunner onPreferences = {});

    // The country box is a choice: its text is the chosen item.
    void SetText(int id, std::string_view text) override;
    std::string GetText(int id) const override;

private:
    offices::PanelBuilder::Roles BuildControls();
};

// The CIPO page for the main window's sheet.
wxWindow* CreateCipoPage(wxWindow* parent, offices::OfficeShell& shell,
                         CipoPanel::PreferencesRunner onPreferences);
// Tells the page it came to the front (caption, current office, its status texts).
void ActivateCipoPage(wxWindow* page);
