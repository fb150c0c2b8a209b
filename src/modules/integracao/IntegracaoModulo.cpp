#include "IntegracaoModulo.h"

#include "AdaptadoresTexto.h"
#include "AdaptadoresAccess.h"
#include "sagax/SagaxExportacao.h"

#include "FrameAudioMan.h"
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

#include <QCoreApplication>

namespace {

void integracaoRegistrar(TParamManager &m, const QString &nome, const QVariant &padrao, TParamSystemScope escopo,
                         TParamPersistenceScope onde)
{
    if (!m.HasParam(nome))
        m.RegisterParam(nome, padrao, escopo, onde);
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
