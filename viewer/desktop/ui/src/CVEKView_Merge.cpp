// The view's Tiff2PDF command: the merge dialog, modal over the frame.
#include "lentaramergeui/CMergeConvertDlg.h"
#include "lentaraui/CMainFrame.h"
#include "lentaraui/CVEKApp.h"
#include "lentaraui/CVEKView.h"

void CVEKView::OnTiff2Pdf() {
    if (Session().IsRunning())
        return;
    CMergeConvertDlg dialog(m_frame, TheApp().m_prefs);
    TheApp().showDialog(dialog);
}
