#pragma once

// Read-only questions of the commercial side that other screens ask: the materials a manual
// insertion may choose on a day, a client's overdue and protested receivables per company, and
// the sales per product of a period. registerComercialArea registers them as an area of their
// own ("comercial.consultas"), with the finance entries' protest flag they read.

#include <vector>

class TProviderRegistry;
struct TMigration;

std::vector<TMigration> comercialConsultasMigrations();
void registerComercialConsultasProviders(TProviderRegistry &registry);
