/*
 * Builds the song-import screen and runs the import, which walks the library dataset supplied by a
 * subclass and appends to the catalogue dataset the songs whose ARQUIVO is not there yet. Importar
 * resets the counters, loads the library, reopens the catalogue, calls importarRegistros and sends
 * what is still pending. The loop handles window events as it runs, so m_importando guards against
 * a second start and against closing. The catalogue module comes from a creator function that must
 * be registered before DM() is first called.
 */
#include "ImportacaoMusicasPlayer.h"

#include "core/SeamRegistry.h"

#include "ui/CursorEspera.h"
#include "ui/MessageBoxes.h"
#include "ui/forms/TratamentoExcecao.h"
#include "ui/main/IntegracaoFactory.h"

#include "core/CustomDM.h"
#include "data/QueryDataSet.h"

#include "base/Exceptions.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

TFormImportacaoMusicasPlayer::TCriadorCatalogo &importacaoCriadorCatalogo()
{
    // A function-local static is built on first use, so the creator can be set or read during the
    // start-up of another source file, whatever the initialisation order.
    static TFormImportacaoMusicasPlayer::TCriadorCatalogo criador;
    return criador;
}

QLabel *importacaoContador(QWidget *pai, const char *nome)
{
    auto *label = new QLabel(QStringLiteral("0"), pai);
    label->setObjectName(QLatin1String(nome));
    return label;
}

} // namespace

TFormImportacaoMusicasBase::TFormImportacaoMusicasBase(QWidget *owner) : TFormBase(owner)
{
    auto *lo = new QVBoxLayout(this);
    AreaLayout = new QWidget(this);
    AreaLayout->setObjectName(QStringLiteral("AreaLayout"));
    BarraStatus = new QStatusBar(this);
    BarraStatus->setSizeGripEnabled(false);
    BarraProgresso = new QProgressBar(BarraStatus);
    BarraProgresso->setObjectName(QStringLiteral("BarraProgresso"));
    BarraProgresso->setValue(0);
    BarraStatus->addPermanentWidget(BarraProgresso, 1);
    lo->addWidget(AreaLayout, 1);
    lo->addWidget(BarraStatus);
}

TFormImportacaoMusicasPlayer::TFormImportacaoMusicasPlayer(QWidget *owner) : TFormImportacaoMusicasBase(owner)
{
    setObjectName(QStringLiteral("FormImportacaoMusicasPlayer"));
    setWindowTitle(QStringLiteral("Importação Músicas"));
    auto *lo = new QVBoxLayout(AreaLayout);
    LabelTexto = new QLabel(AreaLayout);
    LabelTexto->setObjectName(QStringLiteral("LabelTexto"));
    LabelTexto->setWordWrap(true);
    ActionImportar = new QAction(QStringLiteral("Importar"), this);
    ActionImportar->setObjectName(QStringLiteral("ActionImportar"));
    Acoes.append(ActionImportar);
    ButtonImportar = new QPushButton(ActionImportar->text(), AreaLayout);
    ButtonImportar->setObjectName(QStringLiteral("ButtonImportar"));
    connect(ButtonImportar, &QPushButton::clicked, ActionImportar, &QAction::trigger);
    // A QPushButton does not follow a QAction by itself; this copies the enabled state, so
    // disabling the action in Importar greys the button too.
    connect(ActionImportar, &QAction::changed, ButtonImportar,
            [this] { ButtonImportar->setEnabled(ActionImportar->isEnabled()); });
    connect(ActionImportar, &QAction::triggered, this, [this] { ExecutarNaTela([this] { Importar(); }); });

    auto *contadores = new QFormLayout;
    LabelCadastradas = importacaoContador(AreaLayout, "LabelCadastradas");
    LabelDisponiveis = importacaoContador(AreaLayout, "LabelDisponiveis");
    LabelImportadas = importacaoContador(AreaLayout, "LabelImportadas");
    LabelErros = importacaoContador(AreaLayout, "LabelErros");
    contadores->addRow(QStringLiteral("Cadastradas:"), LabelCadastradas);
    contadores->addRow(QStringLiteral("Disponíveis:"), LabelDisponiveis);
    contadores->addRow(QStringLiteral("Importadas:"), LabelImportadas);
    contadores->addRow(QStringLiteral("Erros:"), LabelErros);
    MemoLog = new QPlainTextEdit(AreaLayout);
    MemoLog->setObjectName(QStringLiteral("MemoLog"));
    MemoLog->setReadOnly(true);

    auto *topo = new QHBoxLayout;
    topo->addWidget(LabelTexto, 1);
    topo->addWidget(ButtonImportar);
    lo->addLayout(topo);
    lo->addLayout(contadores);
    lo->addWidget(MemoLog, 1);
}

// Defined here because the header only forward-declares TCustomDM, and unique_ptr needs the
// complete type to delete m_dm.
TFormImportacaoMusicasPlayer::~TFormImportacaoMusicasPlayer() = default;

// The music module registers its song data module.
static const TSeamDeclaration
    seamCriadorCatalogo(QStringLiteral("TFormImportacaoMusicasPlayer::DefinirCriadorCatalogo"),
                        [] { return bool(importacaoCriadorCatalogo()); }, {1});

TFormImportacaoMusicasPlayer::TCriadorCatalogo
TFormImportacaoMusicasPlayer::DefinirCriadorCatalogo(TCriadorCatalogo criador)
{
    // The previous creator is returned, so a caller can put it back later; a form that already
    // made its module keeps it.
    return std::exchange(importacaoCriadorCatalogo(), std::move(criador));
}

void TFormImportacaoMusicasPlayer::showEvent(QShowEvent *event)
{
    // The adapter is asked when shown, as its name may change with the company.
    LabelTexto->setText(
        QStringLiteral("Este processo cadastra as músicas encontradas no %1 que não estão no Orbenta Musical")
            .arg(GetIntegracaoFactory().NomeSistema()));
    TFormImportacaoMusicasBase::showEvent(event);
}

TCustomDM &TFormImportacaoMusicasPlayer::DM()
{
    if (!m_dm) {
        const auto &criador = importacaoCriadorCatalogo();
        if (!criador)
            throw EError(QStringLiteral("O catálogo de músicas não está disponível neste módulo."));
        // The form is passed as owner while m_dm holds the object too. If the creator makes it a
        // child of the form, it is still deleted once: m_dm is destroyed before the QObject base
        // deletes its children.
        m_dm = criador(this);
        ORBENTA_ASSERT(m_dm && m_dm->DataSet());
    }
    return *m_dm;
}

void TFormImportacaoMusicasPlayer::Log(const QString &texto)
{
    MemoLog->appendPlainText(texto);
}

void TFormImportacaoMusicasPlayer::mostrarContadores()
{
    LabelCadastradas->setText(QString::number(m_cadastradas));
    LabelDisponiveis->setText(QString::number(m_disponiveis));
    LabelImportadas->setText(QString::number(m_importadas));
    LabelErros->setText(QString::number(m_erros));
    // Each record handled adds to exactly one of these three counters, so the bar follows the
    // position in the library: 150 registered, 45 imported and 5 errors put it at 200.
    BarraProgresso->setValue(m_cadastradas + m_importadas + m_erros);
}

QString TFormImportacaoMusicasPlayer::LerCampo(const QString &fieldName)
{
    TDataSet *ds = DataSetPlayer();
    const QString texto = ds ? ds->FieldByName(fieldName).AsString().trimmed() : QString();
    return texto.isEmpty() ? ArquivoAtual() : texto;
}

void TFormImportacaoMusicasPlayer::AplicarCatalogo()
{
    if (DM().DataSet()->ChangeCount() > 0)
        DM().ApplyUpdates();
}

void TFormImportacaoMusicasPlayer::FinalizarImportacao()
{
    // Tests m_dm instead of calling DM(), which would create the module, or raise without a
    // creator, just to close it after a failed load.
    if (m_dm)
        m_dm->DataSet()->Close();
}

void TFormImportacaoMusicasPlayer::Importar()
{
    // importarRegistros processes events, so a second call can arrive while the first is still on
    // the stack.
    if (m_importando)
        return;
    m_importando = true;
    ActionImportar->setEnabled(false);
    m_cadastradas = m_disponiveis = m_importadas = m_erros = 0;
    mostrarContadores();
    struct TFim
    {
        TFormImportacaoMusicasPlayer *f;
        ~TFim()
        {
            // In every case, also when a step raised.
            try {
                f->FinalizarImportacao();
            } catch (const std::exception &e) {
                // A destructor is noexcept by default, so an exception leaving it would end the
                // program; it is handled here and the two lines below still run.
                TratarExcecaoDaTela(e);
            }
            f->ActionImportar->setEnabled(true);
            f->m_importando = false;
        }
    } fim{this};
    ExecutarComCursorEspera([this] {
        Log(QStringLiteral("Carregando músicas do %1...").arg(GetIntegracaoFactory().NomeSistema()));
        TDataSet *biblioteca = nullptr;
        // A library that fails to load ends the run with a line in the log; the return leaves only
        // the lambda, and fim still restores the screen.
        try {
            CarregarMusicasPlayer();
            biblioteca = DataSetPlayer();
            ORBENTA_ASSERT(biblioteca != nullptr);
        } catch (const EError &e) {
            Log(QStringLiteral("Erro: ") + e.message());
            return;
        } catch (const std::exception &e) {
            Log(QStringLiteral("Erro: ") + QString::fromLocal8Bit(e.what()));
            return;
        }
        m_disponiveis = biblioteca->RecordCount();
        mostrarContadores();

        Log(QStringLiteral("Carregando músicas do Orbenta Musical..."));
        TQueryDataSet &catalogo = *DM().DataSet();
        catalogo.Close();
        catalogo.Open();
        catalogo.SetIndexFieldNames(QStringLiteral("ARQUIVO"));

        // With a maximum of 0 a QProgressBar shows a busy animation, so an empty library gets 1.
        BarraProgresso->setMaximum(std::max(m_disponiveis, 1));
        Log(QStringLiteral("Importando músicas..."));
        importarRegistros(*biblioteca, catalogo);

        Log(QStringLiteral("Salvando..."));
        // Sends the rest after the last full batch: with 1230 new songs, 500 and 500 went during
        // the loop and 230 go here.
        AplicarCatalogo();
        Log(QStringLiteral("Concluído!"));
    });
}

void TFormImportacaoMusicasPlayer::importarRegistros(TDataSet &biblioteca, TDataSet &catalogo)
{
    biblioteca.First();
    while (!biblioteca.Eof()) {
        QCoreApplication::processEvents();
        if (catalogo.Locate(QStringLiteral("ARQUIVO"), TVariant(ArquivoAtual()))) {
            ++m_cadastradas;
        } else {
            try {
                catalogo.Append();
                PreencherMusica();
                catalogo.Post();
                ++m_importadas;
            } catch (const std::exception &) {
                // Counted, not shown; the record not posted is dropped and the import goes on.
                ++m_erros;
                // Cancel is only for a record still being inserted; if Append itself failed there
                // may be none to drop.
                if (catalogo.State() == TDataSetState::dsInsert)
                    catalogo.Cancel();
            }
        }
        mostrarContadores();
        // Also true at 0, and for each record that follows while the count stays at 500; the base
        // AplicarCatalogo then finds no changes and sends nothing.
        if (m_importadas % 500 == 0)
            AplicarCatalogo();
        biblioteca.Next();
    }
}

bool TFormImportacaoMusicasPlayer::FormCloseQuery()
{
    if (!m_importando)
        return true;
    MostrarAlerta(QStringLiteral("Aguarde o término da importação das músicas."));
    return false;
}

void TFormImportacaoMusicasPlayer::closeEvent(QCloseEvent *event)
{
    // The window's close button and direct callers of FormCloseQuery get the same answer; ignoring
    // the event keeps the window open.
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    TFormImportacaoMusicasBase::closeEvent(event);
}
