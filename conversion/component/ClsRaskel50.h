// The creatable class of the conversion component: 22 string properties and RunRaskel.
#pragma once

#include "component/ComponentServer.h"

#include <array>
#include <cstdint>
#include <string>

class ClsRaskel50 : public component::ServerObject {
public:
    static constexpr std::int32_t kFirstPropertyDispId = 0x40030000;
    static constexpr std::int32_t kRunRaskelDispId = 0x60030000;
    static constexpr int kPropertyCount = 22;

    // Runs the conversion on `Paramvar`, or, when it holds nothing but blanks, on a string built
    // from the non-empty properties. Pumps the caller's pending events afterwards.
    std::int32_t RunRaskel(const std::string& Paramvar);

    // The string the properties stand for ("in=a.tif;out=b.tif;"); empty when all are empty.
    std::string ParametersFromProperties() const;

    bool Invoke(std::int32_t dispId, component::CallKind kind, std::span<const component::Value> args,
                component::Value& result) override;

private:
    // In dispatch id order: File_In, File_Out, Format_Out, Format_Colors, SaveMethod, Size_Image,
    // Size_Canvas, XYresolution, Image_Move, Image_Crop, Image_Rotate, Image_Flip, Image_Mirror,
    // Image_Invert, Text_Annotation, Text_Font, Text_MultiText, WatermarkImage, Page_FirstOnly,
    // Page_Range, TestMode, DitherMethod.
    std::array<std::string, kPropertyCount> m_properties;
};
