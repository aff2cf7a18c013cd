// How every office engine records a failure, so the four engines set their flags and show the
// row's status the same way.
#pragma once

#include "offices/EngineHost.h"
#include "offices/EngineState.h"

#include <exception>

namespace offices {

// Sets `flag` (one of the state's failure flags), the error flag and the error number, and shows
// the number in the host's result status.
inline void SetEngineError(EngineState& state, EngineHost& host, int code, int& flag) {
    flag = 1;
    state.m_bError = 1;
    state.m_nErrorCode = code;
    host.ShowResultStatus(code);
}

// Records a failed transfer (the server flag, the error flag and the number) without showing it:
// the caller's status or row says it at its own time.
inline void SetServerError(EngineState& state, int code) {
    state.m_bServerError = 1;
    state.m_bError = 1;
    state.m_nErrorCode = code;
}

// The message of a search or row ended by an answer the engine could not take in.
inline constexpr const char* kUnreadableAnswerText =
    "The office's answer could not be read: it was too large or malformed. Files already saved are kept.";

// Runs `step`, one search or one download row of an engine, on server input. The engine reads
// server text into strings and lists whose sizes that text decides, so an allocation or parse
// failure (std::bad_alloc, std::length_error, std::out_of_range, ...) may come from any of them.
// Such a failure ends the step, not the program: the internal-error flag, the error flag and
// `code` are set, the number shown in the result status and kUnreadableAnswerText sent to the
// message sink; with `row` at 0 or above, that download row reads "Download error!!!" and the
// section boxes are emptied. What the step saved before stays. True when the step returned.
template <class Step>
bool RunServerStep(EngineState& state, EngineHost& host, int code, int row, Step&& step) {
    try {
        step();
        return true;
    } catch (const std::exception&) {
        SetEngineError(state, host, code, state.m_bInternalError);
        if (row >= 0) {
            host.SetRowText(row, "Download error!!!");
            host.SetSectionStatus(false, false);
        }
        host.ShowMessage(kUnreadableAnswerText);
        return false;
    }
}

} // namespace offices
