/*
 * Opens an image file as the current document and loads its pages, turning open and first-page
 * failures into message boxes. A file whose format cannot be read still becomes the document;
 * LoadFirstPage then finds out why and reports it. The stored path and the open state of m_file
 * together tell these cases apart.
 */
#include "viewershared/CVEKDoc.h"

#include "desktop/Desktop.h"
#include "viewershared/FormatNames.h"

CVEKDoc::CVEKDoc(std::string caption) : m_caption(std::move(caption)) {}

bool CVEKDoc::OnOpenDocument(const std::filesystem::path& path, raster::PageCounting counting) {
    // The old document goes first, so a failed open leaves none.
    m_file.Close();
    m_strPathName.clear();
    const int status = m_file.Open(path, counting);
    if (status == raster::kOpenFailed) {
        desktop::Messages().Show(kOpenFailureMessage, m_caption, desktop::Buttons::Ok, desktop::Icon::None);
        return false;
    }
    // A file of an unknown or damaged format opens; its first load reports what is wrong.
    m_strPathName = path;
    return true;
}

void CVEKDoc::OnNewDocument() {
    m_file.Close();
    m_strPathName.clear();
    m_bModified = false;
}

std::string CVEKDoc::LoadErrorText(int status) {
    return std::string("Unable to load the image: ") + raster::StatusText(status);
}

CVEKDoc::FirstPage CVEKDoc::LoadFirstPage(std::string_view refusal) {
    FirstPage page;
    // Stays kOpenFailed when there is no document, so that is reported as a load error too.
    int status = raster::kOpenFailed;
    if (!m_strPathName.empty() && !m_file.IsOpen())
        status = m_file.Open(m_strPathName); // reports why the file did not open at first
    else if (m_file.IsOpen())
        status = m_file.Info(0, page.info);
    // Checked before the page is loaded. A refusal also sets `result` to 1, so callers must look
    // at `refused` before using the image.
    if (status == raster::kOk && raster::IsRefusedFormat(page.info.format)) {
        desktop::Messages().Show(refusal.empty() ? viewer::kRefusedFormatMessage : refusal, m_caption,
                                 desktop::Buttons::Ok, desktop::Icon::None);
        page.refused = true;
        page.result = 1;
        return page;
    }
    // Skipped after an earlier failure, whose status then reaches the message.
    if (status == raster::kOk)
        status = m_file.LoadPage(0, page.image);
    if (status != raster::kOk) {
        page.status = status;
        desktop::Messages().Show(LoadErrorText(status), m_caption, desktop::Buttons::Ok,
                                 desktop::Icon::Error);
        return page;
    }
    page.result = 1;
    return page;
}

int CVEKDoc::LoadPage(int page, raster::Image& image) {
    // Callers count pages from 1, the file from 0; failures are returned without a message.
    return m_file.LoadPage(page - 1, image);
}

int CVEKDoc::Info(int page, raster::ViewerFileInfo& info) {
    return m_file.Info(page - 1, info);
}
