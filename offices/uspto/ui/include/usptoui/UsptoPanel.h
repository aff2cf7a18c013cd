// The USPTO tab: the page's controls laid out with sizers and shown to the page core through
// offices::WxPageView; every event is forwarded to the core's handler. Its combo boxes show
// their selection to the core as their check value.
#pragma once

#include "officesui/WxPageView.h"
#include "uspto/CPage_USPTO.h"

#include <functional>
#include <memory>

class wxChoice;

class UsptoPanel : public offices::WxPageView {
public:
    // Runs the office Preferences dialog; true when it was confirmed, with `startChanged` set
    // when the start settings changed.
    using PreferencesRunner = std::function<bool(wxWindow* parent, bool& startChanged)>;

    // `shell` must outlive the panel.
    UsptoPanel(wxWindow* parent, offices::OfficeShell& shell, PreferencesRunner onPreferences = {});
    ~UsptoPanel() override;

    CPage_USPTO& Page() { return *m_page; }

    // A combo's selection is its check value.
    void SetCheck(int id, int checked) override;
    // The hint line wraps its text inside its own room.
    void SetText(int id, std::string_view text) override;
    int GetCheck(int id) const override;

private:
    void BuildControls();
    void BindEvents();
    wxChoice* Combo(int id) const;

    std::unique_ptr<CPage_USPTO> m_page;
    PreferencesRunner m_onPreferences;
};

// The USPTO page for the main window's sheet.
wxWindow* CreateUsptoPage(wxWindow* parent, offices::OfficeShell& shell,
                          UsptoPanel::PreferencesRunner onPreferences);
// Tells the page it came to the front (caption, current office, its status texts).
void ActivateUsptoPage(wxWindow* page);
