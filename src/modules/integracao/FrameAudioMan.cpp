/*
 * Edits the audio file of the current song and drives the recording request for it. SetDataModule
 * connects the frame to a module's data set; from then on mostrarArquivo copies the row into the
 * file edit and arquivoAlterado writes typed text back, with m_mostrando keeping the first from
 * triggering the second. The notes memo is bound to the data set directly. The buttons call the
 * module through musica(), and the recording actions finish with AtualizarAcoes, which derives
 * what is enabled from the row. Whether folders are kept is asked of the factory once, in the
 * constructor.
 */
#include "FrameAudioMan.h"

#include "audio/ArquivoPlayer.h"
#include "audio/MusicaAudio.h"
#include "ui/controles/FileNameEdit.h"
#include "ui/forms/DataBinding.h"
#include "ui/forms/DataSource.h"
#include "ui/forms/TratamentoExcecao.h"
#include "ui/main/IntegracaoFactory.h"

#include "core/ParamManager.h"
#include "data/DataSet.h"

#include "base/Exceptions.h"

#include <QAction>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Position of the last separator of either kind, or -1 without one. In "C:\audio/x.mp3" the
// backslash is at 2 and the slash at 8, so the result is 8. Callers add 1, which turns -1 into the
// start of the text.
qsizetype frameAudioUltimaBarra(const QString &caminho)
{
    return std::max(caminho.lastIndexOf(QLatin1Char('/')), caminho.lastIndexOf(QLatin1Char('\\')));
}

// The action must already have its object name, as the first six letters are cut from it:
// "ActionSolicitarGravacao" gives "ButtonSolicitarGravacao". The button then follows the action's
// enabled state on each change; its initial state is not copied, and the AtualizarAcoes call
// ending the constructor brings the two in step.
QPushButton *frameAudioBotao(QAction *acao, QWidget *pai)
{
    auto *b = new QPushButton(acao->text(), pai);
    b->setObjectName(QStringLiteral("Button") + acao->objectName().mid(6));
    QObject::connect(b, &QPushButton::clicked, acao, &QAction::trigger);
    QObject::connect(acao, &QAction::changed, b, [b, acao] { b->setEnabled(acao->isEnabled()); });
    return b;
}

} // namespace

TFrameAudioMan::TFrameAudioMan(QWidget *owner) : QWidget(owner), m_fonte(new TDataSource(this))
{
    setObjectName(QStringLiteral("FrameAudioMan"));
    const TIntegracaoFactory &adaptador = GetIntegracaoFactory();
    TParamManager &params = GetParamManager();
    m_armazenarCaminho = adaptador.ArmazenarCaminhoArquivos();

    auto *lo = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    lo->addLayout(form);
    LabelArquivo = new QLabel(adaptador.DisplayLabelCampoArquivo() + QLatin1Char(':'), this);
    EditArquivoAudio = new TcxFileNameEdit(this);
    EditArquivoAudio->setObjectName(QStringLiteral("EditArquivoAudio"));
    EditArquivoAudio->Botao()->setVisible(m_armazenarCaminho);
    // Without stored folders there is nothing to browse for, so the filter and the default folder
    // are left unset.
    if (m_armazenarCaminho) {
        QStringList padroes;
        // An extension is expected with its dot: ".mp3" becomes "*.mp3".
        for (const QString &ext : TArquivoPlayer::ExtensoesAudio())
            padroes << QLatin1Char('*') + ext;
        EditArquivoAudio->SetFiltro(QStringLiteral("Arquivos de mídia (%1)").arg(padroes.join(QLatin1Char(' '))));
        m_pastaInicial = params.GetParamValue(QStringLiteral("CAMINHO_MUSICAS")).toString();
    }
    ButtonReproduzir = new QToolButton(this);
    ButtonReproduzir->setObjectName(QStringLiteral("ButtonReproduzir"));
    ButtonReproduzir->setIcon(QIcon::fromTheme(QStringLiteral("media-playback-start")));
    ButtonReproduzir->setText(QStringLiteral("Reproduzir"));
    ButtonReproduzir->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ButtonReproduzir->setToolTip(QStringLiteral("Reproduzir"));
    ButtonGerarNome = new QToolButton(this);
    ButtonGerarNome->setObjectName(QStringLiteral("ButtonGerarNome"));
    ButtonGerarNome->setText(QStringLiteral("#"));
    ButtonGerarNome->setToolTip(QStringLiteral("Gerar nome para arquivo de mídia"));
    ButtonGerarNome->setStatusTip(QStringLiteral("Gera código para arquivo de áudio."));
    auto *linha = new QHBoxLayout;
    linha->addWidget(EditArquivoAudio, 1);
    linha->addWidget(ButtonGerarNome);
    linha->addWidget(ButtonReproduzir);
    form->addRow(LabelArquivo, linha);

    GrupoGravacao = new QGroupBox(QStringLiteral("Gravação"), this);
    GrupoGravacao->setObjectName(QStringLiteral("GrupoGravacao"));
    auto *gravacao = new QVBoxLayout(GrupoGravacao);
    ActionSolicitarGravacao = new QAction(QStringLiteral("Solicitar Gravação"), this);
    ActionSolicitarGravacao->setObjectName(QStringLiteral("ActionSolicitarGravacao"));
    ActionCancelarSolicitacao = new QAction(QStringLiteral("Cancelar Solicitação"), this);
    ActionCancelarSolicitacao->setObjectName(QStringLiteral("ActionCancelarSolicitacao"));
    auto *botoes = new QHBoxLayout;
    botoes->addWidget(frameAudioBotao(ActionSolicitarGravacao, GrupoGravacao));
    botoes->addWidget(frameAudioBotao(ActionCancelarSolicitacao, GrupoGravacao));
    botoes->addStretch();
    gravacao->addLayout(botoes);
    gravacao->addWidget(new QLabel(QStringLiteral("Instruções adicionais para o estúdio:"), GrupoGravacao));
    MemoObsGravacao = new QPlainTextEdit(GrupoGravacao);
    MemoObsGravacao->setObjectName(QStringLiteral("MemoObsGravacao"));
    MemoObsGravacao->setEnabled(false);
    gravacao->addWidget(MemoObsGravacao);
    lo->addWidget(GrupoGravacao);
    lo->addStretch();

    // The two are alternatives: with studio recording in use the group is shown and the name
    // generator hidden, otherwise the reverse.
    const bool utilizarGravacao = params.GetParamValue(QStringLiteral("UtilizarGravacao")).toBool();
    GrupoGravacao->setVisible(utilizarGravacao);
    ButtonGerarNome->setVisible(!utilizarGravacao);

    // Fires for text set by code as well as typed text, which is why arquivoAlterado checks
    // m_mostrando.
    connect(EditArquivoAudio, &TcxFileNameEdit::textChanged, this,
            [this](const QString &t) { ExecutarNaTela([&] { arquivoAlterado(t); }); });
    connect(ButtonReproduzir, &QToolButton::clicked, this,
            [this] { ExecutarNaTela([this] { musica().Reproduzir(); }); });
    // The suggestion is put in the edit with m_mostrando off, so it is stored in the row by the
    // same path as typed text.
    connect(ButtonGerarNome, &QToolButton::clicked, this,
            [this] { ExecutarNaTela([this] { EditArquivoAudio->SetText(musica().NomeSugerido()); }); });
    connect(ActionSolicitarGravacao, &QAction::triggered, this, [this] {
        ExecutarNaTela([this] {
            musica().SolicitarGravacaoMusica();
            // The memo is enabled here if the row now counts as requested; it has to happen before
            // setFocus, because a disabled widget does not take focus.
            AtualizarAcoes();
            MemoObsGravacao->setFocus();
        });
    });
    connect(ActionCancelarSolicitacao, &QAction::triggered, this, [this] {
        ExecutarNaTela([this] {
            musica().CancelarGravacaoMusica();
            AtualizarAcoes();
        });
    });
    AtualizarAcoes();
}

IMusicaAudio &TFrameAudioMan::musica() const
{
    // The handlers can fire before a module is set, the play button among them, so this raises an
    // error instead of following a null pointer.
    if (!m_musica)
        throw EError(QStringLiteral("Quadro de áudio sem módulo de músicas."));
    return *m_musica;
}

void TFrameAudioMan::SetDataModule(QObject *dataModule)
{
    m_dataModule = dataModule;
    // Null is accepted and leaves m_musica null, which disables the recording controls. An object
    // without the interface trips the assertion.
    m_musica = dynamic_cast<IMusicaAudio *>(dataModule);
    ORBENTA_ASSERT(!dataModule || m_musica);
    // Setting the same module again skips this part and so adds no second binding to the memo.
    if (m_musica && m_fonte->DataSet() != &m_musica->DataSetMusica()) {
        m_fonte->SetDataSet(&m_musica->DataSetMusica());
        new TMemoBinding(MemoObsGravacao, m_fonte, QStringLiteral("OBS_GRAVACAO"));
    }
    // The file edit is not bound to the data set: this is the only place that refreshes it, so
    // another row shows its file only after the module is set again.
    mostrarArquivo();
    AtualizarAcoes();
}

void TFrameAudioMan::mostrarArquivo()
{
    if (!m_musica)
        return;
    const TDataSet &ds = m_musica->DataSetMusica();
    QString texto = ds.FieldByName(QStringLiteral("ARQUIVO")).AsString();
    if (m_armazenarCaminho) {
        QString pasta = ds.FieldByName(QStringLiteral("CAMINHO")).AsString();
        // Adds a missing separator in the style the folder already uses: "C:\spots" gives
        // "C:\spots\a.mp3", while "/srv/spots" gives "/srv/spots/a.mp3". An empty folder adds
        // nothing, so the bare name is shown.
        if (!pasta.isEmpty() && !pasta.endsWith(QLatin1Char('/')) && !pasta.endsWith(QLatin1Char('\\')))
            pasta += pasta.contains(QLatin1Char('\\')) ? QLatin1Char('\\') : QLatin1Char('/');
        texto = pasta + texto;
    }
    if (texto == EditArquivoAudio->Text())
        return;
    // Without the flag, merely showing a song would write to its row and put the data set in edit
    // mode.
    m_mostrando = true;
    EditArquivoAudio->SetText(texto);
    m_mostrando = false;
}

void TFrameAudioMan::arquivoAlterado(const QString &texto)
{
    if (m_mostrando || !m_musica)
        return;
    TDataSet &ds = m_musica->DataSetMusica();
    // "C:\spots\a.mp3" splits into the name "a.mp3" and the folder "C:\spots\", with the separator
    // kept on the folder. If folders are not stored, the folder part is dropped.
    const qsizetype barra = frameAudioUltimaBarra(texto);
    const QString nome = texto.mid(barra + 1);
    // Only a browsing data set is switched to edit; one already being edited or inserted keeps its
    // state.
    if (ds.State() == TDataSetState::dsBrowse)
        ds.Edit();
    ds.FieldByName(QStringLiteral("ARQUIVO")).SetAsString(nome);
    if (m_armazenarCaminho) {
        QString pasta = barra >= 0 ? texto.left(barra + 1) : QString();
        // A name typed without a folder is stored under the default music folder.
        if (pasta.isEmpty())
            pasta = m_pastaInicial;
        ds.FieldByName(QStringLiteral("CAMINHO")).SetAsString(pasta);
    }
}

void TFrameAudioMan::AtualizarAcoes()
{
    // GRAVADA equal to "2" is what counts as requested. Active() is tested before the field is
    // read, and a missing module or closed data set counts as not requested.
    const bool solicitada =
        m_musica && m_musica->DataSetMusica().Active()
        && m_musica->DataSetMusica().FieldByName(QStringLiteral("GRAVADA")).AsString() == QStringLiteral("2");
    ActionSolicitarGravacao->setEnabled(m_musica && !solicitada);
    ActionCancelarSolicitacao->setEnabled(m_musica && solicitada);
    MemoObsGravacao->setEnabled(solicitada);
}
