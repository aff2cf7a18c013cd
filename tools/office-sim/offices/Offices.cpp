/*
 * Fills one simulator with the pages of the EPO, CIPO, DEPATIS and USPTO by calling each office's
 * registration function in turn.
 */
#include "Offices.h"

#include "officesim/CipoPages.h"
#include "officesim/DepatisPages.h"
#include "officesim/EpoPages.h"
#include "officesim/Simulator.h"
#include "officesim/UsptoPages.h"

void RegisterAllOffices(officesim::Simulator& sim) {
    // One line per office, for example: RegisterEpoOffice(sim);
    officesim::RegisterEpoOffice(sim);
    officesim::RegisterCipoOffice(sim);
    officesim::RegisterDepatisOffice(sim);
    officesim::RegisterUsptoOffice(sim);
}
