// The C entry points every component library exports, looked up by name after loading.
//
// Plain C so that the two sides share no C++ layout. Strings cross as pointer and length;
// a string result stays owned by the object and is valid until the next call on it.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum ComponentValueKind { COMPONENT_EMPTY = 0, COMPONENT_INT = 1, COMPONENT_STRING = 2 };

typedef struct ComponentValue {
    int32_t kind;     // ComponentValueKind
    int32_t integer;  // COMPONENT_INT
    const char* data; // COMPONENT_STRING: bytes, not necessarily NUL-terminated
    size_t size;      // COMPONENT_STRING: number of bytes
} ComponentValue;

enum ComponentCallKind { COMPONENT_METHOD = 0, COMPONENT_PROPERTY_GET = 1, COMPONENT_PROPERTY_PUT = 2 };

// Writes the class keys with the library's own path. 0 on success; negative on failure with
// a sentence in `error` (NUL-terminated, cut to `errorSize`).
typedef int (*ComponentRegisterFn)(char* error, size_t errorSize);
// Removes the keys written by registration. 0 on success, negative on failure.
typedef int (*ComponentUnregisterFn)(char* error, size_t errorSize);
// A new object, or NULL when the library refuses. Release it with the release entry.
typedef void* (*ComponentCreateFn)(void);
typedef void (*ComponentReleaseFn)(void* object);
// Late-bound call. 1 on success with `result` filled, 0 for an unknown dispatch id or
// arguments that do not fit (result then empty).
typedef int (*ComponentInvokeFn)(void* object, int32_t dispId, int32_t callKind, const ComponentValue* args,
                                 size_t argCount, ComponentValue* result);
// 1 when no object of the library is alive.
typedef int (*ComponentCanUnloadFn)(void);

// Optional entry points, for controls: a library without them is an ordinary component.
// An event from the object to its host: dispatch id and arguments, valid during the call only.
typedef void (*ComponentEventFn)(void* context, int32_t dispId, const ComponentValue* args, size_t argCount);
// Connects (or with a null sink disconnects) the host's event sink. 1 when the object fires events.
typedef int (*ComponentAdviseFn)(void* object, ComponentEventFn sink, void* context);
// In-place activation inside the host's window (a wxWindow*); the control's own window comes back
// in `window`. 1 on success, 0 when the object has no window or cannot create it.
typedef int (*ComponentActivateFn)(void* object, void* parentWindow, void** window);
// Runs a verb (COMPONENT_VERB_*) with the host's window as owner. 1 on success.
typedef int (*ComponentDoVerbFn)(void* object, int32_t verb, void* parentWindow);
// A new object of the class with this class id, for libraries with several classes; NULL for
// a class the library does not have.
typedef void* (*ComponentCreateClassFn)(const char* classId);

enum ComponentVerb { COMPONENT_VERB_PRIMARY = 0, COMPONENT_VERB_SHOW = -1, COMPONENT_VERB_PROPERTIES = -7 };

#define COMPONENT_REGISTER_SYMBOL "suite_component_register"
#define COMPONENT_UNREGISTER_SYMBOL "suite_component_unregister"
#define COMPONENT_CREATE_SYMBOL "suite_component_create"
#define COMPONENT_RELEASE_SYMBOL "suite_component_release"
#define COMPONENT_INVOKE_SYMBOL "suite_component_invoke"
#define COMPONENT_CAN_UNLOAD_SYMBOL "suite_component_can_unload"
#define COMPONENT_ADVISE_SYMBOL "suite_component_advise"
#define COMPONENT_ACTIVATE_SYMBOL "suite_component_activate"
#define COMPONENT_DO_VERB_SYMBOL "suite_component_do_verb"
#define COMPONENT_CREATE_CLASS_SYMBOL "suite_component_create_class"

#ifdef __cplusplus
}
#endif
