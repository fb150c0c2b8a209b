#pragma once

// TDireitosDM holds the rights data of the administration: the rights of the logged-in user
// (which every right check reads), the rights of a user group being edited, the user groups
// and the users of a group. Full access of the user is tested before any other check.
//
//   GetDireitosDM().cdsDireitosUsuario->ReOpen();           // after login
//   if (GetDireitosDM().DireitoExistente(empresaId, 19)) ...

#include "CustomDM.h"

class TDireitosDM : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDireitosDM(QObject *owner = nullptr);

    TQueryDataSet *cdsDireitosUsuario = nullptr;
    TQueryDataSet *cdsDireito = nullptr;
    TQueryDataSet *cdsGruposUsuario = nullptr;
    TQueryDataSet *cdsUsuario = nullptr;

    // (Re)open the rights or the users of the current group of cdsGruposUsuario.
    void AbrirConsultaDireitos();
    void AbrirConsultaUsuarios();

    bool AcessoTotal() const;
    // Full access, or the right in that company; with an empty company, in any company.
    bool DireitoExistente(const QString &CodigoEmpresa, int CodigoDireito) const;
    bool EmpresaExistente(const QString &CodigoEmpresa) const;

private:
    void abrirDoGrupo(TQueryDataSet &ds);
};

// The program's rights data module, made on first use.
TDireitosDM &GetDireitosDM();
