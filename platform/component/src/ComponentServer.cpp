/*
 * Exports a component module's classes through plain C functions, so a host can register them,
 * make objects and call them without C++ types or exceptions crossing over. Registration runs
 * inside WithModuleClass, which checks the class names first and turns exceptions into error
 * codes. Creation wraps an object in an Instance, whose address is the handle the other calls take
 * back. Values are translated in both directions: by suite_component_invoke for calls and by
 * CallbackSink for events. A handle is valid until suite_component_release, and g_liveObjects lets
 * suite_component_can_unload tell whether handles remain.
 */
#include "component/ComponentServer.h"

#include "component/ComponentAbi.h"
#include "settings/SettingsStore.h"

#include <atomic>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <variant>
#include <vector>

namespace {

// One object handed across the C boundary. A string result lives here until the next call.
// Forwards an object's events to the host's C callback.
class CallbackSink : public component::EventSink {
public:
    ComponentEventFn fn = nullptr;
    void* context = nullptr;
    // Translates the arguments and calls the host synchronously. Text is not copied: `data` points
    // into the strings behind `args`, so the host must copy what it wants to keep before its
    // callback returns.
    void Fire(std::int32_t dispId, std::span<const component::Value> args) override {
        if (!fn)
            return;
        std::vector<ComponentValue> values(args.size());
        for (size_t i = 0; i < args.size(); ++i) {
            // Starting from COMPONENT_EMPTY means an argument that is neither integer nor string
            // arrives as an empty value.
            values[i] = ComponentValue{COMPONENT_EMPTY, 0, nullptr, 0};
            if (const auto* integer = std::get_if<std::int32_t>(&args[i]))
                values[i].kind = COMPONENT_INT, values[i].integer = *integer;
            else if (const auto* text = std::get_if<std::string>(&args[i]))
                values[i].kind = COMPONENT_STRING, values[i].data = text->data(),
                values[i].size = text->size();
        }
        fn(context, dispId, values.data(), values.size());
    }
};

// Must stay at one address for its whole life, because suite_component_advise gives the object a
// pointer to `sink` and invoke results point into `resultText`.
struct Instance {
    std::unique_ptr<component::ServerObject> object;
    std::string resultText;
    CallbackSink sink;
};

// Raised in NewInstance and lowered in suite_component_release; atomic so that both may run on
// different threads.
std::atomic<long> g_liveObjects{0};

// Copies as much of the text as fits and always ends it with NUL. With errorSize 8, "Cannot write"
// gives n = min(12, 7) = 7, so the host reads "Cannot ". A null or zero-sized buffer means the
// host wants no message.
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
    // CopyError has internal linkage, so its address lies in the library that holds this copy of
    // the code, even when another loaded module links the same source.
    if (::dladdr(reinterpret_cast<void*>(&CopyError), &info) == 0 || !info.dli_fname)
        return {};
    std::error_code ec;
    auto path = std::filesystem::canonical(info.dli_fname, ec);
    // Falls back to an absolute path when links cannot be resolved. An empty path is the failure
    // signal that suite_component_register tests for.
    return ec ? std::filesystem::absolute(info.dli_fname, ec) : path;
}

// Creates the key and then writes its value; the write is skipped if creation failed, so one
// status covers both steps and `error` names the key concerned.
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

// The module's class followed by its further classes, if it has any.
std::vector<const component::ClassInfo*> AllClasses(const component::ClassInfo& first) {
    // Holds pointers, not copies, so the entries ModuleExtraClasses gives must outlive that call.
    // The function itself is optional and is tested for null before it is called.
    std::vector<const component::ClassInfo*> classes{&first};
    if (component::ModuleExtraClasses)
        for (const component::ClassInfo& c : component::ModuleExtraClasses())
            classes.push_back(&c);
    return classes;
}

// Wraps a new object for the C side; null when the class makes none.
void* NewInstance(const component::ClassInfo& info) {
    if (!info.create)
        return nullptr;
    auto object = info.create();
    if (!object)
        return nullptr;
    // The count goes up only after the allocation succeeded, so an exception from `create` or
    // `new` leaves it unchanged.
    auto* instance = new Instance{std::move(object), {}, {}};
    ++g_liveObjects;
    return instance;
}

// Names become parts of key paths, where a backslash separates levels: a class id "A\\B" would
// land in a key B below CLSID\A, and an empty one would name no key of its own.
bool ValidName(const char* text) {
    return text && *text && !std::strchr(text, '\\');
}

// Runs a registration step for the module's class: -3 when its ProgID or class id is not valid,
// -6 when the step throws, else what the step returns. Every failure leaves its message in `error`.
template <class Step> int WithModuleClass(char* error, size_t errorSize, const char* failure, Step step) {
    try {
        const component::ClassInfo& info = component::ModuleClass();
        // All classes are checked before the step starts, so one bad name stops the work before
        // any key is written or deleted.
        for (const component::ClassInfo* c : AllClasses(info))
            if (!ValidName(c->progId) || !ValidName(c->classId)) {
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

// C linkage and default visibility keep the plain name available to a symbol lookup in the loaded
// library. Returns 0 on success and a negative code otherwise.
__attribute__((visibility("default"))) int suite_component_register(char* error, size_t errorSize) {
    return WithModuleClass(error, errorSize, "Registration failed.", [&](const component::ClassInfo& info) {
        const auto library = OwnLibraryPath();
        if (library.empty()) {
            CopyError("The component cannot tell its own library path.", error, errorSize);
            return -4;
        }
        std::string text;
        for (const component::ClassInfo* c : AllClasses(info)) {
            const std::string progId = c->progId;
            const std::string classKey = std::string("CLSID\\") + c->classId;
            const char* description = c->description ? c->description : "";
            // The chain stops at the first failed write, so `text` still describes that key.
            // Together the values lead from ProgID to class id, from class id to library, and back
            // from class id to ProgID.
            if (!SetDefault(progId, description, text) || !SetDefault(progId + "\\CLSID", c->classId, text) ||
                !SetDefault(classKey, description, text) ||
                !SetDefault(classKey + "\\ProgID", progId, text) ||
                !SetDefault(classKey + "\\InprocServer32", library.string(), text)) {
                CopyError(text, error, errorSize);
                return -5;
            }
        }
        // Runs after the class keys exist. A negative result is passed to the host unchanged; zero
        // or a positive one counts as success.
        if (component::ModuleRegistrationHook) {
            if (int result = component::ModuleRegistrationHook(false, text); result < 0) {
                CopyError(text, error, errorSize);
                return result;
            }
        }
        return 0;
    });
}

__attribute__((visibility("default"))) int suite_component_unregister(char* error, size_t errorSize) {
    return WithModuleClass(error, errorSize, "Unregistration failed.", [&](const component::ClassInfo& info) {
        std::string text;
        // The reverse of registration: the hook runs while the class keys are still there, and if
        // it fails none of them is deleted.
        if (component::ModuleRegistrationHook) {
            if (int result = component::ModuleRegistrationHook(true, text); result < 0) {
                CopyError(text, error, errorSize);
                return result;
            }
        }
        for (const component::ClassInfo* c : AllClasses(info)) {
            for (const std::string& keyPath : {std::string(c->progId), std::string("CLSID\\") + c->classId}) {
                settings::Status status = settings::Key::Delete(settings::Hive::ClassesRoot, keyPath);
                // A key that is already gone is not an error, so unregistering can be repeated or
                // can finish a removal that stopped halfway.
                if (status != settings::Status::Ok && status != settings::Status::NotFound) {
                    CopyError("Cannot remove the key " + keyPath + ": " + settings::Describe(status), error,
                              errorSize);
                    return -5;
                }
            }
        }
        return 0;
    });
}

__attribute__((visibility("default"))) void* suite_component_create(void) {
    try {
        return NewInstance(component::ModuleClass());
    } catch (...) {
        return nullptr;
    }
}

__attribute__((visibility("default"))) void* suite_component_create_class(const char* classId) {
    if (!classId)
        return nullptr;
    try {
        // The comparison is exact, including case and braces. An unknown id gives null, the same
        // answer as a failed creation.
        for (const component::ClassInfo* c : AllClasses(component::ModuleClass()))
            if (c->classId && std::strcmp(c->classId, classId) == 0)
                return NewInstance(*c);
        return nullptr;
    } catch (...) {
        return nullptr;
    }
}

__attribute__((visibility("default"))) int suite_component_advise(void* object, ComponentEventFn sink,
                                                                  void* context) {
    if (!object)
        return 0;
    auto* instance = static_cast<Instance*>(object);
    try {
        // The callback is stored before Advise, so an event fired during that call already reaches
        // the host. With a null `sink`, clearing `fn` also silences an object that kept the old
        // pointer.
        instance->sink.fn = sink;
        instance->sink.context = context;
        return instance->object->Advise(sink ? &instance->sink : nullptr) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

__attribute__((visibility("default"))) int suite_component_activate(void* object, void* parentWindow,
                                                                    void** window) {
    if (!object || !parentWindow)
        return 0;
    try {
        void* created = nullptr;
        const bool ok = static_cast<Instance*>(object)->object->Activate(parentWindow, &created);
        // A refused activation hands back null even if the object had set `created`. The host may
        // pass a null `window` when it only wants the yes or no.
        if (window)
            *window = ok ? created : nullptr;
        return ok ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

// Unlike activation, a verb may come without a parent window; the object gets the null and
// decides.
__attribute__((visibility("default"))) int suite_component_do_verb(void* object, int32_t verb,
                                                                   void* parentWindow) {
    if (!object)
        return 0;
    try {
        return static_cast<Instance*>(object)->object->DoVerb(verb, parentWindow) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

__attribute__((visibility("default"))) void suite_component_release(void* object) {
    if (!object)
        return;
    delete static_cast<Instance*>(object);
    // Lowered only after the destructor has finished, so the library does not report itself
    // unloadable while that code is still running.
    --g_liveObjects;
}

__attribute__((visibility("default"))) int suite_component_invoke(void* object, int32_t dispId,
                                                                  int32_t callKind,
                                                                  const ComponentValue* args, size_t argCount,
                                                                  ComponentValue* result) {
    // Cleared before any check, so a refused or failing call leaves an empty result and no stale
    // pointer.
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
        // Arguments are copied before the call, so the host may pass back the text of an earlier
        // result although `resultText` is replaced below. Strings use the given size, which keeps
        // embedded NULs, and an unknown kind refuses the whole call.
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
            // `value` dies with this call, so the text moves into the instance and the host gets a
            // pointer there. The next string result on the same object or its release ends that
            // pointer's life.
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
    // Unloading with a live object would remove the code its handle still depends on, so only a
    // count of 0 gives 1.
    return g_liveObjects == 0 ? 1 : 0;
}

} // extern "C"
