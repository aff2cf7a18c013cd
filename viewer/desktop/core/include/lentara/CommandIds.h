// Command ids of the desktop viewer's toolbar, menus and status field. They are the program's
// own numbers and stay fixed.
#pragma once

namespace lentara {

enum CommandId : int {
    ID_FILE_NEW = 57600,
    ID_FILE_OPEN = 57601,
    ID_FILE_SAVE = 57603,
    ID_FILE_PRINT_SETUP = 57606,
    ID_FILE_PRINT = 57607,
    ID_APP_EXIT = 57665,
    ID_EDIT_REDO = 57644,
    ID_GOTO = 32772,
    ID_FIX_ASSOCIATIONS = 32773,
    ID_OPEN_BREVANT = 32856,
    ID_ZOOM_RECT = 32862,
    ID_ZOOM = 32863,
    ID_ORIGINAL = 32864,
    ID_UNDO = 32865,
    ID_COPY = 32869,
    ID_IMAGE_INFO = 32902,
    ID_PAN = 32903,
    ID_MAGNIFY = 32948,
    ID_PREVIOUS = 32958,
    ID_NEXT = 32959,
    ID_FIRST = 32960,
    ID_LAST = 32961,
    ID_PLAY = 32962,
    ID_STOP = 32964,
    ID_PREF_MENU = 32968,
    ID_PRINT_OPTIONS = 32970,
    ID_DISPLAY_OPTIONS = 32971,
    ID_STATUS_FIELD = 32981,
    ID_PROCESS_MENU = 32985,
    ID_TIFF2PDF = 33775,
    ID_ABOUT = 33777,
};

// The window system takes command ids below 0x7FFF only: the program's numbers lose their top
// bit there (57601 -> 24833, 32772 -> 4), which keeps them distinct.
constexpr int WxId(int id) {
    return id & 0x7FFF;
}

} // namespace lentara
