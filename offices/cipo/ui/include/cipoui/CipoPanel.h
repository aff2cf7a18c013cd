// The CIPO tab: the page's controls laid out with sizers and shown to the page core through
// offices::WxPageView; every event is forwarded to the core's handler.
#pragma once

#include "cipo/CPage_CIPO.h"
#include "officesui/WxPageView.h"

#include <functional>
#include <memory>

class CipoPanel : public offices::WxPageView {
public:
    // Runs the office Preferences dialog; true when it was confirmed, with `startChanged` set
    // when the start settings changed.
    using PreferencesRunner = std::function<bool(wxWindow* parent, bool& startChanged)>;

    // `shell` must outlive the panel.
    CipoPanel(wxWindow* parent, offices::OfficeShell& shell, PreferencesRunner onPreferences = {});
    ~CipoPanel() override;

    CPage_CIPO& Page() { return *m_page; }

    // The country box is a choice: its text is the chosen item.
    void SetText(int id, std::string_view text) override;
    std::string GetText(int id) const override;

private:
    void BuildControls();
    void BindEvents();

    std::unique_ptr<CPage_CIPO> m_page;
    PreferencesRunner m_onPreferences;
};

// The CIPO page for the main window's sheet.
wxWindow* CreateCipoPage(wxWindow* parent, offices::OfficeShell& shell,
                         CipoPanel::PreferencesRunner onPreferences);
// Tells the page it came to the front (caption, current office, its status texts).
void ActivateCipoPage(wxWindow* page);
