// The view's Tiff2PDF command: the merge dialog, modal over the frame.
#include "lentaraui/CVEKView.h"

#include "lentaramergeui/CMergeConvertDlg.h"

#include <wx/frame.h>

void CVEKView::OnTiff2Pdf() {
    if (Session().IsRunning())
        return;
    CMergeConvertDlg dialog(&m_frame.FrameWindow(), m_program.Prefs());
    m_program.RunModal(dialog);
}
