// A test library with two classes, in the shape of a control: the control fires event 7 with the
// text put into property 1, "activates" by handing back its parent, and knows the properties
// verb; the second class answers dispatch id 1 with 2. Registration also writes a marker key.
#include "component/ComponentServer.h"
#include "settings/SettingsStore.h"

#include <array>

namespace {

class Control : public component::ServerObject {
public:
    bool Invoke(std::int32_t dispId, component::CallKind kind, std::span<const component::Value> args,
                component::Value&) override {
        if (dispId != 1 || kind != component::CallKind::PropertyPut || args.size() != 1 || !m_sink)
            return dispId == 1;
        const component::Value event[] = {args[0], std::int32_t{4}};
        m_sink->Fire(7, event);
        return true;
    }
    bool Advise(component::EventSink* sink) override {
        m_sink = sink;
        return true;
    }
    bool Activate(void* parentWindow, void** window) override {
        *window = parentWindow;
        return true;
    }
    bool DoVerb(int verb, void*) override { return verb == -7; }

private:
    component::EventSink* m_sink = nullptr;
};

class Page : public component::ServerObject {
public:
    bool Invoke(std::int32_t dispId, component::CallKind, std::span<const component::Value>,
                component::Value& result) override {
        result = std::int32_t{2};
        return dispId == 1;
    }
};

} // namespace

const component::ClassInfo& component::ModuleClass() {
    static const ClassInfo info{"SuiteTest.Control.1", "{5B0F6C1E-2D7A-4E55-9C31-7A0C2B6E1F10}",
                                "Test control", [] { return std::unique_ptr<ServerObject>(new Control); }};
    return info;
}

std::span<const component::ClassInfo> component::ModuleExtraClasses() {
    static const std::array<ClassInfo, 1> classes{
        ClassInfo{"SuiteTest.Page.1", "{5B0F6C1E-2D7A-4E55-9C31-7A0C2B6E1F11}", "Test page",
                  [] { return std::unique_ptr<ServerObject>(new Page); }}};
    return classes;
}

int component::ModuleRegistrationHook(bool unregister, std::string&) {
    if (unregister)
        return settings::Key::Delete(settings::Hive::ClassesRoot, "SuiteTest.Marker") == settings::Status::Ok
                   ? 0
                   : -9;
    settings::Key key;
    return settings::Key::Create(settings::Hive::ClassesRoot, "SuiteTest.Marker", key) == settings::Status::Ok
               ? 0
               : -9;
}
