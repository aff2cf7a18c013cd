// Creates the conversion component by its ProgID, runs each argument as one parameter string and
// prints each result on its own line.
#include "component/Component.h"

#include <array>
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    component::Object object;
    std::string error;
    if (component::Create("Raskel50Vic.ClsRaskel50", object, &error) != component::CreateStatus::Ok) {
        std::fprintf(stderr, "raskel-run: %s\n", error.c_str());
        return 2;
    }
    constexpr std::int32_t kRunRaskel = 0x60030000;
    constexpr std::int32_t kFailed = -1;
    for (int i = 1; i < argc; ++i) {
        std::array<component::Value, 1> args{component::Value{std::string(argv[i])}};
        std::printf("%d\n", static_cast<int>(object.CallInt(kRunRaskel, args, kFailed)));
    }
    return 0;
}
