/*
 * Opens the real main window on a simulated office for each test and takes it down again. SetUp
 * first redirects settings and messages, then starts the simulator, and only then writes and loads
 * the preferences and creates the window, since the later steps use what the earlier ones set.
 * TearDown closes the window before it stops what the window works with.
 */
#include "BrevantWindowTest.h"

#include "GuiHelpers.h"
#include "app/OfficeTabs.h"
#include "component/Component.h"
#include "desktopwx/WxDesktop.h"
#include "http/Session.h"
#include "settings/SettingsStore.h"
#include "shell/CBrevantApp.h"
#include "shellui/BrevantProgram.h"
#include "testing/WxTestMain.h"

#include <wx/statusbr.h>

#include <cstdlib>

namespace brevanttest {

int RunWindowTests(int argc, char** argv, const std::function<void()>& beforeToolkit) {
    // Declared outside the callback so that the folder lasts until the whole run has returned.
    testsupport::TempFolder home("brevant-window-home");
    return testsupport::RunWxTests(argc, argv, [&] {
        setenv("HOME", home.Path().c_str(), 1);
        setenv("XDG_DATA_HOME", (home.Path() / ".local/share").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home.Path() / ".config").c_str(), 1);
        if (beforeToolkit)
            beforeToolkit();
    });
}

void MainWindowTest::SetUp() {
    m_folder.emplace(m_start.folder);
    m_dir = m_folder->Path();
    setenv("SUITE_SETTINGS_DIR", (m_dir / "settings").c_str(), 1);
    // The program's own message sink and event pump, then the test's sink in place of the first.
    desktopwx::InstallWxDesktop("Brevant");
    desktop::SetMessageSink(&m_messages);
    PrepareOffice();
    ASSERT_TRUE(m_sim.Start());
    // The simulator must be running by now, because its port goes into the host map here or into
    // the host preference below.
    if (!m_start.hostSetting) {
        std::vector<http::HostMapping> map;
        for (const auto& host : m_sim.Hosts())
            map.push_back(http::HostMapping{host, 0, "127.0.0.1", m_sim.Port()});
        http::SetHostMap(map);
    }

    ASSERT_NO_FATAL_FAILURE(guitest::WritePreferences(m_dir, std::to_string(m_start.tab)));
    settings::Key key;
    ASSERT_EQ(settings::Key::Create(settings::Hive::CurrentUser, CBrevantApp::kPreferencesKey, key),
              settings::Status::Ok);
    if (m_start.hostSetting)
        key.SetString(m_start.hostSetting, "127.0.0.1:" + std::to_string(m_sim.Port()));
    // Written after the installation's preferences, so a test's value replaces one of the same
    // name.
    for (const auto& [name, value] : m_start.preferences)
        key.SetString(name, value);
    // Loading comes after the last write; a value stored later would not reach theApp's members.
    ASSERT_TRUE(theApp.LoadPreferences());
    ASSERT_TRUE(theApp.LoadSaveDir());
    // The program creates its components at start-up; the merge of a download needs them.
    std::string error;
    if (m_start.component == Component::Pdf) {
        ASSERT_EQ(component::RegisterLibrary(PDF_COMPONENT, &error), 0) << error;
        ASSERT_TRUE(theApp.CreatePdfComponent());
    } else {
        ASSERT_EQ(component::RegisterLibrary(RASKEL_COMPONENT, &error), 0) << error;
        ASSERT_TRUE(theApp.m_imageComponent.CreateDispatch(&error)) << error;
    }
    // theApp outlives a single test, so a busy mark left by an earlier one is cleared before the
    // window opens.
    theApp.m_bBusy = 0;
    m_window = CreateMainWindow(theApp, CreateOfficePages);
    m_window->Show();
    Flush();
}

void MainWindowTest::TearDown() {
    testsupport::DestroyTopLevelWindows();
    ReleaseStalls();
    m_sim.Stop();
    if (m_start.component == Component::Pdf)
        theApp.m_pdfComponent.ReleaseDispatch();
    else
        theApp.m_imageComponent.ReleaseDispatch();
    // The sink is a member of this fixture, so the desktop layer must let go of it before the
    // fixture is destroyed.
    desktop::SetMessageSink(nullptr);
    m_folder.reset();
}

wxString MainWindowTest::Pane(int pane) const {
    return m_window->GetStatusBar()->GetStatusText(pane);
}

} // namespace brevanttest
