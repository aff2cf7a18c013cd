// A component library that stands in for the image conversion or the PDF component in the
// program's tests: it answers no call, and when its object is released it leaves a file
// "<ProgID>.released" in $SUITE_SETTINGS_DIR, so a test sees that the program let it go.
// Built twice, with FAKE_PROG_ID and FAKE_CLASS_ID set to each component's names.
#include "component/ComponentServer.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

class FakeObject : public component::ServerObject {
public:
    ~FakeObject() override {
        if (const char* dir = std::getenv("SUITE_SETTINGS_DIR"))
            std::ofstream(std::string(dir) + "/" + FAKE_PROG_ID + ".released") << "released\n";
    }
    bool Invoke(std::int32_t, component::CallKind, std::span<const component::Value>,
                component::Value&) override {
        return false;
    }
};

std::unique_ptr<component::ServerObject> CreateFake() {
    return std::make_unique<FakeObject>();
}

} // namespace

const component::ClassInfo& component::ModuleClass() {
    static const ClassInfo info{FAKE_PROG_ID, FAKE_CLASS_ID, "test stand-in", &CreateFake};
    return info;
}
