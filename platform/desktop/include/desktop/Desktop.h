// Desktop services: messages, the event pump, opening files, the trash, starting programs.
//
// The message sink and event pump are process-wide and injectable: the GUI installs
// wxWidgets implementations at start-up, tests install recording ones (tools/testing). Every
// component library reaches the same sink and pump because this layer is a shared library.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace desktop {

enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class Icon { None, Information, Warning, Error, Question };
enum class Answer { Ok, Cancel, Yes, No, Retry };

// Message boxes and modal questions.
class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual Answer Show(std::string_view text, std::string_view caption, Buttons buttons, Icon icon) = 0;
    // For unattended components: a message meant for the user that goes to the system log
    // instead of a box (syslog in the default sink).
    virtual void Log(std::string_view text) = 0;
};

// The answer given when nobody can answer a question: its first button (Ok, Yes or Retry).
Answer FirstButton(Buttons buttons);

// Processes pending GUI events once; a nested wait calls it between polls.
class EventPump {
public:
    virtual ~EventPump() = default;
    virtual void Pump() = 0;
};

// Writes one line to the system log (syslog, user facility). The default sink logs there; a
// program hands it to the sink it installs, so the messages of a test run stay out of it.
void WriteSystemLog(std::string_view text);

// The process-wide sink and pump. Before anything is installed the sink writes to stderr and
// syslog and answers with the first button, and the pump does nothing. Passing nullptr
// restores those defaults. The caller keeps ownership.
MessageSink& Messages();
void SetMessageSink(MessageSink* sink);
EventPump& Pump();
void SetEventPump(EventPump* pump);

// Opens a file with the user's default program (GIO). False with `error` filled when no
// program is associated or it cannot be started.
bool OpenWithDefault(const std::filesystem::path& file, std::string* error = nullptr);

// Moves a file to the freedesktop trash (GIO). Never deletes for good: when the trash is not
// available the file stays and false is returned with `error` filled.
bool MoveToTrash(const std::filesystem::path& file, std::string* error = nullptr);

// Starts a program without a shell; arguments are passed as they are. Does not wait.
// False with `error` filled when it cannot be started.
bool StartProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                  std::string* error = nullptr);

} // namespace desktop
