// Every office's pages of the simulator.
#pragma once

namespace officesim {
class Simulator;
}

// Adds the routes and host names of every office to `sim`. Each office module contributes one
// registration function, called from here.
void RegisterAllOffices(officesim::Simulator& sim);
