#pragma once

// The providers of the administration: the logged-in user's rights, the user groups, the
// rights of a group per company, the members of a group, the open sessions and the billing
// links of the companies. Groups and rights are read and written by administrators only:
// whoever may change them could give himself every right.
//
//   registerAdminProviders(registry);

#include <QString>

class TProviderRegistry;
struct TRowContext;
class TVariant;

void registerAdminProviders(TProviderRegistry &registry);

namespace AdminRules {

// Settings a plain user may not change through "dspParam": the invoice model and rates of a
// company are behind the administrator's unlock, and "UnidadesPorSegundo" only changes through
// the conversion of every stored time (ComercialService.AlterarUnidadesPorSegundo).
// Called by the settings provider before it writes a row; refuses with ServerFaults::refuse.
void checkSettingWrite(const TRowContext &ctx, const QString &name, const TVariant &newValue, const TVariant &oldValue,
                       bool insert);

inline const QString UnidadesPorSegundo = QStringLiteral("UnidadesPorSegundo");

} // namespace AdminRules
