// What every USPTO test with the simulated servers sets up and takes down.
#pragma once

#include "officesim/Simulator.h"
#include "officesim/UsptoPages.h"

#include <filesystem>
#include <string>

// Starts `server` with `pages`, sends the office host names to it, makes a fresh folder for the
// test (with save/ and settings/, the settings root pointed at the latter) and creates the image
// conversion component. A failed step fails the test (check HasFatalFailure after it).
void StartUsptoEnvironment(officesim::UsptoPages& pages, officesim::Simulator& server,
                           const std::string& prefix, std::filesystem::path& root);
// Releases the stalls, stops the server, clears the desktop's message sink and event pump,
// releases the component and removes the folder.
void StopUsptoEnvironment(officesim::UsptoPages& pages, officesim::Simulator& server,
                          const std::filesystem::path& root);
