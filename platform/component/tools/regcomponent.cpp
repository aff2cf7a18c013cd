// Registers or unregisters a component library in the ClassesRoot settings hive.
//
//   regcomponent LIB
//   regcomponent --unregister LIB
#include "component/Component.h"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    bool unregister = false;
    const char* library = nullptr;
    bool usage = false;
    for (int i = 1; i < argc; ++i) {
        // The option may stand before or after the library. A second plain argument or an unknown
        // dash option leads to the usage text, so a library whose name starts with a dash has to
        // be given with a folder, as in ./-name.
        if (std::strcmp(argv[i], "--unregister") == 0 || std::strcmp(argv[i], "-u") == 0)
            unregister = true;
        else if (argv[i][0] == '-' || library)
            usage = true;
        else
            library = argv[i];
    }
    if (usage || !library) {
        std::fprintf(stderr, "usage: regcomponent [--unregister] LIBRARY\n");
        return 2;
    }
    std::string error;
    const int result = unregister ? component::UnregisterLibrary(library, &error)
                                  : component::RegisterLibrary(library, &error);
    // Only negative results are failures. The exit code is 1 here, 2 for wrong usage and 0
    // otherwise.
    if (result < 0) {
        std::fprintf(stderr, "regcomponent: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s %s\n", unregister ? "Unregistered" : "Registered", library);
    return 0;
}
