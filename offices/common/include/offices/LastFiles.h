// The files of the last download that the program keeps for whoever opens them afterwards
// (the View Patents command, the next run of the page). They live once, in the application
// object; pages and engines name them by this enum.
#pragma once

namespace offices {

enum class LastFile {
    Document,     // the merged document of the last row
    PatentFolder, // the folder of the last patent
    PageFileMask, // folder, document name, "--" and "*" + the page-file extension
    EpoBiblioHtml,
    EpoDescriptionHtml,
    EpoClaimsHtml,
    DepatisBiblioHtml,
    CipoAbstractHtml,
    CipoClaimsHtml,
};

} // namespace offices
