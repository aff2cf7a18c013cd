#include "pdf/DocumentStore.h"

#include "SafeWrite.h"

#include <qpdf/BufferInputSource.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <map>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace pdf {

using detail::SetError;

namespace {

struct Document {
    std::shared_ptr<QPDF> pdf;
    // Documents whose pages were copied in: qpdf reads their stream data only when this one
    // is written, so they must live as long as this one does.
    std::vector<std::shared_ptr<QPDF>> sources;
    std::vector<int> appendedIds;
    int pages = 0;
};

// qpdf repairs almost anything, including files that are not PDF at all (a server's HTML
// error page saved under a .pdf name). A PDF file starts with "%PDF-", possibly after a
// little junk; demand it near the start.
constexpr std::size_t kHeaderSearchLimit = 1024;

bool HasPdfHeader(std::string_view bytes) {
    return bytes.substr(0, kHeaderSearchLimit).find("%PDF-") != std::string_view::npos;
}

} // namespace

bool HasPdfHeader(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string head(kHeaderSearchLimit, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    return HasPdfHeader(std::string_view(head));
}

struct DocumentStore::Impl {
    std::map<int, Document> documents;
    int current = 0;
    int nextId = 1;
};

DocumentStore::DocumentStore() : m_impl(std::make_unique<Impl>()) {}
DocumentStore::~DocumentStore() = default;

int DocumentStore::Load(const std::filesystem::path& file, std::string* error) {
    // The whole file is read into memory so that no descriptor stays open per document: a
    // merge may hold a thousand page documents at once. Only a regular file is read: opening a
    // pipe would wait for a writer, and a folder or device has no PDF to give.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        SetError(error, "Cannot open " + file.string() + ".");
        return 0;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) {
        ::close(fd);
        SetError(error, file.string() + " is not a PDF file.");
        return 0;
    }
    std::unique_ptr<Buffer> buffer;
    try {
        buffer = std::make_unique<Buffer>(static_cast<std::size_t>(info.st_size));
    } catch (const std::exception&) {
        ::close(fd);
        SetError(error, file.string() + " is too large to load.");
        return 0;
    }
    std::size_t done = 0;
    while (done < buffer->getSize()) {
        const ssize_t n = ::read(fd, buffer->getBuffer() + done, buffer->getSize() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (done != buffer->getSize()) {
        SetError(error, "Cannot read " + file.string() + ".");
        return 0;
    }
    if (!HasPdfHeader(
            std::string_view(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize()))) {
        SetError(error, file.string() + " is not a PDF file.");
        return 0;
    }
    Document doc;
    try {
        doc.pdf = QPDF::create();
        doc.pdf->setSuppressWarnings(true);
        auto source = std::make_shared<BufferInputSource>(file.string(), buffer.release(), true);
        doc.pdf->processInputSource(source);
        doc.pages = static_cast<int>(doc.pdf->getAllPages().size());
    } catch (const std::exception& e) {
        SetError(error, "Cannot read the PDF file " + file.string() + ": " + e.what());
        return 0;
    }
    if (doc.pages == 0) {
        SetError(error, "The PDF file " + file.string() + " has no pages.");
        return 0;
    }
    const int id = m_impl->nextId++;
    m_impl->documents.emplace(id, std::move(doc));
    m_impl->current = id;
    return id;
}

int DocumentStore::Current() const {
    return m_impl->current;
}

bool DocumentStore::SetCurrent(int id) {
    if (m_impl->documents.count(id) == 0)
        return false;
    m_impl->current = id;
    return true;
}

bool DocumentStore::AppendToCurrent(int id, std::string* error) {
    auto target = m_impl->documents.find(m_impl->current);
    auto source = m_impl->documents.find(id);
    if (target == m_impl->documents.end()) {
        SetError(error, "There is no current document.");
        return false;
    }
    if (source == m_impl->documents.end() || source == target) {
        SetError(error, "There is no other document with that number.");
        return false;
    }
    // Kept alive before copying: a copy that fails half-way still leaves pages in the target
    // that read their data from the source when the target is written.
    target->second.sources.push_back(source->second.pdf);
    for (auto& indirect : source->second.sources)
        target->second.sources.push_back(indirect);
    target->second.appendedIds.push_back(id);
    try {
        // addPage copies a foreign page with everything it refers to and appends it to the
        // flattened page list: no walk over the pages already there.
        QPDFPageDocumentHelper into(*target->second.pdf);
        QPDFPageDocumentHelper from(*source->second.pdf);
        for (auto& page : from.getAllPages())
            into.addPage(page, false);
    } catch (const std::exception& e) {
        SetError(error, std::string("Cannot append the pages: ") + e.what());
        // Some pages may have arrived before the failure; count what is really there.
        try {
            target->second.pages = static_cast<int>(target->second.pdf->getAllPages().size());
        } catch (const std::exception&) {
        }
        return false;
    }
    target->second.pages += source->second.pages;
    return true;
}

bool DocumentStore::SaveCurrent(const std::filesystem::path& file, std::string* error) {
    auto doc = m_impl->documents.find(m_impl->current);
    if (doc == m_impl->documents.end()) {
        SetError(error, "There is no current document.");
        return false;
    }
    return detail::WriteAtomically(
        *doc->second.pdf, file,
        [](QPDFWriter& writer) {
            // Page data is copied as it is: compressed streams are not decoded and
            // recompressed; only uncompressed ones are compressed.
            writer.setDecodeLevel(qpdf_dl_none);
            writer.setCompressStreams(true);
        },
        error);
}

bool DocumentStore::Free(int id) {
    if (m_impl->documents.erase(id) == 0)
        return false;
    if (m_impl->current == id)
        m_impl->current = 0;
    return true;
}

bool DocumentStore::Finish(int id) {
    auto doc = m_impl->documents.find(id);
    if (doc == m_impl->documents.end())
        return false;
    std::vector<int> pending = std::move(doc->second.appendedIds);
    Free(id);
    while (!pending.empty()) {
        const int next = pending.back();
        pending.pop_back();
        auto appended = m_impl->documents.find(next);
        if (appended == m_impl->documents.end())
            continue;
        for (int more : appended->second.appendedIds)
            pending.push_back(more);
        Free(next);
    }
    return true;
}

int DocumentStore::PageCount(int id) const {
    auto doc = m_impl->documents.find(id);
    return doc == m_impl->documents.end() ? -1 : doc->second.pages;
}

int DocumentStore::Count() const {
    return static_cast<int>(m_impl->documents.size());
}

} // namespace pdf
