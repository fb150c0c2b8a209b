#include "IntegracaoModulo.h"

#include "AdaptadoresTexto.h"
#include "AdaptadoresAccess.h"
#include "sagax/SagaxExportacao.h"

#include "FrameAudioMan.h"
#include "FrameConfigParametros.h"
#include "FrameIntegracaoConfig.h"
#include "FormExportacao.h"
#include "FormLogExportacao.h"
#include "m3u/M3UExportacao.h"
#include "automacao/OrbentaAutomacaoFactory.h"
#include "klaudio/KLAudio.h"
#include "playbox/PlayboxExportacao.h"
#include "playlist/PlaylistExportacao.h"
#include "audiovault/AudioVaultExportacao.h"

#include "comercial/CalhauData.h"
#include "comercial/VinhetaData.h"

#include "audio/BassHelper.h"
#include "playout/MapeamentoCaminhos.h"
#include "ui/main/IntegracaoFactory.h"

#include "core/LookupData.h"
#include "core/ParamManager.h"

#include <QApplication>
#include <QCoreApplication>

#include <memory>

namespace {

void integracaoRegistrar(TParamManager &m, const QString &nome, const QVariant &padrao, TParamSystemScope escopo,
                         TParamPersistenceScope onde)
{
    if (!m.HasParam(nome))
        m.RegisterParam(nome, padrao, escopo, onde);
}

// The names the settings screen gives the settings, for the messages about them: the station's
// own folders by the default page's labels, every other setting by its adapter's page, which
// names each setting it shows (built once here, never shown). Without widgets (a program with
// no window) the messages name the settings by their keys.
void integracaoRotulos()
{
    TMapeamentoCaminhos::DefinirRotulo(QStringLiteral("CAMINHO_EXPORTACAO"), QStringLiteral("Exportação Programação"));
    TMapeamentoCaminhos::DefinirRotulo(QStringLiteral("CAMINHO_COM"), QStringLiteral("Arquivos Comerciais"));
    TMapeamentoCaminhos::DefinirRotulo(QStringLiteral("CAMINHO_ITENS"), QStringLiteral("Arquivos Itens de Programas"));
    TMapeamentoCaminhos::DefinirRotulo(QStringLiteral("CAMINHO_MUSICAS"), QStringLiteral("Arquivos Músicas"));
    TMapeamentoCaminhos::DefinirRotulo(QStringLiteral("Quorvel_CaminhoExportacao"),
                                       QStringLiteral("Programação > Exportação Programação"));
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    TIntegracaoManager &manager = GetIntegracaoManager();
    for (int i = 0; i < manager.FactoryCount(); ++i) {
        const QMetaObject *cls = manager.GetFactory(i).FrameClassConfig();
        if (!cls || !cls->inherits(&TFrameConfigParametros::staticMetaObject))
            continue;
        std::unique_ptr<QObject> frame(cls->newInstance(Q_ARG(QWidget *, nullptr)));
    }
}

} // namespace

void RegistrarIntegracao()
{
    TIntegracaoManager &manager = GetIntegracaoManager();
    manager.DefinirFrameConfigPadrao(&TFrameIntegracaoConfig::staticMetaObject);
    manager.DefinirFrameAudioManPadrao([](QWidget *owner) { return new TFrameAudioMan(owner); });
    manager.DefinirFormExportacaoPadrao(&TFormExportacaoDialog::staticMetaObject);
    // The adapters this program carries.
    if (!manager.Localizar(TM3UFactory::IdM3U))
        manager.RegisterFactory(std::make_unique<TM3UFactory>());
    RegistrarPlaybox();
    RegistrarPlaylistDigital();
    RegistrarKLAudio();
    RegistrarAdaptadoresTexto();
    RegistrarOrbentaAutomacao();
    RegistrarAudioVault();
    RegistrarSagax();
    RegistrarAdaptadoresAccess();
    RegistrarTelaLogExportacao();
    integracaoRotulos();
    // The vignettes and fillers the schedules and their screens look up, in every module.
    GetLookup().Registrar(TDmVinheta::staticMetaObject);
    GetLookup().Registrar(TDmCalhau::staticMetaObject);
    TParamManager &m = GetParamManager();
    integracaoRegistrar(m, QStringLiteral("MusicaGravadaPedidoMusical"), false, ssCompany, psRemote);
    integracaoRegistrar(m, QStringLiteral("MusicasSeparadasOuvintes"), false, ssCompany, psRemote);
    integracaoRegistrar(m, QStringLiteral("DispositivoAudio"), -1, ssGlobal, psLocal);
    integracaoRegistrar(m, QStringLiteral("ProgramarCalhauAutomaticamente"), false, ssCompany, psRemote);
    TMapeamentoCaminhos::Registrar(m);
    bool ok = false;
    const int dispositivo = m.GetParamValue(QStringLiteral("DispositivoAudio")).toInt(&ok);
    TBassHelper::UsarDispositivo(ok ? dispositivo : -1);
    // At the end of the program the recording devices are freed (once, however often this runs).
    static const bool finalizacao = [] {
        qAddPostRoutine(&TBassHelper::Finalizar);
        return true;
    }();
    Q_UNUSED(finalizacao);
}
