#include "shellui/CModelessMain.h"

#include "model/MainWindowTexts.h"
#include "shellui/AnimationClips.h"
#include "desktopwx/WxText.h"

#include <wx/dcclient.h>

using desktopwx::ToWx;

namespace {
const wxColour kBarColour(255, 74, 74);
} // namespace

CDialogStatusBar::CDialogStatusBar(wxWindow* parent)
    : wxStatusBar(parent, wxID_ANY, wxSTB_SIZEGRIP | wxSTB_SHOW_TIPS) {
    // Each pane is as wide as the text that sizes it; pane 0 takes the rest.
    wxClientDC dc(this);
    dc.SetFont(GetFont());
    auto width = [&](const std::string& text) { return dc.GetTextExtent(ToWx(text)).GetWidth() + 12; };
    const int widths[4] = {-1, width(shellui::MessagePaneText()),
                           width(std::string(shellui::kIdleAnimationText)),
                           width(std::string(shellui::kOfficePaneText))};
    SetFieldsCount(4, widths);
    SetStatusText(ToWx(shellui::kReadyText), 0);
    SetStatusText(ToWx(shellui::MessagePaneText()), 1);
    SetStatusText(ToWx(shellui::kIdleAnimationText), 2);
    SetStatusText(ToWx(shellui::kOfficePaneText), 3);
    SetBackgroundColour(kBarColour);
    Bind(wxEVT_SIZE, &CDialogStatusBar::OnSize, this);
}

wxRect CDialogStatusBar::GetAnimationRect() const {
    wxRect rect;
    GetFieldRect(CModelessMain::kAnimationPane, rect);
    return rect.Deflate(1);
}

void CDialogStatusBar::OnSize(wxSizeEvent& event) {
    event.Skip();
    const wxRect rect = GetAnimationRect();
    for (wxAnimationCtrl* clip : m_clips)
        if (clip)
            clip->SetSize(rect);
}

CModelessMain::CModelessMain(const wxString& title, long style)
    : wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, style) {
    m_statusBar = new CDialogStatusBar(this);
    SetStatusBar(m_statusBar);
    SetStatusBarPane(kTitlePane);

    const wxRect rect = m_statusBar->GetAnimationRect();
    auto makeClip = [&](shellui::Clip which) {
        auto* clip = new wxAnimationCtrl(m_statusBar, wxID_ANY, wxNullAnimation, rect.GetPosition(),
                                         rect.GetSize(), wxAC_NO_AUTORESIZE | wxBORDER_NONE);
        clip->SetBackgroundColour(kBarColour);
        const wxAnimation animation = shellui::MakeClip(which, rect.GetSize(), kBarColour);
        if (animation.IsOk())
            clip->SetAnimation(animation);
        clip->Hide();
        m_statusBar->AddClip(clip);
        return clip;
    };
    m_searchAnimation = makeClip(shellui::Clip::Search);
    m_downloadAnimation = makeClip(shellui::Clip::Download);
}

void CModelessMain::SetStatusTitle(const wxString& text) {
    m_statusBar->SetStatusText(wxString(), kTitlePane);
    m_statusBar->SetStatusText(text, kTitlePane);
    m_statusBar->Update();
}

void CModelessMain::SetStatusMessage(const wxString& text) {
    m_statusBar->SetStatusText(wxString(), kMessagePane);
    m_statusBar->SetStatusText(text, kMessagePane);
    m_statusBar->Update();
}

void CModelessMain::PlaySearchAnimation(bool play) {
    PlayAnimation(m_searchAnimation, play);
}

void CModelessMain::PlayDownloadAnimation(bool play) {
    PlayAnimation(m_downloadAnimation, play);
}

void CModelessMain::PlayAnimation(wxAnimationCtrl* clip, bool play) {
    if (play) {
        m_statusBar->SetStatusText(wxString(), kAnimationPane);
        clip->SetSize(m_statusBar->GetAnimationRect());
        clip->Play();
        clip->Show();
        clip->Raise();
    } else {
        clip->Hide();
        clip->Stop();
        m_statusBar->SetStatusText(ToWx(shellui::kIdleAnimationText), kAnimationPane);
    }
    m_statusBar->Update();
}

void CModelessMain::StopAnimations() {
    for (wxAnimationCtrl* clip : {m_searchAnimation, m_downloadAnimation}) {
        clip->Stop();
        clip->Hide();
    }
}

void CModelessMain::DoGiveHelp(const wxString& text, bool show) {
    if (!m_statusBar)
        return;
    // An item without a prompt leaves the pane as it is, as the menu tracking did.
    if (show && !text.empty())
        m_statusBar->SetStatusText(text, kTitlePane);
    else if (!show)
        m_statusBar->SetStatusText(ToWx(shellui::kReadyText), kTitlePane);
}
