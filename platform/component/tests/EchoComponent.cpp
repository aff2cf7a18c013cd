// A small component for the tests: dispatch ids 1 (Add), 2 (Text property), 3 (Report), 4 (Throw).
#include "component/ComponentServer.h"
#include "desktop/Desktop.h"

#include <stdexcept>

namespace {

// Invoke answers false for a call it does not take: an unknown id, the wrong kind, the wrong
// argument count or type. Each of these refusals returns before result is assigned, so the
// caller's value stays as it was.
class Echo : public component::ServerObject {
public:
    bool Invoke(std::int32_t dispId, component::CallKind kind, std::span<const component::Value> args,
                component::Value& result) override {
        using component::CallKind;
        switch (dispId) {
        case 1: { // Add(int, int) -> int
            if (kind != CallKind::Method || args.size() != 2)
                return false;
            // get_if gives null when the value holds another type, and nothing is converted:
            // Add(2, 3) gives 5, while Add("2", 3) is refused.
            const auto* a = std::get_if<std::int32_t>(&args[0]);
            const auto* b = std::get_if<std::int32_t>(&args[1]);
            if (!a || !b)
                return false;
            result = *a + *b;
            return true;
        }
        case 2: // Text: string property
            if (kind == CallKind::PropertyGet && args.empty()) {
                result = m_text;
                return true;
            }
            if (kind == CallKind::PropertyPut && args.size() == 1) {
                const auto* text = std::get_if<std::string>(&args[0]);
                if (!text)
                    return false;
                // A refused put returns before this line and keeps the old text. Until the first
                // accepted put, a get returns the empty string.
                m_text = *text;
                return true;
            }
            return false;
        case 3: { // Report(string) -> length; the text goes to the process's message log
            if (kind != CallKind::Method || args.size() != 1)
                return false;
            const auto* text = std::get_if<std::string>(&args[0]);
            if (!text)
                return false;
            desktop::Messages().Log(*text);
            // The length counts bytes, not characters: "é" in UTF-8 reports 2.
            result = static_cast<std::int32_t>(text->size());
            return true;
        }
        case 4:
            // Leaves by exception instead of returning false, so a caller has a third outcome to
            // handle.
            throw std::runtime_error("failure inside the component");
        default:
            return false;
        }
    }

private:
    std::string m_text;
};

} // namespace

const component::ClassInfo& component::ModuleClass() {
    // Built once, on the first call, so the returned reference stays valid. The factory makes a
    // new Echo at each call, and no two objects share m_text.
    static const ClassInfo info{"SuiteTest.Echo", "{5B0F6C1E-2D7A-4E55-9C31-7A0C2B6E1F01}",
                                "Test echo component",
                                [] { return std::unique_ptr<ServerObject>(new Echo); }};
    return info;
}
