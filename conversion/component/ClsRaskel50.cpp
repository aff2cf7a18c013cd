/*
 * Serves callers that reach the conversion by dispatch id: Invoke stores and reads string
 * properties and starts the one method, RunRaskel. A run passes on the caller's own string or,
 * when that is blank, one joined from the properties, and gives back the pipeline's result code.
 * Nothing here clears the properties, so they keep their values from one run to the next.
 * ModuleClass describes the class and holds the factory that makes its objects.
 */
#include "ClsRaskel50.h"

#include "conversion/ParameterString.h"
#include "conversion/RunConversion.h"
#include "desktop/Desktop.h"

#include <memory>

namespace {

// Parameter keys by property, in dispatch id order.
constexpr std::array<const char*, ClsRaskel50::kPropertyCount> kKeys{
    "in=",        "out=",   "format=", "colors=", "save=",   "size=",   "canvas=", "res=",
    "move=",      "crop=",  "rotate=", "flip=",   "mirror=", "invert=", "text=",   "font=",
    "multitext=", "image=", "first=",  "pages=",  "test=",   "dither="};

// The order in which the properties are put together into a parameter string.
constexpr std::array<int, ClsRaskel50::kPropertyCount> kBuildOrder{
    0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 3, 21};

} // namespace

// One index picks both the value and its key, so kKeys and m_properties must keep the same order.
// With only entries 0 ("a.tif") and 4 ("1") set, the result is "in=a.tif;save=1;".
std::string ClsRaskel50::ParametersFromProperties() const {
    std::string built;
    for (int index : kBuildOrder) {
        const std::string& value = m_properties[static_cast<std::size_t>(index)];
        if (!value.empty())
            built += std::string(kKeys[static_cast<std::size_t>(index)]) + value + ";";
    }
    return built;
}

std::int32_t ClsRaskel50::RunRaskel(const std::string& Paramvar) {
    // The trimmed copy only decides the source. A string that is not blank is passed on untrimmed,
    // and the properties are then ignored, not merged in.
    std::string parameters = raskel::TrimBlanks(Paramvar).empty() ? ParametersFromProperties() : Paramvar;
    std::int32_t result = raskel::RunConversion(parameters);
    desktop::Pump().Pump();
    return result;
}

bool ClsRaskel50::Invoke(std::int32_t dispId, component::CallKind kind,
                         std::span<const component::Value> args, component::Value& result) {
    if (dispId == kRunRaskelDispId) {
        if (kind != component::CallKind::Method || args.size() != 1 ||
            !std::holds_alternative<std::string>(args[0]))
            return false;
        result = RunRaskel(std::get<std::string>(args[0]));
        return true;
    }
    // Ids 0x40030000 to 0x40030015 give the indexes 0 to 21.
    std::int32_t index = dispId - kFirstPropertyDispId;
    if (index < 0 || index >= kPropertyCount)
        return false;
    std::string& property = m_properties[static_cast<std::size_t>(index)];
    if (kind == component::CallKind::PropertyGet && args.empty()) {
        result = property;
        return true;
    }
    if (kind == component::CallKind::PropertyPut && args.size() == 1 &&
        std::holds_alternative<std::string>(args[0])) {
        property = std::get<std::string>(args[0]);
        // A put has no value to return, so whatever the caller's result held before is cleared.
        result = std::monostate{};
        return true;
    }
    return false;
}

const component::ClassInfo& component::ModuleClass() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const ClassInfo info{"Raskel50Vic.ClsRaskel50", "{5A3C9E21-7B4D-4E0F-9C61-2D8B7A40E513}",
                                "Raskel50 image conversion component", []() -> std::unique_ptr<ServerObject> {
                                    return std::make_unique<ClsRaskel50>();
                                }};
    return info;
}
