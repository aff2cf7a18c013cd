// A message sink for tests: records every message and answers questions from a queue.
#pragma once

#include "desktop/Desktop.h"

#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace desktop {

// Records every message; answers questions from a queue (default: the first button).
class RecordingMessageSink : public MessageSink {
public:
    struct Record {
        std::string text;
        std::string caption;
        Buttons buttons;
        Icon icon;
    };
    Answer Show(std::string_view text, std::string_view caption, Buttons buttons, Icon icon) override;
    void Log(std::string_view text) override;

    std::vector<Record> shown;
    std::vector<std::string> logged;
    std::deque<Answer> answers;
};

} // namespace desktop
