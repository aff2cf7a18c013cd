/*
 * Connects the desktop layer's messages and waits to wxWidgets. Questions become modal dialogs
 * whose button ids are translated back into the layer's answers, log text goes to the chosen
 * target, and a pump call lets wx handle what is waiting. Installation registers pointers to one
 * sink and one pump that live as long as the process.
 */
#include "desktopwx/WxDesktop.h"

#include "desktopwx/WxText.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/msgdlg.h>

#include <cstdio>

namespace desktopwx {

desktop::Answer WxMessageSink::Show(std::string_view text, std::string_view caption, desktop::Buttons buttons,
                                    desktop::Icon icon) {
    long style = 0;
    switch (buttons) {
    case desktop::Buttons::Ok:
        style |= wxOK;
        break;
    case desktop::Buttons::OkCancel:
        style |= wxOK | wxCANCEL;
        break;
    case desktop::Buttons::YesNo:
        style |= wxYES_NO;
        break;
    case desktop::Buttons::YesNoCancel:
        style |= wxYES_NO | wxCANCEL;
        break;
    case desktop::Buttons::RetryCancel:
        // wxMessageBox has no Retry button: Retry is offered as OK relabelled below.
        style |= wxOK | wxCANCEL;
        break;
    }
    switch (icon) {
    case desktop::Icon::None:
        style |= wxICON_NONE;
        break;
    case desktop::Icon::Information:
        style |= wxICON_INFORMATION;
        break;
    case desktop::Icon::Warning:
        style |= wxICON_EXCLAMATION;
        break;
    case desktop::Icon::Error:
        style |= wxICON_ERROR;
        break;
    case desktop::Icon::Question:
        style |= wxICON_QUESTION;
        break;
    }
    // Without an application object the dialog simply has no parent.
    wxWindow* parent = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    wxMessageDialog dialog(parent, ToWx(text),
                           ToWx(caption.empty() ? std::string_view(m_programName) : caption), style);
    // Only the label changes: the button still returns wxID_OK, which is why the result below is
    // turned into Retry by looking at `buttons` again. The label must be set before ShowModal.
    if (buttons == desktop::Buttons::RetryCancel)
        dialog.SetOKCancelLabels("&Retry", wxID_CANCEL);
    switch (dialog.ShowModal()) {
    case wxID_OK:
        return buttons == desktop::Buttons::RetryCancel ? desktop::Answer::Retry : desktop::Answer::Ok;
    case wxID_YES:
        return desktop::Answer::Yes;
    case wxID_NO:
        return desktop::Answer::No;
    default:
        return desktop::Answer::Cancel;
    }
}

void WxMessageSink::Log(std::string_view text) {
    // A string_view need not end in a null byte, so the fallback passes its length to printf. Only
    // that fallback adds the program name.
    if (m_log)
        m_log(text);
    else
        std::fprintf(stderr, "%s: %.*s\n", m_programName.c_str(), static_cast<int>(text.size()), text.data());
}

void WxEventPump::Pump() {
    if (m_running || !wxTheApp)
        return;
    m_running = true;
    // YieldFor needs a running loop. Before one starts, or after it ends, only events already
    // queued in wx, such as those from CallAfter, are processed.
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
        loop->YieldFor(wxEVT_CATEGORY_ALL);
    else
        wxTheApp->ProcessPendingEvents();
    m_running = false;
}

void InstallWxDesktop(const std::string& programName, LogTarget log) {
    // The statics are built on the first call, but the pointers are set on every call, so a later
    // call puts these instances back after another sink was installed.
    static WxMessageSink sink(programName, std::move(log));
    static WxEventPump pump;
    desktop::SetMessageSink(&sink);
    desktop::SetEventPump(&pump);
}

} // namespace desktopwx
