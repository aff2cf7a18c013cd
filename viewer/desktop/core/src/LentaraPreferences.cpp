/*
 * Loads the viewer's preferences from string values under the current user's registry hive and
 * writes the defaults when the key does not exist. Load has to run first, because it sets keyPath,
 * and the other reads and WriteMergeStyle open that path afresh on each call and fail while it is
 * empty. Display, print, startup and merge settings are not part of Load and are read by their own
 * calls. Digits, choices and numbers that cannot be understood leave the member at its present
 * value, whereas flags are always overwritten.
 */
#include "lentara/LentaraPreferences.h"

#include "desktop/Desktop.h"
#include "settings/SettingsStore.h"

#include <charconv>
#include <cmath>
#include <utility>

namespace lentara {

namespace {

using settings::Hive;
using settings::Key;
using settings::Status;

// Starts with the full stop because the messages it follows end without one; Report adds the
// support address after it.
constexpr std::string_view kTail = ".Please Contact Tech Support at ";
constexpr std::string_view kDisplayMessage = "Cannot Locate DISPLAY Settings from the Registry. WIN "
                                             "2000/NT/XP Users should install the product as ADMIN";
constexpr std::string_view kPrintMessage = "Cannot Locate PRINT Settings from the Registry. WIN 2000/NT/XP "
                                           "Users should install the product as ADMIN";
constexpr std::string_view kInitialCheckMessage =
    "Cannot Locate Initial_Check Settings from the Registry. WIN "
    "2000/NT/XP Users should install the product as ADMIN";

// The own defaults, in the order they are written.
constexpr std::pair<std::string_view, std::string_view> kDefaults[] = {
    {"Bottom_Margin", "1.00"}, {"Display_Style", "5"},
    {"Slide_Delay", "1"},      {"F_Date", "No"},
    {"F_PageNum", "No"},       {"Height_Size", "4.00"},
    {"Horz_Align", "Center"},  {"H_FileName", "No"},
    {"H_ImageInfo", "No"},     {"H_PrintInfo", "No"},
    {"H_URLName", "No"},       {"Left_Margin", "1.00"},
    {"Maintain_AR", "Yes"},    {"Print_Style", "Fit To Page"},
    {"Right_Margin", "1.00"},  {"Top_Margin", "1.00"},
    {"Vert_Align", "Center"},  {"Width_Size", "4.00"},
    {"Initial_Check", "Yes"},  {"Merge_Style", "0"},
};

void Report(std::string_view text) {
    std::string message(text);
    message += kTail;
    message += kSupportAddress;
    desktop::Messages().Show(message, kProgramName, desktop::Buttons::Ok, desktop::Icon::Warning);
}

// An empty path means no key was found or created, and it counts as a failure without asking the
// store.
bool OpenKey(const std::string& path, Key& key) {
    return !path.empty() && Key::Open(Hive::CurrentUser, path, key) == Status::Ok;
}

// The status of GetString is dropped, so the readers below judge a value by its text alone.
std::string Get(const Key& key, std::string_view name) {
    std::string value;
    key.GetString(name, value);
    return value;
}

// Unlike the other readers this one always assigns: any text but "Yes" turns the flag off,
// whatever it held before.
void ReadFlag(const Key& key, std::string_view name, bool& flag) {
    flag = IsYes(Get(key, name));
}

// A single digit from 0 to `last`; anything else leaves the value.
void ReadDigit(const Key& key, std::string_view name, int last, int& value) {
    // Exactly one character is accepted. With last = 5, "5" gives 5, while "6", "05" and an empty
    // text change nothing. last must be at most 9 for the character comparison to work.
    const std::string text = Get(key, name);
    if (text.size() == 1 && text[0] >= '0' && text[0] <= '0' + last)
        value = text[0] - '0';
}

void ReadChoice(const Key& key, std::string_view name, std::initializer_list<std::string_view> choices,
                int& value) {
    // The result is the position in the list, so the order of choices fixes the meaning of the
    // number: "Center" in Left, Center, Right gives 1. The text must match exactly, including
    // case.
    const std::string text = Get(key, name);
    int i = 0;
    for (std::string_view choice : choices) {
        if (text == choice) {
            value = i;
            return;
        }
        ++i;
    }
}

void ReadNumber(const Key& key, std::string_view name, double& value) {
    double parsed = 0;
    if (ParseNumber(Get(key, name), parsed))
        value = parsed;
}

} // namespace

bool IsYes(std::string_view value) {
    return value == "Yes";
}

bool ParseNumber(std::string_view text, double& value) {
    // std::from_chars accepts neither leading blanks nor a plus sign, so both are removed first.
    // It also ignores the locale, so the decimal separator is always a point.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double parsed = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // from_chars can read "inf" and "nan", which the finite test rejects. Text after the number is
    // not checked, so "1.5 in" gives 1.5. value is untouched on failure.
    if (ec != std::errc() || end == text.data() || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

std::string FormatNumber(double value) {
    char buffer[64];
    // Writes the same form as the stored defaults, so 1 becomes "1.00". to_chars adds no
    // terminator, hence the string built from both ends. A number too long for the buffer comes
    // out as "0.00".
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    return ec == std::errc() ? std::string(buffer, end) : std::string("0.00");
}

// Sets each default whether or not a value exists, and stops at the first failure, leaving the
// earlier ones written.
bool WriteDefaultPrefs() {
    Key key;
    if (Key::Create(Hive::CurrentUser, kPreferencesKey, key) != Status::Ok)
        return false;
    for (const auto& [name, value] : kDefaults)
        if (key.SetString(name, value) != Status::Ok)
            return false;
    return true;
}

bool LentaraPreferences::FindPrefsKey() {
    Key key;
    if (Key::Open(Hive::CurrentUser, kPreferencesKey, key) != Status::Ok)
        return false;
    keyPath = std::string(kPreferencesKey);
    return true;
}

// keyPath is set only after every default has been written, so a failure here leaves it as it was.
bool LentaraPreferences::CreatePrefs() {
    desktop::Messages().Show(kCreatingMessage, kProgramName, desktop::Buttons::Ok,
                             desktop::Icon::Information);
    if (!WriteDefaultPrefs()) {
        desktop::Messages().Show(kCannotCreateMessage, kProgramName, desktop::Buttons::Ok,
                                 desktop::Icon::Error);
        return false;
    }
    keyPath = std::string(kPreferencesKey);
    return true;
}

// The result of CreatePrefs is not needed: if it fails with keyPath still empty,
// ReadInstalledComponents fails to open the key and reports that.
void LentaraPreferences::Load() {
    if (!FindPrefsKey())
        CreatePrefs();
    ReadInstalledComponents();
    ReadBrevantFolder();
}

bool LentaraPreferences::ReadInstalledComponents() {
    Key key;
    if (!OpenKey(keyPath, key)) {
        Report(kDisplayMessage);
        return false;
    }
    // Neither name is among the defaults, so both flags read as false on a newly created key.
    ReadFlag(key, "SorviaX", browserControlInstalled);
    ReadFlag(key, "SorviaN", otherWebViewerInstalled);
    return true;
}

bool LentaraPreferences::ReadInitialCheck() {
    Key key;
    if (!OpenKey(keyPath, key)) {
        Report(kInitialCheckMessage);
        return false;
    }
    ReadFlag(key, "Initial_Check", checkAtStartup);
    return true;
}

bool LentaraPreferences::ReadDisplayPrefs() {
    Key key;
    if (!OpenKey(keyPath, key)) {
        Report(kDisplayMessage);
        return false;
    }
    // The last accepted digits are 5 and 2, so the written defaults "5" and "1" both pass.
    ReadDigit(key, "Display_Style", 5, displayStyle);
    ReadDigit(key, "Slide_Delay", 2, slideSpeed);
    ReadFlag(key, "F_TIFF", tiffAssociated);
    return true;
}

bool LentaraPreferences::ReadPrintPrefs() {
    Key key;
    if (!OpenKey(keyPath, key)) {
        Report(kPrintMessage);
        return false;
    }
    // The members hold positions in these lists, so a new choice belongs at the end if existing
    // numbers are to keep their meaning.
    ReadChoice(key, "Print_Style", {"Fit To Page", "Image DPI", "Printer DPI", "Specify Size"}, printStyle);
    ReadNumber(key, "Left_Margin", leftMargin);
    ReadNumber(key, "Right_Margin", rightMargin);
    ReadNumber(key, "Top_Margin", topMargin);
    ReadNumber(key, "Bottom_Margin", bottomMargin);
    ReadNumber(key, "Width_Size", widthSize);
    ReadNumber(key, "Height_Size", heightSize);
    ReadChoice(key, "Horz_Align", {"Left", "Center", "Right"}, horzAlign);
    ReadChoice(key, "Vert_Align", {"Top", "Center", "Bottom"}, vertAlign);
    ReadFlag(key, "H_FileName", headerFileName);
    ReadFlag(key, "H_URLName", headerUrlName);
    ReadFlag(key, "H_ImageInfo", headerImageInfo);
    ReadFlag(key, "H_PrintInfo", headerPrintInfo);
    ReadFlag(key, "F_Date", footerDate);
    ReadFlag(key, "F_PageNum", footerPageNum);
    ReadFlag(key, "Maintain_AR", maintainAspect);
    ReadFlag(key, "Mode_Landscape", landscape);
    return true;
}

// Fails without a message, unlike the display and print reads.
bool LentaraPreferences::ReadMergeStyle() {
    Key key;
    if (!OpenKey(keyPath, key))
        return false;
    ReadDigit(key, "Merge_Style", 1, mergeStyle);
    return true;
}

bool LentaraPreferences::WriteMergeStyle() {
    Key key;
    if (!OpenKey(keyPath, key))
        return false;
    // Anything but 1 is stored as "0", so the text is always one that ReadMergeStyle accepts.
    return key.SetString("Merge_Style", mergeStyle == 1 ? "1" : "0") == Status::Ok;
}

void LentaraPreferences::ReadBrevantFolder() {
    // Cleared first, so an earlier folder does not survive a missing key.
    brevantPath.clear();
    Key key;
    if (Key::Open(Hive::CurrentUser, kBrevantKey, key) != Status::Ok)
        return;
    std::string value = Get(key, "Install_Dir");
    // A text of 2048 characters or more is dropped, not cut short, since a shortened path would
    // name a different folder.
    if (value.size() < 2048)
        brevantPath = std::move(value);
}

} // namespace lentara
