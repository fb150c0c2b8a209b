#pragma once

// The settings of the commercial screens' tests, registered as the program registers them:
// the core's and the session's, then what the commercial module's start declares for
// contracts, materials and the contract screens, kept in the server's table through the
// default provider. Whatever order the tests run in, a setting is always the program's kind.
//
//   ComercialRegistrarParametros(*servidor);   // in SetUp, after Entrar and the provider
//   ComercialLiberarParametros();              // in TearDown

#include "../ui/ServidorDeTeste.h"

#include "comercial/ClienteModulos.h"
#include "comercial/ContratoTelasModulos.h"
#include "comercial/ContratosModulo.h"
#include "comercial/MaterialForms.h"

#include "core/CoreSettings.h"
#include "core/DataSetParams.h"
#include "core/ParamManager.h"

#include <memory>

inline void ComercialRegistrarParametros(TServidorDeTeste &servidor)
{
    TParamManager &params = GetParamManager();
    if (!params.HasParam(QStringLiteral("EmpresaID"))) {
        RegisterCoreSettings(params);
        RegisterSessionSettings(params);
    }
    RegistrarDeclaracoes(params, DeclaracoesContratos());
    RegistrarTelasContratos();
    RegistrarMateriais();
    RegistrarLookupsClientes();
    params.CloseRemote();
    params.SetRemoteBackendFactory([] { return std::make_unique<TDataSetParams>(); });
    params.SetCompanyID(servidor.Empresa);
    params.Refresh();
}

inline void ComercialLiberarParametros()
{
    GetParamManager().CloseRemote();
}
