// wxWidgets implementations of the desktop layer's message sink and event pump, installed
// by each program at start-up.
#pragma once

#include "desktop/Desktop.h"

#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace desktopwx {

// Where messages meant for a log go (desktop::WriteSystemLog for a program).
using LogTarget = std::function<void(std::string_view)>;

// Shows each message as a modal wx message box over the active window. A message without a
// caption gets the program's name.
class WxMessageSink : public desktop::MessageSink {
public:
    // `log` receives the messages meant for a log; without one they go to standard error.
    explicit WxMessageSink(std::string programName, LogTarget log = {})
        : m_programName(std::move(programName)), m_log(std::move(log)) {}
    desktop::Answer Show(std::string_view text, std::string_view caption, desktop::Buttons buttons,
                         desktop::Icon icon) override;
    void Log(std::string_view text) override;

private:
    std::string m_programName;
    LogTarget m_log;
};

// Processes the pending wx events once. A call made while an earlier one is still running
// (a handler that waits again) returns at once, so waits never nest inside the pump.
class WxEventPump : public desktop::EventPump {
public:
    void Pump() override;

private:
    bool m_running = false;
};

// Installs process-wide instances of both; safe to call more than once (the first program name
// and log target stay). A program passes desktop::WriteSystemLog; a test passes nothing, so
// what its run logs goes to standard error.
void InstallWxDesktop(const std::string& programName, LogTarget log = {});

} // namespace desktopwx
