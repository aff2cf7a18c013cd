// brevant-setup: the installation step of Brevant. Writes the preferences key with every
// value the program reads and registers the components that sit in the lib folder beside
// the installed programs. Values already present are kept, so running it again never undoes
// what the user changed; only Install_Dir, the path of the brevant program, is always renewed.
#include "shell/CBrevantApp.h"

#include "component/Component.h"
#include "settings/SettingsStore.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The folder of this program; the other programs are installed beside it.
fs::path ProgramFolder(const char* argv0) {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        self = fs::absolute(argv0, ec);
    return self.parent_path();
}

std::string DefaultSaveDir() {
    const char* home = std::getenv("HOME");
    fs::path base = home && *home ? fs::path(home) : fs::current_path();
    return (base / "Brevant Patents").string() + "/";
}

void Usage() {
    std::cout << "Usage: brevant-setup\n"
                 "Writes Brevant's preferences (keeping every value already set) and registers the\n"
                 "image conversion and PDF components found in the lib folder beside this program.\n";
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            Usage();
            return 0;
        }
        std::cerr << "brevant-setup: unknown argument " << arg << "\n";
        Usage();
        return 2;
    }

    const fs::path programs = ProgramFolder(argv[0]);
    settings::Key key;
    settings::Status status =
        settings::Key::Create(settings::Hive::CurrentUser, CBrevantApp::kPreferencesKey, key);
    if (status != settings::Status::Ok) {
        std::cerr << "brevant-setup: cannot create the preferences key: " << settings::Describe(status)
                  << "\n";
        return 1;
    }

    const std::vector<std::pair<const char*, std::string>> defaults = {
        {"Starting_Database", "0"},
        {"SD_U", "0"},
        {"S_U", "0"},
        {"V_U", "1"},
        {"SD_E", "0"},
        {"S_E", "0"},
        {"V_E", "1"},
        {"H_E", "1"},
        {"SD_D", "0"},
        {"V_D", "1"},
        {"H_D", "1"},
        {"SD_C", "0"},
        {"V_C", "1"},
        {"H_C", "1"},
        {"DL_C", "IMY"},
        {"DL_E", "IMY"},
        {"DL_U", "IMY"},
        {"DL_D", "IMY"},
        {"Version", "1.0"},
        {"Save_Dir", DefaultSaveDir()},
    };
    int written = 0;
    for (const auto& [name, value] : defaults) {
        std::string current;
        const settings::Status read = key.GetString(name, current);
        if (read == settings::Status::Ok)
            continue;
        if (read != settings::Status::NotFound) {
            std::cerr << "brevant-setup: cannot read " << name << ": " << settings::Describe(read) << "\n";
            return 1;
        }
        status = key.SetString(name, value);
        if (status != settings::Status::Ok) {
            std::cerr << "brevant-setup: cannot write " << name << ": " << settings::Describe(status) << "\n";
            return 1;
        }
        ++written;
    }
    // Install_Dir is where the program now lies, not a choice of the user's: the viewers start
    // Brevant from this full path of its executable, so every run writes it afresh.
    const std::string program = (programs / "brevant").string();
    status = key.SetString("Install_Dir", program);
    if (status != settings::Status::Ok) {
        std::cerr << "brevant-setup: cannot write Install_Dir: " << settings::Describe(status) << "\n";
        return 1;
    }

    std::cout << "Preferences: " << written << " value(s) written, " << defaults.size() - written
              << " kept, in " << settings::HiveFile(settings::Hive::CurrentUser).string() << "\n";

    // A missing component is not fatal: Brevant reports it at start and runs without it.
    const fs::path libs = (programs / ".." / "lib").lexically_normal();
    for (const char* name : {"libraskel50.so", "libpdfcomponent.so"}) {
        const fs::path library = libs / name;
        std::error_code ec;
        if (!fs::exists(library, ec)) {
            std::cerr << "brevant-setup: component " << library.string() << " not found; not registered\n";
            continue;
        }
        std::string error;
        if (component::RegisterLibrary(library, &error) != 0)
            std::cerr << "brevant-setup: cannot register " << library.string() << ": " << error << "\n";
        else
            std::cout << "Registered " << library.string() << "\n";
    }
    return 0;
}
