// The server side of a component: what a component library implements.
//
// A component library links the object library `platform_component_server`, which supplies
// the C entry points of ComponentAbi.h (register, unregister, create, release, invoke,
// can-unload), and defines exactly one function:
//
//     const component::ClassInfo& component::ModuleClass();
//
// Registration writes the ProgID and class id keys with the library's own path.
#pragma once

#include "component/Component.h"

#include <memory>
#include <span>
#include <string>

namespace component {

// Where an object sends its events: the host's sink.
class EventSink {
public:
    virtual ~EventSink() = default;
    virtual void Fire(std::int32_t dispId, std::span<const Value> args) = 0;
};

// One creatable class. Invoke is called on the thread that created the object.
class ServerObject {
public:
    virtual ~ServerObject() = default;
    // False for an unknown dispatch id or arguments of the wrong count or type.
    virtual bool Invoke(std::int32_t dispId, CallKind kind, std::span<const Value> args, Value& result) = 0;
    // Controls only. The sink (null to disconnect) stays owned by the caller and valid until
    // replaced or the object is released. False when the object fires no events.
    virtual bool Advise(EventSink* /*sink*/) { return false; }
    // Creates the control's window inside `parentWindow` (a wxWindow*) and returns it.
    virtual bool Activate(void* /*parentWindow*/, void** /*window*/) { return false; }
    virtual bool DoVerb(int /*verb*/, void* /*parentWindow*/) { return false; }
};

struct ClassInfo {
    const char* progId;      // "Raskel50Vic.ClsRaskel50"
    const char* classId;     // "{8D1E....}"
    const char* description; // shown by registration tools
    std::unique_ptr<ServerObject> (*create)();
};

// Defined by the component library.
const ClassInfo& ModuleClass();

// Optional, defined by libraries with more than one class: the further classes, each registered
// under its own ProgID and class id and created by class id.
__attribute__((weak)) std::span<const ClassInfo> ModuleExtraClasses();
// Optional: runs after the library's classes are registered, and before they are unregistered.
// 0, or a negative number with `error` set (registration then reports it).
__attribute__((weak)) int ModuleRegistrationHook(bool unregister, std::string& error);

} // namespace component
