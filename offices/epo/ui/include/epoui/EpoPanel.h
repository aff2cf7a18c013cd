// The EPO tab: the page's controls laid out with sizers and shown to the page core through
// offices::WxPageView; every event is forwarded to the core's handler.
#pragma once

#include "epo/CPage_EPO.h"
#include "officesui/WxPageView.h"

#include <functional>
#include <memory>

class EpoPanel : public offices::WxPageView {
public:
    // Runs the office Preferences dialog; true when it was confirmed, with `startChanged` set
    // when the start settings changed.
    using PreferencesRunner = std::function<bool(wxWindow* parent, bool& startChanged)>;

    // `shell` must outlive the panel.
    EpoPanel(wxWindow* parent, offices::OfficeShell& shell, PreferencesRunner onPreferences = {});
    ~EpoPanel() override;

    CPage_EPO& Page() { return *m_page; }

private:
    void BuildControls();
    void BindEvents();

    std::unique_ptr<CPage_EPO> m_page;
    PreferencesRunner m_onPreferences;
};

// The EPO page for the main window's sheet.
wxWindow* CreateEpoPage(wxWindow* parent, offices::OfficeShell& shell,
                        EpoPanel::PreferencesRunner onPreferences);
// Tells the page it came to the front (caption, current office, its status texts).
void ActivateEpoPage(wxWindow* page);
