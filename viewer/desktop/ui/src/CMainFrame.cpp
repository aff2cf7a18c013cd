/*
 * Builds the main window of the viewer, with its toolbar, status bar, image window, File menu and
 * shortcuts, and routes commands from them. Opening, recent files and stopping Play go to the
 * owner, image processing goes to CImagingTools, and commands not bound here are left to other
 * handlers such as the view. The playing and image-shown flags decide whether the Pref and Process
 * buttons are enabled. A timer polls the lock keys and updates the three right-hand status panes.
 */
#include "lentaraui/CMainFrame.h"

#include "desktopwx/WxText.h"
#include "lentara/CommandIds.h"
#include "lentaramergeui/CMergeConvertDlg.h"
#include "viewersharedui/CEditToolBar.h"
#include "viewersharedui/ImageWindow.h"

#include <gtk/gtk.h>
#include <wx/artprov.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/timer.h>

using namespace lentara;

namespace {

// First of four consecutive ids, one for each recent file entry; the handler's range and the limit
// in UpdateRecentFiles both depend on that four.
constexpr int kRecentFirstId = WxId(57616);
constexpr int kStatusFieldWidth = 140;
// The toolbar's buttons, in pixels.
constexpr int kButtonSize = 32;

// Pictures of the shared toolbar set, by index.
enum Picture {
    // The numbers are positions in the shared picture set, so they cannot be renumbered to close
    // the gaps.
    kPrint = 1,
    kSave = 2,
    kBrevant = 3,
    kFirst = 5,
    kPrevious = 6,
    kGoTo = 7,
    kNext = 8,
    kLast = 9,
    kPlay = 10,
    kStop = 11,
    kPref = 12,
    kPan = 14,
    kZoomRect = 15,
    kZoom = 16,
    kCopy = 18,
    kOriginal = 19
};

// prompt and tip as the string table pairs them: "prompt\ntip".
CEditToolBar::Tool Tool(int id, const wxBitmap& picture, const char* prompt, const char* tip,
                        bool separator = false, wxItemKind kind = wxITEM_NORMAL) {
    return {id, picture, prompt, tip, separator, kind};
}

// wx tells a key held down but not reliably whether its lock is on; the toolkit's keymap holds the locks.
CMainFrame::LockKeys DesktopLockKeys() {
    // Without a display or keymap a default LockKeys is returned, so callers need no error case.
    GdkDisplay* display = gdk_display_get_default();
    GdkKeymap* keymap = display ? gdk_keymap_get_for_display(display) : nullptr;
    if (!keymap)
        return {};
    return {gdk_keymap_get_caps_lock_state(keymap) != FALSE, gdk_keymap_get_num_lock_state(keymap) != FALSE,
            gdk_keymap_get_scroll_lock_state(keymap) != FALSE};
}

// Calls the frame itself rather than sending a timer event: the frame passes its events on to the
// view first, and the view takes every timer event as its Play timer's.
class LockTimer : public wxTimer {
public:
    explicit LockTimer(CMainFrame& frame) : m_frame(frame) {}
    void Notify() override { m_frame.UpdateLockIndicators(); }

private:
    CMainFrame& m_frame;
};

wxBitmap ButtonPicture(Picture index) {
    return ToolbarPicture(index, kButtonSize);
}

wxBitmap Art(const wxArtID& id) {
    return wxArtProvider::GetBitmap(id, wxART_TOOLBAR, wxSize(kButtonSize, kButtonSize));
}

} // namespace

CMainFrame::CMainFrame(wxDocManager* manager, Owner& owner)
    : wxDocParentFrame(manager, nullptr, wxID_ANY, kFrameTitle, wxDefaultPosition, wxSize(1024, 768)),
      m_app(owner) {
    m_wndToolBar = new CEditToolBar(this, kButtonSize);
    // The status field's command number is above what a window id may be, so the edit takes any id.
    m_wndToolBar->BuildTools(
        wxID_ANY, kStatusFieldWidth,
        {
            Tool(WxId(ID_OPEN_BREVANT), ButtonPicture(kBrevant), "Brevant",
                 "Search and Download Patents From European Patent Office", true),
            Tool(WxId(ID_TIFF2PDF), MergeToolPicture(kButtonSize), "Tiff2PDF",
                 "Merge TIFFs or Convert TIFF to PDF"),
            Tool(WxId(ID_ZOOM_RECT), ButtonPicture(kZoomRect), "ZoomRect",
                 "Select and drag on a region of interest to zoom. Toggles with Mouse Click ", true,
                 wxITEM_CHECK),
            Tool(WxId(ID_ZOOM), ButtonPicture(kZoom), "Zoom",
                 "Zoom in/out on left/right mouse click on the image.Toggles with Mouse Click ", false,
                 wxITEM_CHECK),
            Tool(WxId(ID_MAGNIFY), Art(wxART_FIND), "Magnify", "Magnifying Glass, Toggles with mouse click",
                 false, wxITEM_CHECK),
            Tool(WxId(ID_PAN), ButtonPicture(kPan), "Pan Image",
                 "Enables image scrolling. Toggles with Mouse Click ", false, wxITEM_CHECK),
            Tool(WxId(ID_FILE_PRINT), ButtonPicture(kPrint), "Print the active document", "Print", true),
            Tool(WxId(ID_FILE_SAVE), ButtonPicture(kSave), "Save the active document", "Save"),
            Tool(WxId(ID_COPY), ButtonPicture(kCopy), "Copy", "Copy To ClipBoard", true),
            Tool(WxId(ID_UNDO), Art(wxART_UNDO), "Undo", "Undo the last effect", true),
            Tool(WxId(ID_ORIGINAL), ButtonPicture(kOriginal), "Original",
                 "Clears all actions and reloads the image in its actual size"),
            Tool(WxId(ID_EDIT_REDO), Art(wxART_REDO), "Redo the previously undone action", "Redo"),
            Tool(WxId(ID_PREF_MENU), ButtonPicture(kPref), "Pref", "User Preferences", true),
            Tool(WxId(ID_PROCESS_MENU), Art(wxART_EXECUTABLE_FILE), "Process",
                 "Collection of Image Processing Features"),
            Tool(WxId(ID_FIRST), ButtonPicture(kFirst), "First", "First Slide", true),
            Tool(WxId(ID_PREVIOUS), ButtonPicture(kPrevious), "Previous", "Previous Image", true),
            Tool(WxId(ID_GOTO), ButtonPicture(kGoTo), "GoTo", "Go to any page"),
            Tool(WxId(ID_NEXT), ButtonPicture(kNext), "Next", "Next Image"),
            Tool(WxId(ID_LAST), ButtonPicture(kLast), "Last", "Last Slide"),
            Tool(WxId(ID_PLAY), ButtonPicture(kPlay), "Play", "Play Automatically, with choosen delay"),
            Tool(WxId(ID_STOP), ButtonPicture(kStop), "Stop", "Stop the Slide Show."),
        });
    SetToolBar(m_wndToolBar);
    m_wndToolBar->SetStatusText(wxString());

    CreateStatusBar(4);
    // The message field takes the remaining width; fields 1 to 3 are 60 pixels each and hold CAP,
    // NUM and SCRL.
    const int widths[] = {-1, 60, 60, 60};
    GetStatusBar()->SetStatusWidths(4, widths);
    SetStatusText("Ready", 0);
    // Set before the first update so that the panes are right at once, not just after the first
    // tick. It is a replaceable member, so another source of key states can be put in.
    readLockKeys = DesktopLockKeys;
    UpdateLockIndicators();
    m_lockTimer = std::make_unique<LockTimer>(*this);
    // The locks are polled, five times a second, so an indicator lags a key press by about 200 ms
    // at most while events are being handled.
    m_lockTimer->Start(200);

    m_image = new ImageWindow(this);
    m_image->SetBackgroundColour(wxColour(128, 128, 128));
    // The tools keep references to the frame and the image window, so the window has to be created
    // first.
    m_imaging = std::make_unique<CImagingTools>(*this, *m_image, m_app);

    auto* menuBar = new wxMenuBar;
    m_fileMenu = new wxMenu;
    m_fileMenu->Append(WxId(ID_FILE_OPEN), "&Open...\tCtrl+O");
    m_fileMenu->Append(WxId(ID_FILE_PRINT_SETUP), "P&rint Setup...");
    m_fileMenu->AppendSeparator();
    m_fileMenu->Append(WxId(ID_APP_EXIT), "E&xit");
    menuBar->Append(m_fileMenu, "&File");
    SetMenuBar(menuBar);

    // Ctrl+N, Ctrl+S and Ctrl+P have no entry in the File menu, so this table is what makes those
    // keys work. New is bound below; Save and Print are not handled in this class.
    wxAcceleratorEntry keys[] = {
        {wxACCEL_CTRL, 'N', WxId(ID_FILE_NEW)},
        {wxACCEL_CTRL, 'O', WxId(ID_FILE_OPEN)},
        {wxACCEL_CTRL, 'S', WxId(ID_FILE_SAVE)},
        {wxACCEL_CTRL, 'P', WxId(ID_FILE_PRINT)},
    };
    SetAcceleratorTable(wxAcceleratorTable(4, keys));

    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { m_app.OnFileOpen(); }, WxId(ID_FILE_OPEN));
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { m_app.OnFileNew(); }, WxId(ID_FILE_NEW));
    // Exit goes through Close rather than destroying the frame, so OnClose runs and Play is
    // stopped on this path too.
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { Close(); }, WxId(ID_APP_EXIT));
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent& event) {
            // Turns the id back into a zero-based index: kRecentFirstId + 2 gives 2, the entry
            // labelled 3.
            m_app.OnRecentFile(static_cast<std::size_t>(event.GetId() - kRecentFirstId));
        },
        kRecentFirstId, kRecentFirstId + 3);
    Bind(wxEVT_MENU, &CMainFrame::OnPrefMenu, this, WxId(ID_PREF_MENU));
    Bind(wxEVT_MENU, &CMainFrame::OnProcessMenu, this, WxId(ID_PROCESS_MENU));
    // Processing needs an image as well as Play being stopped, while Pref below is also available
    // with no image shown.
    Bind(
        wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Enable(!m_bPlaying && m_bImageShown); },
        WxId(ID_PROCESS_MENU));
    Bind(
        wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Enable(!m_bPlaying); }, WxId(ID_PREF_MENU));
    Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
}

void CMainFrame::UpdateLockIndicators() {
    // An empty readLockKeys is allowed and gives the default key states.
    const LockKeys keys = readLockKeys ? readLockKeys() : LockKeys{};
    const std::pair<bool, const char*> panes[] = {
        {keys.caps, "CAP"}, {keys.num, "NUM"}, {keys.scroll, "SCRL"}};
    wxStatusBar* bar = GetStatusBar();
    for (int i = 0; i < 3; ++i) {
        // A lock that is off gives empty text, which clears its pane. Pane i is status field i +
        // 1, because field 0 holds the messages.
        const wxString text = panes[i].first ? panes[i].second : "";
        // Only a change is written, so the timer does not repaint the bar for nothing.
        if (bar && bar->GetStatusText(i + 1) != text)
            bar->SetStatusText(text, i + 1);
    }
}

void CMainFrame::SetStatusField(const wxString& text) {
    m_wndToolBar->SetStatusText(text);
}

wxString CMainFrame::GetStatusField() const {
    return m_wndToolBar->GetStatusText();
}

void CMainFrame::UpdateRecentFiles(const std::vector<std::string>& files) {
    // Destroy deletes the menu items, so the stored pointers are dangling until the list is
    // cleared below.
    for (wxMenuItem* item : m_recentItems)
        m_fileMenu->Destroy(item);
    m_recentItems.clear();
    // After Print Setup, before the separator and Exit.
    std::size_t position = 2;
    // Open is at position 0 and Print Setup at 1. With three files the entries take 2, 3 and 4,
    // pushing the separator to 5 and Exit to 6. Files after the fourth are ignored, as their ids
    // would fall outside the bound range.
    for (std::size_t i = 0; i < files.size() && i < 4; ++i) {
        wxString path = desktopwx::ToWx(files[i]);
        // A single & would be taken as a mnemonic mark. "A&B.tif" as the first file becomes "&1
        // A&&B.tif", which shows as "1 A&B.tif" with the digit as its access key.
        path.Replace("&", "&&");
        // The path is appended after formatting, so a % in a file name is not read as a format
        // specifier.
        const wxString label = wxString::Format("&%d ", static_cast<int>(i + 1)) + path;
        m_recentItems.push_back(m_fileMenu->Insert(position++, kRecentFirstId + static_cast<int>(i), label));
    }
}

// The menu belongs to no menu bar, so the caller has to delete it.
wxMenu* CMainFrame::CreatePrefMenu() const {
    auto* menu = new wxMenu;
    menu->Append(WxId(ID_PRINT_OPTIONS), "Print Options");
    menu->Append(WxId(ID_DISPLAY_OPTIONS), "Display Options");
    menu->Append(WxId(ID_IMAGE_INFO), "Image Info");
    menu->Append(WxId(ID_FIX_ASSOCIATIONS), "Fix File Associations");
    menu->Append(WxId(ID_ABOUT), "About Lentara");
    return menu;
}

void CMainFrame::OnPrefMenu(wxCommandEvent&) {
    // PopupMenu does not take ownership and returns once the menu is dismissed, so the menu is
    // freed here on return. The chosen command arrives as a menu event on the frame.
    std::unique_ptr<wxMenu> menu(CreatePrefMenu());
    PopupMenu(menu.get());
}

void CMainFrame::OnProcessMenu(wxCommandEvent&) {
    // Built anew for each use and owned here, like the preferences menu.
    std::unique_ptr<wxMenu> menu(m_imaging->CreateImagingMenu());
    PopupMenu(menu.get());
}

CMainFrame::~CMainFrame() {
    // Stopped before the members and child windows go, since a tick calls back into this frame and
    // writes to its status bar.
    m_lockTimer->Stop();
}

void CMainFrame::OnClose(wxCloseEvent& event) {
    // Play stops before the document and its view go away.
    m_app.StopPlay();
    // Lets the document framework's own close handling run; without it the frame would stay open.
    event.Skip();
}
