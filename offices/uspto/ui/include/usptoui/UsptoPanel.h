// The USPTO tab: the page's controls laid out with sizers and shown to the page core through
// offices::WxPageView; every event is forwarded to the core's handler. Its combo boxes show
// their selection to the core as their check value.
#pragma once

#include "officesui/OfficePanel.h"
#include "uspto/CPage_USPTO.h"

class wxChoice;

class UsptoPanel : public offices::OfficePanel<CPage_USPTO> {
public:
    // `shell` must outlive the panel.
    UsptoPanel(wxWindow* parent, offices::OfficeShell& shell, PreferencesRunner onPreferences = {});

    // A combo's selection is its check value.
    void SetCheck(int id, int checked) override;
    // The hint line wraps its text inside its own room.
    void SetText(int id, std::string_view text) override;
    int GetCheck(int id) const override;

private:
    offices::PanelBuilder::Roles BuildControls();
    void BindEvents();
    wxChoice* Combo(int id) const;
};

// The USPTO page for the main window's sheet.
wxWindow* CreateUsptoPage(wxWindow* parent, offices::OfficeShell& shell,
                          UsptoPanel::PreferencesRunner onPreferences);
// Tells the page it came to the front (caption, current office, its status texts).
void ActivateUsptoPage(wxWindow* page);
