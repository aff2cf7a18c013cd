#include "raster/ImageLibrary.h"

namespace raster {

const char* StatusText(int) {
    return "error";
}

int allocimage(ImageDescriptor* /*image*/, int /*width*/, int /*height*/, int /*bits*/) {
    return kUnsupported;
}
int freeimage(ImageDescriptor* /*image*/) {
    return kUnsupported;
}
int zeroimage(int /*level*/, ImageDescriptor* /*image*/) {
    return kUnsupported;
}
int copyimage(const ImageDescriptor* /*source*/, ImageDescriptor* /*destination*/) {
    return kUnsupported;
}
int resize(const ImageDescriptor* /*source*/, ImageDescriptor* /*destination*/) {
    return kUnsupported;
}
int imageareatorect(const ImageDescriptor* /*image*/, Rect* /*rect*/) {
    return kUnsupported;
}
int tiffgetpageinfo(const std::filesystem::path& /*path*/, int* /*count*/, int* /*pages*/, int /*elements*/) {
    return kUnsupported;
}
int tiffinfopagebyindex(const std::filesystem::path& /*path*/, ImageInfo* /*info*/, int /*index*/) {
    return kUnsupported;
}
int tiffinfo(const std::filesystem::path& /*path*/, ImageInfo* /*info*/) {
    return kUnsupported;
}
int bmpinfo(const std::filesystem::path& /*path*/, ImageInfo* /*info*/) {
    return kUnsupported;
}
int jpeginfoex(const std::filesystem::path& /*path*/, ImageInfo* /*info*/) {
    return kUnsupported;
}
int pnginfo(const std::filesystem::path& /*path*/, ImageInfo* /*info*/) {
    return kUnsupported;
}
int pcxinfo(const std::filesystem::path& /*path*/, ImageInfo* /*info*/) {
    return kUnsupported;
}
int tgainfo(const std::filesystem::path& /*path*/, ImageInfo* /*info*/) {
    return kUnsupported;
}
int gifinfo(const std::filesystem::path& /*path*/, ImageInfo* /*info*/) {
    return kUnsupported;
}
int tiffgetxyresolutionpagebyindex(const std::filesystem::path& /*path*/, int* /*x*/, int* /*y*/,
                                   int* /*unit*/, int /*index*/) {
    return kUnsupported;
}
int pnggetxyresolution(const std::filesystem::path& /*path*/, int* /*x*/, int* /*y*/, int* /*unit*/) {
    return kUnsupported;
}
int loadtifpagebyindex(const std::filesystem::path& /*path*/, ImageDescriptor* /*image*/, int /*index*/) {
    return kUnsupported;
}
int loadtif(const std::filesystem::path& /*path*/, ImageDescriptor* /*image*/) {
    return kUnsupported;
}
int loadbmp(const std::filesystem::path& /*path*/, ImageDescriptor* /*image*/) {
    return kUnsupported;
}
int loadjpg(const std::filesystem::path& /*path*/, ImageDescriptor* /*image*/) {
    return kUnsupported;
}
int loadpng(const std::filesystem::path& /*path*/, ImageDescriptor* /*image*/) {
    return kUnsupported;
}
int loadpcx(const std::filesystem::path& /*path*/, ImageDescriptor* /*image*/) {
    return kUnsupported;
}
int loadtga(const std::filesystem::path& /*path*/, ImageDescriptor* /*image*/) {
    return kUnsupported;
}
int loadgif(const std::filesystem::path& /*path*/, ImageDescriptor* /*image*/) {
    return kUnsupported;
}
int flipimage(const ImageDescriptor* /*source*/, ImageDescriptor* /*destination*/) {
    return kUnsupported;
}
int mirrorimage(const ImageDescriptor* /*source*/, ImageDescriptor* /*destination*/) {
    return kUnsupported;
}
int negative(const ImageDescriptor* /*source*/, ImageDescriptor* /*destination*/) {
    return kUnsupported;
}
int colortogray(const ImageDescriptor* /*source*/, ImageDescriptor* /*destination*/) {
    return kUnsupported;
}
int rotate90(int /*direction*/, const ImageDescriptor* /*source*/, ImageDescriptor* /*destination*/) {
    return kUnsupported;
}
int rotate(double /*angle*/, const ImageDescriptor* /*source*/, ImageDescriptor* /*destination*/) {
    return kUnsupported;
}
int convert8bitto1bit(int /*method*/, const ImageDescriptor* /*source*/, ImageDescriptor* /*destination*/) {
    return kUnsupported;
}
int convert1bitto8bit(const ImageDescriptor* /*source*/, ImageDescriptor* /*destination*/) {
    return kUnsupported;
}
int convertrgbtopal(int /*colours*/, const ImageDescriptor* /*source*/, ImageDescriptor* /*destination*/) {
    return kUnsupported;
}
int convertpaltorgb(const ImageDescriptor* /*source*/, ImageDescriptor* /*destination*/) {
    return kUnsupported;
}
int tiffsetxyresolution(int /*x*/, int /*y*/, int /*unit*/) {
    return kUnsupported;
}
int jpegsetxyresolution(int /*x*/, int /*y*/, int /*unit*/) {
    return kUnsupported;
}
int pngsetxyresolution(int /*x*/, int /*y*/, int /*unit*/) {
    return kUnsupported;
}
int savetifpage(const std::filesystem::path& /*path*/, const ImageDescriptor* /*image*/, int /*code*/,
                int /*index*/) {
    return kUnsupported;
}
int savebmp(const std::filesystem::path& /*path*/, const ImageDescriptor* /*image*/, int /*value*/) {
    return kUnsupported;
}
int savejpg(const std::filesystem::path& /*path*/, const ImageDescriptor* /*image*/, int /*value*/) {
    return kUnsupported;
}
int savepng(const std::filesystem::path& /*path*/, const ImageDescriptor* /*image*/, int /*value*/) {
    return kUnsupported;
}
int savetga(const std::filesystem::path& /*path*/, const ImageDescriptor* /*image*/, int /*value*/) {
    return kUnsupported;
}
int savepcx(const std::filesystem::path& /*path*/, const ImageDescriptor* /*image*/) {
    return kUnsupported;
}
int savegif(const std::filesystem::path& /*path*/, const ImageDescriptor* /*image*/) {
    return kUnsupported;
}

} // namespace raster
