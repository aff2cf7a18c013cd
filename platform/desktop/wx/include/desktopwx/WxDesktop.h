// wxWidgets implementations of the desktop layer's message sink and event pump, installed
// by each program at start-up.
#pragma once

#include "desktop/Desktop.h"

#include <string>
#include <utility>

namespace desktopwx {

// Shows each message as a modal wx message box over the active window. A message without a
// caption gets the program's name.
class WxMessageSink : public desktop::MessageSink {
public:
    explicit WxMessageSink(std::string programName) : m_programName(std::move(programName)) {}
    desktop::Answer Show(std::string_view text, std::string_view caption, desktop::Buttons buttons,
                         desktop::Icon icon) override;
    // Messages meant for a log go to the system log, as in the default sink.
    void Log(std::string_view text) override;

private:
    std::string m_programName;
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
// stays).
void InstallWxDesktop(const std::string& programName);

} // namespace desktopwx
