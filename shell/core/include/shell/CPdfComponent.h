// Dispatch driver of the PDF component (ProgID "iSED.QuickPDF"): the calls the merges make.
// Every call on an empty driver (component not created) returns 0, which the merges treat
// as failure.
#pragma once

#include "component/Component.h"

#include <array>
#include <string>

class CPdfComponent {
public:
    static constexpr const char* kProgId = "iSED.QuickPDF";

    bool CreateDispatch(std::string* error = nullptr)
    {
        return component::Create(kProgId, m_object, error) == component::CreateStatus::Ok;
    }
    void ReleaseDispatch() { m_object.Release(); }
    bool IsCreated() const { return m_object.IsValid(); }

    int LoadPdfFile(const std::string& path) { return CallText(206, path); }
    int AfterLoad() { return CallNone(305); }
    int GetDocumentId() { return CallNone(203); }
    int SetCurrentDocument(int id) { return CallInt(204, id); }
    int AppendDocument(int id) { return CallInt(1502, id); }
    int SaveToPdfFile(const std::string& path) { return CallText(207, path); }
    int FinishDocument(int id) { return CallInt(212, id); }

    component::Object& Object() { return m_object; }

private:
    int CallNone(int dispId) { return m_object.CallInt(dispId, {}, 0); }
    int CallInt(int dispId, int value)
    {
        std::array<component::Value, 1> args{component::Value{std::int32_t{value}}};
        return m_object.CallInt(dispId, args, 0);
    }
    int CallText(int dispId, const std::string& text)
    {
        std::array<component::Value, 1> args{component::Value{text}};
        return m_object.CallInt(dispId, args, 0);
    }

    component::Object m_object;
};
