#pragma once

// The vignettes (jingles that open, close or separate the insertions of a break) and the
// fillers (materials that fill the time a network break leaves open) of a company, with the
// themes the fillers use. Rows are read and written in the session's company only; a filler's
// material must be available in that company. registerComercialArea registers them.

#include <vector>

class TProviderRegistry;
struct TMigration;

std::vector<TMigration> vinhetasCalhauMigrations();
// "DSPVinhetas", "dspCalhau" and "dspTemasCalhau" (the distinct themes of the fillers).
void registerVinhetasCalhauProviders(TProviderRegistry &registry);
