// PDF documents held by number: load from a file, make one current, append another
// document's pages to it, save it, free it.
//
// Ids are positive and never reused within one store; 0 stands for "no document". Pages
// appended from another document keep that document's data alive until the receiving
// document is freed, so the source may be freed at any time. Not thread-safe: one store per
// thread.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace pdf {

// True when the file carries the PDF header ("%PDF-") within its first 1024 bytes, the rule
// Load applies before parsing. A server's HTML error page saved under a .pdf name does not.
// False for a missing or unreadable file.
bool HasPdfHeader(const std::filesystem::path& file);

class DocumentStore {
public:
    DocumentStore();
    ~DocumentStore();
    DocumentStore(const DocumentStore&) = delete;
    DocumentStore& operator=(const DocumentStore&) = delete;

    // Loads a PDF file as a new document, which becomes the current one. Returns its id, or
    // 0 (with `error` filled) when the file is missing, is not a PDF (no "%PDF-" header near
    // its start), cannot be parsed or repaired, or has no pages.
    int Load(const std::filesystem::path& file, std::string* error = nullptr);

    // Id of the current document; 0 when there is none (nothing loaded, or it was freed).
    int Current() const;
    // False when no document has that id.
    bool SetCurrent(int id);

    // Appends every page of document `id` after the last page of the current document. The
    // cost depends on the appended pages only, not on the size of the current document.
    // False when there is no current document, `id` is unknown or is the current one, or the
    // pages cannot be copied.
    bool AppendToCurrent(int id, std::string* error = nullptr);

    // Writes the current document to `file`: first to a temporary file in the same folder,
    // which is then renamed over `file`, so a failed save leaves any earlier `file` whole.
    // False (with `error` filled) when there is no current document or writing fails.
    bool SaveCurrent(const std::filesystem::path& file, std::string* error = nullptr);

    // Frees document `id`; when it was current there is no current document afterwards.
    // False when no document has that id.
    bool Free(int id);
    // Frees document `id` and, with it, every document whose pages were appended to it (and
    // theirs, in turn): the close of a merge that loaded one document per page.
    // False when no document has that id.
    bool Finish(int id);

    // Pages of document `id`; -1 when it is unknown.
    int PageCount(int id) const;
    // Number of documents held.
    int Count() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace pdf
