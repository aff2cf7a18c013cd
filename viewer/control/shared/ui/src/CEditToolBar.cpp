/*
 * A toolbar with a read-only status edit among its buttons, and the texts and drawn pictures of
 * the viewer's commands. A build turns toolbar flags into a list of items, clears the bar, adds a
 * tool for each item with texts from a fixed table and a picture drawn by number, and realizes the
 * bar. A second build takes tools that bring their own texts and pictures. m_edit points to the
 * current status edit, or is null when the bar has none, and its text is carried over a rebuild.
 */
#include "viewersharedui/CEditToolBar.h"

#include "viewershared/CommandIds.h"

#include <wx/dcgraph.h>
#include <wx/dcmemory.h>
#include <wx/textctrl.h>

#include <array>
#include <cmath>
#include <vector>

namespace {

using namespace viewer;

// A command's text as the string table holds it: the status prompt, then after the line feed the
// tool tip.
struct Help {
    int id;
    const char* prompt;
    const char* tip;
};

constexpr Help kHelp[] = {
    {ID_FILE_PRINT, "Print", "Print the image or the patent"},
    {ID_FILE_SAVE, "Save", "Save the image or the patent"},
    {ID_OPEN_BREVANT, "Open Brevant", "Search and download patents with Brevant"},
    {ID_OPEN_LENTARA, "Open Lentara", "Open saved patents with Lentara"},
    {ID_FIRST_PAGE, "Front Page", "Show the first page"},
    {ID_PREVIOUS_PAGE, "Previous Page", "Show the previous page"},
    {ID_GOTO_PAGE, "GoTo", "Browse to any Page or Section"},
    {ID_NEXT_PAGE, "Next Page", "Show the next page"},
    {ID_LAST_PAGE, "Last Page", "Show the last page"},
    {ID_PLAYBACK_PLAY, "PlayBack", "Plays all images in this Patent as a Slide Show"},
    {ID_PLAYBACK_STOP, "Stop", "Stop the slide show"},
    {ID_PREF_MENU, "Pref", "User Preferences"},
    {ID_ABORT, "Abort", "Abort the current image download or a lengthy saving"},
    {ID_PAN_TOOL, "Pan Tool", "Drag the image with the mouse"},
    {ID_ZOOM_REGIONAL, "Zoom Regional", "Drag a rectangle to zoom into"},
    {ID_ZOOM_IN, "Zoom In", "Zoom in one step"},
    {ID_ZOOM_OUT, "Zoom Out", "Zoom out one step"},
    {ID_CLIPBOARD_MENU, "ClipBoard", "Copy a part or the entire image"},
    {ID_RELOAD, "Original", "Reload the Original"},
};

// Null for a command without an entry; ToolPrompt and ToolTip turn that into an empty text.
const Help* FindHelp(int id) {
    for (const Help& h : kHelp)
        if (h.id == id)
            return &h;
    return nullptr;
}

// Drawing helpers on a 24x24 canvas; larger pictures scale the canvas, so they are drawn, not resampled.
void Arrow(wxGraphicsContext& gc, double x, double y, bool left) {
    // The point x, y is the middle of the triangle and d mirrors it: at (14, 12) pointing left,
    // the tip is at (9, 12) and the back edge at x 19, from y 5 to 19. The path is only filled, so
    // the caller's brush gives the colour and the pen has no effect.
    wxGraphicsPath p = gc.CreatePath();
    const double d = left ? -1 : 1;
    p.MoveToPoint(x - 5 * d, y - 7);
    p.AddLineToPoint(x + 5 * d, y);
    p.AddLineToPoint(x - 5 * d, y + 7);
    p.CloseSubpath();
    gc.FillPath(p);
}

// The sign picks the mark in the lens: 0 none, positive a plus, negative a minus. The pen and
// brush set here stay set for the caller.
void Magnifier(wxGraphicsContext& gc, int sign) {
    gc.SetPen(wxPen(wxColour(30, 30, 30), 2));
    gc.SetBrush(wxBrush(wxColour(220, 235, 255)));
    gc.DrawEllipse(3, 3, 13, 13);
    gc.StrokeLine(14, 14, 21, 21);
    if (sign != 0) {
        gc.StrokeLine(6.5, 9.5, 12.5, 9.5);
        if (sign > 0)
            gc.StrokeLine(9.5, 6.5, 9.5, 12.5);
    }
}

void Letter(wxGraphicsContext& gc, const wxString& text, const wxColour& back) {
    gc.SetPen(wxPen(back.ChangeLightness(60), 1));
    gc.SetBrush(wxBrush(back));
    gc.DrawRoundedRectangle(2, 2, 20, 20, 4);
    gc.SetFont(wxFont(wxFontInfo(11).Bold()), *wxWHITE);
    // The extent is measured with the font just set, and half of it is taken off so that the text
    // is centred on (12, 12).
    double w, h;
    gc.GetTextExtent(text, &w, &h);
    gc.DrawText(text, 12 - w / 2, 12 - h / 2);
}

// Pictures are numbered 1 to 19; another number draws nothing and leaves the picture transparent.
// A case starts with the ink pen and brush set here and changes what it needs. Shapes are painted
// in order, later ones over earlier ones, so the order of the calls is part of the picture.
void Draw(wxGraphicsContext& gc, int index) {
    const wxColour ink(40, 40, 40), blue(40, 90, 170), green(30, 140, 60), red(190, 40, 40);
    gc.SetPen(wxPen(ink, 1));
    gc.SetBrush(wxBrush(ink));
    switch (index) {
    case 1: // printer
        gc.SetBrush(*wxWHITE_BRUSH);
        gc.DrawRectangle(7, 3, 10, 7);
        gc.SetBrush(wxBrush(wxColour(120, 120, 120)));
        gc.DrawRoundedRectangle(3, 9, 18, 8, 2);
        gc.SetBrush(*wxWHITE_BRUSH);
        gc.DrawRectangle(7, 14, 10, 7);
        break;
    case 2: // disk
        gc.SetBrush(wxBrush(blue));
        gc.DrawRoundedRectangle(3, 3, 18, 18, 2);
        gc.SetBrush(*wxWHITE_BRUSH);
        gc.DrawRectangle(7, 4, 10, 6);
        gc.DrawRectangle(6, 14, 12, 7);
        break;
    case 3:
        Letter(gc, "B", wxColour(30, 100, 160));
        break;
    case 4:
        Letter(gc, "L", wxColour(150, 80, 30));
        break;
    case 5: // first
        gc.SetBrush(wxBrush(blue));
        gc.DrawRectangle(5, 5, 3, 14);
        Arrow(gc, 14, 12, true);
        break;
    case 6:
        gc.SetBrush(wxBrush(blue));
        Arrow(gc, 12, 12, true);
        break;
    case 7: // go to: a page with an arrow
        gc.SetBrush(*wxWHITE_BRUSH);
        gc.DrawRectangle(4, 3, 12, 18);
        gc.SetBrush(wxBrush(blue));
        gc.SetPen(wxPen(blue, 1));
        Arrow(gc, 16, 12, false);
        break;
    case 8:
        gc.SetBrush(wxBrush(blue));
        Arrow(gc, 12, 12, false);
        break;
    case 9: // last
        gc.SetBrush(wxBrush(blue));
        Arrow(gc, 10, 12, false);
        gc.DrawRectangle(16, 5, 3, 14);
        break;
    case 10: // play
        gc.SetPen(wxPen(green, 1));
        gc.SetBrush(wxBrush(green));
        gc.DrawEllipse(2, 2, 20, 20);
        gc.SetBrush(*wxWHITE_BRUSH);
        gc.SetPen(*wxTRANSPARENT_PEN);
        Arrow(gc, 13, 12, false);
        break;
    case 11: // stop
        gc.SetBrush(wxBrush(red));
        gc.SetPen(wxPen(red, 1));
        gc.DrawRectangle(5, 5, 14, 14);
        break;
    case 12: // preferences: a list with ticks
        gc.SetBrush(*wxWHITE_BRUSH);
        gc.DrawRectangle(3, 3, 18, 18);
        gc.SetPen(wxPen(green, 2));
        // A tick is a short stroke down and a longer one up around its row: for y 7 it goes from
        // (6, 7) to (8, 9) to (11, 5).
        for (int y : {7, 12, 17}) {
            gc.StrokeLine(6, y, 8, y + 2);
            gc.StrokeLine(8, y + 2, 11, y - 2);
        }
        gc.SetPen(wxPen(ink, 1));
        for (int y : {7, 12, 17})
            gc.StrokeLine(13, y, 18, y);
        break;
    case 13: // abort
        gc.SetBrush(wxBrush(red));
        gc.SetPen(wxPen(red, 1));
        gc.DrawEllipse(2, 2, 20, 20);
        gc.SetPen(wxPen(*wxWHITE, 3));
        gc.StrokeLine(8, 8, 16, 16);
        gc.StrokeLine(16, 8, 8, 16);
        break;
    case 14: // pan: arrows in four directions
        gc.SetPen(wxPen(ink, 2));
        gc.StrokeLine(12, 3, 12, 21);
        gc.StrokeLine(3, 12, 21, 12);
        // An entry is the end of a line and the direction in which its arrowhead opens, back
        // towards the centre. The ends at x 12 belong to the vertical line and use dy, the others
        // use dx: (12, 21) with dy -1 gets barbs to (9, 18) and (15, 18).
        for (auto [x, y, dx, dy] :
             {std::array{12, 3, 1, 1}, {12, 21, 1, -1}, {3, 12, 1, 1}, {21, 12, -1, 1}}) {
            if (x == 12) {
                gc.StrokeLine(x, y, x - 3, y + 3 * dy);
                gc.StrokeLine(x, y, x + 3, y + 3 * dy);
            } else {
                gc.StrokeLine(x, y, x + 3 * dx, y - 3);
                gc.StrokeLine(x, y, x + 3 * dx, y + 3);
            }
        }
        break;
    case 15: { // zoom rectangle
        wxPen dashed(blue, 1, wxPENSTYLE_SHORT_DASH);
        gc.SetPen(dashed);
        gc.SetBrush(*wxTRANSPARENT_BRUSH);
        gc.DrawRectangle(2, 2, 20, 20);
        // The scale comes first, so the shift of 3 is scaled too. The handle's end at 21 lands at
        // (21 + 3) * 0.8 = 19.2, inside the dashed frame that ends at 22.
        gc.Scale(0.8, 0.8);
        gc.Translate(3, 3);
        Magnifier(gc, 0);
        break;
    }
    case 16:
        Magnifier(gc, 1);
        break;
    case 17:
        Magnifier(gc, -1);
        break;
    case 18: // clipboard
        gc.SetBrush(wxBrush(wxColour(170, 120, 60)));
        gc.DrawRoundedRectangle(4, 4, 16, 18, 2);
        gc.SetBrush(*wxWHITE_BRUSH);
        gc.DrawRectangle(7, 7, 10, 12);
        gc.SetBrush(wxBrush(ink));
        gc.DrawRectangle(9, 2, 6, 4);
        break;
    case 19: { // original: a turning arrow
        gc.SetPen(wxPen(green, 3));
        wxGraphicsPath p = gc.CreatePath();
        // The arc turns clockwise from 0.3 to 5.2 radians, about 280 degrees, and leaves a gap at
        // the upper right where the arrowhead goes.
        p.AddArc(12, 12, 7, 0.3, 5.2, true);
        gc.StrokePath(p);
        gc.SetBrush(wxBrush(green));
        gc.SetPen(*wxTRANSPARENT_PEN);
        wxGraphicsPath head = gc.CreatePath();
        head.MoveToPoint(20, 3);
        head.AddLineToPoint(21, 11);
        head.AddLineToPoint(13, 8);
        head.CloseSubpath();
        gc.FillPath(head);
        break;
    }
    default:
        break;
    }
}

} // namespace

// Draw works in 24 units whatever the size, because the context is scaled to fit: size 48 gives a
// factor of 2. If no context can be created, the result is a fully transparent bitmap.
wxBitmap ToolbarPicture(int index, int size) {
    wxImage canvas(size, size);
    canvas.InitAlpha();
    // Zero alpha makes the canvas see-through, so the toolbar shows wherever nothing is drawn.
    std::fill_n(canvas.GetAlpha(), size * size, 0);
    wxGraphicsContext* gc = wxGraphicsContext::Create(canvas);
    if (gc) {
        gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
        gc->Scale(size / 24.0, size / 24.0);
        Draw(*gc, index);
        delete gc; // draws into the image
    }
    return wxBitmap(canvas);
}

wxString ToolPrompt(int id) {
    const Help* h = FindHelp(id);
    return h ? wxString(h->prompt) : wxString();
}

wxString ToolTip(int id) {
    const Help* h = FindHelp(id);
    return h ? wxString(h->tip) : wxString();
}

CEditToolBar::CEditToolBar(wxWindow* parent, int buttonSize, wxWindowID id)
    : wxToolBar(parent, id, wxDefaultPosition, wxDefaultSize, wxTB_HORIZONTAL | wxTB_FLAT | wxTB_NODIVIDER) {
    // wx expects the bitmap size before tools are added.
    SetToolBitmapSize(wxSize(buttonSize, buttonSize));
}

void CEditToolBar::BuildToolbarButtons(const viewer::ToolbarFlags& flags) {
    BuildTools(viewer::BuildToolbarItems(flags));
}

// Rebuilds the whole bar in the order of the items. The status text is taken first, because
// clearing destroys the edit that holds it; without an earlier edit it is Ready.
void CEditToolBar::BuildTools(const std::vector<viewer::ToolItem>& items) {
    const wxString text = m_edit ? m_edit->GetValue() : wxString("Ready");
    ClearTools(); // destroys the old status edit with its tool
    // Without this reset, items that hold no status edit would leave m_edit pointing to the
    // destroyed control.
    m_edit = nullptr;
    for (const viewer::ToolItem& item : items) {
        switch (item.kind) {
        case viewer::ToolKind::StatusEdit:
            // The edit must be a child of the toolbar, or wx will not accept it in AddControl.
            m_edit = new wxTextCtrl(this, wxID_ANY, text, wxDefaultPosition, wxSize(item.width, -1),
                                    wxTE_READONLY);
            AddControl(m_edit);
            break;
        case viewer::ToolKind::Separator:
            AddSeparator();
            break;
        case viewer::ToolKind::Button:
            // wx's short help is the tool tip, its long help the status prompt.
            AddTool(WxId(item.id), ToolPrompt(item.id), ToolbarPicture(item.picture, GetButtonSize()),
                    ToolTip(item.id), viewer::IsToolButton(item.id) ? wxITEM_CHECK : wxITEM_NORMAL);
            // This form of AddTool takes only the short help, so the long help has to be set on
            // its own.
            SetToolLongHelp(WxId(item.id), ToolPrompt(item.id));
            break;
        }
    }
    // Changes to the tools take effect only with Realize, so it follows the last one.
    Realize();
}

// Here the edit always comes first and is followed by the given tools, whose ids, texts, pictures
// and kinds are used as they are, without WxId or the help table. m_edit needs no reset, since a
// new edit replaces it right after the clearing.
void CEditToolBar::BuildTools(int editId, int editWidth, const std::vector<Tool>& tools) {
    const wxString text = m_edit ? m_edit->GetValue() : wxString("Ready");
    ClearTools();
    m_edit = new wxTextCtrl(this, editId, text, wxDefaultPosition, wxSize(editWidth, -1), wxTE_READONLY);
    AddControl(m_edit);
    for (const Tool& tool : tools) {
        if (tool.separatorBefore)
            AddSeparator();
        AddTool(tool.id, tool.prompt, tool.picture, tool.tip, tool.kind);
        SetToolLongHelp(tool.id, tool.prompt);
    }
    Realize();
}

// Does nothing while the bar has no status edit. ChangeValue, unlike SetValue, sends no text
// event.
void CEditToolBar::SetStatusText(const wxString& text) {
    if (m_edit)
        m_edit->ChangeValue(text);
}

wxString CEditToolBar::GetStatusText() const {
    return m_edit ? m_edit->GetValue() : wxString();
}
