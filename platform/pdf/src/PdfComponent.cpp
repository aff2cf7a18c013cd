// The PDF component: the document store behind late-bound calls by dispatch id.
#include "pdf/DocumentStore.h"

#include "component/ComponentServer.h"

#include <memory>
#include <string>

namespace {

// Dispatch ids and what each call answers (1 success, 0 failure unless said otherwise).
enum DispId : std::int32_t {
    kGetDocumentId = 203,   // () -> id of the current document, 0 when none
    kSetCurrent = 204,      // (id) -> 1 when it exists
    kLoadFromFile = 206,    // (path) -> 1 when loaded; the new document becomes current
    kSaveToFile = 207,      // (path) -> 1 when the current document was written
    kFinishDocument = 212,  // (id) -> 1 when it existed; frees it and the documents appended to it
    kAfterLoad = 305,       // () -> 1; nothing further to prepare after a load
    kAppendDocument = 1502, // (id) -> 1 when its pages were appended to the current document
};

class PdfObject : public component::ServerObject {
public:
    bool Invoke(std::int32_t dispId, component::CallKind kind, std::span<const component::Value> args,
                component::Value& result) override {
        if (kind != component::CallKind::Method)
            return false;
        switch (dispId) {
        case kGetDocumentId:
            if (!args.empty())
                return false;
            result = std::int32_t{m_store.Current()};
            return true;
        case kAfterLoad:
            if (!args.empty())
                return false;
            result = std::int32_t{1};
            return true;
        case kLoadFromFile:
        case kSaveToFile: {
            const std::string* path = args.size() == 1 ? std::get_if<std::string>(&args[0]) : nullptr;
            if (!path)
                return false;
            // A path holding a NUL byte would name a different, shorter path to the system.
            const bool usable = !path->empty() && path->find('\0') == std::string::npos;
            bool ok = false;
            if (dispId == kLoadFromFile)
                ok = usable && m_store.Load(*path) != 0;
            else
                ok = usable && m_store.SaveCurrent(*path);
            result = std::int32_t{ok ? 1 : 0};
            return true;
        }
        case kSetCurrent:
        case kAppendDocument:
        case kFinishDocument: {
            const std::int32_t* id = args.size() == 1 ? std::get_if<std::int32_t>(&args[0]) : nullptr;
            if (!id)
                return false;
            bool ok = false;
            if (dispId == kSetCurrent)
                ok = m_store.SetCurrent(*id);
            else if (dispId == kAppendDocument)
                ok = m_store.AppendToCurrent(*id);
            else
                ok = m_store.Finish(*id);
            result = std::int32_t{ok ? 1 : 0};
            return true;
        }
        default:
            return false;
        }
    }

private:
    pdf::DocumentStore m_store;
};

std::unique_ptr<component::ServerObject> CreatePdfObject() {
    return std::make_unique<PdfObject>();
}

} // namespace

const component::ClassInfo& component::ModuleClass() {
    static const ClassInfo info{"iSED.QuickPDF", "{5B0E7C3A-92D4-4F61-A8B2-3C7D9E104F2B}",
                                "PDF documents: load, append, save", &CreatePdfObject};
    return info;
}
