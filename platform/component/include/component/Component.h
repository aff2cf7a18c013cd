// In-process components: the automation stand-in.
//
// A component is a shared library exporting the C entry points of ComponentAbi.h. Registering
// it writes, in the ClassesRoot hive of the settings store:
//   <ProgID>\CLSID                      = <class id>
//   CLSID\<class id>\ProgID             = <ProgID>
//   CLSID\<class id>\InprocServer32     = <absolute library path>
// Creating by ProgID follows those keys, loads the library and asks it for an object; calls
// are late-bound, by dispatch id, with string and integer arguments and results.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace component {

// An argument or result: nothing, a 32-bit integer or a string (bytes).
using Value = std::variant<std::monostate, std::int32_t, std::string>;

enum class CallKind { Method, PropertyGet, PropertyPut };

enum class CreateStatus {
    Ok,
    NotRegistered,  // no such ProgID, or its class id has no library
    LibraryMissing, // the registered library cannot be loaded
    NoEntryPoints,  // the library lacks the component entry points
    CreateFailed,   // the library refused to create the object
};

// A live object; releases it (and lets the library unload when it can) on destruction.
class Object {
public:
    Object();
    ~Object();
    Object(Object&&) noexcept;
    Object& operator=(Object&&) noexcept;

    bool IsValid() const;
    void Release();

    // Late-bound call. False when there is no object, the dispatch id is unknown or the
    // arguments do not fit; `result` is then empty.
    bool Invoke(std::int32_t dispId, CallKind kind, std::span<const Value> args, Value& result);

    // Conveniences over Invoke for the two shapes the programs use.
    // On failure: CallInt gives `failure`, GetString gives "".
    std::int32_t CallInt(std::int32_t dispId, std::span<const Value> args, std::int32_t failure);
    std::string GetString(std::int32_t dispId);
    bool PutString(std::int32_t dispId, std::string_view value);

    // Controls (false for an object or library without them).
    using EventHandler = std::function<void(std::int32_t dispId, std::span<const Value> args)>;
    // Events of the object go to `handler` (an empty handler disconnects) until the object is
    // released.
    bool Advise(EventHandler handler);
    // Creates the control's window in `parentWindow` (a wxWindow*); `window` receives it.
    bool Activate(void* parentWindow, void** window);
    // Runs a verb (COMPONENT_VERB_PROPERTIES shows the property page) owned by `parentWindow`.
    bool DoVerb(std::int32_t verb, void* parentWindow);

private:
    friend CreateStatus Create(std::string_view, Object&, std::string*);
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Creates an object of the class registered under `progId`. On failure `out` stays invalid
// and `error` (when given) receives a sentence naming the ProgID and the cause.
CreateStatus Create(std::string_view progId, Object& out, std::string* error = nullptr);

// Loads `library` and lets it register / unregister itself. 0 on success, negative on
// failure with `error` filled.
int RegisterLibrary(const std::filesystem::path& library, std::string* error = nullptr);
int UnregisterLibrary(const std::filesystem::path& library, std::string* error = nullptr);

} // namespace component
