/*
 * Routes messages and event pumping to replaceable process-wide objects, and hands files and
 * programs over to GIO and posix_spawn. Messages() and Pump() look up the installed pointer at
 * each call and fall back to built-in defaults while it is null. The file and program functions
 * share one pattern: check the input, make the system call, and on failure return false with a
 * sentence naming the file or program. GIO objects and errors are released within the function
 * that obtained them, so callers only see standard types.
 */
#include "desktop/Desktop.h"
#include "desktop/Freedesktop.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <gio/gio.h>
#include <spawn.h>
#include <sys/wait.h>
#include <syslog.h>
#include <thread>

// Handed to the spawn calls below, so a started program inherits this process's environment.
extern char** environ;

namespace desktop {

Answer FirstButton(Buttons buttons) {
    switch (buttons) {
    case Buttons::Ok:
    case Buttons::OkCancel:
        return Answer::Ok;
    case Buttons::YesNo:
    case Buttons::YesNoCancel:
        return Answer::Yes;
    case Buttons::RetryCancel:
        return Answer::Retry;
    }
    // Reached only by a value outside the enumerators above; it is answered with Ok.
    return Answer::Ok;
}

namespace {

// Used until the GUI installs its own: nobody can answer, so every question gets its first button.
class DefaultMessageSink : public MessageSink {
public:
    Answer Show(std::string_view text, std::string_view caption, Buttons buttons, Icon) override {
        // A string_view need not end in a null character, so the length is passed along with the
        // pointer.
        std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(caption.size()), caption.data(),
                     static_cast<int>(text.size()), text.data());
        return FirstButton(buttons);
    }
    void Log(std::string_view text) override {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
        WriteSystemLog(text);
    }
};

class NoEventPump : public EventPump {
public:
    void Pump() override {}
};

DefaultMessageSink g_defaultSink;
NoEventPump g_noPump;
// Null stands for the default. The atomic makes swapping the pointer safe between threads but does
// not keep the object alive: whoever installed a sink or pump must reset it before destroying it.
std::atomic<MessageSink*> g_sink{nullptr};
std::atomic<EventPump*> g_pump{nullptr};

void SetError(std::string* error, std::string text) {
    if (error)
        *error = std::move(text);
}

// Frees the error after copying its text, so gerror must not be used afterwards. Null is accepted
// and gives "unknown error".
std::string TakeMessage(GError* gerror) {
    std::string text = gerror && gerror->message ? gerror->message : "unknown error";
    if (gerror)
        g_error_free(gerror);
    return text;
}

} // namespace

void WriteSystemLog(std::string_view text) {
    ::syslog(LOG_USER | LOG_NOTICE, "%.*s", static_cast<int>(text.size()), text.data());
}

MessageSink& Messages() {
    // Loaded once, so the null test and the returned reference use the same pointer even if
    // another thread swaps the sink in between.
    MessageSink* sink = g_sink.load();
    return sink ? *sink : g_defaultSink;
}

void SetMessageSink(MessageSink* sink) {
    g_sink.store(sink);
}

EventPump& Pump() {
    EventPump* pump = g_pump.load();
    return pump ? *pump : g_noPump;
}

void SetEventPump(EventPump* pump) {
    g_pump.store(pump);
}

bool OpenWithDefault(const std::filesystem::path& file, std::string* error) {
    std::error_code ec;
    // With the error_code overload a failed check does not throw; it counts as a file that does
    // not exist.
    if (!std::filesystem::exists(file, ec)) {
        SetError(error, "Could not open " + file.string() + ": the file does not exist.");
        return false;
    }
    const auto absolute = std::filesystem::absolute(file, ec);
    GFile* gfile = g_file_new_for_path(absolute.c_str());
    // The URI form escapes special characters, so "a b.txt" ends in "a%20b.txt". It is a separate
    // allocation and outlives gfile.
    char* uri = g_file_get_uri(gfile);
    g_object_unref(gfile);
    GError* gerror = nullptr;
    const bool ok = g_app_info_launch_default_for_uri(uri, nullptr, &gerror);
    g_free(uri);
    if (!ok) {
        SetError(error, "Could not open " + file.string() + ": " + TakeMessage(gerror));
        return false;
    }
    return true;
}

std::string DefaultApplicationFor(std::string_view mimeType) {
    const std::string type(mimeType);
    char* contentType = g_content_type_from_mime_type(type.c_str());
    // FALSE also admits programs that take only local paths, not URIs. When the MIME type has no
    // content type, the MIME name itself is looked up.
    GAppInfo* app = g_app_info_get_default_for_type(contentType ? contentType : type.c_str(), FALSE);
    g_free(contentType);
    std::string id;
    if (app) {
        // An application may have no id, which gives the same empty result as no application. The
        // id belongs to app, so it is copied before the unref.
        if (const char* appId = g_app_info_get_id(app))
            id = appId;
        g_object_unref(app);
    }
    return id;
}

bool MoveToTrash(const std::filesystem::path& file, std::string* error) {
    std::error_code ec;
    // symlink_status looks at the link itself, so a link whose target is gone can still be moved
    // to the trash.
    if (!std::filesystem::exists(std::filesystem::symlink_status(file, ec))) {
        SetError(error, "Could not move " + file.string() + " to the trash: the file does not exist.");
        return false;
    }
    GFile* gfile = g_file_new_for_path(std::filesystem::absolute(file, ec).c_str());
    GError* gerror = nullptr;
    // g_file_trash never falls back to deleting: without a usable trash it fails and the file stays.
    const bool ok = g_file_trash(gfile, nullptr, &gerror);
    g_object_unref(gfile);
    if (!ok) {
        SetError(error, "Could not move " + file.string() + " to the trash: " + TakeMessage(gerror));
        return false;
    }
    return true;
}

bool StartProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                  std::string* error) {
    if (program.empty()) {
        SetError(error, "Could not start a program: no program given.");
        return false;
    }
    std::vector<std::string> argvStorage;
    argvStorage.reserve(args.size() + 1);
    argvStorage.push_back(program.string());
    argvStorage.insert(argvStorage.end(), args.begin(), args.end());
    // These pointers lead into the strings of argvStorage, so it must be complete before this loop
    // and stay unchanged until the spawn call returns.
    std::vector<char*> argv;
    for (auto& arg : argvStorage)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    // A bare name is looked up on PATH; anything with a "/" is taken as it is.
    const bool search = program.string().find('/') == std::string::npos;
    // Both calls return the error number instead of setting errno, which is why the message below
    // uses rc.
    const int rc = search
                       ? ::posix_spawnp(&pid, argvStorage[0].c_str(), nullptr, nullptr, argv.data(), environ)
                       : ::posix_spawn(&pid, argvStorage[0].c_str(), nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        SetError(error, "Could not start " + program.string() + ": " + std::strerror(rc) + ".");
        return false;
    }
    // The caller does not wait; reap the child when it ends so it does not linger as a zombie.
    std::thread([pid] {
        int status = 0;
        // A signal may interrupt the wait, which is then repeated; any other error ends the
        // thread. The thread lives as long as the child, and being detached it does not hold up
        // the caller.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

} // namespace desktop
