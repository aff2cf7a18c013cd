// Creation of the office pages of the main window's sheet, in tab order: EPO, DEPATIS,
// CIPO, USPTO. A page's tab index is its office index everywhere in the program.
#pragma once

class CMyPropertySheet;

// Creates the four pages as children of sheet.GetPageParent() and adds them to the sheet.
void CreateOfficePages(CMyPropertySheet& sheet);
