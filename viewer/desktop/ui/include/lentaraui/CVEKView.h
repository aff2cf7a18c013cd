// The desktop viewer's document and view in the wx document framework. The document holds the
// view's state (lentara::ViewSession); the view shows it in the frame's image window, handles
// the paging, Play, undo, Image Info and Save commands and their enabling.
#pragma once

#include "lentara/LentaraPreferences.h"
#include "lentara/ViewSession.h"
#include "lentaraui/LentaraPrint.h"

#include <wx/docview.h>
#include <wx/timer.h>

#include <optional>
#include <string>
#include <vector>

class ImageWindow;
class wxDialog;
class wxFrame;

class CLentaraDoc : public wxDocument {
public:
    // The session reads and keeps its settings in `prefs`, which outlives the document.
    explicit CLentaraDoc(lentara::LentaraPreferences& prefs);
    bool OnOpenDocument(const wxString& filename) override;
    bool OnNewDocument() override;
    // The image is never written back by the framework: saving is the view's own command.
    bool OnSaveDocument(const wxString&) override { return false; }
    bool OnSaveModified() override { return true; }
    bool IsModified() const override { return false; }

    lentara::ViewSession& Session() { return m_session; }

private:
    lentara::ViewSession m_session;
    wxDECLARE_CLASS(CLentaraDoc);
};

class CVEKView : public wxView, private lentaraprint::Host {
public:
    // The window the view shows in, as the view tells it what to show.
    class Frame {
    public:
        // The frame itself: its title follows the document; it is the parent of the view's dialogs.
        virtual wxFrame& FrameWindow() = 0;
        virtual ImageWindow* GetImageWindow() const = 0;
        // The toolbar's status field.
        virtual void SetStatusField(const wxString& text) = 0;
        // Play runs (true) or has stopped.
        virtual void SetPlaying(bool playing) = 0;
        // An image has been shown (true) or the document closed.
        virtual void SetImageShown(bool shown) = 0;
        // The image tools start over: no tool, no region, no floating picture.
        virtual void ResetTools() = 0;

    protected:
        ~Frame() = default;
    };

    // What the view asks of the program around it: the preferences, its dialogs and choosers.
    class Program {
    public:
        struct SaveChoice {
            std::string path;
            int entry = 0;
        };

        virtual lentara::LentaraPreferences& Prefs() = 0;
        // Runs a modal dialog and returns its result.
        virtual int RunModal(wxDialog& dialog) = 0;
        // The file and format to save `name` as; nothing when cancelled.
        virtual std::optional<SaveChoice> ChooseSaveFile(const wxString& name,
                                                         const std::vector<lentara::SaveEntry>& entries,
                                                         int preselected) = 0;
        // The page to go to from `current`; nothing when cancelled.
        virtual std::optional<int> AskPage(int current) = 0;
        // Starts Brevant; false when it did not start.
        virtual bool StartProgram(const std::string& program) = 0;
        // The association check from the menu, its dialog over `parent`.
        virtual void FixFileAssociations(wxWindow* parent) = 0;

    protected:
        ~Program() = default;
    };

    // Both outlive the view.
    CVEKView(Frame& frame, Program& program);
    ~CVEKView() override;
    bool OnCreate(wxDocument* doc, long flags) override;
    void OnDraw(wxDC*) override {}
    void OnUpdate(wxView* sender, wxObject* hint = nullptr) override;
    bool OnClose(bool deleteWindow = true) override;

    lentara::ViewSession& Session();
    // Reads the display preferences and sizes the image by the display style.
    void OnInitialUpdate();
    // Counts the pages of a file opened with its count left for later and shows "Page 1/N".
    void CountPages();

    void OnFileSave();
    void OnUndo();
    void OnRedo();
    void OnOriginal();
    void OnGoTo();
    void OnPrevious();
    void OnNext();
    void OnFirst();
    void OnLast();
    void OnPlay();
    void OnStop();
    // The pause before the next slide of a playback, in milliseconds; 0 when none is pending.
    int PendingSlidePause() const { return m_playTimer.IsRunning() ? m_playTimer.GetInterval() : 0; }
    void OnImageInfo();
    void OnOpenBrevant();
    void OnAbout();
    // Merge and PDF conversion (CVEKView_Merge.cpp).
    void OnTiff2Pdf();
    // Association check from the menu and Display Settings (LentaraAssociations.cpp).
    void OnFixFileAssociations();
    void OnDisplayOptions();

private:
    void Refresh(); // image, status and title after a change
    void OnPlayTimer(wxTimerEvent& event);
    // Shows the next page or slide of the playback, then waits the slide delay before the one after;
    // once page 1 or the first slide is shown again and its delay has passed, the frame's playing
    // flag is cleared.
    void PlayNextPage();
    void BindCommands();

    // The print commands' host.
    lentara::ViewSession& PrintSession() override { return Session(); }
    lentara::LentaraPreferences& PrintPrefs() override { return m_program.Prefs(); }
    wxWindow* PrintParent() override;
    int RunModal(wxDialog& dialog) override { return m_program.RunModal(dialog); }
    void ShowPrintState() override { Refresh(); }

    Frame& m_frame;
    Program& m_program;
    wxTimer m_playTimer;
    unsigned m_shownVersion = ~0u;
    wxDECLARE_CLASS(CVEKView);
};
