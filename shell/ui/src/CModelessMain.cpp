/*
 * Builds a frame with a four-pane status bar whose text is shown by child labels, and plays two
 * animations over one of the panes. Text set on the bar passes through DoUpdateStatusText into
 * that pane's label, while DrawFieldText draws nothing and just records whether the text is cut. A
 * resize, or a title wider than the widest so far, computes the pane widths again and moves the
 * labels; a resize also refits the animations. The frame creates the bar first, because the
 * animations are its children and take their size from its animation pane.
 */
#include "shellui/CModelessMain.h"

#include "desktopwx/WxText.h"
#include "model/MainWindowTexts.h"
#include "shellui/AnimationClips.h"

#include <wx/dcclient.h>
#include <wx/stattext.h>

#include <algorithm>

using desktopwx::ToWx;

namespace {
// Shared by the bar and the background of the clips, so that a clip blends into its pane.
const wxColour kBarColour(255, 74, 74);
// Where the bar drew a pane's text: this far right of the pane's left edge and of its middle.
constexpr int kTextIndent = 3;
} // namespace

CDialogStatusBar::CDialogStatusBar(wxWindow* parent)
    : wxStatusBar(parent, wxID_ANY, wxSTB_SIZEGRIP | wxSTB_SHOW_TIPS | wxSTB_ELLIPSIZE_END) {
    m_titleNeed = TextWidth(ToWx(shellui::kTitleSizingText));
    m_messageNeed = TextWidth(ToWx(shellui::MessagePaneText()));
    m_animationNeed = TextWidth(ToWx(shellui::kIdleAnimationText));
    m_officeNeed = TextWidth(ToWx(shellui::kOfficePaneText));
    const int widths[4] = {-1, m_messageNeed, m_animationNeed, m_officeNeed};
    SetFieldsCount(4, widths);
    // Sunken panes: each one's edge shows where the next begins.
    const int styles[4] = {wxSB_SUNKEN, wxSB_SUNKEN, wxSB_SUNKEN, wxSB_SUNKEN};
    SetStatusStyles(4, styles);
    // The labels must exist before the first SetStatusText below: DoUpdateStatusText passes over a
    // pane without a label, and its starting text would not show.
    for (wxStaticText*& label : m_labels) {
        label = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                 wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);
        // The bar decides the tip of the pane under the pointer, also when it is over a label.
        label->Bind(wxEVT_MOTION, [this, label](wxMouseEvent& event) {
            // The original event stays with the label; the bar gets a copy in its own coordinates.
            // With a label at x 103, a pointer at x 5 in the label becomes x 108 in the bar.
            event.Skip();
            wxMouseEvent forwarded(event);
            forwarded.SetPosition(ScreenToClient(label->ClientToScreen(event.GetPosition())));
            forwarded.SetEventObject(this);
            forwarded.SetId(GetId());
            ProcessWindowEvent(forwarded);
        });
    }
    SetStatusText(ToWx(shellui::kReadyText), 0);
    SetStatusText(ToWx(shellui::MessagePaneText()), 1);
    SetStatusText(ToWx(shellui::kIdleAnimationText), 2);
    SetStatusText(ToWx(shellui::kOfficePaneText), 3);
    SetBackgroundColour(kBarColour);
    Bind(wxEVT_SIZE, &CDialogStatusBar::OnSize, this);
}

int CDialogStatusBar::TextWidth(const wxString& text) {
    wxClientDC dc(this);
    dc.SetFont(GetFont());
    return dc.GetTextExtent(text).GetWidth() + kPanePadding;
}

// The title's need only grows. A shorter title returns early and leaves the panes where they are,
// so their edges do not jump with each new title.
void CDialogStatusBar::FitTitle(const wxString& title) {
    const int need = TextWidth(title);
    if (need <= m_titleNeed)
        return;
    m_titleNeed = need;
    LayOutPanes();
}

void CDialogStatusBar::LayOutPanes() {
    // The grip takes a square at the right end; the panes share the rest.
    const int available = GetClientSize().GetWidth() - GetClientSize().GetHeight();
    // A bar of 800 by 24 gives 776 to share. The title's need goes into the calculation, but its
    // pane is then set to -1, which in wx means that it takes what the other three leave.
    const shellui::PaneWidths w = shellui::LayOutPanes(available, m_titleNeed, m_messageNeed,
                                                       m_messageNeed / 4, m_animationNeed, m_officeNeed);
    const int widths[4] = {-1, w.message, w.animation, w.office};
    SetStatusWidths(4, widths);
    PlaceLabels();
}

// Must run after the widths are set, since it reads the resulting field rectangles. In a pane at y
// 2 and 20 high, a label 15 high goes to 2 + (20 - 15 + 1) / 2 + 1 = 6. A pane narrower than both
// indents gives a label of width 0, not a negative one.
void CDialogStatusBar::PlaceLabels() {
    for (int i = 0; i < kPaneCount; ++i) {
        wxStaticText* label = m_labels[static_cast<size_t>(i)];
        wxRect rect;
        if (!label || !GetFieldRect(i, rect))
            continue;
        const int height = std::min(label->GetBestSize().GetHeight(), rect.height);
        label->SetSize(rect.x + kTextIndent, rect.y + (rect.height - height + 1) / 2 + 1,
                       std::max(rect.width - 2 * kTextIndent, 0), height);
    }
}

void CDialogStatusBar::DoUpdateStatusText(int number) {
    wxStatusBar::DoUpdateStatusText(number);
    if (number >= 0 && number < kPaneCount && m_labels[static_cast<size_t>(number)])
        m_labels[static_cast<size_t>(number)]->SetLabelText(GetStatusText(number));
}

// Subtracts the same two indents as PlaceLabels, so the flag agrees with the room the label has:
// in a pane 100 wide, text wider than 94 counts as cut.
void CDialogStatusBar::DrawFieldText(wxDC& dc, const wxRect& rect, int i, int /*textHeight*/) {
    // The tip over a pane shows its whole text when the pane cuts it.
    const wxString text = GetStatusText(i);
    SetEllipsizedFlag(i, !text.empty() && dc.GetTextExtent(text).GetWidth() > rect.width - 2 * kTextIndent);
}

// One pixel less on each side keeps the sunken edge of the pane visible around a clip.
wxRect CDialogStatusBar::GetAnimationRect() const {
    wxRect rect;
    GetFieldRect(CModelessMain::kAnimationPane, rect);
    return rect.Deflate(1);
}

void CDialogStatusBar::OnSize(wxSizeEvent& event) {
    event.Skip();
    LayOutPanes();
    // Read after LayOutPanes, because the rectangle follows from the new widths.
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
        // If no animation could be made, the control is still returned, just empty; PlayAnimation
        // and StopAnimations use both pointers without a null check.
        if (animation.IsOk())
            clip->SetAnimation(animation);
        clip->Hide();
        m_statusBar->AddClip(clip);
        return clip;
    };
    m_searchAnimation = makeClip(shellui::Clip::Search);
    m_downloadAnimation = makeClip(shellui::Clip::Download);
}

// The pane is widened before the text goes in. Blanking it first makes the second call a change
// even when the text is the same as before, and Update paints it without waiting for the event
// loop.
void CModelessMain::SetStatusTitle(const wxString& text) {
    m_statusBar->FitTitle(text);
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

// The idle text is blanked while a clip plays and put back when it stops. Raise is needed because
// the pane's label is a sibling covering the same place.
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

// Leaves the pane's text alone, unlike PlayAnimation with false, which puts the idle text back.
void CModelessMain::StopAnimations() {
    for (wxAnimationCtrl* clip : {m_searchAnimation, m_downloadAnimation}) {
        clip->Stop();
        clip->Hide();
    }
}

// Prompts bypass FitTitle, so a long one is cut at the pane's edge instead of widening the title
// pane for good.
void CModelessMain::DoGiveHelp(const wxString& text, bool show) {
    if (!m_statusBar)
        return;
    // An item without a prompt leaves the pane as it is, as the menu tracking did.
    if (show && !text.empty())
        m_statusBar->SetStatusText(text, kTitlePane);
    else if (!show)
        m_statusBar->SetStatusText(ToWx(shellui::kReadyText), kTitlePane);
}
