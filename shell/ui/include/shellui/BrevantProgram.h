// The brevant program once wx is up: the application object's start-up, the main window, the
// event loop and the shut-down that releases the components.
#pragma once

#include "shellui/OfficePages.h"

class CBrevantApp;
class CBrevantDlg;

// Creates the main window with the pages `createTabs` adds (start page from Starting_Database)
// and makes it the application's main window. Not shown yet.
CBrevantDlg* CreateMainWindow(CBrevantApp& app, const OfficeTabsFactory& createTabs);

// Runs theApp: start-up (a missing preferences key shows its message and ends with
// CBrevantApp::kStartUpFailedExitCode), the main window with the pages `createTabs` adds shown
// in front, the event loop until Exit, then the release of both components. Returns the exit
// code.
int RunBrevant(const OfficeTabsFactory& createTabs);
