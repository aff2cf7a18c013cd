/*
 * Decides from a snapshot of the viewer's state which commands are enabled and which carry a check
 * mark. Both functions are plain lookups by command id that change nothing, so the caller has to
 * pass a fresh state whenever the viewer changes.
 */
#include "viewercontrol/ViewCommands.h"

#include "viewershared/CommandIds.h"
#include "viewershared/RegionShape.h"

namespace viewer {

namespace {
int RegionTypeOf(int id) {
    switch (id) {
    case ID_REGION_RECTANGLE:
        return kRegionRectangle;
    case ID_REGION_ROUNDED:
        return kRegionRounded;
    case ID_REGION_ELLIPSE:
        return kRegionEllipse;
    case ID_REGION_FREEHAND:
        return kRegionFreehand;
    case ID_REGION_POLYGON:
        return kRegionPolygon;
    default:
        return -1;
    }
}
} // namespace

bool IsCommandEnabled(int id, const ViewCommandState& s) {
    const bool idle = s.ready && s.complete && !s.busy;
    // Either numbering can allow a step back, the USPTO page or the local page, and unlike the
    // forward test this one does not ask for s.ready.
    const bool backward =
        s.complete && !s.busy && !s.pairMode && (s.usptoCurrentPage >= 2 || s.localPage >= 2);
    // On page 12 of 12 the USPTO half is false, and a local count of 1 keeps the other half false
    // too, so the forward commands go grey.
    const bool forward = s.ready && s.complete && !s.busy && !s.pairMode &&
                         ((s.usptoPageCount > 0 && s.usptoPageCount != s.usptoCurrentPage) ||
                          (s.localPageCount != 1 && s.localPageCount > s.localPage));
    switch (id) {
    case ID_FILE_SAVE:
        // A page is saved under its application and page number: without them it has no name.
        return idle && !s.pairPageUnnamed;
    case ID_FILE_PRINT:
    case ID_OPEN_BREVANT:
    case ID_OPEN_LENTARA:
    case ID_PAN_TOOL:
    case ID_ZOOM_IN:
    case ID_ZOOM_OUT:
    case ID_ZOOM_REGIONAL:
    case ID_REGION_RECTANGLE:
    case ID_REGION_ROUNDED:
    case ID_REGION_ELLIPSE:
    case ID_REGION_FREEHAND:
    case ID_REGION_POLYGON:
    case ID_COPY_IMAGE:
    case ID_IMAGE_INFO:
        return idle;
    case ID_FIRST_PAGE:
    case ID_PREVIOUS_PAGE:
        return backward;
    case ID_NEXT_PAGE:
    case ID_LAST_PAGE:
        return forward;
    case ID_GOTO_PAGE:
        return s.ready && s.complete && !s.busy && s.multiPage && !s.pairMode;
    case ID_PLAYBACK_PLAY:
        return s.complete && !s.busy && !s.pairMode && !s.playing;
    case ID_PLAYBACK_STOP:
        return s.playing;
    case ID_ABORT:
        // Needs s.complete to be false, the reverse of most commands here: there is something to
        // abort only while a page is still arriving.
        return s.ready && !s.playing && s.usptoPage && !s.aborted && !s.complete;
    case ID_CANCEL_REGION:
        return s.regionMode && s.ready && s.complete && s.toolSelected;
    case ID_COPY_REGION:
        return s.regionMode && idle;
    case ID_RELOAD:
        return s.regionMode || (s.complete && !s.busy && s.zoomNotNormal && s.undoCopy);
    case ID_PRINT_OPTIONS:
    case ID_SAVE_OPTIONS:
    case ID_DISPLAY_OPTIONS:
    case ID_CUSTOMIZE_TOOLBAR:
    case ID_ABOUT:
        return s.ready && s.complete;
    case ID_HIT_COUNT:
        return s.ready && s.usptoPage && s.complete;
    case ID_PREF_MENU:
    case ID_CLIPBOARD_MENU:
        return !s.busy;
    default:
        return true;
    }
}

bool IsCommandChecked(int id, const ViewCommandState& s) {
    switch (id) {
    case ID_PAN_TOOL:
        return s.tool == 1;
    case ID_ZOOM_REGIONAL:
        return s.tool == 2;
    case ID_ZOOM_IN:
    case ID_ZOOM_OUT:
        return s.tool == 4;
    default: {
        // RegionTypeOf gives -1 for an id that is no region shape, so such commands are never
        // checked, whatever regionType holds.
        const int type = RegionTypeOf(id);
        return type >= 0 && s.tool == 3 && s.regionType == type;
    }
    }
}

} // namespace viewer
