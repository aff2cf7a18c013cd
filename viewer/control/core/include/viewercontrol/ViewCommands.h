// When the view's commands are enabled and checked: the state the update handlers read on every
// idle-update tick.
#pragma once

namespace viewer {

struct ViewCommandState {
    bool ready = false;    // the view may serve commands
    bool complete = false; // the data path has the whole document (or the run was ended)
    bool busy = false;     // a long operation runs
    bool pairMode = false;
    bool pairPageUnnamed = false; // a PAIR page whose address gives no page or application number
    bool usptoPage = false;
    bool multiPage = false;
    bool playing = false;
    bool aborted = false;
    bool regionMode = false;
    bool toolSelected = false;
    bool zoomNotNormal = false;
    bool undoCopy = false;
    int usptoCurrentPage = 1, usptoPageCount = 0;
    int localPage = 1, localPageCount = 1;
    int tool = 0;       // the image window's tool: 0 none, 1 pan, 2 zoom rectangle, 3 region
    int regionType = 1; // the image window's region type
};

// Whether the command is enabled in this state (commands without a rule: always).
bool IsCommandEnabled(int id, const ViewCommandState& state);
// Whether the command shows checked (tools and region shapes).
bool IsCommandChecked(int id, const ViewCommandState& state);

} // namespace viewer
