// Joins the downloaded page PDFs of a patent into one PDF through the PDF component the caller
// hands in. Base class of the EPO, DEPATIS and CIPO engines.
//
// Files, inside the patent folder the engine passes:
//   page file n     <folder>/<name>--<n>.pdf
//   merged PDF      <folder>/<name><suffix>.pdf
//   fallback        <folder>/Temp<suffix>.pdf   (when the merged name cannot be written)
// Problems are reported to the user through the desktop's message sink.
#pragma once

#include <string>

class CPdfComponent;

class CPdfMerger {
public:
    CPdfMerger();
    virtual ~CPdfMerger();

    // Merges page files first..last (only `first` when last <= first) into the merged PDF.
    // Returns 1 on success, with m_strMergedFile naming the file actually written (the
    // merged name or the fallback name); -1 when a page file is missing or is not a PDF;
    // -10 when the component fails while joining or neither name can be written. After a
    // failure m_strMergedFile is empty and no merged file has been written.
    // A component that was never created fails like a page file it cannot open (-1).
    int MergePdf(CPdfComponent& pdf, const std::string& folder, const std::string& name,
                 const std::string& suffix, int first, int last);
    // The same for the CIPO part files 1 .. partCount (part file 1 is always taken, even when
    // the count is 0).
    int MergePdfParts(CPdfComponent& pdf, const std::string& folder, const std::string& name,
                      const std::string& suffix, int partCount);

    // CIPO document parts saved for the current patent (used by the CIPO engine only).
    unsigned char m_bPartSaved[6] = {};
    std::string m_strPartFile[6];

    // The file the last successful merge wrote; empty after a failed one.
    std::string m_strMergedFile;

private:
    int Merge(CPdfComponent& pdf, const std::string& folder, const std::string& name,
              const std::string& suffix, int first, int last, bool afterLoad);
};
