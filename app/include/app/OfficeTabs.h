// The tab list of Brevant: the four office pages of the main window's sheet, in tab order.
#pragma once

class CMyPropertySheet;

// Creates the office pages (EPO, DEPATIS, CIPO, USPTO) and adds them to the sheet.
void CreateOfficePages(CMyPropertySheet& sheet);
