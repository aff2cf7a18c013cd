/*
 * Carries a print from the dialog to the last page, and opens the print size and printer setup
 * dialogs. BindCommands ties these three jobs to menu commands on the view. For a print, the
 * user's choices become a PrintRequest, and a DesktopPrintRun then prints page by page while a
 * progress box offers Cancel. Events are handled between pages, so g_running marks a print in
 * progress and keeps the three commands disabled until it is over. The host supplies the session,
 * the preferences, the parent window and the way modal dialogs are run.
 */
#include "lentaraui/LentaraPrint.h"

#include "desktopwx/WxText.h"
#include "lentara/CommandIds.h"
#include "lentaraui/LentaraDialogs.h"
#include "viewershared/PrintOptionsModel.h"
#include "viewersharedui/CLabelCtrl.h"
#include "viewersharedui/CPrintOptionsDlg.h"
#include "viewersharedui/PrintSetup.h"

#include <gtk/gtk.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/utils.h>
#include <wx/weakref.h>

using namespace lentara;
using desktopwx::FromWx;
using desktopwx::ToWx;

namespace {

// Set from the moment OnFilePrint accepts the command, its dialog included, until that function
// returns.
bool g_running = false;

void Paint(wxDialog& dialog) {
    dialog.SetBackgroundColour(FromColorRef(kLentaraDialogColour));
}

// Return and Enter print from any control but a button (a button acts on them itself, Cancel
// included). Caught by the window's generic event signal, which runs before wx passes the key to
// the focused control: the printer list would take Return as the key that opens it.
gboolean ReturnPrints(GtkWidget* window, GdkEvent* event, gpointer data) {
    // The "event" signal brings every kind of event for the window. FALSE lets GTK handle it as
    // usual.
    if (event->type != GDK_KEY_PRESS)
        return FALSE;
    const GdkEventKey* key = &event->key;
    if (key->keyval != GDK_KEY_Return && key->keyval != GDK_KEY_KP_Enter && key->keyval != GDK_KEY_ISO_Enter)
        return FALSE;
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window));
    // GTK radio buttons derive from toggle buttons and those from GtkButton, so the first test
    // alone would catch them too. The toggle test takes them out again, and Return on a range
    // choice prints.
    if (focus && GTK_IS_BUTTON(focus) && !GTK_IS_TOGGLE_BUTTON(focus))
        return FALSE;
    auto* ok = static_cast<wxButton*>(data);
    // Sends the click OK itself would send, so the dialog closes by the same path as with the
    // mouse.
    wxCommandEvent click(wxEVT_BUTTON, ok->GetId());
    click.SetEventObject(ok);
    ok->GetEventHandler()->ProcessEvent(click);
    // TRUE ends the handling here, so the focused control never sees the key.
    return TRUE;
}

} // namespace

CLentaraPrintDlg::CLentaraPrintDlg(wxWindow* parent, int maxPage) : wxDialog(parent, wxID_ANY, "Print") {
    Paint(*this);
    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* printerBox = new wxStaticBoxSizer(wxHORIZONTAL, this, "Printer");
    wxWindow* pb = printerBox->GetStaticBox();
    printerBox->Add(new wxStaticText(pb, wxID_ANY, "&Name:"), 0, wxALIGN_CENTRE_VERTICAL | wxRIGHT, 6);
    m_printer = new wxChoice(pb, wxID_ANY, wxDefaultPosition, wxSize(260, -1));
    // If the chosen printer is not in the list, nothing gets selected and Printer returns an empty
    // string.
    const std::string chosen = ChosenPrinter();
    for (const std::string& name : print::PrinterNames()) {
        const int at = m_printer->Append(ToWx(name));
        if (name == chosen)
            m_printer->SetSelection(at);
    }
    printerBox->Add(m_printer, 1);
    top->Add(printerBox, 0, wxALL | wxEXPAND, 8);

    auto* lower = new wxBoxSizer(wxHORIZONTAL);
    auto* range = new wxStaticBoxSizer(wxVERTICAL, this, "Print range");
    wxWindow* rb = range->GetStaticBox();
    // Keeps the page fields' range valid when maxPage is 0 or less: it becomes 1 to 1. With
    // maxPage 12 the fields start as from 1 to 12.
    const int last = std::max(1, maxPage);
    // wxRB_GROUP opens the group, and the two radio buttons created after it join it. Another one
    // with this flag in between would split them.
    m_radio[0] = new wxRadioButton(rb, wxID_ANY, "&All", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    range->Add(m_radio[0], 0, wxALL, 3);
    auto* pagesRow = new wxBoxSizer(wxHORIZONTAL);
    m_radio[1] = new wxRadioButton(rb, wxID_ANY, "Pa&ges");
    pagesRow->Add(m_radio[1], 0, wxALIGN_CENTRE_VERTICAL | wxRIGHT, 8);
    pagesRow->Add(new wxStaticText(rb, wxID_ANY, "&from:"), 0, wxALIGN_CENTRE_VERTICAL | wxRIGHT, 4);
    m_from =
        new wxSpinCtrl(rb, wxID_ANY, "1", wxDefaultPosition, wxSize(110, -1), wxSP_ARROW_KEYS, 1, last, 1);
    pagesRow->Add(m_from, 0, wxRIGHT, 8);
    pagesRow->Add(new wxStaticText(rb, wxID_ANY, "&to:"), 0, wxALIGN_CENTRE_VERTICAL | wxRIGHT, 4);
    m_to = new wxSpinCtrl(rb, wxID_ANY, std::to_string(last), wxDefaultPosition, wxSize(110, -1),
                          wxSP_ARROW_KEYS, 1, last, last);
    pagesRow->Add(m_to, 0);
    range->Add(pagesRow, 0, wxALL, 3);
    m_radio[2] = new wxRadioButton(rb, wxID_ANY, "&Selection");
    range->Add(m_radio[2], 0, wxALL, 3);
    lower->Add(range, 1, wxRIGHT | wxEXPAND, 8);

    auto* copies = new wxStaticBoxSizer(wxHORIZONTAL, this, "Copies");
    copies->Add(new wxStaticText(copies->GetStaticBox(), wxID_ANY, "Number of &copies:"), 0,
                wxALIGN_CENTRE_VERTICAL | wxRIGHT, 6);
    m_copies = new wxSpinCtrl(copies->GetStaticBox(), wxID_ANY, "1", wxDefaultPosition, wxSize(110, -1),
                              wxSP_ARROW_KEYS, 1, 999, 1);
    copies->Add(m_copies, 0, wxALIGN_CENTRE_VERTICAL);
    lower->Add(copies, 0, wxEXPAND);
    top->Add(lower, 0, wxLEFT | wxRIGHT | wxEXPAND, 8);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    m_ok = new wxButton(this, wxID_OK, "OK");
    buttons->Add(m_ok, 0, wxRIGHT, 8);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"));
    m_ok->SetDefault();
    top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 8);
    SetSizerAndFit(top);
    CentreOnParent();
    m_ok->SetFocus();
    // Connected by hand because the handler needs the raw GTK signal. m_ok travels as the data
    // pointer that ReturnPrints casts back to wxButton.
    g_signal_connect(GetHandle(), "event", G_CALLBACK(ReturnPrints), m_ok);

    // Same order as m_radio. Choose turns a PrintRange into an index, so All, Pages and Selection
    // must keep the values 0, 1 and 2.
    const PrintRange ranges[3] = {PrintRange::All, PrintRange::Pages, PrintRange::Selection};
    for (int i = 0; i < 3; ++i)
        m_radio[i]->Bind(wxEVT_RADIOBUTTON, [this, r = ranges[i]](wxCommandEvent&) { Choose(r); });
    Choose(PrintRange::All);
}

// The one place where the range changes, so m_range, the radio buttons and the page fields stay in
// step. SetValue sends no radio event, so this does not call itself again.
void CLentaraPrintDlg::Choose(PrintRange range) {
    m_range = range;
    m_radio[static_cast<int>(range)]->SetValue(true);
    Update();
}

// The page fields keep their numbers while disabled, so From and To return values for the other
// ranges as well; m_range tells whether they count.
void CLentaraPrintDlg::Update() {
    m_from->Enable(m_range == PrintRange::Pages);
    m_to->Enable(m_range == PrintRange::Pages);
}

std::string CLentaraPrintDlg::Printer() const {
    return m_printer->GetSelection() == wxNOT_FOUND ? std::string() : FromWx(m_printer->GetStringSelection());
}

int CLentaraPrintDlg::Copies() const {
    return m_copies->GetValue();
}

int CLentaraPrintDlg::From() const {
    return m_from->GetValue();
}

int CLentaraPrintDlg::To() const {
    return m_to->GetValue();
}

CLentaraPrintingDlg::CLentaraPrintingDlg(wxWindow* parent, const wxString& document, const wxString& printer)
    : wxDialog(parent, wxID_ANY, ToWx(kProgramName), wxDefaultPosition, wxDefaultSize, wxCAPTION) {
    Paint(*this);
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* heading = new wxStaticText(this, wxID_ANY, "Printing");
    heading->SetFont(heading->GetFont().Bold());
    top->Add(heading, 0, wxALIGN_CENTRE | wxTOP | wxLEFT | wxRIGHT, 12);
    top->Add(new wxStaticText(this, wxID_ANY, document), 0, wxALIGN_CENTRE | wxTOP | wxLEFT | wxRIGHT, 6);
    top->Add(new wxStaticText(this, wxID_ANY, "on the " + printer), 0,
             wxALIGN_CENTRE | wxTOP | wxLEFT | wxRIGHT, 6);
    // The label starts empty and the box is fitted before the first SetPage, so a width of 200 is
    // reserved for the page text.
    m_page =
        new wxStaticText(this, wxID_ANY, "", wxDefaultPosition, wxSize(200, -1), wxALIGN_CENTRE_HORIZONTAL);
    top->Add(m_page, 0, wxALIGN_CENTRE | wxALL, 6);
    auto* cancel = new wxButton(this, wxID_CANCEL, "Cancel");
    top->Add(cancel, 0, wxALIGN_CENTRE | wxALL, 10);
    SetSizerAndFit(top);
    SetMinSize(wxSize(280, -1));
    Fit();
    CentreOnParent();
    // Neither handler skips its event, so wxDialog's own closing does not run. The box stays until
    // OnFilePrint has seen Cancelled and destroys it.
    cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCancel(); });
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { OnCancel(); });
}

void CLentaraPrintingDlg::SetPage(int page) {
    m_page->SetLabel(wxString::Format("Page %d", page));
}

wxString CLentaraPrintingDlg::PageText() const {
    return m_page->GetLabel();
}

namespace lentaraprint {

bool Running() {
    return g_running;
}

// Hands out a reference so that a caller can install a hook by assignment. It is empty by default
// and called after each page that printed.
std::function<void(CLentaraPrintingDlg&, int)>& PageHook() {
    static std::function<void(CLentaraPrintingDlg&, int)> hook;
    return hook;
}

// Returns what the run's End gives, or 0 when the command is refused, the dialog is cancelled,
// Begin fails or a window disappears on the way.
int OnFilePrint(wxEvtHandler& view, Host& host) {
    ViewSession& session = host.PrintSession();
    if (g_running || !session.HasImage() || session.IsRunning())
        return 0;
    g_running = true;
    // Clears the flag on every way out. As it is declared before run, it is destroyed after it, so
    // g_running stays set until the run is gone.
    struct Done {
        ~Done() { g_running = false; }
    } done;
    wxWindow* parent = host.PrintParent();
    DesktopPrintRun run(session, host.PrintPrefs());
    PrintRequest request;
    {
        // The block destroys the dialog before printing begins, so everything needed from it is
        // copied into the request first.
        CLentaraPrintDlg dialog(parent, run.MaxPage());
        if (host.RunModal(dialog) != wxID_OK)
            return 0;
        request.printer = dialog.Printer();
        request.copies = dialog.Copies();
        request.range = dialog.Range();
        request.from = dialog.From();
        request.to = dialog.To();
    }
    request.sheet = MetricsOf(request.printer).value_or(viewer::PrinterMetrics{});
    if (!run.Begin(request)) {
        host.ShowPrintState();
        return 0;
    }
    // Both weak references turn null when their window is destroyed, which can happen while events
    // are handled between pages.
    wxWeakRef<wxEvtHandler> alive(&view);
    wxWeakRef<CLentaraPrintingDlg> progress = new CLentaraPrintingDlg(
        parent, ToWx(session.DocumentPath().filename().string()), ToWx(request.printer));
    progress->Show();
    bool cancelled = false;
    for (int page = run.FirstPage(); page <= run.LastPage(); ++page) {
        progress->SetPage(page);
        // A failed page leaves the loop with cancelled still false, and still passes through
        // Destroy and End below.
        if (!run.PrintPage(page))
            break;
        host.ShowPrintState();
        if (PageHook())
            PageHook()(*progress, page);
        // Only the "Printing" box takes input while the pages print.
        wxSafeYield(progress.get(), true);
        // Tested before anything else is touched after the yield. This exit also leaves the host
        // alone.
        if (!alive || !progress)
            return 0; // the view went away: the job is dropped with the run
        // Looked at once a page is done: a Cancel pressed during page 3 stops the job before page
        // 4.
        if (progress->Cancelled()) {
            cancelled = true;
            break;
        }
    }
    // The box was made with new and shown modeless. Destroy lets wx delete it once its pending
    // events are dealt with.
    progress->Destroy();
    const int id = run.End(cancelled);
    host.ShowPrintState();
    return id;
}

void OnPrintOptions(Host& host) {
    LentaraPreferences& prefs = host.PrintPrefs();
    if (!prefs.ReadPrintPrefs())
        return; // its message was shown; the dialog does not open
    viewer::PrintOptionsValues values;
    values.settings = PrintSettingsFrom(prefs);
    // Width and height belong to "Specify Size", the aspect to the styles that use it.
    if (prefs.printStyle != viewer::kSpecifySize)
        values.settings.widthSize = values.settings.heightSize = 0;
    // With any other style the dialog starts with the aspect kept, whatever was saved. Just the
    // copy in values changes here, not the preferences.
    if (prefs.printStyle != viewer::kSpecifySize && prefs.printStyle != viewer::kFitToPage)
        values.settings.maintainAspect = true;
    values.landscape = prefs.landscape;
    const CPrintOptionsDlg::Form form{prefs.keyPath, false, "Print Size Settings", kLentaraDialogColour};
    CPrintOptionsDlg dialog(host.PrintParent(), form, values, host.PrintSession().Shown());
    // The result is not looked at, since the preferences are read again below after OK and Cancel
    // alike.
    host.RunModal(dialog);
    // The margins (and every other value) as they now stand in the preferences.
    prefs.ReadPrintPrefs();
}

void OnPrintSetup(Host& host) {
    CPrintSetupDlg setup(host.PrintParent(), FromColorRef(kLentaraDialogColour));
    if (host.RunModal(setup) == wxID_OK)
        setup.TransferDataFromWindow();
}

// The handlers keep references to view and host, so the host must outlive the view's bindings.
void BindCommands(wxEvtHandler& view, Host& host) {
    auto command = [&view, &host](int id, auto handler, auto enabled) {
        view.Bind(
            wxEVT_MENU, [&view, &host, handler](wxCommandEvent&) { handler(view, host); }, id);
        view.Bind(
            wxEVT_UPDATE_UI,
            [&host, enabled](wxUpdateUIEvent& event) {
                const ViewSession& session = host.PrintSession();
                // The two shared conditions apply to all three commands, so even those whose own
                // test returns true are disabled during a print or while the session is running.
                // OnFilePrint repeats its checks because it can also be called without the menu.
                event.Enable(!g_running && enabled(session) && !session.IsRunning());
            },
            id);
    };
    command(
        WxId(ID_FILE_PRINT), [](wxEvtHandler& v, Host& h) { OnFilePrint(v, h); },
        [](const ViewSession& s) { return s.HasImage(); });
    command(
        WxId(ID_PRINT_OPTIONS), [](wxEvtHandler&, Host& h) { OnPrintOptions(h); },
        [](const ViewSession&) { return true; });
    command(
        WxId(ID_FILE_PRINT_SETUP), [](wxEvtHandler&, Host& h) { OnPrintSetup(h); },
        [](const ViewSession&) { return true; });
}

} // namespace lentaraprint
