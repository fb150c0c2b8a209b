/*
 * Connects the Orbenta Automação playout system to the integration manager and imports songs from
 * its audio library. The factory hands out a new object on each call for the player, export, audio
 * frame, log import and file validator, while forms and the settings frame are given as
 * meta-objects. The song import form owns one TDmArquivo, whose dataset serves as the source:
 * loading points its connection at the library and fills the dataset by category, each record is
 * then copied into the catalogue, and finishing closes the connection.
 */
#include "OrbentaAutomacaoFactory.h"

#include "ArquivoDM.h"
#include "FormAutomacaoLogCon.h"
#include "FrameOrbentaAutomacaoAudioMan.h"
#include "FrameOrbentaAutomacaoConfig.h"
#include "OrbentaAutomacaoExportacao.h"
#include "OrbentaAutomacaoImportaIrradiacao.h"
#include "OrbentaAutomacaoPlayer.h"
#include "ServidorAutomacao.h"

#include "playout/ValidadorArquivo.h"

#include "core/CustomDM.h"
#include "core/Logging.h"
#include "core/ParamManager.h"

#include <QFormLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>

std::unique_ptr<TArquivoPlayer> TOrbentaAutomacaoFactory::CriarArquivoPlayer() const
{
    return std::make_unique<TOrbentaAutomacaoArquivoPlayer>();
}

TRadioExp *TOrbentaAutomacaoFactory::CriarExportacao(QObject *owner) const
{
    return new TOrbentaAutomacaoExportacao(owner);
}

QWidget *TOrbentaAutomacaoFactory::CriarFrameAudioMan(QWidget *owner) const
{
    return new TFrameOrbentaAutomacaoAudioMan(owner);
}

std::unique_ptr<IImportadorIrradiacao> TOrbentaAutomacaoFactory::CriarImportaIrradiacao() const
{
    return std::make_unique<TOrbentaAutomacaoImportaIrradiacao>();
}

std::unique_ptr<TValidadorArquivo> TOrbentaAutomacaoFactory::CriarValidadorArquivo() const
{
    auto v = std::make_unique<TValidadorArquivo>();
    // These are the characters Windows refuses in file names; the C++ escapes stand for one
    // backslash and one double quote.
    v->CaracteresNaoPermitidos = QStringLiteral("\\/:*?\"<>|");
    return v;
}

const QMetaObject *TOrbentaAutomacaoFactory::FormClassImportacaoMusica() const
{
    // The form is handed over as a type, not an instance; building it through QMetaObject depends
    // on its constructor staying Q_INVOKABLE with a QWidget parent.
    return &TFormOrbentaAutomacaoImportacaoMusicas::staticMetaObject;
}

const QMetaObject *TOrbentaAutomacaoFactory::FormClassAutomacaoLogCon() const
{
    return &TFormAutomacaoLogCon::staticMetaObject;
}

const QMetaObject *TOrbentaAutomacaoFactory::FrameClassConfig() const
{
    return &TFrameOrbentaAutomacaoConfig::staticMetaObject;
}

// --- song import ----------------------------------------------------------------------------

TFormOrbentaAutomacaoImportacaoMusicas::TFormOrbentaAutomacaoImportacaoMusicas(QWidget *owner)
    : TFormImportacaoMusicasPlayer(owner), m_dm(std::make_unique<TDmArquivo>())
{
    setObjectName(QStringLiteral("FormOrbentaAutomacaoImportacaoMusicas"));
    setWindowTitle(QStringLiteral("Importação de Músicas"));
    EditCategoria = new QLineEdit(QStringLiteral("Músicas"), AreaLayout);
    EditCategoria->setObjectName(QStringLiteral("EditCategoria"));
    auto *linha = new QFormLayout;
    linha->addRow(QStringLiteral("Informe a categoria:"), EditCategoria);
    // insertLayout exists only on box layouts, hence the cast; index 1 puts the category row right
    // after the layout's first item.
    if (auto *lo = qobject_cast<QBoxLayout *>(AreaLayout->layout()))
        lo->insertLayout(1, linha);
}

TFormOrbentaAutomacaoImportacaoMusicas::~TFormOrbentaAutomacaoImportacaoMusicas() = default;

QString TFormOrbentaAutomacaoImportacaoMusicas::ArquivoAtual()
{
    return m_dm->cdsArquivo.FieldByName(QStringLiteral("CODIGO")).AsString();
}

TDataSet *TFormOrbentaAutomacaoImportacaoMusicas::DataSetPlayer()
{
    return &m_dm->cdsArquivo;
}

void TFormOrbentaAutomacaoImportacaoMusicas::CarregarMusicasPlayer()
{
    // The connection has to be configured before the library is queried. The category is read from
    // the edit at this moment, so what the user typed before loading is what counts.
    TServidoresAutomacao::ConfigurarConexaoBibliotecaAudio(m_dm->Conexao());
    m_dm->CarregarBiblioteca(QString(), EditCategoria->text(), 1000000);
    TLog::Instance().LogMessage(QStringLiteral("Importação de Músicas - %1 registros na biblioteca")
                                    .arg(m_dm->cdsArquivo.Active() ? m_dm->cdsArquivo.RecordCount() : 0));
}

void TFormOrbentaAutomacaoImportacaoMusicas::PreencherMusica()
{
    TDataSet &c = *DM().DataSet();
    // The catalogue's ARQUIVO receives the library code, not a path, the same value the player
    // later looks up as CODIGO.
    c.FieldByName(QStringLiteral("ARQUIVO")).SetAsString(ArquivoAtual());
    c.FieldByName(QStringLiteral("INTERPRETE")).SetAsString(LerCampo(QStringLiteral("ARTISTA_CLIENTE")));
    c.FieldByName(QStringLiteral("NOME")).SetAsString(LerCampo(QStringLiteral("TITULO")));
    // DURACAO is in milliseconds in the library, while the catalogue keeps TEMPO in frames, so it
    // must be converted here.
    c.FieldByName(QStringLiteral("TEMPO"))
        .SetAsInteger(
            OrbentaAutomacaoTempo::MsParaFrames(m_dm->cdsArquivo.FieldByName(QStringLiteral("DURACAO")).AsInteger()));
}

void TFormOrbentaAutomacaoImportacaoMusicas::FinalizarImportacao()
{
    m_dm->Conexao().Fechar();
    TFormImportacaoMusicasPlayer::FinalizarImportacao();
}

void RegistrarOrbentaAutomacao()
{
    // The settings are registered on every call; only the factory is guarded, by its ID, so a
    // repeated call does not add a second one.
    OrbentaAutomacaoParametros::Registrar(GetParamManager());
    TIntegracaoManager &manager = GetIntegracaoManager();
    if (!manager.Localizar(TOrbentaAutomacaoFactory::IdOrbentaAutomacao))
        manager.RegisterFactory(std::make_unique<TOrbentaAutomacaoFactory>());
}
