// A component registered under the PDF component's ProgID that answers no call.
#include "component/ComponentServer.h"

namespace {

class FakePdf : public component::ServerObject {
public:
    bool Invoke(std::int32_t, component::CallKind, std::span<const component::Value>,
                component::Value&) override {
        return false;
    }
};

std::unique_ptr<component::ServerObject> MakeFakePdf() {
    return std::make_unique<FakePdf>();
}

} // namespace

const component::ClassInfo& component::ModuleClass() {
    static const ClassInfo info{"iSED.QuickPDF", "{5A0C7F52-3E11-4C1B-9B4D-2F6E0D1A7C10}",
                                "test PDF component", &MakeFakePdf};
    return info;
}
