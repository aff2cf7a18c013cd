// The DEPATIS tab: the page's controls laid out with sizers and shown to the page core through
// offices::WxPageView; every event is forwarded to the core's handler.
#pragma once

#include "depatis/CPage_DEPATIS.h"
#include "officesui/WxPageView.h"

#include <functional>
#include <memory>

class DepatisPanel : public offices::WxPageView {
public:
    // Runs the office Preferences dialog; true when it was confirmed, with `startChanged` set
    // when the start settings changed.
    using PreferencesRunner = std::function<bool(wxWindow* parent, bool& startChanged)>;

    // `shell` must outlive the panel.
    DepatisPanel(wxWindow* parent, offices::OfficeShell& shell, PreferencesRunner onPreferences = {});
    ~DepatisPanel() override;

    CPage_DEPATIS& Page() { return *m_page; }

private:
    void BuildControls();
    void BindEvents();

    std::unique_ptr<CPage_DEPATIS> m_page;
    PreferencesRunner m_onPreferences;
};

// The DEPATIS page for the main window's sheet.
wxWindow* CreateDepatisPage(wxWindow* parent, offices::OfficeShell& shell,
                            DepatisPanel::PreferencesRunner onPreferences);
// Tells the page it came to the front (caption, current office, its status texts).
void ActivateDepatisPage(wxWindow* page);
