/*
 * Builds the editing form for one finance entry and the instalment frame embedded in it. The
 * constructor makes the widgets and routes their signals through ExecutarNaTela; SetDataModule
 * then ties them to a TDmFinanceiro, whose cdsParcelas and cdsCentroCusto data sets hold the
 * listed instalments and the cost-centre shares. GerarParcelas only fills the instalment list, and
 * OkExecute turns that list into entries after the main entry is saved. Shares are loaded on
 * demand, and the handlers return early while no TDmFinanceiro is set.
 */
#include "LancManBase.h"

#include "FinanceiroData.h"
#include "LancMan.h"

#include "ui/forms/DataBinding.h"
#include "ui/CursorEspera.h"
#include "ui/MessageBoxes.h"
#include "ui/forms/TratamentoExcecao.h"

#include "data/DataSetModel.h"

#include "base/Exceptions.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

// ---- TFramePeriodicidade ------------------------------------------------------------------

TFramePeriodicidade::TFramePeriodicidade(QWidget *owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("FramePeriodicidade"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    auto *h = new QHBoxLayout;
    EditQuantidade = new QSpinBox(this);
    EditQuantidade->setObjectName(QStringLiteral("EditQuantidade"));
    // The box starts at 0, which ValidarEntrada refuses, so the user has to type a count from 1 to
    // 999.
    EditQuantidade->setRange(0, 999);
    ComboPeriodicidade = new QComboBox(this);
    ComboPeriodicidade->setObjectName(QStringLiteral("ComboPeriodicidade"));
    // The order must match the values of TPeriodicidade: the item index is cast to the enum in
    // Periodicidade, and the enum to an index just below.
    ComboPeriodicidade->addItems({QStringLiteral("Semanal"), QStringLiteral("Quinzenal"), QStringLiteral("Mensal"),
                                  QStringLiteral("Bimestral"), QStringLiteral("Trimestral"),
                                  QStringLiteral("Semestral"), QStringLiteral("Anual")});
    ComboPeriodicidade->setCurrentIndex(int(TPeriodicidade::pMensal));
    ButtonGerarParcelas = new QPushButton(QStringLiteral("Gerar"), this);
    ButtonGerarParcelas->setObjectName(QStringLiteral("ButtonGerarParcelas"));
    h->addWidget(EditQuantidade);
    h->addWidget(ComboPeriodicidade, 1);
    h->addWidget(ButtonGerarParcelas);
    v->addLayout(h);
    GridParcelasAdicionais = new QTableView(this);
    GridParcelasAdicionais->setObjectName(QStringLiteral("GridParcelasAdicionais"));
    GridParcelasAdicionais->verticalHeader()->hide();
    GridParcelasAdicionais->horizontalHeader()->setStretchLastSection(true);
    GridParcelasAdicionais->setSortingEnabled(false);
    v->addWidget(GridParcelasAdicionais, 1);
    LabelRodape = new QLabel(this);
    LabelRodape->setObjectName(QStringLiteral("LabelRodape"));
    v->addWidget(LabelRodape);
}

// The data set must have a VENCTO field and the one named by campoValor. The frame keeps a plain
// pointer to it without owning it, so it has to outlive the frame's use of it.
void TFramePeriodicidade::SetDataSet(TDataSet *parcelas, const QString &campoValor, const QString &legendaValor)
{
    m_parcelas = parcelas;
    m_campoValor = campoValor;
    // QTableView does not delete a model it is given, so the previous one is freed here; on the
    // first call the pointer is null and delete does nothing.
    delete m_modelo;
    m_modelo = new TDataSetModel(parcelas, this);
    TField &valor = parcelas->FieldByName(campoValor);
    // The caption is stored on the data set's field, not in the grid.
    valor.SetDisplayLabel(legendaValor);
    m_modelo->setFields({&parcelas->FieldByName(QStringLiteral("VENCTO")), &valor});
    GridParcelasAdicionais->setModel(m_modelo);
    connect(parcelas, &TDataSet::dataSetChanged, this, &TFramePeriodicidade::AtualizarRodape);
    connect(parcelas, &TDataSet::rowChanged, this, &TFramePeriodicidade::AtualizarRodape);
    // The signals only report later changes, so the footer is filled once for the rows already
    // there.
    AtualizarRodape();
}

int TFramePeriodicidade::Quantidade() const
{
    return EditQuantidade->value();
}

TPeriodicidade TFramePeriodicidade::Periodicidade() const
{
    // An empty selection gives index -1, which becomes 0, the first item ("Semanal").
    return TPeriodicidade(std::max(0, ComboPeriodicidade->currentIndex()));
}

void TFramePeriodicidade::ValidarEntrada()
{
    if (Quantidade() == 0)
        throw EValidationError(QStringLiteral("Informe a quantidade de parcelas"), EditQuantidade);
}

void TFramePeriodicidade::AtualizarRodape()
{
    // Before SetDataSet, or with the data set closed, there is nothing to sum and the footer stays
    // blank.
    if (!m_parcelas || !m_parcelas->Active()) {
        LabelRodape->clear();
        return;
    }
    const TVariant soma = m_parcelas->Aggregate(m_parcelas->FieldByName(m_campoValor), TSummaryKind::skSum);
    // The sum may come back null, for which a default TCurrency is shown. Three rows of 100.50
    // give "3 vencimento(s)  —  Total: 301,50" under a Brazilian locale.
    const TCurrency total = soma.isNullOrUnassigned() ? TCurrency() : soma.toCurrency();
    LabelRodape->setText(QStringLiteral("%1 vencimento(s)  —  Total: %2")
                             .arg(m_parcelas->RecordCount())
                             .arg(QLocale().toString(total.toDouble(), 'f', 2)));
}

// ---- TFormLancManBase ---------------------------------------------------------------------

TFormLancManBase::TFormLancManBase(QWidget *owner, bool destruirAoFechar) : TFormBaseEditDx(owner, destruirAoFechar)
{
    setObjectName(QStringLiteral("FormLancManBase"));
    DataModuleClass = &TDmFinanceiro::staticMetaObject;
    EditVencimento = new QDateEdit(cxTabSheetDetalhes);
    EditVencimento->setObjectName(QStringLiteral("EditVencimento"));
    EditVencimento->setCalendarPopup(true);
    EditVencimento->setMinimumWidth(120);
    LayoutDetalhes->addRow(QStringLiteral("Vencimento:"), EditVencimento);
    EditValor = new QDoubleSpinBox(cxTabSheetDetalhes);
    EditValor->setObjectName(QStringLiteral("EditValor"));
    EditValor->setMinimumWidth(120);
    // The caption stays empty here because LegendaValor is virtual, and a descendant's override is
    // not reachable from a base constructor; SetDataModule fills it in.
    LabelValor = new QLabel(cxTabSheetDetalhes);
    LayoutDetalhes->addRow(LabelValor, EditValor);
    ButtonMaisParcelas = new QPushButton(QStringLiteral("Mais parcelas >>"), cxTabSheetDetalhes);
    ButtonMaisParcelas->setObjectName(QStringLiteral("ButtonMaisParcelas"));
    LayoutDetalhes->addRow(QString(), ButtonMaisParcelas);
    GroupParcelasAdicionais = new QGroupBox(QStringLiteral("Parcelas Adicionais"), cxTabSheetDetalhes);
    GroupParcelasAdicionais->setObjectName(QStringLiteral("GroupParcelasAdicionais"));
    auto *g = new QVBoxLayout(GroupParcelasAdicionais);
    FramePeriodicidade = new TFramePeriodicidade(GroupParcelasAdicionais);
    g->addWidget(FramePeriodicidade);
    GroupParcelasAdicionais->setMinimumHeight(190);
    LayoutDetalhes->addRow(GroupParcelasAdicionais);
    GroupParcelasAdicionais->hide();
    // The minimum width doubles as the open/closed state that AlternarMaisParcelas reads, so it
    // has to agree with the group hidden just above.
    setMinimumWidth(LarguraNormal);
    resize(LarguraNormal, height());

    // The handlers run inside ExecutarNaTela because validations report by throwing, and Qt does
    // not support exceptions crossing signal delivery. The call is virtual, so a descendant's
    // override runs.
    connect(ButtonMaisParcelas, &QPushButton::clicked, this,
            [this] { ExecutarNaTela([this] { AlternarMaisParcelas(); }); });
    connect(FramePeriodicidade->ButtonGerarParcelas, &QPushButton::clicked, this,
            [this] { ExecutarNaTela([this] { GerarParcelas(); }); });
    // The cost-centre shares.
    TabCentrosCusto = new QWidget(PageControl);
    TabCentrosCusto->setObjectName(QStringLiteral("TabCentrosCusto"));
    auto *lc = new QVBoxLayout(TabCentrosCusto);
    BarraCentrosCusto = new QToolBar(QStringLiteral("Centros de Custo"), TabCentrosCusto);
    BarraCentrosCusto->setObjectName(QStringLiteral("BarraCentrosCusto"));
    BarraCentrosCusto->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ActionNovoCentroCusto = BarraCentrosCusto->addAction(QStringLiteral("N&ovo"));
    ActionNovoCentroCusto->setObjectName(QStringLiteral("ActionNovoCentroCusto"));
    ActionEditarCentroCusto = BarraCentrosCusto->addAction(QStringLiteral("&Editar"));
    ActionEditarCentroCusto->setObjectName(QStringLiteral("ActionEditarCentroCusto"));
    ActionExcluirCentroCusto = BarraCentrosCusto->addAction(QStringLiteral("E&xcluir"));
    ActionExcluirCentroCusto->setObjectName(QStringLiteral("ActionExcluirCentroCusto"));
    lc->addWidget(BarraCentrosCusto);
    GridCentrosCusto = new QTableView(TabCentrosCusto);
    GridCentrosCusto->setObjectName(QStringLiteral("GridCentrosCusto"));
    GridCentrosCusto->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridCentrosCusto->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridCentrosCusto->verticalHeader()->hide();
    GridCentrosCusto->horizontalHeader()->setStretchLastSection(true);
    lc->addWidget(GridCentrosCusto, 1);
    PageControl->insertTab(1, TabCentrosCusto, QStringLiteral("Centros de Custo"));
    connect(ActionNovoCentroCusto, &QAction::triggered, this,
            [this] { ExecutarNaTela([this] { NovoCentroCusto(); }); });
    connect(ActionEditarCentroCusto, &QAction::triggered, this,
            [this] { ExecutarNaTela([this] { EditarCentroCusto(); }); });
    connect(ActionExcluirCentroCusto, &QAction::triggered, this,
            [this] { ExecutarNaTela([this] { ExcluirCentroCusto(); }); });
    connect(GridCentrosCusto, &QTableView::doubleClicked, this,
            [this] { ExecutarNaTela([this] { EditarCentroCusto(); }); });
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int index) { PaginaMostrada(index); });
    // Until a TDmFinanceiro is set, this leaves the three share actions disabled.
    AtualizarAcoesCentroCusto();

    // OK saves the entry, then makes the listed instalments.
    disconnect(ActionOk, &QAction::triggered, this, &TFormBaseEdit::ActionOkExecute);
    // With the base's connection still in place, one click would run both OK handlers.
    connect(ActionOk, &QAction::triggered, this, &TFormLancManBase::OkExecute);
}

// Gives null both when no module is set and when it is of another class, so callers test the
// result.
TDmFinanceiro *TFormLancManBase::GetDmFinanceiro() const
{
    return qobject_cast<TDmFinanceiro *>(DataModule());
}

void TFormLancManBase::SetDataModule(TCustomDM *value)
{
    // The base call comes first because GetDmFinanceiro reads the module through DataModule().
    TFormBaseEditDx::SetDataModule(value);
    TDmFinanceiro *f = GetDmFinanceiro();
    if (!f)
        return;
    // Instalments left in the module from earlier use would otherwise be turned into entries by
    // OkExecute, which only checks that the list is not empty.
    f->cdsParcelas->EmptyDataSet();
    LabelValor->setText(LegendaValor());
    new TDateBinding(EditVencimento, DataSource, QStringLiteral("VENCIMENTO"));
    new TCurrencyBinding(EditValor, DataSource, CampoValor());
    delete m_modeloCentros;
    m_modeloCentros = new TDataSetModel(f->cdsCentroCusto, GridCentrosCusto);
    m_modeloCentros->setFields({&f->cdsCentroCusto->FieldByName(QStringLiteral("DESCRICAO")),
                                &f->cdsCentroCusto->FieldByName(QStringLiteral("VALOR")),
                                &f->cdsCentroCusto->FieldByName(QStringLiteral("PERCENTUAL"))});
    GridCentrosCusto->setModel(m_modeloCentros);
    connect(f->cdsCentroCusto, &TDataSet::dataSetChanged, this, &TFormLancManBase::AtualizarAcoesCentroCusto);
    AtualizarAcoesCentroCusto();
    // The two data sets spell the gross value differently: VALORBRUTO on the entry goes with
    // VALOR_BRUTO on the instalments. Other value fields use VALOR.
    FramePeriodicidade->SetDataSet(
        f->cdsParcelas, CampoValor() == u"VALORBRUTO" ? QStringLiteral("VALOR_BRUTO") : QStringLiteral("VALOR"),
        CampoValor() == u"VALORBRUTO" ? QStringLiteral("Valor Bruto") : QStringLiteral("Valor"));
}

void TFormLancManBase::AlternarMaisParcelas()
{
    // Toggles between the two widths: from 500 it goes to 715 and shows the group, from 715 back
    // to 500 and hides it.
    const int largura = minimumWidth() == LarguraComParcelas ? LarguraNormal : LarguraComParcelas;
    setMinimumWidth(largura);
    GroupParcelasAdicionais->setVisible(largura == LarguraComParcelas);
    // Recomputes the layout after the group's visibility changed, so the size hints read below
    // already reflect it and the height can shrink as well as grow.
    if (layout())
        layout()->activate();
    resize(largura, std::max(minimumSizeHint().height(), sizeHint().height()));
}

void TFormLancManBase::GerarParcelas()
{
    TDmFinanceiro *f = GetDmFinanceiro();
    if (!f)
        return;
    // Pending edits go into the record first, since the validation and the instalments work from
    // it. The count is checked after the entry, so a faulty entry is reported before a missing
    // count.
    DataSource->UpdateRecord();
    Validar();
    PrepararGravacao();
    FramePeriodicidade->ValidarEntrada();
    f->CriarParcelas(FramePeriodicidade->Quantidade(), FramePeriodicidade->Periodicidade());
}

void TFormLancManBase::OkExecute()
{
    TDmFinanceiro *f = GetDmFinanceiro();
    // A read-only form, or one without a finance module, keeps the base's plain OK.
    if (SomenteLeitura() || !f) {
        ActionOkExecute();
        return;
    }
    // A step that throws skips the ones after it, and ok comes back false, which keeps the form
    // open. The checks therefore come before Gravar, and the copies are made only once the entry
    // has been saved.
    const bool ok = ExecutarNaTela([&] {
        DataSource->UpdateRecord();
        f->ValidarCentroCustoObrigatorio();
        // The shares were loaded when the tab was shown or the settings required one.
        if (f->cdsCentroCusto->Active())
            f->ValidarTotalCentrosCustoComValorDoLancamento();
        f->ValidarCriacaoMaisParcelas();
        Gravar();
        if (!f->cdsParcelas->IsEmpty()) {
            f->CriarLancamentosDasParcelas();
            // The edit base's save once more: it applies the copies with the entry when the
            // form applies on save (the descendants' own save steps ran for the entry).
            ExecutarComCursorEspera([this] { ViewModel().SaveChanges(); });
        }
    });
    if (ok)
        done(mrOk);
}

void TFormLancManBase::FormShow()
{
    TFormBaseEditDx::FormShow();
    AtualizarAcoesCentroCusto();
}

void TFormLancManBase::PaginaMostrada(int index)
{
    TDmFinanceiro *f = GetDmFinanceiro();
    // Compares the page widget rather than its index, so tabs may be reordered. An open data set
    // is not loaded again, which keeps shares already edited in it.
    if (!f || PageControl->widget(index) != TabCentrosCusto || f->cdsCentroCusto->Active())
        return;
    ExecutarNaTela([f] { f->CarregarCentrosDeCusto(); });
    AtualizarAcoesCentroCusto();
}

void TFormLancManBase::AtualizarAcoesCentroCusto()
{
    TDmFinanceiro *f = GetDmFinanceiro();
    // Active is tested before IsEmpty, so a data set not loaded yet counts as having no rows.
    const bool linhas = f && f->cdsCentroCusto->Active() && !f->cdsCentroCusto->IsEmpty();
    ActionEditarCentroCusto->setEnabled(linhas);
    ActionExcluirCentroCusto->setEnabled(linhas);
    ActionNovoCentroCusto->setEnabled(f && !SomenteLeitura());
}

bool TFormLancManBase::editarCentroCusto(bool novo)
{
    TDmFinanceiro *f = GetDmFinanceiro();
    // The form is created with destruirAoFechar at its default of true and is not deleted here, so
    // it must not be used once Novo or Editar returns. SetFinanceiro comes before them because the
    // share's value and percentage follow that module.
    auto *form = new TFormFinanceiroCentroCustoMan(this);
    form->SetFinanceiro(f);
    // The share goes to the server with its entry.
    const bool ok = novo ? form->Novo(f->cdsCentroCusto, false) : form->Editar(f->cdsCentroCusto, false);
    AtualizarAcoesCentroCusto();
    return ok;
}

void TFormLancManBase::NovoCentroCusto()
{
    TDmFinanceiro *f = GetDmFinanceiro();
    if (!f)
        return;
    // If this save throws, the share editor does not open.
    GravarEContinuar();
    if (!f->cdsCentroCusto->Active())
        f->CarregarCentrosDeCusto();
    editarCentroCusto(true);
}

void TFormLancManBase::EditarCentroCusto()
{
    TDmFinanceiro *f = GetDmFinanceiro();
    if (!f || !f->cdsCentroCusto->Active() || f->cdsCentroCusto->IsEmpty())
        return;
    const QModelIndex atual = GridCentrosCusto->currentIndex();
    // Grid rows count from 0 and records from 1, so row 2 is record 3. With no current cell, the
    // data set's own current record is edited.
    if (atual.isValid())
        f->cdsCentroCusto->SetRecNo(atual.row() + 1);
    editarCentroCusto(false);
}

void TFormLancManBase::ExcluirCentroCusto()
{
    TDmFinanceiro *f = GetDmFinanceiro();
    // The question is asked last, only when there is a share to delete.
    if (!f || !f->cdsCentroCusto->Active() || f->cdsCentroCusto->IsEmpty()
        || !Confirmar(QStringLiteral("Confirma exclusão?")))
        return;
    TQueryDataSet &cc = *f->cdsCentroCusto;
    QList<int> linhas;
    for (const QModelIndex &i :
         GridCentrosCusto->selectionModel() ? GridCentrosCusto->selectionModel()->selectedRows() : QModelIndexList())
        linhas << i.row();
    // Without a selected row the current record is taken: RecNo 3 becomes row 2. A RecNo of 0 or
    // less becomes row 0.
    if (linhas.isEmpty())
        linhas << std::max(0, cc.RecNo() - 1);
    // Deleting from the bottom up keeps the remaining row numbers valid. For rows 1 and 3, record
    // 4 goes first and then record 2; the other way round, deleting record 2 would move the old
    // record 4 to position 3, and the second delete would miss it.
    std::sort(linhas.begin(), linhas.end(), std::greater<int>());
    for (int linha : linhas) {
        cc.SetRecNo(linha + 1);
        cc.Delete();
    }
    AtualizarAcoesCentroCusto();
}
