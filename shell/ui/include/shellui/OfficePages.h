// The office pages of the main window's sheet, in tab order: EPO, DEPATIS, CIPO, USPTO. A page's
// tab index is its office index everywhere in the program.
//
// The shell does not know the offices: the program hands the main window a function that
// creates the pages (its tab list). A page is any wxWindow created with sheet.GetPageParent() as
// its parent. It learns that it came to the front from EVT_SHEET_PAGE_ACTIVE
// (CMyPropertySheet.h), where it sets the current office, the caption and its status texts; it
// refuses to be left by returning false from Validate() or TransferDataFromWindow(). Its
// Preferences button runs RunOfficePreferences (CPrefsDlg.h).
#pragma once

#include "shell/DownloadOptions.h"

#include <functional>

class CMyPropertySheet;
class wxWindow;

// Creates the pages as children of sheet.GetPageParent() and adds them to the sheet.
using OfficeTabsFactory = std::function<void(CMyPropertySheet& sheet)>;

// The caption of an office's tab ("ESP@CENET", ..., the USPTO caption with its widening blanks).
const char* OfficeTabCaption(Office office);

// A page for an office whose search is not built: it shows the office, takes the front as every
// office page does (current office, caption) and offers the office's Preferences.
wxWindow* CreateOfficePlaceholderPage(wxWindow* parent, Office office);

// Adds a placeholder page for each of the four offices (a window without the office modules).
void CreatePlaceholderOfficePages(CMyPropertySheet& sheet);
