// Creation of the office pages of the main window's sheet, in tab order: EPO, DEPATIS,
// CIPO, USPTO. A page's tab index is its office index everywhere in the program.
//
// A page is any wxWindow created with sheet.GetPageParent() as its parent. It learns that it
// came to the front from EVT_SHEET_PAGE_ACTIVE (CMyPropertySheet.h), where it sets the current
// office, the caption and its status texts through theApp.m_pMainDlg; it refuses to be left by
// returning false from Validate() or TransferDataFromWindow(). Its Preferences button runs
// RunOfficePreferences (CPrefsDlg.h).
#pragma once

class CMyPropertySheet;

// Creates the four pages as children of sheet.GetPageParent() and adds them to the sheet
// with their tab captions.
void CreateOfficePages(CMyPropertySheet& sheet);
