#pragma once

// The users and companies data modules of the administration: the registers behind the users
// and companies screens, on the server's "DSPUsuarios" and "dspEmpresas". Passwords are not
// among the fields: they never leave the server.
//
//   TDmUsuario dm;
//   dm.cdsUsuarios->Open();

#include "core/CustomDM.h"

class TDmUsuario : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmUsuario(QObject *owner = nullptr);

    TQueryDataSet *cdsUsuarios = nullptr;
};

class TDmEmpresa : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmEmpresa(QObject *owner = nullptr);

    TQueryDataSet *cdsEmpresas = nullptr;
};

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
