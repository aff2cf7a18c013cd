#include "component/ComponentServer.h"

#include "component/ComponentAbi.h"
#include "settings/SettingsStore.h"

#include <atomic>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <vector>

namespace {

// One object handed across the C boundary. A string result lives here until the next call.
struct Instance {
    std::unique_ptr<component::ServerObject> object;
    std::string resultText;
};

std::atomic<long> g_liveObjects{0};

void CopyError(const std::string& text, char* error, size_t errorSize) {
    if (!error || errorSize == 0)
        return;
    const size_t n = std::min(text.size(), errorSize - 1);
    std::memcpy(error, text.data(), n);
    error[n] = '\0';
}

// The absolute path of the library this code was linked into.
std::filesystem::path OwnLibraryPath() {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&CopyError), &info) == 0 || !info.dli_fname)
        return {};
    std::error_code ec;
    auto path = std::filesystem::canonical(info.dli_fname, ec);
    return ec ? std::filesystem::absolute(info.dli_fname, ec) : path;
}

bool SetDefault(const std::string& keyPath, std::string_view value, std::string& error) {
    settings::Key key;
    settings::Status status = settings::Key::Create(settings::Hive::ClassesRoot, keyPath, key);
    if (status == settings::Status::Ok)
        status = key.SetString("", value);
    if (status != settings::Status::Ok) {
        error = "Cannot write the key " + keyPath + ": " + settings::Describe(status);
        return false;
    }
    return true;
}

bool ValidName(const char* text) {
    return text && *text && !std::strchr(text, '\\');
}

// Runs a registration step for the module's class: -3 when its ProgID or class id is not valid,
// -6 when the step throws, else what the step returns. Every failure leaves its message in `error`.
template <class Step> int WithModuleClass(char* error, size_t errorSize, const char* failure, Step step) {
    try {
        const component::ClassInfo& info = component::ModuleClass();
        if (!ValidName(info.progId) || !ValidName(info.classId)) {
            CopyError("The component has no valid ProgID or class id.", error, errorSize);
            return -3;
        }
        return step(info);
    } catch (const std::exception& e) {
        CopyError(e.what(), error, errorSize);
        return -6;
    } catch (...) {
        CopyError(failure, error, errorSize);
        return -6;
    }
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) int suite_component_register(char* error, size_t errorSize) {
    return WithModuleClass(error, errorSize, "Registration failed.", [&](const component::ClassInfo& info) {
        const auto library = OwnLibraryPath();
        if (library.empty()) {
            CopyError("The component cannot tell its own library path.", error, errorSize);
            return -4;
        }
        const std::string progId = info.progId;
        const std::string classKey = std::string("CLSID\\") + info.classId;
        const char* description = info.description ? info.description : "";
        std::string text;
        if (!SetDefault(progId, description, text) || !SetDefault(progId + "\\CLSID", info.classId, text) ||
            !SetDefault(classKey, description, text) || !SetDefault(classKey + "\\ProgID", progId, text) ||
            !SetDefault(classKey + "\\InprocServer32", library.string(), text)) {
            CopyError(text, error, errorSize);
            return -5;
        }
        return 0;
    });
}

__attribute__((visibility("default"))) int suite_component_unregister(char* error, size_t errorSize) {
    return WithModuleClass(error, errorSize, "Unregistration failed.", [&](const component::ClassInfo& info) {
        for (const std::string& keyPath : {std::string(info.progId), std::string("CLSID\\") + info.classId}) {
            settings::Status status = settings::Key::Delete(settings::Hive::ClassesRoot, keyPath);
            if (status != settings::Status::Ok && status != settings::Status::NotFound) {
                CopyError("Cannot remove the key " + keyPath + ": " + settings::Describe(status), error,
                          errorSize);
                return -5;
            }
        }
        return 0;
    });
}

__attribute__((visibility("default"))) void* suite_component_create(void) {
    try {
        const component::ClassInfo& info = component::ModuleClass();
        if (!info.create)
            return nullptr;
        auto object = info.create();
        if (!object)
            return nullptr;
        auto* instance = new Instance{std::move(object), {}};
        ++g_liveObjects;
        return instance;
    } catch (...) {
        return nullptr;
    }
}

__attribute__((visibility("default"))) void suite_component_release(void* object) {
    if (!object)
        return;
    delete static_cast<Instance*>(object);
    --g_liveObjects;
}

__attribute__((visibility("default"))) int suite_component_invoke(void* object, int32_t dispId,
                                                                  int32_t callKind,
                                                                  const ComponentValue* args, size_t argCount,
                                                                  ComponentValue* result) {
    if (result)
        *result = ComponentValue{COMPONENT_EMPTY, 0, nullptr, 0};
    if (!object || !result || (argCount > 0 && !args))
        return 0;
    auto* instance = static_cast<Instance*>(object);
    component::CallKind kind;
    switch (callKind) {
    case COMPONENT_METHOD:
        kind = component::CallKind::Method;
        break;
    case COMPONENT_PROPERTY_GET:
        kind = component::CallKind::PropertyGet;
        break;
    case COMPONENT_PROPERTY_PUT:
        kind = component::CallKind::PropertyPut;
        break;
    default:
        return 0;
    }
    try {
        std::vector<component::Value> values(argCount);
        for (size_t i = 0; i < argCount; ++i) {
            if (args[i].kind == COMPONENT_INT)
                values[i] = args[i].integer;
            else if (args[i].kind == COMPONENT_STRING)
                values[i] = args[i].data ? std::string(args[i].data, args[i].size) : std::string();
            else if (args[i].kind != COMPONENT_EMPTY)
                return 0;
        }
        component::Value value;
        if (!instance->object->Invoke(dispId, kind, values, value))
            return 0;
        if (const auto* integer = std::get_if<std::int32_t>(&value)) {
            result->kind = COMPONENT_INT;
            result->integer = *integer;
        } else if (auto* text = std::get_if<std::string>(&value)) {
            instance->resultText = std::move(*text);
            result->kind = COMPONENT_STRING;
            result->data = instance->resultText.data();
            result->size = instance->resultText.size();
        }
        return 1;
    } catch (...) {
        // An exception must not cross the C boundary; the call simply fails.
        return 0;
    }
}

__attribute__((visibility("default"))) int suite_component_can_unload(void) {
    return g_liveObjects == 0 ? 1 : 0;
}

} // extern "C"
