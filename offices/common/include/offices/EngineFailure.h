// How every office engine records a failure, so the four engines set their flags and show the
// row's status the same way.
#pragma once

#include "offices/EngineHost.h"
#include "offices/EngineState.h"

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

} // namespace offices
