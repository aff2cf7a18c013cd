// The viewers' toolbar: a read-only status edit first, then the button groups the ten flags
// allow, each button with its own picture and tool tip.
#pragma once

#include "viewershared/ToolbarModel.h"

#include <wx/toolbar.h>

#include <vector>

class wxTextCtrl;

class CEditToolBar : public wxToolBar {
public:
    // buttonSize: the width and height of the button pictures, in pixels; each viewer has its own.
    CEditToolBar(wxWindow* parent, int buttonSize, wxWindowID id = wxID_ANY);

    // Rebuilds the tools from the flags; the status edit keeps its text.
    void BuildToolbarButtons(const viewer::ToolbarFlags& flags);
    // Rebuilds the tools from any list (a status edit item, buttons by command id and picture,
    // separators), for a frame whose toolbar holds other buttons. Tool ids are WxId(command).
    void BuildTools(const std::vector<viewer::ToolItem>& items);

    // A program's own tool list: the status edit (id, width) first, then each button, with a
    // separator before the buttons that ask for one. The status edit keeps its text.
    struct Tool {
        int id = 0;
        wxBitmap picture;
        wxString prompt, tip; // the status prompt, and the tool tip shown on hover
        bool separatorBefore = false;
        wxItemKind kind = wxITEM_NORMAL; // wxITEM_CHECK for a tool that shows when it is on
    };
    void BuildTools(int editId, int editWidth, const std::vector<Tool>& tools);

    wxTextCtrl* GetStatusEdit() const { return m_edit; }
    void SetStatusText(const wxString& text);
    wxString GetStatusText() const;

    // The width and height of the button pictures given at construction.
    int GetButtonSize() const { return GetToolBitmapSize().GetWidth(); }

    // Set when Customize Toolbar has already read the flags, so a rebuild need not read them.
    bool m_bFlagsRead = false;

private:
    wxTextCtrl* m_edit = nullptr;
};

// The picture of a toolbar button (index as in BuildToolbarItems), size by size pixels (drawn at that
// size, so a larger button stays sharp).
wxBitmap ToolbarPicture(int index, int size = 24);
// A command's status prompt and its tool tip; empty for a command without texts.
wxString ToolPrompt(int id);
wxString ToolTip(int id);
