#pragma once

// The finance tests' fixture: the real server in the same process with the commercial and
// finance areas, logged in as the administrator (full access on the server), the settings kept
// in the server's table, and the client's rights answered by the case (`direitos`: the codes
// the user holds in the company; empty set and `todos` true: every right).
//
//   direitos = {16};  todos = false;   // the user holds only right 16

#include "../ui/ServidorDeTeste.h"

#include "comercial/ComercialArea.h"
#include "financeiro/FinanceiroParametros.h"

#include "core/Autorizacao.h"
#include "core/CoreSettings.h"
#include "core/DataSetParams.h"
#include "core/LookupData.h"
#include "core/ModuloAtual.h"
#include "core/ParamManager.h"

#include "base/Exceptions.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSet>

#include <functional>
#include <memory>

inline QString finMensagem(const std::function<void()> &f)
{
    try {
        f();
        return QString();
    } catch (const EError &e) {
        return e.message();
    }
}

inline void finDefinirModulo(const char *palavra)
{
    const auto m = EscolherModulo({QStringLiteral("orbenta"), QStringLiteral("-") + QString::fromLatin1(palavra)});
    ASSERT_TRUE(m.has_value());
    DefinirModuloAtual(*m);
}

class FinanceiroFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { registerComercialArea(); }
    void SetUp() override
    {
        servidor = std::make_unique<TServidorDeTeste>();
        servidor->Entrar();
        TCustomDM::SetDefaultProvider(&servidor->Provider());
        TParamManager &params = GetParamManager();
        if (!params.HasParam(QStringLiteral("EmpresaID"))) {
            RegisterCoreSettings(params);
            RegisterSessionSettings(params);
        }
        RegistrarParametrosFinanceiro(params);
        params.CloseRemote();
        params.SetRemoteBackendFactory([] { return std::make_unique<TDataSetParams>(); });
        params.SetCompanyID(servidor->Empresa);
        params.Refresh();
        GetAutorizacao().SetFullAccess([this] { return todos; });
        GetAutorizacao().SetVerificador(
            [this](const QString &id, const QString &) { return todos || direitos.contains(id.toInt()); });
        finDefinirModulo("financeiro");
    }
    void TearDown() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The shared lookups read through this case's server.
        GetLookup().LiberarInstancias();
        GetAutorizacao().SetVerificador({});
        GetAutorizacao().SetFullAccess({});
        GetParamManager().CloseRemote();
        TCustomDM::SetDefaultProvider(nullptr);
        GetParamManager().SetCompanyID(QString());
    }

    static TField &f(TDataSet &ds, const char *nome) { return ds.FieldByName(QString::fromLatin1(nome)); }

    std::unique_ptr<TServidorDeTeste> servidor;
    QSet<int> direitos;
    bool todos = true;
};
