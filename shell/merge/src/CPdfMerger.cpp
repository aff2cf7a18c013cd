/*
 * Builds the merged PDF inside the component: the first page file becomes the base document, and
 * each later page is loaded, then appended to that base, which is saved and closed at the end.
 * Loading makes the new page the current document, so the base must be selected again before each
 * append. Both public methods run this one sequence and differ in whether AfterLoad follows a
 * load. The outcome is a return code, a message on failure, and m_strMergedFile, set only once the
 * last step has succeeded.
 */
#include "shell/CPdfMerger.h"

#include "MergePaths.h"
#include "desktop/Desktop.h"
#include "shell/CPdfComponent.h"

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

void ShowMessage(const std::string& text) {
    desktop::Messages().Show(text, "Brevant", desktop::Buttons::Ok, desktop::Icon::None);
}

// The number tells which step failed: 2 and 7 reading a document id (first page, later page), 11
// selecting the base, 12 appending, 13 saving under the fallback name, 14 closing the base.
std::string ProcessingError(int number) {
    return "PDF Post Processing Error - " + std::to_string(number) + "!!!";
}

} // namespace

CPdfMerger::CPdfMerger() = default;
CPdfMerger::~CPdfMerger() = default;

int CPdfMerger::MergePdf(CPdfComponent& pdf, const std::string& folder, const std::string& name,
                         const std::string& suffix, int first, int last) {
    return Merge(pdf, folder, name, suffix, first, last, true);
}

int CPdfMerger::MergePdfParts(CPdfComponent& pdf, const std::string& folder, const std::string& name,
                              const std::string& suffix, int partCount) {
    // Part files are numbered from 1, so the count is also the last number: a count of 3 merges
    // files 1, 2 and 3.
    return Merge(pdf, folder, name, suffix, 1, partCount, false);
}

int CPdfMerger::Merge(CPdfComponent& pdf, const std::string& folder, const std::string& name,
                      const std::string& suffix, int first, int last, bool afterLoad) {
    m_strMergedFile.clear();

    // The load result is kept before AfterLoad runs and alone decides whether the page counts as
    // opened.
    const int loaded = pdf.LoadPdfFile(PageFile(folder, name, first, ".pdf"));
    if (afterLoad)
        pdf.AfterLoad();
    if (loaded != 1) {
        ShowMessage("Cannot open the PDF File - 1!!!");
        return -1;
    }
    const int id0 = pdf.GetDocumentId();
    if (id0 == 0) {
        ShowMessage(ProcessingError(2));
        return -10;
    }
    // Every early return below also closes the first document, which frees the page
    // documents appended so far, so a failed merge leaves nothing behind in the component.
    auto fail = [&](const std::string& message, int result) {
        ShowMessage(message);
        pdf.FinishDocument(id0);
        return result;
    };

    // For first = 4 and last = 6 this appends pages 5 and 6 to page 4; when last <= first it is
    // skipped and the base is saved alone.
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
        ShowMessage("File " + written + " may be opened. Saving as " + fallback + ".");
        written = fallback;
        if (pdf.SaveToPdfFile(written) != 1)
            return fail(ProcessingError(13), -10);
    }
    if (pdf.FinishDocument(id0) != 1) {
        ShowMessage(ProcessingError(14));
        // The merge is reported as failed, so the file it wrote must not pass for a result.
        std::error_code ec;
        // The error_code overload does not throw, so -10 is returned even if the file cannot be
        // removed.
        std::filesystem::remove(written, ec);
        return -10;
    }
    m_strMergedFile = written;
    return 1;
}
