// The page's download list: a report list the downloader writes its progress texts into.
#pragma once

#include "shell/DownloadRowSink.h"

#include <wx/listctrl.h>

class DownloadListCtrl : public wxListCtrl, public DownloadRowSink {
public:
    DownloadListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
        : wxListCtrl(parent, id, pos, size, style) {}

    // Sets the cell of an existing row and repaints at once: the downloader writes while the
    // GUI thread waits for the transfer.
    void SetItemText(int row, int column, const std::string& text) override {
        if (row < 0 || row >= GetItemCount() || column < 0 || column >= GetColumnCount())
            return;
        SetItem(row, column, wxString::FromUTF8(text.data(), text.size()));
        Refresh();
        Update();
    }
};
