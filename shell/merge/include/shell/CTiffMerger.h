// Joins the downloaded page TIFFs of a patent into one multi-page TIFF through the image
// conversion component the caller hands in. Base class of the USPTO engine.
//
// Files, inside the patent folder the engine passes:
//   page file n     <folder>/<name>--<n>.tif
//   merged TIFF     <folder>/<name><suffix>.tif
//   fallback        <folder>/<suffix>Temp.tif   (when an old merged file cannot be removed)
// Problems are reported to the user through the desktop's message sink.
#pragma once

#include <string>

class CRaskelComponent;

class CTiffMerger {
public:
    virtual ~CTiffMerger() = default;

    // Appends page files first..last, in that order, to a new merged TIFF; an old file under
    // the output name is removed first, so pages are never appended twice. Returns 1 on
    // success, with m_strMergedFile naming the file written (the merged name or the
    // fallback name); -1 after "Save Error-1" (a page could not be appended, the component
    // is missing, or no output name can be cleared), with no output file left behind.
    int MergeTiff(CRaskelComponent& raskel, const std::string& folder, const std::string& name,
                  const std::string& suffix, int first, int last);

    // The file the last successful merge wrote; empty after a failed one.
    std::string m_strMergedFile;
};
