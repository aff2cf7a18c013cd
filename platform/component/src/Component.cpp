/*
 * Turns a ProgID into a live object from a shared library and carries typed calls across the plain
 * C interface. Create reads the class id and then the library path from the settings store, and
 * Load opens the library and hands back its table of functions. The Object keeps a copy of that
 * table beside the raw object pointer, and its calls go through the two together. Registration
 * uses the same Load, so both share one process-wide cache guarded by a mutex.
 */
#include "component/Component.h"

#include "component/ComponentAbi.h"
#include "settings/SettingsStore.h"

#include <dlfcn.h>
#include <map>
#include <mutex>
#include <vector>

namespace component {

namespace {

// Load refuses a library that lacks one of the first six, so those are called without a null
// check. The last four may be null and must be tested before use.
struct EntryPoints {
    ComponentRegisterFn registerFn = nullptr;
    ComponentUnregisterFn unregisterFn = nullptr;
    ComponentCreateFn create = nullptr;
    ComponentReleaseFn release = nullptr;
    ComponentInvokeFn invoke = nullptr;
    ComponentCanUnloadFn canUnload = nullptr;
    // Optional.
    ComponentAdviseFn advise = nullptr;
    ComponentActivateFn activate = nullptr;
    ComponentDoVerbFn doVerb = nullptr;
    ComponentCreateClassFn createClass = nullptr;
};

void SetError(std::string* error, std::string text) {
    if (error)
        *error = std::move(text);
}

// Loaded libraries stay loaded for the life of the process: objects and the strings they hand
// out point into them, and unloading buys nothing here.
std::mutex g_librariesMutex;
// Hold g_librariesMutex while using the returned map.
std::map<std::string, EntryPoints>& Libraries() {
    static std::map<std::string, EntryPoints> libraries;
    return libraries;
}

enum class LoadResult { Ok, Missing, NoEntryPoints };

LoadResult Load(const std::filesystem::path& library, EntryPoints& out, std::string& reason) {
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(library, ec);
    if (ec)
        absolute = library;
    // The normalized path is the cache key, so "/a/b/../c.so" and "/a/c.so" share one entry.
    // Symbolic links are not resolved.
    const std::string key = absolute.lexically_normal().string();
    // Held through dlopen as well, so a library's static initializers must not call back into
    // Create or RegisterLibrary: the mutex is not recursive.
    std::lock_guard lock(g_librariesMutex);
    if (auto it = Libraries().find(key); it != Libraries().end()) {
        out = it->second;
        return LoadResult::Ok;
    }
    // A path without "/" would make dlopen search the library path; the registered path is
    // always absolute, so load exactly that file.
    void* handle = ::dlopen(key.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* text = ::dlerror();
        reason = text ? text : "unknown loader error";
        return LoadResult::Missing;
    }
    EntryPoints entries;
    // Components export identical names. Looking them up through this handle, opened with
    // RTLD_LOCAL, keeps one library's functions from being taken for another's.
    entries.registerFn = reinterpret_cast<ComponentRegisterFn>(::dlsym(handle, COMPONENT_REGISTER_SYMBOL));
    entries.unregisterFn =
        reinterpret_cast<ComponentUnregisterFn>(::dlsym(handle, COMPONENT_UNREGISTER_SYMBOL));
    entries.create = reinterpret_cast<ComponentCreateFn>(::dlsym(handle, COMPONENT_CREATE_SYMBOL));
    entries.release = reinterpret_cast<ComponentReleaseFn>(::dlsym(handle, COMPONENT_RELEASE_SYMBOL));
    entries.invoke = reinterpret_cast<ComponentInvokeFn>(::dlsym(handle, COMPONENT_INVOKE_SYMBOL));
    entries.canUnload = reinterpret_cast<ComponentCanUnloadFn>(::dlsym(handle, COMPONENT_CAN_UNLOAD_SYMBOL));
    entries.advise = reinterpret_cast<ComponentAdviseFn>(::dlsym(handle, COMPONENT_ADVISE_SYMBOL));
    entries.activate = reinterpret_cast<ComponentActivateFn>(::dlsym(handle, COMPONENT_ACTIVATE_SYMBOL));
    entries.doVerb = reinterpret_cast<ComponentDoVerbFn>(::dlsym(handle, COMPONENT_DO_VERB_SYMBOL));
    entries.createClass =
        reinterpret_cast<ComponentCreateClassFn>(::dlsym(handle, COMPONENT_CREATE_CLASS_SYMBOL));
    if (!entries.registerFn || !entries.unregisterFn || !entries.create || !entries.release ||
        !entries.invoke || !entries.canUnload) {
        reason = key + " does not export the component entry points";
        // Nothing of it is used: let it go again.
        ::dlclose(handle);
        return LoadResult::NoEntryPoints;
    }
    // Only a complete table is cached; after a failure the next call tries the file again.
    Libraries().emplace(key, entries);
    out = entries;
    return LoadResult::Ok;
}

// An empty value counts as missing, so Create never goes on with an empty class id or library
// path.
bool ReadDefault(std::string_view keyPath, std::string& value) {
    settings::Key key;
    if (settings::Key::Open(settings::Hive::ClassesRoot, keyPath, key) != settings::Status::Ok)
        return false;
    return key.GetString("", value) == settings::Status::Ok && !value.empty();
}

// Returns -1 when the library cannot be loaded, -2 when it lacks the entry points, and otherwise
// the library's own negative code. Those ranges can overlap, so the error text is what tells the
// cases apart. Zero or a positive result from the library becomes 0.
int CallRegistration(const std::filesystem::path& library, bool unregister, std::string* error) {
    EntryPoints entries;
    std::string reason;
    switch (Load(library, entries, reason)) {
    case LoadResult::Ok:
        break;
    case LoadResult::Missing:
        SetError(error, "Cannot load the component library " + library.string() + ": " + reason + ".");
        return -1;
    case LoadResult::NoEntryPoints:
        SetError(error, "The library " + library.string() + " is not a component: " + reason + ".");
        return -2;
    }
    char text[1024] = {};
    const int result =
        unregister ? entries.unregisterFn(text, sizeof text) : entries.registerFn(text, sizeof text);
    if (result < 0) {
        // Ends the text even if the library filled the whole buffer. A library that wrote nothing
        // leaves the first byte zero, which selects the general sentence below.
        text[sizeof text - 1] = '\0';
        SetError(error, text[0] ? std::string(text)
                                : (unregister ? "Unregistration of " : "Registration of ") +
                                      library.string() + " failed.");
        return result;
    }
    return 0;
}

} // namespace

// The address of this struct is the context given to the library for events. Moving an Object
// moves only the pointer to it, so a connected sink stays valid.
struct Object::Impl {
    EntryPoints entries;
    void* object = nullptr;
    EventHandler handler; // outlives the object: the object is released first

    // Copies the arguments into Values that live until the handler returns, so a handler must copy
    // what it wants to keep. An unknown kind, or a null `args` with a count, yields empty Values.
    static void OnEvent(void* context, int32_t dispId, const ComponentValue* args, size_t argCount) {
        auto* impl = static_cast<Impl*>(context);
        if (!impl || !impl->handler)
            return;
        std::vector<Value> values(argCount);
        for (size_t i = 0; i < argCount && args; ++i) {
            if (args[i].kind == COMPONENT_INT)
                values[i] = args[i].integer;
            else if (args[i].kind == COMPONENT_STRING)
                values[i] = args[i].data ? std::string(args[i].data, args[i].size) : std::string();
        }
        impl->handler(dispId, values);
    }
};

Object::Object() = default;
Object::~Object() {
    Release();
}
Object::Object(Object&&) noexcept = default;

// Releases the current object explicitly, because Impl has no destructor that would do it; a
// defaulted move would drop the pointer without telling the library.
Object& Object::operator=(Object&& other) noexcept {
    if (this != &other) {
        Release();
        m_impl = std::move(other.m_impl);
    }
    return *this;
}

bool Object::IsValid() const {
    return m_impl && m_impl->object;
}

// Disconnects the sink first so that no event reaches the handler during teardown, then releases
// the object, then frees Impl. A second call does nothing.
void Object::Release() {
    if (m_impl && m_impl->object) {
        if (m_impl->handler && m_impl->entries.advise)
            m_impl->entries.advise(m_impl->object, nullptr, nullptr);
        m_impl->entries.release(m_impl->object);
    }
    m_impl.reset();
}

bool Object::Advise(EventHandler handler) {
    if (!IsValid() || !m_impl->entries.advise)
        return false;
    // Stored before connecting, so an event fired from within the advise call already finds its
    // handler.
    m_impl->handler = std::move(handler);
    if (!m_impl->handler)
        return m_impl->entries.advise(m_impl->object, nullptr, nullptr) == 1;
    return m_impl->entries.advise(m_impl->object, &Impl::OnEvent, m_impl.get()) == 1;
}

// `window` is cleared before the checks, so an early failure leaves null there and not a stale
// pointer.
bool Object::Activate(void* parentWindow, void** window) {
    if (window)
        *window = nullptr;
    if (!IsValid() || !m_impl->entries.activate || !parentWindow)
        return false;
    return m_impl->entries.activate(m_impl->object, parentWindow, window) == 1;
}

bool Object::DoVerb(std::int32_t verb, void* parentWindow) {
    if (!IsValid() || !m_impl->entries.doVerb)
        return false;
    return m_impl->entries.doVerb(m_impl->object, verb, parentWindow) == 1;
}

// String arguments cross as pointers into `args`, without a copy. `result` is emptied before they
// are read, so it must not be one of them.
bool Object::Invoke(std::int32_t dispId, CallKind kind, std::span<const Value> args, Value& result) {
    result = std::monostate{};
    if (!IsValid())
        return false;
    std::vector<ComponentValue> cArgs(args.size());
    for (size_t i = 0; i < args.size(); ++i) {
        ComponentValue& c = cArgs[i];
        c = ComponentValue{COMPONENT_EMPTY, 0, nullptr, 0};
        if (const auto* integer = std::get_if<std::int32_t>(&args[i])) {
            c.kind = COMPONENT_INT;
            c.integer = *integer;
        } else if (const auto* text = std::get_if<std::string>(&args[i])) {
            c.kind = COMPONENT_STRING;
            c.data = text->data();
            c.size = text->size();
        }
    }
    int32_t cKind = COMPONENT_METHOD;
    if (kind == CallKind::PropertyGet)
        cKind = COMPONENT_PROPERTY_GET;
    else if (kind == CallKind::PropertyPut)
        cKind = COMPONENT_PROPERTY_PUT;
    ComponentValue cResult{COMPONENT_EMPTY, 0, nullptr, 0};
    if (!m_impl->entries.invoke(m_impl->object, dispId, cKind, cArgs.data(), cArgs.size(), &cResult))
        return false;
    // Copied at once, since the library's string is valid only until the next call on the object.
    // An unknown kind leaves `result` empty although the call counts as successful.
    if (cResult.kind == COMPONENT_INT)
        result = cResult.integer;
    else if (cResult.kind == COMPONENT_STRING)
        result = cResult.data ? std::string(cResult.data, cResult.size) : std::string();
    return true;
}

// A successful call that returns a string or nothing also gives `failure`, so pick a value the
// method does not return itself.
std::int32_t Object::CallInt(std::int32_t dispId, std::span<const Value> args, std::int32_t failure) {
    Value result;
    if (!Invoke(dispId, CallKind::Method, args, result))
        return failure;
    if (const auto* integer = std::get_if<std::int32_t>(&result))
        return *integer;
    return failure;
}

// An integer property is not converted; it gives "" like a failed call.
std::string Object::GetString(std::int32_t dispId) {
    Value result;
    if (!Invoke(dispId, CallKind::PropertyGet, {}, result))
        return {};
    if (auto* text = std::get_if<std::string>(&result))
        return std::move(*text);
    return {};
}

bool Object::PutString(std::int32_t dispId, std::string_view value) {
    const Value args[] = {std::string(value)};
    Value result;
    return Invoke(dispId, CallKind::PropertyPut, args, result);
}

// Whatever `out` held is released first, even if creation then fails. A backslash in the name is
// refused because it would lead to a nested key: "A\B" would read "A\B\CLSID".
CreateStatus Create(std::string_view progId, Object& out, std::string* error) {
    out.Release();
    const std::string name(progId);
    std::string classId;
    if (name.empty() || name.find('\\') != std::string::npos || !ReadDefault(name + "\\CLSID", classId)) {
        SetError(error, "The component \"" + name + "\" is not registered.");
        return CreateStatus::NotRegistered;
    }
    std::string library;
    if (classId.find('\\') != std::string::npos ||
        !ReadDefault("CLSID\\" + classId + "\\InprocServer32", library)) {
        SetError(error, "The component \"" + name + "\" (class " + classId + ") has no registered library.");
        return CreateStatus::NotRegistered;
    }
    // Registration always writes an absolute path; anything else would be looked up relative to
    // whatever the current folder happens to be.
    if (!std::filesystem::path(library).is_absolute()) {
        SetError(error, "The library of the component \"" + name +
                            "\" cannot be loaded: the registered path " + library + " is not absolute.");
        return CreateStatus::LibraryMissing;
    }
    EntryPoints entries;
    std::string reason;
    switch (Load(library, entries, reason)) {
    case LoadResult::Ok:
        break;
    case LoadResult::Missing:
        SetError(error, "The library of the component \"" + name + "\" cannot be loaded: " + reason + ".");
        return CreateStatus::LibraryMissing;
    case LoadResult::NoEntryPoints:
        SetError(error, "The library of the component \"" + name + "\" is not a component: " + reason + ".");
        return CreateStatus::NoEntryPoints;
    }
    // A library with several classes makes the one the ProgID names.
    void* object = entries.createClass ? entries.createClass(classId.c_str()) : entries.create();
    // When createClass does not know the class id, creation fails; there is no second attempt with
    // create.
    if (!object) {
        SetError(error, "The component \"" + name + "\" could not create its object.");
        return CreateStatus::CreateFailed;
    }
    out.m_impl = std::make_unique<Object::Impl>();
    out.m_impl->entries = entries;
    out.m_impl->object = object;
    return CreateStatus::Ok;
}

// A relative path is accepted here because Load makes it absolute, whereas Create insists on an
// absolute one from the store.
int RegisterLibrary(const std::filesystem::path& library, std::string* error) {
    return CallRegistration(library, false, error);
}

int UnregisterLibrary(const std::filesystem::path& library, std::string* error) {
    return CallRegistration(library, true, error);
}

} // namespace component
