// office-sim: serves the simulated offices on 127.0.0.1 until it is stopped.
//
//   office-sim [--port N] [--bind ADDRESS] [--host-map-file FILE]
//
// Prints "port <N>" on its first line once it listens. With --host-map-file it writes one line
// per office host ("host 127.0.0.1:N") for the http layer's host map, so real-looking office
// host names reach it.
#include "Offices.h"
#include "officesim/Simulator.h"

#include <charconv>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

int Usage() {
    std::cerr << "usage: office-sim [--port N] [--bind ADDRESS] [--host-map-file FILE]\n";
    return 2;
}

bool WriteFileAtomically(const std::filesystem::path& target, const std::string& text) {
    const auto temp = std::filesystem::path(target.string() + ".tmp");
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!(out << text) || !out.flush())
            return false;
    }
    std::error_code error;
    std::filesystem::rename(temp, target, error);
    return !error;
}

} // namespace

int main(int argc, char** argv) {
    int port = 0;
    std::string bind = "127.0.0.1";
    std::string hostMapFile;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (i + 1 >= argc)
            return Usage();
        const std::string_view value = argv[++i];
        if (arg == "--port") {
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), port);
            if (error != std::errc() || end != value.data() + value.size() || port < 0 || port > 65535)
                return Usage();
        } else if (arg == "--bind") {
            bind = value;
        } else if (arg == "--host-map-file") {
            hostMapFile = value;
        } else {
            return Usage();
        }
    }

    // Stop cleanly on SIGINT and SIGTERM: block them here and wait for one below.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    officesim::Simulator sim;
    RegisterAllOffices(sim);
    if (!sim.Start(port, bind)) {
        std::cerr << "office-sim: cannot listen on " << bind << ":" << port << "\n";
        return 1;
    }
    if (!hostMapFile.empty() &&
        !WriteFileAtomically(hostMapFile, officesim::HostMapText(sim.Hosts(), sim.Port()))) {
        std::cerr << "office-sim: cannot write " << hostMapFile << "\n";
        return 1;
    }
    std::cout << "port " << sim.Port() << std::endl;

    int received = 0;
    sigwait(&signals, &received);
    sim.Stop();
    return 0;
}
