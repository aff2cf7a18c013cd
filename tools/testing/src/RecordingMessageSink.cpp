/*
 * Records message boxes and log lines instead of displaying them, and answers each box from a
 * queue in order.
 */
#include "testing/RecordingMessageSink.h"

namespace desktop {

Answer RecordingMessageSink::Show(std::string_view text, std::string_view caption, Buttons buttons,
                                  Icon icon) {
    shown.push_back(Record{std::string(text), std::string(caption), buttons, icon});
    // With no answer queued, the box's first button is chosen.
    if (answers.empty())
        return FirstButton(buttons);
    Answer answer = answers.front();
    answers.pop_front();
    return answer;
}

void RecordingMessageSink::Log(std::string_view text) {
    logged.emplace_back(text);
}

} // namespace desktop
