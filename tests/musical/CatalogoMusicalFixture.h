#pragma once

// The music tests' fixture: the in-process server with the music area, a user "lia" of the
// music module without the catalogue right, the settings on the server, the catalogue's
// lookups as the program registers them, and a data road that records what each read sent.

#include "../ui/ModalDriver.h"
#include "../ui/ServidorDeTeste.h"
#include "../ui/GravarDeTeste.h"

#include "musical/BuscaMusica.h"
#include "musical/DmCadastrosMusica.h"
#include "musical/MusicaDM.h"
#include "musical/MusicaFiltros.h"
#include "musical/MusicalServidor.h"
#include "musical/MusicalArea.h"
#include "musical/ConfigMusical.h"
#include "comercial/ComercialArea.h"

#include "core/Abort.h"
#include "core/CoreSettings.h"
#include "core/DataSetParams.h"
#include "core/DmEmpresa.h"
#include "core/LookupData.h"
#include "core/ModuloAtual.h"
#include "core/ParamManager.h"
#include "core/TimeFormat.h"

#include "base/Exceptions.h"
#include "base/Guid.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QAbstractButton>
#include <QMessageBox>

inline TServidorDeTeste *g_catalogoServidor = nullptr;

// The data road of the test's server, keeping what each read sent.
class TCatalogoProvedorGravador : public IDataSetProvider
{
public:
    QByteArray GetRecords(const QString &provider, const TParams &params, const QString &ownerData) override
    {
        leituras.push_back({provider, params, ownerData});
        return g_catalogoServidor->Provider().GetRecords(provider, params, ownerData);
    }
    std::vector<TProviderUpdateResult> ApplyDeltas(const std::vector<TProviderDelta> &deltas, int maxErrors) override
    {
        if (linkPerdido)
            throw EExpectedError(QStringLiteral("Conexão com o servidor perdida."));
        return g_catalogoServidor->Provider().ApplyDeltas(deltas, maxErrors);
    }
    // The link to the server is gone: saves fail as a dropped connection does.
    bool linkPerdido = false;
    struct TLeitura
    {
        QString provider;
        TParams params;
        QString ownerData;
    };
    std::vector<TLeitura> leituras;
};

class CatalogoMusical : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { registerMusicalArea(); }

    void SetUp() override
    {
        servidor = std::make_unique<TServidorDeTeste>();
        g_catalogoServidor = servidor.get();
        servidor->CriarUsuario(QStringLiteral("lia"), QStringLiteral("l1a"), {1, 2});
        servidor->Entrar();
        TCustomDM::SetDefaultProvider(&gravador);
        TMusicalServidor::SetCanal([this] {
            return TMusicalServidor::TCanal{&servidor->Mensagem(), &servidor->Canal()};
        });
        DefinirModuloAtual(*EscolherModulo({QStringLiteral("orbenta"), QStringLiteral("-musical")}));
        TParamManager &params = GetParamManager();
        params.SetAppDataRoot(dir.path(), QStringLiteral("musical"));
        if (!params.HasParam(QStringLiteral("EmpresaID"))) {
            RegisterCoreSettings(params);
            RegisterSessionSettings(params);
        }
        RegistrarDeclaracoes(params, DeclaracoesCatalogoMusical());
        params.CloseRemote();
        params.SetRemoteBackendFactory(
            [] { return std::make_unique<TDataSetParams>(&g_catalogoServidor->Provider()); });
        params.SetCompanyID(servidor->Empresa);
        RegistrarLookupsMusical();
        TTimeFormat::DefinirUnidadesPorSegundo(30);
    }
    void TearDown() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        GetLookup().Clear();
        LiberarDmEmpresa();
        GetParamManager().CloseRemote();
        GetParamManager().SetCompanyID(QString());
        TMusicalServidor::SetCanal({});
        TCustomDM::SetDefaultProvider(nullptr);
        TTimeFormat::DefinirUnidadesPorSegundo(1);
        g_catalogoServidor = nullptr;
    }

    QString novoRegistro(TQueryDataSet &ds, const char *campo, const QString &texto)
    {
        if (!ds.Active())
            ds.Open();
        ds.Append();
        ds.FieldByName(QString::fromLatin1(campo)).SetAsString(texto);
        ds.Post();
        return ds.FieldByName(ds.PKField()->FieldName()).AsString();
    }
    QString novaMusica(TMusicaDM &dm, const QString &interprete, const QString &nome)
    {
        if (!dm.cdsMusica->Active())
            dm.cdsMusica->OpenEmpty();
        dm.cdsMusica->Append();
        dm.cdsMusica->FieldByName(QStringLiteral("INTERPRETE")).SetAsString(interprete);
        dm.cdsMusica->FieldByName(QStringLiteral("NOME")).SetAsString(nome);
        dm.cdsMusica->Post();
        return dm.cdsMusica->FieldByName(QStringLiteral("CODIGO")).AsString();
    }
    QStringList nomes(TQueryDataSet &ds)
    {
        QStringList out;
        for (int i = 0; i < ds.RecordCount(); ++i)
            out << ds.ValueAt(i, ds.FieldByName(QStringLiteral("NOME"))).toString();
        out.sort();
        return out;
    }

    QTemporaryDir dir;
    std::unique_ptr<TServidorDeTeste> servidor;
    TCatalogoProvedorGravador gravador;
};

// The day's schedule on the server: the program items and breaks of the commercial area are
// read as the server has them, the music settings are declared, and the model of the week is
// sown by the test with semearModeloSemana.
class CatalogoMusicalDia : public CatalogoMusical
{
protected:
    static void SetUpTestSuite()
    {
        registerMusicalArea();
        registerComercialArea();
    }
    void SetUp() override
    {
        CatalogoMusical::SetUp();
        RegistrarDeclaracoes(GetParamManager(), DeclaracoesConfigMusical());
    }
    // The server's model "Semana" of 24 hours of `espacos` song slots of the profile "Pop", named
    // for every weekday (the parameters "ModeloMusical<day>").
    void semearModeloSemana(const QString &modelo, const QString &perfil, int espacos)
    {
        const QString empresa = servidor->Empresa;
        servidor->Executar(
            QStringLiteral("INSERT INTO MODELOS (CODIGO, EMPRESA_ID, DESCRICAO) VALUES (?, ?, 'Semana')"),
            {modelo, empresa});
        servidor->Executar(
            QStringLiteral("INSERT INTO PERFIS_MUSICAIS (CODIGO, EMPRESA_ID, DESCRICAO) VALUES (?, ?, 'Pop')"),
            {perfil, empresa});
        for (int h = 0; h < 24; ++h)
            for (int p = 1; p <= espacos; ++p)
                servidor->Executar(QStringLiteral("INSERT INTO ITENS_MODELO (ID, CODIGOMODELO, HORA, POSICAO, CODIGO, "
                                                  "PERFIL_ID) VALUES (?, ?, ?, ?, 'U', ?)"),
                                   {Guid::create(), modelo, h, p, perfil});
        for (const char *dia : {"Domingo", "Segunda", "Terca", "Quarta", "Quinta", "Sexta", "Sabado"})
            GetParamManager().SetParamValue(QStringLiteral("ModeloMusical") + QLatin1String(dia), modelo);
    }
};
