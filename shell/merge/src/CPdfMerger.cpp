#include "shell/CPdfMerger.h"

#include "MergePaths.h"
#include "shell/CBrevantApp.h"

#include <filesystem>
#include <system_error>

using merge_detail::Join;
using merge_detail::PageFile;

namespace {

const char* const kPageInvalidMessage =
    "Some of the image files that are downloaded are not valid because Document or database might be "
    "inaccessible.\nMerging of image files cannot continue. \nYou can however view the valid individial "
    "image "
    "files in the Patent Directory. \nPlease visit the Website to confirm if it is the case..!!!.\nHINT:If "
    "you "
    "are at  ESP@CENET Tab of Brevant,  Try downloading the Patent using the Download Option, which is from "
    "a "
    "different database.\nPlease Check the FAQ's for explaination. Error-6";

std::string ProcessingError(int number) {
    return "PDF Post Processing Error - " + std::to_string(number) + "!!!";
}

} // namespace

CPdfMerger::CPdfMerger() = default;
CPdfMerger::~CPdfMerger() = default;

int CPdfMerger::MergePdf(const std::string& folder, const std::string& name, const std::string& suffix,
                         int first, int last) {
    return Merge(folder, name, suffix, first, last, true);
}

int CPdfMerger::MergePdfParts(const std::string& folder, const std::string& name, const std::string& suffix) {
    return Merge(folder, name, suffix, 1, theApp.m_nCipoPartCount, false);
}

int CPdfMerger::Merge(const std::string& folder, const std::string& name, const std::string& suffix,
                      int first, int last, bool afterLoad) {
    CPdfComponent& pdf = theApp.m_pdfComponent;
    m_strMergedFile.clear();

    const int loaded = pdf.LoadPdfFile(PageFile(folder, name, first, ".pdf"));
    if (afterLoad)
        pdf.AfterLoad();
    if (loaded != 1) {
        theApp.ShowMessage("Cannot open the PDF File - 1!!!");
        return -1;
    }
    const int id0 = pdf.GetDocumentId();
    if (id0 == 0) {
        theApp.ShowMessage(ProcessingError(2));
        return -10;
    }
    // Every early return below also closes the first document, which frees the page
    // documents appended so far, so a failed merge leaves nothing behind in the component.
    auto fail = [&](const std::string& message, int result) {
        theApp.ShowMessage(message);
        pdf.FinishDocument(id0);
        return result;
    };

    for (int n = first + 1; n <= last; ++n) {
        const int pageLoaded = pdf.LoadPdfFile(PageFile(folder, name, n, ".pdf"));
        if (afterLoad)
            pdf.AfterLoad();
        if (pageLoaded != 1)
            return fail(kPageInvalidMessage, -1);
        const int id = pdf.GetDocumentId();
        if (id == 0)
            return fail(ProcessingError(7), -10);
        // A page document that was not appended is closed on its own before the first one.
        if (pdf.SetCurrentDocument(id0) != 1) {
            pdf.FinishDocument(id);
            return fail(ProcessingError(11), -10);
        }
        if (pdf.AppendDocument(id) != 1) {
            pdf.FinishDocument(id);
            return fail(ProcessingError(12), -10);
        }
    }

    std::string written = Join(folder, name + suffix + ".pdf");
    if (pdf.SaveToPdfFile(written) != 1) {
        const std::string fallback = Join(folder, "Temp" + suffix + ".pdf");
        theApp.ShowMessage("File " + written + " may be opened. Saving as " + fallback + ".");
        written = fallback;
        if (pdf.SaveToPdfFile(written) != 1)
            return fail(ProcessingError(13), -10);
    }
    if (pdf.FinishDocument(id0) != 1) {
        theApp.ShowMessage(ProcessingError(14));
        // The merge is reported as failed, so the file it wrote must not pass for a result.
        std::error_code ec;
        std::filesystem::remove(written, ec);
        return -10;
    }
    m_strMergedFile = written;
    return 1;
}
