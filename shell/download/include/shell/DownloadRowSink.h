// Where the downloader writes its progress texts: one row of the page's download list.
#pragma once

#include <string>

class DownloadRowSink {
public:
    virtual ~DownloadRowSink() = default;
    // Sets the text of one cell and shows it at once (the GUI's list control repaints).
    virtual void SetItemText(int row, int column, const std::string& text) = 0;
};
