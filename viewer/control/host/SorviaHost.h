// The host program of the viewer control: a window playing the browser's part for one document.
#pragma once

#include "component/Component.h"

#include <wx/frame.h>

#include <string>

class wxPanel;

class HostFrame : public wxFrame {
public:
    static constexpr const char* kNoHandlerMessage = "No viewer is registered for image/tiff documents.";
    // kNoHandlerMessage followed by the command that registers the component installed beside
    // this program.
    static std::string NoHandlerMessage();

    // Creates the component registered to show image/tiff documents in full page (for a local
    // `address`, one enabled for its extension). False after showing that there is none, or the
    // creation error, as a message.
    bool CreateControl(const std::string& address = {});
    // Puts "SRC" (a relative path is made absolute) and activates the control filling the frame.
    void Open(const std::string& address);
    // F5: the control forgets its document and gets SRC again.
    void Reload();
    void ShowProperties();

    HostFrame();
    ~HostFrame() override;

    component::Object& Control() { return m_control; }
    wxWindow* ControlWindow() const { return m_controlWindow; }
    int ReadyState() const { return m_readyState; }

private:
    void OnClose(wxCloseEvent& event);

    component::Object m_control;
    wxPanel* m_area = nullptr;
    wxWindow* m_controlWindow = nullptr;
    std::string m_address;
    int m_readyState = 0;
};
