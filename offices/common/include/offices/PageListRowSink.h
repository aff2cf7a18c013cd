// The downloader's progress row on a page core's download list: sets the cell through the
// page view and repaints the list at once, so the text shows during the nested wait.
#pragma once

#include "offices/PageView.h"
#include "shell/DownloadRowSink.h"

namespace offices {

class PageListRowSink : public DownloadRowSink {
public:
    PageListRowSink(PageView& view, int list) : m_view(view), m_list(list) {}
    void SetItemText(int row, int column, const std::string& text) override {
        if (row < 0)
            return;
        m_view.SetCell(m_list, row, column, text);
        m_view.Refresh(m_list);
    }

private:
    PageView& m_view;
    int m_list;
};

} // namespace offices
