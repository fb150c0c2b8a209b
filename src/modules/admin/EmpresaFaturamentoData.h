#pragma once

// The billing links of a company, on the server's "dspEmpresaFaturamento". The users and the
// companies registers themselves are the core's TDmUsuario and TDmEmpresa.
//
//   TDmEmpresaFaturamento dm;
//   dm.cdsEmpresaFaturamento->Open();

#include "core/CustomDM.h"
#include "core/DmEmpresa.h"
#include "core/DmUsuario.h"

// The companies and receivable categories a company bills under (a detail of the companies).
class TDmEmpresaFaturamento : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmEmpresaFaturamento(QObject *owner = nullptr);

    TQueryDataSet *cdsEmpresaFaturamento = nullptr;

    static inline const QString MensagemCategoriaDuplicada =
        QStringLiteral("Esta categoria já está vinculada com a empresa selecionada!");
};
