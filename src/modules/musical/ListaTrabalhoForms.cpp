/*
 * Edits a work list with its songs, and one song of the list in a second form. Both forms share
 * one TListaTrabalhoDM: the grid shows cdsMusicasLista, and the song form edits the current row of
 * that same data set. Adding and editing put the row in insert or edit state, run the song form,
 * then post and apply the row if it was accepted or cancel it if not. Choosing a song and running
 * the dialog are function members, so a caller can replace them.
 */
#include "ListaTrabalhoForms.h"

#include "ListaTrabalhoDM.h"
#include "MusicaDM.h"
#include "MusicaForms.h"
#include "MusicalModulos.h"

#include "ui/MessageBoxes.h"
#include "ui/controles/EditData.h"
#include "ui/forms/DataBinding.h"
#include "ui/forms/EntityModule.h"
#include "ui/forms/TratamentoExcecao.h"
#include "ui/grid/GridView.h"
#include "ui/grid/PrintControl.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolBar>

TFormListaTrabalhoMan::TFormListaTrabalhoMan(QWidget *owner, bool destruirAoFechar)
    : TFormBaseEditDx(owner, destruirAoFechar)
{
    setObjectName(QStringLiteral("TFormListaTrabalhoMan"));
    setWindowTitle(QStringLiteral("Lista de Trabalho"));
    EditNome = new QLineEdit(cxTabSheetDetalhes);
    EditNome->setObjectName(QStringLiteral("EditNome"));
    LayoutDetalhes->addRow(QStringLiteral("Nome:"), EditNome);
    auto *barra = new QToolBar(cxTabSheetDetalhes);
    ActionNovo = barra->addAction(QStringLiteral("Novo"));
    ActionEditar = barra->addAction(QStringLiteral("Editar"));
    ActionExcluir = barra->addAction(QStringLiteral("Excluir"));
    ActionImprimir = barra->addAction(QStringLiteral("Imprimir"));
    barra->addAction(QStringLiteral("Abrir Cadastro"));
    LayoutDetalhes->addRow(barra);
    GridMusicasTV = new TGridView(cxTabSheetDetalhes);
    GridMusicasTV->setObjectName(QStringLiteral("GridMusicasTV"));
    GridMusicasTV->View().setSelectionMode(QAbstractItemView::ExtendedSelection);
    LayoutDetalhes->addRow(GridMusicasTV);
    // The methods report bad input by raising EValidationError, so the handlers call them through
    // ExecutarNaTela and not directly.
    connect(ActionNovo, &QAction::triggered, this, [this] { ExecutarNaTela([this] { NovaMusica(); }); });
    connect(ActionEditar, &QAction::triggered, this, [this] { ExecutarNaTela([this] { EditarMusicaAtual(); }); });
    connect(GridMusicasTV, &TGridView::recordDoubleClicked, this,
            [this](int) { ExecutarNaTela([this] { EditarMusicaAtual(); }); });
    connect(ActionExcluir, &QAction::triggered, this, [this] { ExecutarNaTela([this] { ExcluirMusicas(); }); });
    connect(ActionImprimir, &QAction::triggered, this, [this] { ExecutarNaTela([this] { ImprimirMusicas(); }); });
    connect(GridMusicasTV, &TGridView::focusedRecordChanged, this, [this](int) { atualizarAcoes(); });
    // An empty code stands both for a missing picker and for a cancelled choice; NovaMusica stops
    // on it.
    EscolherMusica = [this]() -> QString {
        TFormPesquisaMusica *p = TFormPesquisaMusica::Instancia();
        return p && p->Selecionar() ? p->Codigo : QString();
    };
    EditarMusica = [](TFormBaseEditDx &form) { return form.exec() == QDialog::Accepted; };
    // Deleted songs grey and struck through.
    GridMusicasTV->Model().EstiloCelula = [this](int record, int, int role) -> QVariant {
        if (!m_lista || (role != Qt::ForegroundRole && role != Qt::FontRole))
            return {};
        TQueryDataSet &ds = *m_lista->cdsMusicasLista;
        const TField *f = ds.FindField(QStringLiteral("EXCLUIDA"));
        if (!f || ds.ValueAt(record, *f).toString() != QLatin1String("1"))
            return {};
        if (role == Qt::ForegroundRole)
            return QBrush(Qt::gray);
        QFont fonte = GridMusicasTV->font();
        fonte.setStrikeOut(true);
        return fonte;
    };
}

void TFormListaTrabalhoMan::SetDataModule(TCustomDM *value)
{
    TFormBaseEditDx::SetDataModule(value);
    // A data module of another type gives null here, and the other methods test m_lista before
    // they use it.
    m_lista = qobject_cast<TListaTrabalhoDM *>(value);
    new TEditBinding(EditNome, DataSource, QStringLiteral("DESCRICAO"));
    if (m_lista) {
        GridMusicasTV->SetDataSet(m_lista->cdsMusicasLista);
        // The columns are made from the data set's fields, so the data set has to be assigned
        // first. The width of a "0" in the grid's font is passed along as the measure.
        GridMusicasTV->Controller().CriarColunasDosCampos(GridMusicasTV->objectName(),
                                                          GridMusicasTV->fontMetrics().horizontalAdvance(u'0'));
        GridMusicasTV->AplicarColunas();
    }
    atualizarAcoes();
}

void TFormListaTrabalhoMan::FormShow()
{
    TFormBaseEditDx::FormShow();
    if (!m_lista)
        return;
    // The songs are loaded when the form is shown, for the list that is current at that moment.
    // With no code nothing is loaded, and the song data set stays as it was.
    const QString codigo = m_lista->cdsListas->FieldByName(QStringLiteral("CODIGO")).AsString();
    if (!codigo.isEmpty())
        ExecutarNaTela([this, codigo] { m_lista->CarregarMusicas(codigo); });
    GridMusicasTV->ExpandirTodos();
    atualizarAcoes();
}

void TFormListaTrabalhoMan::NovaMusica()
{
    if (!m_lista)
        return;
    // The song is chosen before anything is saved, so cancelling the picker leaves the list's
    // pending changes untouched.
    const QString musica = EscolherMusica ? EscolherMusica() : QString();
    if (musica.isEmpty())
        return;
    // The list is saved first, so a new list has its code before its first song.
    SalvarAlteracoes();
    const QString lista = m_lista->cdsListas->FieldByName(QStringLiteral("CODIGO")).AsString();
    // The duplicate check looks only at loaded songs, so they must be open by now. A data set
    // already open is kept as it is.
    if (!m_lista->cdsMusicasLista->Active())
        m_lista->CarregarMusicas(lista);
    // Checked before Append, so a song already in the list raises its error without leaving a
    // half-made row behind.
    m_lista->VerificarMusicaDuplicada(musica);
    // A data module of its own reads just the chosen song, and goes away with this method.
    TMusicaDM dadosMusica;
    dadosMusica.cdsMusica->ClearConditions();
    dadosMusica.cdsMusica->AddCondition(QStringLiteral("CODIGO"), qcEqual, TVariant(musica));
    dadosMusica.cdsMusica->Open();
    TQueryDataSet &ds = *m_lista->cdsMusicasLista;
    // Append fires OnNewRecord, which gives the row its id and 1 play. The row is then in insert
    // state, as AtualizarDadosDaMusica needs to write the song's data into it.
    ds.Append();
    ds.FieldByName(QStringLiteral("LISTA")).SetAsString(lista);
    ds.FieldByName(QStringLiteral("MUSICA")).SetAsString(musica);
    m_lista->AtualizarDadosDaMusica(dadosMusica);
    // Created with destruirAoFechar false, so the form outlives its dialog run and is deleted by
    // hand below. With true, that delete could reach a form already gone.
    auto *form = new TFormListaTrabalhoMusicaMan(this, false);
    form->SetDataModule(m_lista);
    form->SetDataSet(&ds);
    const bool ok = EditarMusica && EditarMusica(*form);
    if (ok) {
        // The row is posted only if it is still pending, since the form may have posted it when it
        // was accepted.
        if (ds.State() != TDataSetState::dsBrowse)
            ds.Post();
        ds.ApplyUpdates(0);
        GridMusicasTV->ExpandirTodos();
    } else if (ds.State() != TDataSetState::dsBrowse) {
        ds.Cancel();
    }
    delete form;
    atualizarAcoes();
}

void TFormListaTrabalhoMan::EditarMusicaAtual()
{
    if (!m_lista || !m_lista->cdsMusicasLista->Active() || m_lista->cdsMusicasLista->IsEmpty())
        return;
    TQueryDataSet &ds = *m_lista->cdsMusicasLista;
    auto *form = new TFormListaTrabalhoMusicaMan(this, false);
    form->SetDataModule(m_lista);
    form->SetDataSet(&ds);
    // The row enters edit state before the dialog runs, so that declining it can be undone with
    // Cancel.
    ds.Edit();
    if (EditarMusica && EditarMusica(*form)) {
        if (ds.State() != TDataSetState::dsBrowse)
            ds.Post();
        ds.ApplyUpdates(0);
    } else if (ds.State() != TDataSetState::dsBrowse) {
        ds.Cancel();
    }
    delete form;
}

void TFormListaTrabalhoMan::ExcluirMusicas()
{
    // The selection is copied before the question is asked, and an empty one raises an error
    // instead of doing nothing.
    const std::vector<int> linhas = GridMusicasTV->SelectedRecords();
    if (!m_lista || linhas.empty())
        throw EValidationError(
            QStringLiteral("Você precisa selecionar um ou mais registros para executar esta operação."));
    if (!Confirmar(QStringLiteral("Confirma a exclusão deste(s) registro(s)?")))
        return;
    TQueryDataSet &ds = *m_lista->cdsMusicasLista;
    std::vector<int> ordem(linhas.begin(), linhas.end());
    // Rows go from the last to the first, because each deletion moves the later ones up. With
    // indexes 2 and 5 selected, record 6 is deleted and then record 3; the other way round, index
    // 5 would by then point at the row that was at 6. The 1 is added because the indexes start at
    // 0 and record numbers at 1.
    std::sort(ordem.rbegin(), ordem.rend());
    for (int r : ordem) {
        ds.SetRecNo(r + 1);
        ds.Delete();
    }
    // The deletions are sent together, after the loop has finished with the record numbers.
    ds.ApplyUpdates(0);
    atualizarAcoes();
}

void TFormListaTrabalhoMan::ImprimirMusicas()
{
    IPrintControl *print = PrintControl::CriarParaGrid(this, *GridMusicasTV, false);
    // The title joins the window caption and the list's name, such as "Lista de Trabalho - Natal".
    // Without a print control nothing happens.
    if (print)
        print->PrintPreview(QStringLiteral("%1 - %2").arg(windowTitle(), EditNome->text()));
}

void TFormListaTrabalhoMan::atualizarAcoes()
{
    // Editing, deleting and printing need at least one song. "Novo" is left alone because it also
    // works on an empty list.
    const bool linha = m_lista && m_lista->cdsMusicasLista->Active() && !m_lista->cdsMusicasLista->IsEmpty();
    ActionEditar->setEnabled(linha);
    ActionExcluir->setEnabled(linha);
    ActionImprimir->setEnabled(linha);
}

TFormListaTrabalhoMusicaMan::TFormListaTrabalhoMusicaMan(QWidget *owner, bool destruirAoFechar)
    : TFormBaseEditDx(owner, destruirAoFechar)
{
    setObjectName(QStringLiteral("TFormListaTrabalhoMusicaMan"));
    setWindowTitle(QStringLiteral("Música da Lista de Trabalho"));
    EditExecucoes = new QSpinBox(cxTabSheetDetalhes);
    EditExecucoes->setObjectName(QStringLiteral("EditExecucoes"));
    // Zero can be entered here, but the data module's BeforePost refuses it when the row is
    // posted.
    EditExecucoes->setRange(0, 9999);
    EditDataInicio = new TEditData(cxTabSheetDetalhes);
    EditDataFim = new TEditData(cxTabSheetDetalhes);
    EditMusica = new QLineEdit(cxTabSheetDetalhes);
    EditMusica->setReadOnly(true);
    BotaoMusica = new QPushButton(QStringLiteral("..."), cxTabSheetDetalhes);
    BotaoMusica->setToolTip(QStringLiteral("Editar cadastro da música"));
    auto *musica = new QHBoxLayout;
    musica->addWidget(EditMusica);
    musica->addWidget(BotaoMusica);
    LayoutDetalhes->addRow(QStringLiteral("Execuções:"), EditExecucoes);
    LayoutDetalhes->addRow(QStringLiteral("Data Início:"), EditDataInicio);
    LayoutDetalhes->addRow(QStringLiteral("Data Fim:"), EditDataFim);
    LayoutDetalhes->addRow(QStringLiteral("Música:"), musica);
    connect(BotaoMusica, &QPushButton::clicked, this, [this] {
        ExecutarNaTela([this] {
            if (!m_lista)
                return;
            auto *modulo = dynamic_cast<TEntityModule *>(GetModuleManager().FindModule(MusicalModuloIDs::Musicas));
            const QString id = m_lista->cdsMusicasLista->FieldByName(QStringLiteral("MUSICA")).AsString();
            // After the song's own record was edited, it is read again and copied into the list's
            // row, so the row follows the change without reloading the list. If the editing is not
            // confirmed, the row stays as it was.
            if (modulo && modulo->Editar(id)) {
                TMusicaDM dados;
                dados.cdsMusica->AddCondition(QStringLiteral("CODIGO"), qcEqual, TVariant(id));
                dados.cdsMusica->Open();
                m_lista->AtualizarDadosDaMusica(dados);
            }
        });
    });
}

void TFormListaTrabalhoMusicaMan::SetDataModule(TCustomDM *value)
{
    TFormBaseEditDx::SetDataModule(value);
    m_lista = qobject_cast<TListaTrabalhoDM *>(value);
    if (!m_lista)
        return;
    // The module's main data set is cdsListas, while these fields belong to the song row, so the
    // form makes a source of its own for cdsMusicasLista.
    TDataSource *fonte = new TDataSource(this);
    fonte->SetDataSet(m_lista->cdsMusicasLista);
    new TSpinBinding(EditExecucoes, fonte, QStringLiteral("EXECUCOES"));
    new TDateBinding(EditDataInicio, fonte, QStringLiteral("DATA_INICIO"));
    new TDateBinding(EditDataFim, fonte, QStringLiteral("DATA_FIM"));
    TQueryDataSet &ds = *m_lista->cdsMusicasLista;
    // The text is taken once from the current row, so that row must be in place and filled before
    // SetDataModule is called. NovaMusica therefore copies the song's data first.
    if (ds.Active())
        EditMusica->setText(QStringLiteral("%1 - %2").arg(ds.FieldByName(QStringLiteral("INTERPRETE")).AsString(),
                                                          ds.FieldByName(QStringLiteral("NOME")).AsString()));
}
