// Command ids of the viewers' toolbar, menus and status edit. The numbers are the viewers' own
// and appear in the saved toolbar layout and in the tests, so they never change.
#pragma once

namespace viewer {

enum CommandId : int {
    ID_FILE_PRINT = 57607,
    ID_FILE_SAVE = 57604,
    ID_OPEN_BREVANT = 32989,
    ID_OPEN_LENTARA = 32988,
    ID_FIRST_PAGE = 33007,
    ID_PREVIOUS_PAGE = 32978,
    ID_GOTO_PAGE = 32980,
    ID_NEXT_PAGE = 32981,
    ID_LAST_PAGE = 33009,
    ID_PLAYBACK_PLAY = 32990,
    ID_PLAYBACK_STOP = 32991,
    ID_PREF_MENU = 32968,
    ID_ABORT = 32976,
    ID_PAN_TOOL = 32903,
    ID_ZOOM_IN = 32863,
    ID_ZOOM_OUT = 32983,
    ID_ZOOM_REGIONAL = 32862,
    ID_CLIPBOARD_MENU = 32987,
    ID_RELOAD = 32864,
    ID_REGION_RECTANGLE = 32873,
    ID_REGION_ROUNDED = 32874,
    ID_REGION_ELLIPSE = 32875,
    ID_REGION_FREEHAND = 32876,
    ID_REGION_POLYGON = 32877,
    ID_CANCEL_REGION = 32939,
    ID_COPY_REGION = 32869,
    ID_COPY_IMAGE = 33017,
    ID_CLIPBOARD_HOWTO = 33016,
    ID_IMAGE_INFO = 32902,
    ID_PRINT_OPTIONS = 32970,
    ID_SAVE_OPTIONS = 33012,
    ID_DISPLAY_OPTIONS = 32971,
    ID_HIT_COUNT = 32982,
    ID_CUSTOMIZE_TOOLBAR = 32977,
    ID_NEW_FEATURES = 32995,
    ID_ABOUT = 32973,
    ID_STATUS_EDIT = 32975,
};

// wx numbers menu items and windows below 32767, so the windows use each command's id less this
// offset; the update rules and the saved settings keep the commands' own numbers.
inline constexpr int kWxIdOffset = 30000;
constexpr int WxId(int command) {
    return command - kWxIdOffset;
}
constexpr int CommandOf(int wxId) {
    return wxId + kWxIdOffset;
}

} // namespace viewer
