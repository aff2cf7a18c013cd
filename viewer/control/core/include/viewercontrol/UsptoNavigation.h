// Paging and section jumps through a USPTO patent on the image server: reads the document from
// the image page the control was given, loads its index page, finds section pages on demand
// and opens page addresses on the control's data path.
#pragma once

#include "viewercontrol/TiffDataPath.h"
#include "viewercontrol/UsptoAddress.h"

#include <optional>
#include <string>

namespace viewer {

class UsptoNavigation {
public:
    UsptoNavigation(CTiffDataPath& dataPath, DataPathSite& site, std::string homeUrl);

    // The first page of a document arrived: reads its address and loads the index page
    // (waiting for it). False when the address is no image page or the index was not loaded.
    bool StartUsptoDocument(const std::string& documentAddress);
    // Another document comes: no patent is known any more.
    void Reset();
    bool LoadIndexPage();

    // The page number of the shown page's address becomes the current page (outside runs).
    void ReadPageNumber(const std::string& address, bool aborted);

    // Opens page `page` (returns at once); a page above the count ends the running run.
    void ShowUsptoPage(int page);
    void First() { ShowUsptoPage(1); }
    void Last() { ShowUsptoPage(m_index.pageCount); }
    void Next();
    void Previous();
    // Go To with a page number: out of range gives its message; the current page does nothing.
    void GoToPage(int page);
    // Jumps to section k (1 Front Page, 2 Drawings, 3 Specifications, 4 Claims). A section that
    // cannot be found leaves the current page shown.
    void GoToSection(int k);
    // The ranges of every present section; false when a section page could not be read.
    bool FindSectionPages();
    void EndRun();

    const std::optional<UsptoDocument>& Document() const { return m_doc; }
    const IndexPage& Index() const { return m_index; }
    bool IndexLoaded() const { return m_index.loaded; }
    bool TimedOut() const { return m_timeOut; }

private:
    std::optional<std::string> FetchText(const std::string& address);
    bool EnsureFirstPage(size_t position);

    CTiffDataPath& m_data;
    DataPathSite& m_site;
    std::string m_homeUrl;
    std::optional<UsptoDocument> m_doc;
    IndexPage m_index;
    bool m_timeOut = false;
    bool m_closed = false;
};

} // namespace viewer
