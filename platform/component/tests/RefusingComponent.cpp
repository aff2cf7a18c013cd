// A component whose class never creates an object.
#include "component/ComponentServer.h"

const component::ClassInfo& component::ModuleClass() {
    static const ClassInfo info{"SuiteTest.Refuse", "{5B0F6C1E-2D7A-4E55-9C31-7A0C2B6E1F02}",
                                "Test component that refuses",
                                [] { return std::unique_ptr<ServerObject>(); }};
    return info;
}
