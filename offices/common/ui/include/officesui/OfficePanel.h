// An office tab: a WxPageView that owns its page core and forwards the controls' events to the
// core's handlers. The binding every office shares is here: the search and download buttons,
// Preferences, the two lists, and the controls offices::PanelBuilder made for a part (mode
// radios, scope radios, format and section checks, search fields). The office lays out its
// controls with the builder and binds only what no other office has.
#pragma once

#include "offices/OfficeShell.h"
#include "officesui/PanelBuilder.h"
#include "officesui/WxPageView.h"

#include <wx/event.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>

namespace offices {

template <class TPage> class OfficePanel : public WxPageView {
public:
    // Runs the office Preferences dialog; true when it was confirmed, with `startChanged` set
    // when the start settings changed.
    using PreferencesRunner = std::function<bool(wxWindow* parent, bool& startChanged)>;

    ~OfficePanel() override = default;

    TPage& Page() { return *m_page; }

protected:
    OfficePanel(wxWindow* parent, const wxColour& background, PreferencesRunner onPreferences)
        : WxPageView(parent), m_onPreferences(std::move(onPreferences)) {
        SetBackgroundColour(background);
    }

    // Once the controls exist: takes the page core built on this panel, lets it fill the
    // controls without their events coming back, then binds the buttons and lists the page's
    // traits name and the controls of `made`.
    void Start(std::unique_ptr<TPage> page, const PanelBuilder::Roles& made) {
        m_page = std::move(page);
        {
            QuietScope quiet(*this);
            m_page->OnInitDialog();
        }
        const auto& ids = m_page->Traits().ids;
        BindButton(ids.search, &TPage::OnSearch);
        BindButton(ids.next, &TPage::OnNext);
        BindButton(ids.stopSearch, &TPage::OnStopSearch);
        BindButton(ids.reset, &TPage::OnReset);
        BindButton(ids.download, &TPage::OnDownload);
        BindButton(ids.stop, &TPage::OnStopDownload);
        BindButton(ids.deleteList, &TPage::OnDeleteList);
        Control(made.preferences)->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
            if (m_page->Busy() || !m_onPreferences)
                return;
            bool startChanged = false;
            if (m_onPreferences(this, startChanged)) {
                QuietScope quiet(*this);
                m_page->OnPreferencesSaved(startChanged);
            }
        });
        // A click on a list row; handled after the list has updated its selection.
        List(ids.resultList)->Bind(wxEVT_DATAVIEW_SELECTION_CHANGED, [this](wxDataViewEvent&) {
            if (!Quiet())
                CallAfter([this] { m_page->OnClickResultList(); });
        });
        List(ids.downloadList)->Bind(wxEVT_DATAVIEW_SELECTION_CHANGED, [this](wxDataViewEvent&) {
            if (!Quiet())
                CallAfter([this] { m_page->OnClickDownloadList(); });
        });
        Forward(made.modes, wxEVT_RADIOBUTTON, &TPage::OnModeChanged);
        Forward(made.scope, wxEVT_RADIOBUTTON, &TPage::OnScopeChanged);
        Forward(made.formats, wxEVT_CHECKBOX, &TPage::OnFormatChanged);
        Forward(made.sections, wxEVT_CHECKBOX, &TPage::OnSectionChanged);
        // A page whose fields each have their own focus handler binds its fields itself.
        if constexpr (requires(TPage & page) { page.OnSetfocusField(0); }) {
            Forward(made.searchFields, wxEVT_TEXT, &TPage::OnChangeSearchTerms);
            for (int id : made.searchFields)
                OnFocus(id, [this, id] { m_page->OnSetfocusField(id); });
            EnterSearches(made.searchFields);
        }
    }

    // A click on button `id` calls `handler`, even while the page changes controls.
    void BindButton(int id, void (TPage::*handler)()) {
        Control(id)->Bind(wxEVT_BUTTON, [this, handler](wxCommandEvent&) { (m_page.get()->*handler)(); });
    }

    // Event `type` of each control in `ids` calls `handler`, unless the page itself made it.
    template <class Ids, class Tag> void Forward(const Ids& ids, const Tag& type, void (TPage::*handler)()) {
        for (int id : ids)
            Control(id)->Bind(type, [this, handler](wxCommandEvent&) {
                if (!Quiet())
                    (m_page.get()->*handler)();
            });
    }
    template <class Tag>
    void Forward(std::initializer_list<int> ids, const Tag& type, void (TPage::*handler)()) {
        Forward<std::initializer_list<int>, Tag>(ids, type, handler);
    }

    // Focus on control `id` calls `onFocus` (the control still takes the focus).
    void OnFocus(int id, std::function<void()> onFocus) {
        Control(id)->Bind(wxEVT_SET_FOCUS, [this, onFocus = std::move(onFocus)](wxFocusEvent& event) {
            event.Skip();
            if (!Quiet())
                onFocus();
        });
    }

    // Enter in each edit of `ids` is a click on Search, when Search can be clicked. The edits
    // are made with wxTE_PROCESS_ENTER.
    template <class Ids> void EnterSearches(const Ids& ids) {
        for (int id : ids)
            Control(id)->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) {
                if (!Quiet() && IsEnabled(m_page->Traits().ids.search))
                    m_page->OnSearch();
            });
    }

    std::unique_ptr<TPage> m_page;
    PreferencesRunner m_onPreferences;
};

// Tells the office page in `page`, if it is one of `Panel`, that it came to the front.
template <class Panel> void ActivateOfficePage(wxWindow* page) {
    if (auto* panel = dynamic_cast<Panel*>(page))
        panel->Page().OnSetActive();
}

} // namespace offices
