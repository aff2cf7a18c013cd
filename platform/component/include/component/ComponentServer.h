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

namespace component {

// One creatable class. Invoke is called on the thread that created the object.
class ServerObject {
public:
    virtual ~ServerObject() = default;
    // False for an unknown dispatch id or arguments of the wrong count or type.
    virtual bool Invoke(std::int32_t dispId, CallKind kind, std::span<const Value> args, Value& result) = 0;
};

struct ClassInfo {
    const char* progId;      // "Raskel50Vic.ClsRaskel50"
    const char* classId;     // "{8D1E....}"
    const char* description; // shown by registration tools
    std::unique_ptr<ServerObject> (*create)();
};

// Defined by the component library.
const ClassInfo& ModuleClass();

} // namespace component
