/*
 * Hosts one viewer control in a frame, playing the part of a browser. CreateControl looks up the
 * registered component, creates it and listens to its events; Open then hands it the address and
 * activates its window inside the panel. The control's ready state comes back through the event
 * handler and drives the status bar. CreateControl has to succeed before Open is called, and the
 * control is released before the frame's windows go.
 */
#include "SorviaHost.h"

#include "component/ComponentAbi.h"
#include "desktop/Desktop.h"
#include "desktopwx/WxText.h"
#include "viewercontrolui/CPalometCtrl.h"
#include "viewershared/DisplaySettings.h"

#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include <filesystem>

namespace {
// Starting above wxID_HIGHEST keeps these ids clear of the stock ones, such as wxID_EXIT used in
// the same menu.
enum { ID_RELOAD = wxID_HIGHEST + 1, ID_PROPERTIES };
}

HostFrame::HostFrame() : wxFrame(nullptr, wxID_ANY, "Sorvia", wxDefaultPosition, wxSize(1000, 760)) {
    auto* menu = new wxMenu;
    menu->Append(ID_RELOAD, "&Reload\tF5");
    menu->Append(ID_PROPERTIES, "&Properties\tAlt+Enter");
    menu->AppendSeparator();
    menu->Append(wxID_EXIT, "E&xit\tCtrl+Q");
    auto* bar = new wxMenuBar;
    bar->Append(menu, "&File");
    SetMenuBar(bar);
    CreateStatusBar();
    m_area = new wxPanel(this);
    m_area->SetSizer(new wxBoxSizer(wxVERTICAL));
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { Reload(); }, ID_RELOAD);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { ShowProperties(); }, ID_PROPERTIES);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { Close(); }, wxID_EXIT);
    // Exit in the menu calls Close(), which raises this same event, so both ways of closing
    // release the control first.
    Bind(wxEVT_CLOSE_WINDOW, &HostFrame::OnClose, this);
}

HostFrame::~HostFrame() {
    // The control goes before the window it lives in.
    m_control.Release();
}

std::string HostFrame::NoHandlerMessage() {
    std::error_code ec;
    // For a program in /opt/x/bin the library is given as /opt/x/lib/libsorviaxf.so. If the link
    // cannot be read, the error code prevents an exception and the names come out relative.
    const std::filesystem::path programs = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
    const std::filesystem::path regcomponent = programs / "regcomponent";
    const std::filesystem::path library = (programs / ".." / "lib" / "libsorviaxf.so").lexically_normal();
    return std::string(kNoHandlerMessage) + "\nRegister it with:\n" + regcomponent.string() + " " +
           library.string();
}

bool HostFrame::CreateControl(const std::string& address) {
    // As a browser does: the component registered for image/tiff shows the document.
    std::string classId, library, error;
    if (!viewer::FindFullPageHandler(address, classId, library)) {
        desktop::Messages().Show(NoHandlerMessage(), "Sorvia", desktop::Buttons::Ok, desktop::Icon::Error);
        return false;
    }
    if (component::CreateClass(classId, m_control, &error) != component::CreateStatus::Ok) {
        desktop::Messages().Show(error, "Sorvia", desktop::Buttons::Ok, desktop::Icon::Error);
        return false;
    }
    // The handler captures the frame, so the control must not outlive it. Events other than a
    // ready-state change with one integer are ignored.
    m_control.Advise([this](std::int32_t dispId, std::span<const component::Value> args) {
        if (dispId != CPalometCtrl::kDispReadyStateChange || args.size() != 1)
            return;
        if (const auto* state = std::get_if<std::int32_t>(&args[0])) {
            m_readyState = *state;
            SetStatusText(*state == 4 ? "Done" : "Loading");
        }
    });
    return true;
}

void HostFrame::Open(const std::string& address) {
    m_address = address;
    // An address without "://" is taken as a local file: it is made absolute and its file name
    // goes into the title. Others are passed on unchanged.
    if (!address.empty() && address.find("://") == std::string::npos) {
        std::error_code ec;
        m_address = std::filesystem::absolute(address, ec).lexically_normal().string();
        SetTitle(desktopwx::ToWx(std::filesystem::path(m_address).filename().string()) + " - Sorvia");
    }
    SetStatusText("Loading");
    if (!m_address.empty())
        m_control.PutString(CPalometCtrl::kDispSrc, m_address);
    void* window = nullptr;
    // Activation happens once; a later Open gives the control a new address and keeps the window.
    // Proportion 1 with wxEXPAND lets it fill the panel.
    if (!m_controlWindow && m_control.Activate(static_cast<wxWindow*>(m_area), &window)) {
        m_controlWindow = static_cast<wxWindow*>(window);
        m_area->GetSizer()->Add(m_controlWindow, 1, wxEXPAND);
        m_area->Layout();
    }
}

void HostFrame::Reload() {
    if (!m_control.IsValid())
        return;
    const component::Value none[] = {};
    component::Value result;
    // The reset comes before the address is put again; the other way round it would drop the
    // document just asked for.
    m_control.Invoke(CPalometCtrl::kDispResetState, component::CallKind::Method, std::span(none, 0), result);
    if (!m_address.empty())
        m_control.PutString(CPalometCtrl::kDispSrc, m_address);
}

void HostFrame::ShowProperties() {
    m_control.DoVerb(COMPONENT_VERB_PROPERTIES, this);
}

void HostFrame::OnClose(wxCloseEvent& event) {
    m_control.Release();
    // The window goes with the control, so the pointer is cleared and ControlWindow() returns null
    // from here on.
    m_controlWindow = nullptr;
    // Lets the default handler run, which destroys the frame.
    event.Skip();
}
