/*
 * Lets the user load a folder's songs into a grid, correct or tick them and import them. The data
 * module owns the rows; the grid is a copy rebuilt from them after each run, edit or marking, with
 * grid row r standing for row r of Linhas. Long work goes through ocupado on the interface thread,
 * and the module's progress hook processes pending events so that the window can repaint and
 * accept a cancel. Two flags guard this: m_ocupado marks a running job and m_preenchendo marks the
 * grid being filled by code.
 */
#include "ImportacaoPastaForm.h"

#include "ImportacaoPasta.h"
#include "MusicaDM.h"
#include "MusicaForms.h"

#include "integracao/DirectoryEdit.h"

#include "base/Exceptions.h"
#include "core/Analytics.h"
#include "core/ParamManager.h"
#include "core/TimeFormat.h"
#include "ui/MessageBoxes.h"
#include "ui/forms/TratamentoExcecao.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <set>

namespace {
// These values are the grid's column indices and must keep the order of the header labels and the
// column count given in the constructor.
enum TColunaImportacao { colImportar, colInterprete, colNome, colDuracao, colAno, colGenero, colArquivo, colErro };

QString importacaoParam(const QString &chave)
{
    TParamManager &p = GetParamManager();
    return p.HasParam(chave) ? p.GetParamValue(chave).toString() : QString();
}
} // namespace

TFormImportacaoMusicasPasta::TFormImportacaoMusicasPasta(QWidget *owner) : TFormImportacaoMusicasBase(owner)
{
    setObjectName(QStringLiteral("FormImportacaoMusicasPasta"));
    setWindowTitle(QStringLiteral("Importação de Músicas"));
    m_dm = new TDmImportacaoMusicasPasta(this);
    // The flag is handed over before events are processed, so a click made during step 5 is
    // delivered at step 6 and the loop stops before row 7. It is cleared once handed over.
    m_dm->OnLog = [this](const QString &mensagem, int posicao, bool &cancelar, int maximo) {
        cancelar = m_cancelar;
        m_cancelar = false;
        BarraStatus->showMessage(mensagem);
        // A maximum of 0 would turn the bar into a busy indicator, and QProgressBar ignores values
        // outside its range, hence both bounds.
        BarraProgresso->setMaximum(std::max(maximo, 1));
        BarraProgresso->setValue(std::min(posicao, std::max(maximo, 1)));
        QCoreApplication::processEvents();
    };

    auto *lo = new QVBoxLayout(AreaLayout);
    auto *linhaPasta = new QHBoxLayout;
    linhaPasta->addWidget(new QLabel(QStringLiteral("Pasta:"), AreaLayout));
    EditPasta = new TcxDirectoryEdit(AreaLayout);
    EditPasta->setObjectName(QStringLiteral("EditPasta"));
    EditPasta->SetPath(importacaoParam(QStringLiteral("CAMINHO_MUSICAS")));
    linhaPasta->addWidget(EditPasta, 1);
    const auto botao = [this, linhaPasta](const char *nome, const QString &texto) {
        auto *b = new QPushButton(texto, AreaLayout);
        b->setObjectName(QString::fromLatin1(nome));
        linhaPasta->addWidget(b);
        return b;
    };
    ButtonCarregar = botao("ButtonCarregar", QStringLiteral("Carregar"));
    ButtonImportar = botao("ButtonImportar", QStringLiteral("Importar"));
    ButtonCancelar = botao("ButtonCancelar", QStringLiteral("Cancelar"));
    ButtonCancelar->setToolTip(QStringLiteral("Cancelar Operação"));
    lo->addLayout(linhaPasta);
    CheckIgnorarTags = new QCheckBox(QStringLiteral("Ignorar TAGs dos arquivos."), AreaLayout);
    CheckIgnorarTags->setObjectName(QStringLiteral("CheckIgnorarTags"));
    lo->addWidget(CheckIgnorarTags);
    auto *texto =
        new QLabel(QStringLiteral("Você pode alterar as informações das músicas antes de importar. Aqui são mostradas "
                                  "apenas as músicas que ainda não estão em seu cadastro."),
                   AreaLayout);
    texto->setWordWrap(true);
    lo->addWidget(texto);
    Grade = new QTableWidget(0, 8, AreaLayout);
    Grade->setObjectName(QStringLiteral("Grade"));
    Grade->setHorizontalHeaderLabels({QStringLiteral("Importar"), QStringLiteral("Interprete"), QStringLiteral("Nome"),
                                      QStringLiteral("Duração"), QStringLiteral("Ano"), QStringLiteral("Gênero"),
                                      QStringLiteral("Arquivo"), QStringLiteral("Erro")});
    Grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grade->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Grade->horizontalHeader()->setStretchLastSection(true);
    Grade->verticalHeader()->setVisible(false);
    Grade->setContextMenuPolicy(Qt::ActionsContextMenu);
    ActionMarcarTodos = new QAction(QStringLiteral("Marcar Todos"), Grade);
    ActionDesmarcarTodos = new QAction(QStringLiteral("Desmarcar Todos"), Grade);
    Grade->addActions({ActionMarcarTodos, ActionDesmarcarTodos});
    Acoes << ActionMarcarTodos << ActionDesmarcarTodos;
    lo->addWidget(Grade, 1);
    LabelIgnorados = new QLabel(AreaLayout);
    LabelIgnorados->setObjectName(QStringLiteral("LabelIgnorados"));
    ListaIgnorados = new QPlainTextEdit(AreaLayout);
    ListaIgnorados->setObjectName(QStringLiteral("ListaIgnorados"));
    ListaIgnorados->setReadOnly(true);
    ListaIgnorados->setMaximumHeight(110);
    lo->addWidget(LabelIgnorados);
    lo->addWidget(ListaIgnorados);
    LabelIgnorados->hide();
    ListaIgnorados->hide();

    connect(EditPasta->Edit(), &QLineEdit::textChanged, this, [this] { pastaAlterada(); });
    connect(ButtonCarregar, &QPushButton::clicked, this, [this] { ExecutarNaTela([this] { Carregar(); }); });
    connect(ButtonImportar, &QPushButton::clicked, this, [this] { ExecutarNaTela([this] { Importar(); }); });
    connect(ButtonCancelar, &QPushButton::clicked, this, [this] { Cancelar(); });
    connect(ActionMarcarTodos, &QAction::triggered, this, [this] { marcar(true); });
    connect(ActionDesmarcarTodos, &QAction::triggered, this, [this] { marcar(false); });
    // This signal also fires when code sets an item, so linhaEditada has to check m_preenchendo.
    connect(Grade, &QTableWidget::cellChanged, this,
            [this](int r, int c) { ExecutarNaTela([=, this] { linhaEditada(r, c); }); });
    ButtonCancelar->setEnabled(false);
    ButtonImportar->setEnabled(false);
    // The saved path was set before textChanged was connected, so the load button's state is
    // worked out once by hand.
    pastaAlterada();
    resize(900, 520);
}

TFormImportacaoMusicasPasta::~TFormImportacaoMusicasPasta() = default;

// Does nothing during a run, because the edit's signal must not enable loading again;
// ajustarBotoes calls it once the run is over.
void TFormImportacaoMusicasPasta::pastaAlterada()
{
    if (m_ocupado)
        return;
    const QString pasta = EditPasta->Path().trimmed();
    ButtonCarregar->setEnabled(!pasta.isEmpty() && QFileInfo(pasta).isDir());
}

void TFormImportacaoMusicasPasta::ajustarBotoes()
{
    EditPasta->setEnabled(!m_ocupado);
    ButtonCancelar->setEnabled(m_ocupado);
    ButtonImportar->setEnabled(!m_ocupado && !m_dm->Linhas().empty());
    if (m_ocupado)
        ButtonCarregar->setEnabled(false);
    else
        pastaAlterada();
}

// Runs the work synchronously, so callers may capture locals by reference. The cancel flag is
// cleared first to keep an old click from stopping the new run. An exception passes through to the
// caller after the screen is restored.
void TFormImportacaoMusicasPasta::ocupado(const std::function<void()> &trabalho)
{
    m_ocupado = true;
    m_cancelar = false;
    ajustarBotoes();
    // Whatever the outcome, the grid shows the rows as they are now and the buttons come back.
    const auto fim = [this] {
        preencherGrade();
        m_ocupado = false;
        // Called after m_ocupado is cleared, since the buttons' states are derived from it.
        ajustarBotoes();
    };
    try {
        trabalho();
    } catch (...) {
        fim();
        throw;
    }
    fim();
}

// The tag choice is read at load time, so changing the check box later has no effect on rows
// already listed. If the load throws, mostrarIgnorados is not reached and the panel keeps its
// earlier content.
void TFormImportacaoMusicasPasta::Carregar()
{
    ocupado([this] {
        const QString pasta = EditPasta->Path().trimmed();
        GetParamManager().SetParamValue(QStringLiteral("CAMINHO_MUSICAS"), pasta);
        m_dm->FExtrairTAGs = !CheckIgnorarTags->isChecked();
        m_dm->CarregarMusicas(pasta);
    });
    mostrarIgnorados();
}

void TFormImportacaoMusicasPasta::mostrarIgnorados()
{
    const auto &ignorados = m_dm->Ignorados();
    QStringList linhas;
    for (const TArquivoIgnorado &i : ignorados)
        linhas << QFileInfo(i.Arquivo).fileName() + QStringLiteral(": ") + i.Motivo;
    ListaIgnorados->setPlainText(linhas.join(u'\n'));
    LabelIgnorados->setText(ignorados.size() == 1
                                ? QStringLiteral("1 arquivo da pasta não listado:")
                                : QStringLiteral("%1 arquivos da pasta não listados:").arg(ignorados.size()));
    LabelIgnorados->setVisible(!ignorados.empty());
    ListaIgnorados->setVisible(!ignorados.empty());
}

// Asks for confirmation, then for the values shared by all songs, and imports only if that second
// dialog is accepted. The result is shown after ocupado returns, when the grid already holds the
// remaining rows; a refused dialog or an exception shows no result.
void TFormImportacaoMusicasPasta::Importar()
{
    if (!Confirmar(QStringLiteral("Confirma importação?")))
        return;
    bool normal = false;
    ocupado([&] {
        // Declared before the dialog that receives its address, so it is destroyed after it.
        TMusicaParam param;
        TFormMusicaEdicaoMultipla edicao(this);
        edicao.ObterParamDaMusica(&param);
        if (edicao.exec() == mrOk) {
            m_dm->ImportarMusicas(&param, linhasSelecionadas());
            GetAnalytics().TrackEvent(QStringLiteral("Musical"), QStringLiteral("Músicas Importadas"));
            normal = true;
        }
    });
    if (normal)
        MostrarInformacao(m_dm->UltimaMensagem());
}

// Only raises a flag: the job stops when the hook next passes it on, and the row in progress is
// finished first.
void TFormImportacaoMusicasPasta::Cancelar()
{
    m_cancelar = true;
    ButtonCancelar->setEnabled(false);
    pastaAlterada();
    ButtonImportar->setEnabled(!m_dm->Linhas().empty());
}

// Events are processed during a run, so a close request can arrive in the middle of one. It is
// refused with a message raised inside ExecutarNaTela, the same route the buttons use for their
// errors.
bool TFormImportacaoMusicasPasta::FormCloseQuery()
{
    if (!m_ocupado)
        return true;
    ExecutarNaTela([] {
        throw EValidationError(QStringLiteral("Aguarde, o aplicativo está processando a importação de músicas!"));
    });
    return false;
}

void TFormImportacaoMusicasPasta::closeEvent(QCloseEvent *event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    TFormImportacaoMusicasBase::closeEvent(event);
}

// A selected row yields an index per cell, and the set reduces them to ascending row numbers.
// Fewer than two rows return an empty list, which the data module takes as all rows: one clicked
// row does not narrow an import, while rows 2 and 5 give {2, 5}.
std::vector<int> TFormImportacaoMusicasPasta::linhasSelecionadas() const
{
    std::set<int> linhas;
    for (const QModelIndex &i : Grade->selectionModel()->selectedIndexes())
        linhas.insert(i.row());
    if (linhas.size() < 2)
        return {};
    return {linhas.begin(), linhas.end()};
}

void TFormImportacaoMusicasPasta::marcar(bool valor)
{
    m_dm->MarcarDesmarcarTodos(valor, linhasSelecionadas());
    preencherGrade();
}

// Setting items emits cellChanged, and without the flag each cell would be written back as a user
// edit and start another fill. setItem deletes the item it replaces, so no item pointer may be
// kept across this call.
void TFormImportacaoMusicasPasta::preencherGrade()
{
    m_preenchendo = true;
    const auto &linhas = m_dm->Linhas();
    Grade->setRowCount(int(linhas.size()));
    for (int r = 0; r < int(linhas.size()); ++r) {
        const TLinhaImportacao &l = linhas[std::size_t(r)];
        auto *importar = new QTableWidgetItem;
        importar->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        importar->setCheckState(l.Importar ? Qt::Checked : Qt::Unchecked);
        Grade->setItem(r, colImportar, importar);
        const auto texto = [&](int coluna, const QString &valor, bool editavel) {
            auto *item = new QTableWidgetItem(valor);
            if (!editavel)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            Grade->setItem(r, coluna, item);
        };
        texto(colInterprete, l.Interprete, true);
        texto(colNome, l.Nome, true);
        texto(colDuracao, TTimeFormat::FramesToTimeCode(l.Duracao), true);
        texto(colAno, l.Ano, true);
        texto(colGenero, l.Genero, true);
        texto(colArquivo, QDir::toNativeSeparators(l.Arquivo), false);
        texto(colErro, l.Erro, false);
    }
    Grade->resizeColumnsToContents();
    m_preenchendo = false;
}

// Works on a copy of the row, changes the one field behind the edited column and lets AlterarLinha
// validate the whole. It relies on the grid not being sorted, since the row number is used
// directly as the index.
void TFormImportacaoMusicasPasta::linhaEditada(int row, int column)
{
    if (m_preenchendo || row < 0 || row >= int(m_dm->Linhas().size()))
        return;
    TLinhaImportacao l = m_dm->Linhas()[std::size_t(row)];
    const QTableWidgetItem *item = Grade->item(row, column);
    if (!item)
        return;
    switch (column) {
    case colImportar: l.Importar = item->checkState() == Qt::Checked; break;
    case colInterprete: l.Interprete = item->text(); break;
    case colNome: l.Nome = item->text(); break;
    // Text that is not a time code becomes 0 frames, which Validar reports as an invalid duration
    // instead of an error interrupting the edit.
    case colDuracao: try { l.Duracao = TTimeFormat::TimeCodeToFrames(item->text());
        } catch (const EError &) {
            l.Duracao = 0;
        }
        break;
    // The year and genre are cut here because AlterarLinha cuts only the performer and title.
    case colAno: l.Ano = item->text().left(4); break;
    case colGenero: l.Genero = item->text().left(30); break;
    default: return;
    }
    // The call may shorten a text and rewrite Erro, which sits in another cell than the edited
    // one, so the grid is filled again.
    m_dm->AlterarLinha(row, l);
    // An invalid row cannot stay ticked for import.
    preencherGrade();
}
