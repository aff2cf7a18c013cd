// The label of both viewers' dialogs: its own back and text colours, several lines, an optional
// link that opens its text in the browser. It paints itself completely.
//
// Alignment comes from the styles wxALIGN_CENTRE_HORIZONTAL, wxALIGN_RIGHT and
// wxALIGN_CENTRE_VERTICAL; the default is left and top.
#pragma once

#include <wx/control.h>
#include <wx/cursor.h>

#include <cstdint>

// A colour given as 0x00BBGGRR.
wxColour FromColorRef(std::uint32_t colorref);

class CLabelCtrl : public wxControl {
public:
    CLabelCtrl(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, long style = 0);

    // From now on the label keeps this colour instead of following the system's button face.
    CLabelCtrl& SetBkColor(const wxColour& colour);
    CLabelCtrl& SetTextColor(const wxColour& colour);
    CLabelCtrl& SetLink(bool link);
    CLabelCtrl& SetLinkCursor(const wxCursor& cursor);

    void SetLabel(const wxString& label) override;
    wxString GetLabel() const override { return m_text; }
    bool Enable(bool enable = true) override;

    // The colour painted behind the text now.
    wxColour CurrentBackColour() const;
    int GetAlignment() const { return m_align; }
    bool IsLink() const { return m_bLink; }

    // What a left click does: opens the text when it is a web address and the label is a link.
    // Returns whether it was handed to the browser.
    bool OpenLink();

protected:
    wxSize DoGetBestSize() const override;

private:
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);

    wxColour m_crBack;
    wxColour m_crText;
    bool m_bUseSystemBack = true;
    bool m_bUseSystemText = true;
    bool m_bLink = false;
    int m_align = 0;
    wxCursor m_linkCursor;
    wxString m_text;
};
