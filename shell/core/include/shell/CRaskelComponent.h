// Dispatch driver of the image conversion component (ProgID "Raskel50Vic.ClsRaskel50").
// RunRaskel on an empty driver (component not created) returns kNotCreated, a value the
// TIFF merge treats as failure.
#pragma once

#include "component/Component.h"

#include <array>
#include <string>

class CRaskelComponent {
public:
    static constexpr const char* kProgId = "Raskel50Vic.ClsRaskel50";
    static constexpr std::int32_t kRunRaskelDispId = 0x60030000;
    static constexpr std::int32_t kNotCreated = -1;

    bool CreateDispatch(std::string* error = nullptr)
    {
        return component::Create(kProgId, m_object, error) == component::CreateStatus::Ok;
    }
    void ReleaseDispatch() { m_object.Release(); }
    bool IsCreated() const { return m_object.IsValid(); }

    long RunRaskel(const std::string& parameters)
    {
        std::array<component::Value, 1> args{component::Value{parameters}};
        return m_object.CallInt(kRunRaskelDispId, args, kNotCreated);
    }

    component::Object& Object() { return m_object; }

private:
    component::Object m_object;
};
