// The ground an office test stands on, for the fixtures of the engine, page and window tests:
// the office's simulated pages served on 127.0.0.1, a folder of the test's own with a private
// settings folder, a component registered and dispatched, and the requests the simulator saw.
// Each set-up step fails the test fatally; call it inside ASSERT_NO_FATAL_FAILURE so SetUp stops.
#pragma once

#include "component/Component.h"
#include "desktop/Desktop.h"
#include "offices/OfficeShell.h"
#include "offices/PageView.h"
#include "officesim/Simulator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace offices {

// Registers `pages` with `server` and starts it on 127.0.0.1.
template <class Pages> void ServePages(Pages& pages, officesim::Simulator& server) {
    pages.Register(server);
    ASSERT_TRUE(server.Start());
}

// A fresh folder for the running test, <temporary folder>/<prefix>-<process>-<suite>-<test>, with
// a "settings" folder in it that the program's settings go to (SUITE_SETTINGS_DIR).
std::filesystem::path MakeTestFolder(const std::string& prefix);

// Registers the component library at `library` and dispatches `driver` (a component class of
// the shell) from it.
template <class Driver> void DispatchComponent(const char* library, Driver& driver) {
    std::string error;
    ASSERT_EQ(component::RegisterLibrary(library, &error), 0) << error;
    ASSERT_TRUE(driver.CreateDispatch(&error)) << error;
}

// Makes `recorder` (a recording shell or engine host) the desktop's event pump, with `sink` the
// desktop's message sink, and keeps its save and trash folders in `folder`.
template <class Recorder>
void UseTestFolder(Recorder& recorder, const std::filesystem::path& folder, desktop::MessageSink& sink) {
    desktop::SetMessageSink(&sink);
    desktop::SetEventPump(&recorder);
    recorder.saveDir = folder / "save";
    recorder.trashDir = folder / "trash";
}

// A page of type `Page` on `view` and `shell`, opened as its panel opens it: the controls filled
// from it, then brought to the front.
template <class Page> std::unique_ptr<Page> OpenPage(PageView& view, OfficeShell& shell) {
    auto page = std::make_unique<Page>(view, shell);
    page->OnInitDialog();
    page->OnSetActive();
    return page;
}

// The desktop's message sink and event pump back to none.
void ClearDesktopHooks();

// Takes down what the set-up made, last first: answers held back are released and the server
// stops, the desktop's message sink and event pump are cleared, `driver` is released and
// `folder` removed (when not empty).
template <class Pages, class Driver>
void StopOfficeTest(Pages& pages, officesim::Simulator& server, Driver& driver,
                    const std::filesystem::path& folder = {}) {
    pages.ReleaseStalls();
    server.Stop();
    ClearDesktopHooks();
    driver.ReleaseDispatch();
    if (!folder.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
}

// The requests the simulator logged whose path is `path`, in order.
template <class Pages> auto RequestsTo(Pages& pages, std::string_view path) {
    auto lock = pages.Lock();
    std::vector<typename decltype(pages.requests)::value_type> out;
    for (const auto& request : pages.requests) {
        if (request.path == path)
            out.push_back(request);
    }
    return out;
}

// The names of the files in `folder`, sorted; empty when it cannot be read.
std::vector<std::string> FileNames(const std::filesystem::path& folder);

} // namespace offices
