// The component library of the viewer control: "SORVIA.SorviaCtrl.1" and its property page
// "PALOMET.PalometPropPage.1".
#include "component/ComponentServer.h"
#include "viewercontrolui/CPalometCtrl.h"
#include "viewershared/DisplaySettings.h"

#include <wx/window.h>

#include <array>
#include <dlfcn.h>
#include <filesystem>

namespace {

class SorviaControl : public component::ServerObject {
public:
    SorviaControl() : m_ctrlOwned(new CPalometCtrl), m_ctrl(*m_ctrlOwned) {
        m_ctrl.m_onReadyStateChange = [this](int state) {
            if (!m_sink)
                return;
            const component::Value args[] = {std::int32_t{state}};
            m_sink->Fire(CPalometCtrl::kDispReadyStateChange, args);
        };
    }

    bool Invoke(std::int32_t dispId, component::CallKind kind, std::span<const component::Value> args,
                component::Value& result) override {
        using component::CallKind;
        switch (dispId) {
        case CPalometCtrl::kDispSrc:
            if (kind == CallKind::PropertyGet && args.empty()) {
                result = m_ctrl.GetSrc();
                return true;
            }
            if (kind == CallKind::PropertyPut && args.size() == 1) {
                const auto* text = std::get_if<std::string>(&args[0]);
                if (!text)
                    return false;
                m_ctrl.SetSrc(*text);
                return true;
            }
            return false;
        case CPalometCtrl::kDispReadyState:
            if (kind != CallKind::PropertyGet || !args.empty())
                return false;
            result = std::int32_t{m_ctrl.GetReadyState()};
            return true;
        case CPalometCtrl::kDispResetState:
            if (kind != CallKind::Method || !args.empty())
                return false;
            m_ctrl.OnResetState();
            return true;
        default:
            return false;
        }
    }

    bool Advise(component::EventSink* sink) override {
        m_sink = sink;
        return true;
    }

    bool Activate(void* parentWindow, void** window) override {
        auto* parent = static_cast<wxWindow*>(parentWindow);
        *window = static_cast<wxWindow*>(m_ctrl.OnCreate(parent));
        return *window != nullptr;
    }

    bool DoVerb(int verb, void* parentWindow) override {
        if (verb != -7) // properties
            return false;
        m_ctrl.ShowPropertyPage(static_cast<wxWindow*>(parentWindow));
        return true;
    }

    // A control released while it waits for a transfer is deleted once the wait has unwound.
    ~SorviaControl() override { CPalometCtrl::Release(m_ctrlOwned); }
    SorviaControl(const SorviaControl&) = delete;
    SorviaControl& operator=(const SorviaControl&) = delete;

private:
    CPalometCtrl* m_ctrlOwned;
    CPalometCtrl& m_ctrl;
    component::EventSink* m_sink = nullptr;
};

// The property page as a class of its own: its properties verb shows the "General" page.
class PropertyPage : public component::ServerObject {
public:
    bool Invoke(std::int32_t, component::CallKind, std::span<const component::Value>,
                component::Value&) override {
        return false;
    }
    bool DoVerb(int, void* parentWindow) override {
        CPalometCtrl().ShowPropertyPage(static_cast<wxWindow*>(parentWindow));
        return true;
    }
};

} // namespace

const component::ClassInfo& component::ModuleClass() {
    static const ClassInfo info{"SORVIA.SorviaCtrl.1", viewer::DisplaySettings::kControlClassId.data(),
                                "Sorvia Control",
                                [] { return std::unique_ptr<ServerObject>(new SorviaControl); }};
    return info;
}

std::span<const component::ClassInfo> component::ModuleExtraClasses() {
    static const std::array<ClassInfo, 1> classes{
        ClassInfo{"PALOMET.PalometPropPage.1", "{7C3A5E21-4B9D-4F0A-8E61-2D5B9C0A7E02}",
                  "Sorvia Property Page", [] { return std::unique_ptr<ServerObject>(new PropertyPage); }}};
    return classes;
}

// After the classes are written: categories, the web and local TIFF associations and both viewers'
// preferences, with the programs in the bin folder beside this library's lib folder. Failures are
// shown one by one and registration goes on, so this never fails the whole registration.
int component::ModuleRegistrationHook(bool unregister, std::string& error) {
    if (unregister)
        return viewer::DllUnregisterServer() == viewer::kSOk ? 0 : -1;
    Dl_info info{};
    std::filesystem::path library;
    if (::dladdr(reinterpret_cast<void*>(&component::ModuleRegistrationHook), &info) != 0 && info.dli_fname) {
        std::error_code ec;
        library = std::filesystem::canonical(info.dli_fname, ec);
    }
    if (viewer::DllRegisterServer(viewer::ProgramFolderBeside(library)) != viewer::kSOk) {
        error = "Cannot write the registration data of the class SORVIA.SorviaCtrl.1.";
        return -1;
    }
    return 0;
}
