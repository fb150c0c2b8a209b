// One file, though long: the contract form is one window of many pages (products, instalments,
// schedule, materials, attachments) whose actions share the form's data module and refresh one
// another; its rules live in TContratoDM and are tested there. The cell colours and the material
// editor beside it are small helpers of this form only.

#include "ContratoMan.h"
#include "ClienteEmAtraso.h"
#include "ClienteEmAtrasoForm.h"

#include "ClienteModulos.h"
#include "ContratoData.h"
#include "ContratoDialogos.h"
#include "ContratoProdutoForms.h"
#include "ContratoReportData.h"
#include "IrradiacaoReportData.h"
#include "LancManContrato.h"
#include "MaterialForms.h"
#include "PessoaFrame.h"
#include "ProgTituloForms.h"
#include "SaldoInsercoes.h"
#include "ServicoComercial.h"

#include "ui/AnexosFrame.h"
#include "ui/MessageBoxes.h"
#include "ui/controles/LookupFrameV2.h"
#include "ui/controles/PeriodoFrame.h"
#include "ui/forms/DataBinding.h"
#include "ui/forms/InputForm.h"
#include "ui/forms/PerguntaForm.h"
#include "ui/forms/TratamentoExcecao.h"

#include "data/DataSetModel.h"
#include "data/Field.h"

#include "core/Abort.h"
#include "core/Autorizacao.h"
#include "core/DmEmpresa.h"
#include "core/DmUsuario.h"
#include "core/ModuleManager.h"
#include "core/ModuloAtual.h"
#include "core/NotificationService.h"
#include "core/ParamManager.h"
#include "core/RemoteDataSetProvider.h"

#include "remote/NevraLibraryProxies.h"

#include "financeiro/RenegociacaoEmissor.h"
#include "financeiro/RenegociacaoMan.h"

#include "base/Exceptions.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QShortcut>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QEvent>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Holds the counting function in a static made on first use and returns it by reference, so
// SetContagemAtrasos can replace it for all contract forms at once. The pair is (overdue,
// protested), the order in which AtualizarNotificacaoCliente unpacks it.
TFormContratoMan::TContagemAtrasos &contratoManContagem()
{
    // The server's counts over every company the user works in, unless a caller set its own.
    static TFormContratoMan::TContagemAtrasos contagem = [](const QString &clienteId) {
        // A new data module for each call, so the counts are loaded again every time the customer
        // is checked and nothing is cached here.
        TDmClienteEmAtraso atraso;
        atraso.CarregarTitulosEmAtraso(clienteId);
        return std::pair<int, int>(atraso.TitulosAtrasados(), atraso.TitulosProtestados());
    };
    return contagem;
}

// Same pattern for opening a title. An empty id stands for a new title, and a true result makes
// EditarTitulo reopen the insertion balance.
TFormContratoMan::TAbrirTitulo &contratoManAbrirTitulo()
{
    static TFormContratoMan::TAbrirTitulo abrir = [](QWidget *owner, TContratoDM &dm, const QString &id) {
        return AbrirFormTitulo(owner, dm, id);
    };
    return abrir;
}

// Empty: the material edit form.
TFormContratoMan::TAbrirMaterial &contratoManAbrirMaterial()
{
    static TFormContratoMan::TAbrirMaterial abrir;
    return abrir;
}

// The default applies only when the parameter does not exist; one that exists with an empty value
// returns that empty value. Without a default the result is an invalid QVariant, which converts to
// false, 0 or an empty string.
QVariant contratoManSetting(const char *nome, const QVariant &padrao = {})
{
    const TParamManager &p = GetParamManager();
    const QString n = QString::fromLatin1(nome);
    return p.HasParam(n) ? p.GetParamValue(n) : padrao;
}

QLineEdit *contratoManEdit(QWidget *parent, const char *nome, int largura = 0)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(nome));
    // Zero leaves the width to the layout.
    if (largura > 0)
        e->setMaximumWidth(largura);
    return e;
}

QDateEdit *contratoManData(QWidget *parent, const char *nome)
{
    auto *e = new QDateEdit(parent);
    e->setObjectName(QString::fromLatin1(nome));
    e->setCalendarPopup(true);
    e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    e->setMinimumWidth(120);
    return e;
}

// Common look of the form's grids. Selecting whole rows matters because the handlers read
// selectedRows(), which reports only rows selected in every column. Cell editing is off, which
// leaves the double click free to open the row's own form.
QTableView *contratoManGrid(QWidget *parent, const char *nome)
{
    auto *g = new QTableView(parent);
    g->setObjectName(QString::fromLatin1(nome));
    g->verticalHeader()->hide();
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::ExtendedSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

// A grid's model over the visible listed fields of a data set, with a colour rule per cell.
class TContratoManModelo : public TDataSetModel
{
public:
    TContratoManModelo(TDataSet *ds, const QStringList &campos, QObject *parent) : TDataSetModel(ds, parent)
    {
        // Names the data set does not have are skipped, which moves the later columns to the left:
        // of three names with the second absent, the third becomes column 1. Code that needs a
        // given column must therefore look it up through fieldAt and not by a fixed number.
        std::vector<TField *> lista;
        for (const QString &c : campos)
            if (TField *f = ds->FindField(c))
                lista.push_back(f);
        setFields(lista);
    }
    // Asked only for the text colour. An invalid result leaves the cell to the base model.
    std::function<QVariant(const QModelIndex &, int role)> Cor;
    // A column's caption where the screen names it apart from the field's label.
    QHash<QString, QString> Rotulos;
    // The shown text of a cell (a company's name for its id ...); invalid keeps the field's text.
    std::function<QVariant(const TField &, const QVariant &valor)> Texto;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            if (const TField *f = fieldAt(section); f && Rotulos.contains(f->FieldName()))
                return Rotulos.value(f->FieldName());
        return TDataSetModel::headerData(section, orientation, role);
    }
    // The hooks are tried first: Cor for the colour, then Texto for the shown text, then the day
    // and time formats, and at last the base model. Each step that has no answer falls through to
    // the next. Raw values are read through TDataSetModel::data and not through this override, so
    // the hooks are not entered again.
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::ForegroundRole && Cor)
            if (const QVariant v = Cor(index, role); v.isValid())
                return v;
        // Texto receives the edit value, for example a company id, and not the text already
        // formatted for display.
        if (role == Qt::DisplayRole && Texto)
            if (const TField *f = fieldAt(index.column()))
                if (const QVariant v = Texto(*f, TDataSetModel::data(index, Qt::EditRole)); v.isValid())
                    return v;
        if (role == Qt::DisplayRole) {
            // The broadcast grids: the day as "dd/mm/yyyy ddd", the time as "hh:nn".
            const TField *f = fieldAt(index.column());
            const QString nome = f ? f->FieldName() : QString();
            if (nome == QStringLiteral("DATA") || nome == QStringLiteral("HORA")) {
                const QVariant v = TDataSetModel::data(index, Qt::EditRole);
                const QDateTime dt = v.toDateTime();
                // A null or otherwise unconvertible value gives an invalid QDateTime and keeps the
                // base model's text. A time of 14:05:30 shows as 14:05: the seconds are cut, not
                // rounded.
                if (dt.isValid())
                    return nome == QStringLiteral("DATA") ? QLocale(QLocale::Portuguese, QLocale::Brazil)
                                                                .toString(dt.date(), QStringLiteral("dd/MM/yyyy ddd"))
                                                          : dt.time().toString(QStringLiteral("HH:mm"));
            }
        }
        return TDataSetModel::data(index, role);
    }
};

// setModel does not take ownership, so the model is made a child of the grid and is deleted with
// it. The model is returned so that the caller can still set captions, text and colour rules.
TContratoManModelo *contratoManModelo(QTableView *grid, TDataSet *ds, const QStringList &campos)
{
    auto *m = new TContratoManModelo(ds, campos, grid);
    grid->setModel(m);
    return m;
}

// A null, closed or empty data set all count as having no row. The order of the tests matters, as
// each one guards the next.
bool contratoManTemLinha(const TDataSet *ds)
{
    return ds && ds->Active() && !ds->IsEmpty();
}

// Creates the actions and stores them in the form's members through the given addresses. Those
// members have no usable value before this call, so tool tips, menus and connections that use them
// must come after it.
QToolBar *contratoManBarra(QWidget *parent, const std::vector<std::pair<QAction **, QString>> &acoes)
{
    auto *barra = new QToolBar(parent);
    for (const auto &[acao, texto] : acoes)
        *acao = barra->addAction(texto);
    return barra;
}

} // namespace

void TFormContratoMan::SetContagemAtrasos(TContagemAtrasos contagem)
{
    // Takes effect for all contract forms, open ones included, at their next check. An empty
    // function turns the overdue notice off, because AtualizarNotificacaoCliente tests for it.
    contratoManContagem() = std::move(contagem);
}

void TFormContratoMan::SetAbrirTitulo(TAbrirTitulo abrir)
{
    // Needs a callable function: EditarTitulo calls it without testing, whereas the other three
    // hooks may be empty.
    contratoManAbrirTitulo() = std::move(abrir);
}

void TFormContratoMan::EditarProduto(bool novo)
{
    TContratoDM *dm = ContratoDM();
    // Editing needs a current product. A closed data set counts as having none, so only a new
    // product can get past this test with the products still unread.
    if (!dm || (!novo && !contratoManTemLinha(dm->cdsContratosProdutos)))
        return;
    // Reached with a closed data set only for a new product. The details are read first so that
    // the new row joins the contract's existing ones.
    if (!dm->cdsContratosProdutos->Active())
        dm->cdsContratos->FetchDetail(*dm->cdsContratosProdutos);
    // The row stays pending: it is stored with the contract.
    auto *form = new TFormContratoProdutoMan(this);
    // The product form works on this window's own data module, so both see the same pending rows.
    form->SetDataModule(dm);
    if (novo)
        form->Novo(false);
    else
        form->Editar(false);
    atualizarAcoes();
}

// Empty by default, in which case RenegociarVencimentos runs the dialog with exec. A function set
// here replaces that run and answers whether the renegotiation was confirmed.
TFormContratoMan::TMostrarRenegociacao &contratoManMostrarRenegociacao()
{
    static TFormContratoMan::TMostrarRenegociacao mostrar;
    return mostrar;
}

void TFormContratoMan::SetMostrarRenegociacao(TMostrarRenegociacao mostrar)
{
    contratoManMostrarRenegociacao() = std::move(mostrar);
}

void TFormContratoMan::EditarVencimento(bool novo)
{
    TContratoDM *dm = ContratoDM();
    if (!dm)
        return;
    // Only a new instalment asks for the customer; editing an existing one goes ahead without this
    // check.
    if (novo && dm->cdsContratos->FieldByName(QStringLiteral("CLIENTE")).AsString().trimmed().isEmpty())
        throw EValidationError(QStringLiteral("Informe o cliente antes de preencher os vencimentos."));
    // Loading comes before the row test, unlike in EditarProduto, so an edit asked for before the
    // page was ever shown still finds the stored instalments.
    if (!dm->cdsLanc().Active())
        dm->CarregarVencimentos();
    if (!novo && !contratoManTemLinha(&dm->cdsLanc()))
        return;
    // The instalment stays pending: it is stored with the contract.
    auto *form = new TFormLancManContrato(this);
    // The instalment form gets two modules: the contract, and the financial module that holds the
    // instalments it edits.
    form->SetContratoDM(dm);
    form->SetDataModule(&dm->Vencimentos());
    if (novo)
        form->Novo(false);
    else
        form->Editar(false);
    atualizarAcoes();
}

// Returns the CODIGO of the instalments selected in the grid. With rows 0 and 2 selected it gives
// the codes of those two; with nothing selected it gives the current record's, so the list is
// empty only when there is no instalment at all. The callers rely on that and do not test for an
// empty list.
QStringList TFormContratoMan::VencimentosSelecionados() const
{
    TContratoDM *dm = ContratoDM();
    QStringList codigos;
    if (!dm || !contratoManTemLinha(&dm->cdsLanc()))
        return codigos;
    TQueryDataSet &l = dm->cdsLanc();
    const TField &codigo = l.FieldByName(QStringLiteral("CODIGO"));
    // The grid has no selection model until SetDataModule gives it a model.
    const QModelIndexList linhas =
        GridVencimentos->selectionModel() ? GridVencimentos->selectionModel()->selectedRows() : QModelIndexList();
    // The bound drops a selected row that lies beyond the data set's present records.
    for (const QModelIndex &i : linhas)
        if (i.row() < l.RecordCount())
            codigos << l.ValueAt(i.row(), codigo).toString();
    if (codigos.isEmpty())
        codigos << codigo.AsString();
    return codigos;
}

void TFormContratoMan::ExcluirVencimentos()
{
    TContratoDM *dm = ContratoDM();
    // The question is the last test, so the user is asked only when there is something to exclude.
    if (!dm || !contratoManTemLinha(&dm->cdsLanc()) || !Confirmar(QStringLiteral("Confirma exclusão?")))
        return;
    // The note records the day and the user's name, and is handed over with the codes of the
    // excluded instalments.
    const QString nota =
        QStringLiteral("Excluído em %1 por %2.")
            .arg(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")), GetDmUsuario().UsuarioNome());
    dm->Vencimentos().ExcluirParcelas(VencimentosSelecionados(), nota);
    dm->Vencimentos().OcultarParcelasExcluidas();
    atualizarAcoes();
}

void TFormContratoMan::RenegociarVencimentos()
{
    TContratoDM *dm = ContratoDM();
    if (!dm || !contratoManTemLinha(&dm->cdsLanc()))
        return;
    TDmFinanceiro &financeiro = dm->Vencimentos();
    TQueryDataSet &l = *financeiro.cdsLanc;
    // The selection filters the instalments while the renegotiation runs.
    const QStringList selecionados = VencimentosSelecionados();
    // The codes were collected before this line because filtering changes which rows the grid
    // shows, and row numbers of the old selection would then point at other instalments.
    l.FilterByKeyList(selecionados);
    try {
        // The issuer is declared before the form that uses it, so it is destroyed after it. Both
        // are gone when the try block ends, before the list is restored below.
        TRenegociacaoEmissor emissor(financeiro);
        TFormRenegociacaoMan form(this);
        form.DefinirEmissor(emissor);
        // Only an accepted dialog, or a true answer from the hook, runs the renegotiation; a
        // cancel goes straight to the restoring steps.
        const bool ok = contratoManMostrarRenegociacao() ? contratoManMostrarRenegociacao()(form) : form.exec() == mrOk;
        if (ok)
            emissor.Renegociar();
    } catch (...) {
        // An error takes the same two steps as the normal way out, so the grid does not stay on
        // the temporary filter. The exception then travels on, so that the caller can report it.
        financeiro.OcultarParcelasExcluidas();
        atualizarAcoes();
        throw;
    }
    financeiro.OcultarParcelasExcluidas();
    atualizarAcoes();
}

void TFormContratoMan::SetAbrirMaterial(TAbrirMaterial abrir)
{
    contratoManAbrirMaterial() = std::move(abrir);
}

// Opens the material of a forecast row or, by default, of a broadcast row. The flag picks the data
// set and its grid together; they must match, since the grid row is turned into a record number of
// that data set.
void TFormContratoMan::AbrirMaterial(bool previsao)
{
    TContratoDM *dm = ContratoDM();
    if (!dm)
        return;
    TQueryDataSet *lista = previsao ? dm->cdsPrevisaoDeIrradiacao : dm->cdsComprovanteDeIrradiacao;
    if (!contratoManTemLinha(lista))
        return;
    // The row the user points at in the grid.
    const QModelIndex linha = (previsao ? GridPrevisao : GridComprovante)->currentIndex();
    // Grid rows count from 0 and records from 1, so row 4 is record 5. Without a valid current row
    // the data set stays on the record it already had.
    if (linha.isValid() && linha.row() < lista->RecordCount())
        lista->SetRecNo(linha.row() + 1);
    // A row without a material id has nothing to open.
    const QString material = lista->FieldByName(QStringLiteral("TEXTO_ID")).AsString().trimmed();
    if (material.isEmpty())
        return;
    const TAbrirMaterial &abrir = contratoManAbrirMaterial();
    // The form is created with this window as parent, so the window owns it. The hook, when set,
    // replaces it and must likewise answer whether the material was saved.
    const bool salvo = abrir ? abrir(this, material) : (new TFormMaterialMan(this))->Editar(material);
    // A saved material may change what the broadcast rows show, so they are read again. That
    // search checks the period now in its frame. The forecast is not read again.
    if (salvo && !previsao)
        PesquisarComprovante();
}

TFormContratoMan::TFormContratoMan(QWidget *owner, bool destruirAoFechar) : TFormBaseEditDx(owner, destruirAoFechar)
{
    setObjectName(QStringLiteral("TFormContratoMan"));
    setWindowTitle(QStringLiteral("Contrato de Veiculação"));
    DataModuleClass = &TContratoDM::staticMetaObject;
    // Must exist before SetDataModule, which builds the balance grid's model over its data set. It
    // belongs to this window and not to the contract's data module.
    m_saldo = new TDmSaldoInsercoes(this);
    // Only the controls are made at this point. Fields and grid models are attached in
    // SetDataModule, and the contract's own values are first used in FormShow.
    criarDetalhes();
    criarPaginas();
    resize(860, 680);
}

TFormContratoMan::~TFormContratoMan() = default;

// Null while there is no data module, or when the module is of another class. The methods that
// dereference the result directly, such as the searches, the prints and the title actions, need a
// contract module to be set.
TContratoDM *TFormContratoMan::ContratoDM() const
{
    return qobject_cast<TContratoDM *>(DataModule());
}

void TFormContratoMan::criarDetalhes()
{
    QWidget *d = cxTabSheetDetalhes;
    LabelEmpresa = new QLabel(d);
    LabelEmpresa->setObjectName(QStringLiteral("LabelEmpresa"));
    EditNumero = contratoManEdit(d, "EditNumero", 140);
    EditPI = contratoManEdit(d, "EditPI", 200);
    FrameCliente = new TFramePessoa(d);
    FrameCliente->setObjectName(QStringLiteral("FrameCliente"));
    LabelNotificacao = new QLabel(d);
    LabelNotificacao->setObjectName(QStringLiteral("LabelNotificacao"));
    LabelNotificacao->hide();
    // A QLabel has no clicked signal, so the mouse release is caught in eventFilter.
    LabelNotificacao->installEventFilter(this);
    FrameContato1 = new TFrameLookupV2(d);
    FrameContato1->setObjectName(QStringLiteral("FrameContato1"));
    EditComissao = contratoManEdit(d, "EditComissao", 70);
    FrameContato2 = new TFrameLookupV2(d);
    FrameContato2->setObjectName(QStringLiteral("FrameContato2"));
    EditComissao2 = contratoManEdit(d, "EditComissao2", 70);
    FrameRepresentante = new TFramePessoa(d);
    FrameRepresentante->setObjectName(QStringLiteral("FrameRepresentante"));
    EditComissaoRepresentante = contratoManEdit(d, "EditComissaoRepresentante", 70);
    FrameGerente = new TFramePessoa(d);
    FrameGerente->setObjectName(QStringLiteral("FrameGerente"));
    EditComissaoGerente = contratoManEdit(d, "EditComissaoGerente", 70);
    EditDataI = contratoManData(d, "EditDataI");
    EditDataF = contratoManData(d, "EditDataF");
    MemoDescricao = new QPlainTextEdit(d);
    MemoDescricao->setObjectName(QStringLiteral("MemoDescricao"));
    MemoDescricao->setFixedHeight(54);
    EditEmissao = contratoManData(d, "EditEmissao");
    MemoObservacoes = new QPlainTextEdit(d);
    MemoObservacoes->setObjectName(QStringLiteral("MemoObservacoes"));
    MemoObservacoes->setFixedHeight(54);
    FrameAgencia = new TFramePessoa(d);
    FrameAgencia->setObjectName(QStringLiteral("FrameAgencia"));
    EditComissaoAgencia = contratoManEdit(d, "EditComissaoAgencia", 70);
    ComboFaturar = new QComboBox(d);
    ComboFaturar->setObjectName(QStringLiteral("ComboFaturar"));

    // Puts a field and its commission side by side in one form row. Adding them to the layout
    // moves both into the row's widget. The stretch of 1 gives the spare width to the field, while
    // the commission keeps its narrow maximum.
    const auto comComissao = [d](QWidget *campo, QLineEdit *comissao) {
        auto *linha = new QWidget(d);
        auto *h = new QHBoxLayout(linha);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(campo, 1);
        h->addWidget(new QLabel(QStringLiteral("Comissão:"), linha));
        h->addWidget(comissao);
        return linha;
    };
    auto *periodo = new QWidget(d);
    auto *hp = new QHBoxLayout(periodo);
    hp->setContentsMargins(0, 0, 0, 0);
    hp->addWidget(EditDataI);
    hp->addWidget(new QLabel(QStringLiteral("a"), periodo));
    hp->addWidget(EditDataF);
    hp->addStretch();
    auto *numero = new QWidget(d);
    auto *hn = new QHBoxLayout(numero);
    hn->setContentsMargins(0, 0, 0, 0);
    hn->addWidget(EditNumero);
    hn->addWidget(new QLabel(QStringLiteral("PI"), numero));
    hn->addWidget(EditPI);
    hn->addStretch();
    // Kept in a variable because this row goes on after the commission with the billing choice.
    auto *agencia = comComissao(FrameAgencia, EditComissaoAgencia);
    agencia->layout()->addWidget(new QLabel(QStringLiteral("Faturar:"), agencia));
    agencia->layout()->addWidget(ComboFaturar);

    LayoutDetalhes->addRow(QStringLiteral("Empresa:"), LabelEmpresa);
    LayoutDetalhes->addRow(QStringLiteral("Número:"), numero);
    LayoutDetalhes->addRow(QStringLiteral("Cliente:"), FrameCliente);
    LayoutDetalhes->addRow(QString(), LabelNotificacao);
    LayoutDetalhes->addRow(QStringLiteral("Contato 1:"), comComissao(FrameContato1, EditComissao));
    LayoutDetalhes->addRow(QStringLiteral("Contato 2:"), comComissao(FrameContato2, EditComissao2));
    LayoutDetalhes->addRow(QStringLiteral("Representante:"),
                           comComissao(FrameRepresentante, EditComissaoRepresentante));
    LayoutDetalhes->addRow(QStringLiteral("Gerente:"), comComissao(FrameGerente, EditComissaoGerente));
    LayoutDetalhes->addRow(QStringLiteral("Período:"), periodo);
    LayoutDetalhes->addRow(QStringLiteral("Descrição:"), MemoDescricao);
    LayoutDetalhes->addRow(QStringLiteral("Emissão:"), EditEmissao);
    LayoutDetalhes->addRow(QStringLiteral("Observações:"), MemoObservacoes);
    LayoutDetalhes->addRow(QStringLiteral("Agência:"), agencia);
    // Hides the caption together with the field. FormShow brings the row back when the contract
    // belongs to another company.
    LayoutDetalhes->setRowVisible(LabelEmpresa, false);
}

void TFormContratoMan::criarPaginas()
{
    // Before the history page, in the order of the screen.
    int pos = PageControl->indexOf(TabHistorico);
    // Without a history page the new pages go at the end. With history at index 1, the six pages
    // take 1 to 6 and history moves to 7.
    if (pos < 0)
        pos = PageControl->count();
    // Creates a page, stores it in the given member and inserts it at the next position. The order
    // of the calls below is therefore the order of the tabs, and each member is ready as soon as
    // its call returns, in time to be the parent of the tool bar and the grid.
    const auto pagina = [&](QWidget *&tab, const QString &titulo) {
        tab = new QWidget(PageControl);
        PageControl->insertTab(pos++, tab, titulo);
        return new QVBoxLayout(tab);
    };
    QVBoxLayout *lp = pagina(TabProdutos, QStringLiteral("Produtos"));
    lp->addWidget(contratoManBarra(TabProdutos, {{&ActionNovoProduto, QStringLiteral("N&ovo")},
                                                 {&ActionEditarProduto, QStringLiteral("&Editar")},
                                                 {&ActionExcluirProduto, QStringLiteral("Excluir")},
                                                 {&ActionDesconto, QStringLiteral("Desconto")}}));
    ActionDesconto->setToolTip(QStringLiteral("Aplicar desconto em todo contrato"));
    GridProdutos = contratoManGrid(TabProdutos, "GridProdutos");
    lp->addWidget(GridProdutos, 1);

    QVBoxLayout *lv = pagina(TabVencimentos, QStringLiteral("Vencimentos"));
    lv->addWidget(contratoManBarra(TabVencimentos, {{&ActionNovoVencimento, QStringLiteral("N&ovo")},
                                                    {&ActionEditarVencimento, QStringLiteral("&Editar")},
                                                    {&ActionExcluirVencimento, QStringLiteral("E&xcluir")},
                                                    {&ActionRenegociar, QStringLiteral("Renegociar")}}));
    ActionRenegociar->setToolTip(QStringLiteral("Renegociar parcelas faturadas em aberto"));
    GridVencimentos = contratoManGrid(TabVencimentos, "GridVencimentos");
    lv->addWidget(GridVencimentos, 1);

    QVBoxLayout *ld = pagina(TabDistribuicao, QStringLiteral("Distribuição"));
    ld->addWidget(contratoManBarra(TabDistribuicao, {{&ActionNovoTitulo, QStringLiteral("N&ovo")},
                                                     {&ActionEditarTitulo, QStringLiteral("&Editar")},
                                                     {&ActionExcluirTitulo, QStringLiteral("E&xcluir")}}));
    auto *split = new QSplitter(TabDistribuicao);
    GridTitulos = contratoManGrid(split, "GridTitulos");
    GridSaldo = contratoManGrid(split, "GridSaldo");
    split->addWidget(GridTitulos);
    split->addWidget(GridSaldo);
    ld->addWidget(split, 1);

    // Builds a row with a period frame. The frame is returned through the reference, while the
    // result is the row's widget to place on the page.
    const auto periodoFrame = [](QWidget *tab, TPeriodoFrame *&frame, const char *nome) {
        auto *linha = new QWidget(tab);
        auto *h = new QHBoxLayout(linha);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(new QLabel(QStringLiteral("Período:"), linha));
        frame = new TPeriodoFrame(linha);
        frame->setObjectName(QString::fromLatin1(nome));
        h->addWidget(frame);
        h->addStretch();
        return linha;
    };
    QVBoxLayout *lh = pagina(TabHorarios, QStringLiteral("Horários"));
    lh->addWidget(periodoFrame(TabHorarios, PeriodoPrevisao, "PeriodoPrevisao"));
    lh->addWidget(contratoManBarra(TabHorarios, {{&ActionPrevisao, QStringLiteral("&Previsão")},
                                                 {&ActionPesquisarPrevisao, QStringLiteral("Pesquisar")}}));
    GridPrevisao = contratoManGrid(TabHorarios, "GridPrevisao");
    lh->addWidget(GridPrevisao, 1);

    QVBoxLayout *li = pagina(TabIrradiacao, QStringLiteral("Irradiação"));
    li->addWidget(periodoFrame(TabIrradiacao, PeriodoComprovante, "PeriodoComprovante"));
    li->addWidget(contratoManBarra(TabIrradiacao, {{&ActionComprovante, QStringLiteral("&Comprovante")},
                                                   {&ActionAbrirMaterial, QStringLiteral("Abrir Material")},
                                                   {&ActionPesquisarComprovante, QStringLiteral("Pesquisar")}}));
    GridComprovante = contratoManGrid(TabIrradiacao, "GridComprovante");
    // The grid's context menu lists the actions added to it. It is the same QAction as on the tool
    // bar, so enabling or disabling it acts on both.
    GridComprovante->setContextMenuPolicy(Qt::ActionsContextMenu);
    GridComprovante->addAction(ActionAbrirMaterial);
    li->addWidget(GridComprovante, 1);
    LabelAvisoDuplicado = CriarAvisoMaterialDuplicado(TabIrradiacao);
    // The notice may be null, and the page then simply goes without it.
    if (LabelAvisoDuplicado)
        li->addWidget(LabelAvisoDuplicado);

    QVBoxLayout *la = pagina(TabAnexos, QStringLiteral("Anexos"));
    FrameAnexos = new TAnexosFrame(TabAnexos);
    FrameAnexos->setObjectName(QStringLiteral("FrameAnexos"));
    la->addWidget(FrameAnexos, 1);

    // Footer: "Imprimir" with "Configurar" in its menu.
    ButtonImprimir = new QToolButton(this);
    ButtonImprimir->setObjectName(QStringLiteral("ButtonImprimir"));
    ButtonImprimir->setPopupMode(QToolButton::MenuButtonPopup);
    ActionImprimir = new QAction(QStringLiteral("Imprimir"), this);
    ActionConfigurar = new QAction(QStringLiteral("Configurar"), this);
    auto *menu = new QMenu(ButtonImprimir);
    menu->addAction(ActionConfigurar);
    ButtonImprimir->setMenu(menu);
    // The button takes its text and its click from this action; the arrow beside it opens the menu
    // with the configuration.
    ButtonImprimir->setDefaultAction(ActionImprimir);
    LayoutRodape->insertWidget(0, ButtonImprimir);

    // The handlers report bad input by throwing, and Qt does not support exceptions leaving a
    // slot, so each action below runs inside ExecutarNaTela. New connections should do the same.
    connect(ActionPesquisarPrevisao, &QAction::triggered, this,
            [this] { ExecutarNaTela([this] { PesquisarPrevisao(); }); });
    connect(ActionPesquisarComprovante, &QAction::triggered, this,
            [this] { ExecutarNaTela([this] { PesquisarComprovante(); }); });
    connect(ActionPrevisao, &QAction::triggered, this,
            [this] { ExecutarNaTela([this] { ImprimirIrradiacao(true); }); });
    connect(ActionComprovante, &QAction::triggered, this,
            [this] { ExecutarNaTela([this] { ImprimirIrradiacao(false); }); });
    connect(ActionImprimir, &QAction::triggered, this, [this] { ExecutarNaTela([this] { ImprimirContrato(); }); });
    // Unlike ImprimirContrato, this does not save the contract first.
    connect(ActionConfigurar, &QAction::triggered, this, [this] {
        ExecutarNaTela([this] {
            TDmContratoReport r;
            r.FContrato = ContratoDM();
            r.Editar(this);
        });
    });
    connect(ActionAbrirMaterial, &QAction::triggered, this, [this] { ExecutarNaTela([this] { AbrirMaterial(); }); });
    connect(GridComprovante, &QTableView::doubleClicked, this, [this] { ExecutarNaTela([this] { AbrirMaterial(); }); });
    connect(GridPrevisao, &QTableView::doubleClicked, this,
            [this] { ExecutarNaTela([this] { AbrirMaterial(true); }); });
    connect(ActionNovoTitulo, &QAction::triggered, this, [this] { ExecutarNaTela([this] { EditarTitulo(true); }); });
    connect(ActionEditarTitulo, &QAction::triggered, this, [this] { ExecutarNaTela([this] { EditarTitulo(false); }); });
    connect(GridTitulos, &QTableView::doubleClicked, this, [this] { ExecutarNaTela([this] { EditarTitulo(false); }); });
    connect(ActionExcluirTitulo, &QAction::triggered, this, [this] { ExecutarNaTela([this] { ExcluirTitulo(); }); });
    connect(ActionExcluirProduto, &QAction::triggered, this, [this] {
        ExecutarNaTela([this] {
            TContratoDM *dm = ContratoDM();
            if (dm && contratoManTemLinha(dm->cdsContratosProdutos) && Confirmar(QStringLiteral("Confirma exclusão?")))
                dm->cdsContratosProdutos->Delete();
        });
    });
    connect(ActionNovoProduto, &QAction::triggered, this, [this] { ExecutarNaTela([this] { EditarProduto(true); }); });
    connect(ActionEditarProduto, &QAction::triggered, this,
            [this] { ExecutarNaTela([this] { EditarProduto(false); }); });
    // The data set is moved to the clicked row first, since EditarProduto works on the current
    // record: row 0 is record 1. The instalment grid below does the same with its own data set.
    connect(GridProdutos, &QTableView::doubleClicked, this, [this](const QModelIndex &i) {
        ExecutarNaTela([this, i] {
            if (TContratoDM *dm = ContratoDM(); dm && i.row() < dm->cdsContratosProdutos->RecordCount())
                dm->cdsContratosProdutos->SetRecNo(i.row() + 1);
            EditarProduto(false);
        });
    });
    connect(ActionDesconto, &QAction::triggered, this, [this] {
        ExecutarNaTela([this] {
            if (TContratoDM *dm = ContratoDM(); dm && contratoManTemLinha(dm->cdsContratosProdutos))
                TFormContratoProdutoDescontoDialog::Abrir(*dm, this);
        });
    });
    connect(ActionNovoVencimento, &QAction::triggered, this,
            [this] { ExecutarNaTela([this] { EditarVencimento(true); }); });
    connect(ActionEditarVencimento, &QAction::triggered, this,
            [this] { ExecutarNaTela([this] { EditarVencimento(false); }); });
    connect(GridVencimentos, &QTableView::doubleClicked, this, [this](const QModelIndex &i) {
        ExecutarNaTela([this, i] {
            if (TContratoDM *dm = ContratoDM(); dm && i.row() < dm->cdsLanc().RecordCount())
                dm->cdsLanc().SetRecNo(i.row() + 1);
            EditarVencimento(false);
        });
    });
    connect(ActionExcluirVencimento, &QAction::triggered, this,
            [this] { ExecutarNaTela([this] { ExcluirVencimentos(); }); });
    // WidgetShortcut limits the key to the moments when this grid itself has the focus. A wider
    // context would also catch Delete typed in the text fields or used on another grid.
    auto *excluirTecla = new QShortcut(QKeySequence::Delete, GridVencimentos, nullptr, nullptr, Qt::WidgetShortcut);
    connect(excluirTecla, &QShortcut::activated, this, [this] { ExecutarNaTela([this] { ExcluirVencimentos(); }); });
    connect(ActionRenegociar, &QAction::triggered, this,
            [this] { ExecutarNaTela([this] { RenegociarVencimentos(); }); });
    // Connected last, so that inserting the pages above does not already run the page handler.
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int index) { paginaMostrada(index); });
}

// Attaches the contract to the controls made in the constructor. The base goes first because
// ContratoDM() reads the module it sets; a module of another class gets nothing from this
// override. Each call with a contract module creates a new set of bindings and grid models.
void TFormContratoMan::SetDataModule(TCustomDM *value)
{
    TFormBaseEditDx::SetDataModule(value);
    TContratoDM *dm = ContratoDM();
    if (!dm)
        return;
    // The data module gets the question as a callback, so it can ask about insertions outside the
    // period without depending on this form.
    dm->SetPerguntaSobreProgramacaoForaDoPeriodo([] { return PerguntaSobreProgramacaoForaDoPeriodo(); });
    new TEditBinding(EditNumero, DataSource, QStringLiteral("NUMERO"));
    new TEditBinding(EditPI, DataSource, QStringLiteral("PI"));
    new TEditBinding(EditComissao, DataSource, QStringLiteral("COMISSAO"));
    new TEditBinding(EditComissao2, DataSource, QStringLiteral("CONTATO2_COMISSAO"));
    new TEditBinding(EditComissaoRepresentante, DataSource, QStringLiteral("REPRESENTANTE_COMISSAO"));
    new TEditBinding(EditComissaoGerente, DataSource, QStringLiteral("GERENTE_COMISSAO"));
    new TEditBinding(EditComissaoAgencia, DataSource, QStringLiteral("COMAGPERC"));
    new TDateBinding(EditDataI, DataSource, QStringLiteral("DATAI"));
    new TDateBinding(EditDataF, DataSource, QStringLiteral("DATAF"));
    new TDateBinding(EditEmissao, DataSource, QStringLiteral("DATA"));
    new TMemoBinding(MemoDescricao, DataSource, QStringLiteral("DESCRICAO"));
    new TMemoBinding(MemoObservacoes, DataSource, QStringLiteral("OBSERVACOES"));
    // The field keeps "1" for the net value and "0" for the gross value; the user sees only the
    // captions.
    new TImageComboBinding(ComboFaturar, DataSource, QStringLiteral("FATURAR_LIQUIDO"),
                           {{QStringLiteral("1"), QStringLiteral("Valor Líquido"), {}},
                            {QStringLiteral("0"), QStringLiteral("Valor Bruto"), {}}});
    TDataSet &c = *dm->cdsContratos;
    FrameCliente->SetDataBinding(&c.FieldByName(QStringLiteral("CLIENTE")));
    // Choosing another customer refreshes the overdue notice at once, without waiting for a save.
    FrameCliente->AfterEdit = [this](TFramePessoa *) { AtualizarNotificacaoCliente(); };
    FrameRepresentante->SetDataBinding(&c.FieldByName(QStringLiteral("REPRESENTANTE_ID")));
    FrameGerente->SetDataBinding(&c.FieldByName(QStringLiteral("GERENTE_ID")));
    FrameAgencia->SetDataBinding(&c.FieldByName(QStringLiteral("AGENCIA")));
    // Both contact frames need the contacts module. Where it is not present they are disabled and
    // left unbound, so they cannot change the contact ids the contract already holds.
    for (const auto &[frame, campo] : {std::pair{FrameContato1, "VENDEDOR"}, std::pair{FrameContato2, "CONTATO2_ID"}}) {
        if (TModule *m = GetModuleManager().FindModule(ClienteModuloIDs::Contatos)) {
            frame->SetEntityModuleClass(*m->metaObject());
            frame->SetDataBinding(&c.FieldByName(QString::fromLatin1(campo)));
        } else {
            frame->setEnabled(false);
        }
    }

    auto *produtos =
        contratoManModelo(GridProdutos, dm->cdsContratosProdutos,
                          {QStringLiteral("PRODUTO_NOME"), QStringLiteral("SEMANA"), QStringLiteral("PREMIERE"),
                           QStringLiteral("QUANTIDADE_VENDIDA"), QStringLiteral("QUANTIDADE_BONIFICADA"),
                           QStringLiteral("PRECO_UNITARIO"), QStringLiteral("PRECO_TOTAL")});
    // The week and the première belong to the consolidated sales ("VendasConsolidadasCustom"):
    // without it their fields are hidden, and so are their columns.
    for (int coluna = 0; coluna < produtos->columnCount(); ++coluna)
        if (const TField *f = produtos->fieldAt(coluna))
            GridProdutos->setColumnHidden(coluna, !f->Visible());
    // "Faturar em" (the billing company, by name) is hidden until the user shows it.
    auto *vencimentos =
        contratoManModelo(GridVencimentos, &dm->cdsLanc(),
                          {QStringLiteral("VENCIMENTO"), QStringLiteral("TIPO_DESCRICAO"), QStringLiteral("DESCRICAO"),
                           QStringLiteral("VALORBRUTO"), QStringLiteral("VALOR"), QStringLiteral("EMPRESA"),
                           QStringLiteral("CATEGORIA_DESCRICAO")});
    vencimentos->Rotulos.insert(QStringLiteral("EMPRESA"), QStringLiteral("Faturar em"));
    vencimentos->Rotulos.insert(QStringLiteral("VALORBRUTO"), QStringLiteral("Valor Bruto"));
    vencimentos->Rotulos.insert(QStringLiteral("CATEGORIA_DESCRICAO"), QStringLiteral("Categoria"));
    // Replaces only a filled company id by the company's name. The invalid result for other fields
    // and for blank ids keeps the normal text.
    vencimentos->Texto = [](const TField &f, const QVariant &v) -> QVariant {
        if (f.FieldName() != QStringLiteral("EMPRESA") || v.toString().trimmed().isEmpty())
            return {};
        return GetDmEmpresa().EmpresaNomePorID(v.toString());
    };
    // Looks the column up by field name, because fields missing from the data set shift the column
    // numbers.
    const auto ocultarFaturarEm = [this, vencimentos] {
        for (int coluna = 0; coluna < vencimentos->columnCount(); ++coluna)
            if (const TField *f = vencimentos->fieldAt(coluna); f && f->FieldName() == QStringLiteral("EMPRESA"))
                GridVencimentos->setColumnHidden(coluna, true);
    };
    ocultarFaturarEm();
    // Hides the column again after each model reset, even if the user had shown it in the
    // meantime.
    connect(vencimentos, &QAbstractItemModel::modelReset, GridVencimentos, ocultarFaturarEm);
    QStringList titulos{QStringLiteral("DESCRICAO"), QStringLiteral("FORMATO_DESCRICAO")};
    if (contratoManSetting("ProgramacaoComercialSemBreaks", false).toBool())
        titulos << QStringLiteral("CALHAU");
    contratoManModelo(GridTitulos, dm->cdsTitulos, titulos);
    auto *saldo = contratoManModelo(GridSaldo, m_saldo->cds,
                                    {QStringLiteral("PROGRAMA_DESCRICAO"), QStringLiteral("FORMATO_DESCRICAO"),
                                     QStringLiteral("QTDE_CONTRATADA"), QStringLiteral("QTDE_PROGRAMADA"),
                                     QStringLiteral("SALDO")});
    // A negative balance is red, a positive one blue, and zero keeps the normal colour: -2 is red,
    // 5 is blue. Asking the model for the display text from here does not loop, because this rule
    // is consulted only for the colour role. Empty text reads as 0.
    saldo->Cor = [saldo](const QModelIndex &index, int) -> QVariant {
        TField *f = saldo->fieldAt(index.column());
        if (!f || f->FieldName() != QStringLiteral("SALDO"))
            return {};
        const QVariant v = saldo->data(index, Qt::DisplayRole);
        const int n = v.toString().toInt();
        return n < 0 ? QVariant(QBrush(Qt::red)) : n > 0 ? QVariant(QBrush(Qt::blue)) : QVariant();
    };
    auto *previsao = contratoManModelo(GridPrevisao, dm->cdsPrevisaoDeIrradiacao,
                                       {QStringLiteral("DATA"), QStringLiteral("HORA"), QStringLiteral("TITULO"),
                                        QStringLiteral("MATERIAL_DESCRICAO"), QStringLiteral("FORMATO_DESCRICAO")});
    previsao->Cor = [dm](const QModelIndex &index, int) -> QVariant {
        // Forecast rows of past days in grey.
        TDataSet &ds = *dm->cdsPrevisaoDeIrradiacao;
        // The view may still ask about rows after the data set was closed or became shorter.
        if (!ds.Active() || index.row() >= ds.RecordCount())
            return {};
        // The date is read by moving the shared cursor, and this runs while cells are painted. The
        // current record must be restored, or merely drawing the grid would change the row that
        // other actions work on.
        const TBookmark marca = ds.GetBookmark();
        ds.SetRecNo(index.row() + 1);
        const QDate dia = ds.FieldByName(QStringLiteral("DATAHORA")).AsDateTime().toDateTime().date();
        ds.GotoBookmark(marca);
        // Days are compared, not times: an insertion from earlier today is not grey yet.
        return dia < QDate::currentDate() ? QVariant(QBrush(Qt::gray)) : QVariant();
    };
    contratoManModelo(GridComprovante, dm->cdsComprovanteDeIrradiacao,
                      {QStringLiteral("DATA"), QStringLiteral("HORA"), QStringLiteral("MATERIAL_DESCRICAO"),
                       QStringLiteral("FORMATO_DESCRICAO")});
}

// Sets up what depends on the loaded contract: the search periods, the company row, the visible
// pages, the customer notice and the actions. Calls that read the contract's fields have to wait
// until here, when its record is available.
void TFormContratoMan::FormShow()
{
    TFormBaseEditDx::FormShow();
    TContratoDM *dm = ContratoDM();
    if (!dm)
        return;
    TDataSet &c = *dm->cdsContratos;
    EditNumero->setFocus();
    const QDate datai = c.FieldByName(QStringLiteral("DATAI")).AsDateTime().date();
    const QDate dataf = c.FieldByName(QStringLiteral("DATAF")).AsDateTime().date();
    // Both search periods start as the contract's whole period. A null date is not copied, so the
    // frame keeps its own value on that side.
    for (TPeriodoFrame *p : {PeriodoPrevisao, PeriodoComprovante}) {
        if (!c.FieldByName(QStringLiteral("DATAI")).IsNull())
            p->SetDataInicio(datai);
        if (!c.FieldByName(QStringLiteral("DATAF")).IsNull())
            p->SetDataFim(dataf);
    }
    const QString empresa = c.FieldByName(QStringLiteral("EMPRESA")).AsString().trimmed();
    // Both ids are trimmed, so padding alone does not make the contract look like another
    // company's. A contract without a company counts as the current one's.
    const bool outraEmpresa = !empresa.isEmpty() && empresa != GetParamManager().CompanyID().trimmed();
    if (outraEmpresa)
        LabelEmpresa->setText(GetDmEmpresa().EmpresaNomePorID(empresa));
    LayoutDetalhes->setRowVisible(LabelEmpresa, outraEmpresa);
    const int modulo = ModuloAtual();
    // The distribution page appears only when ModuloAtual() is 2. Hiding a tab keeps its index, so
    // positions remembered by the page handler stay valid.
    PageControl->setTabVisible(PageControl->indexOf(TabDistribuicao), modulo == 2);
    // The instalments appear when ModuloAtual() is 7, without looking at the user's rights.
    // Otherwise the user needs the right to consult instalments in the current company.
    PageControl->setTabVisible(
        PageControl->indexOf(TabVencimentos),
        modulo == 7
            || GetAutorizacao().HasPermission(QString::number(ContratoDireitos::ConsultarParcelas),
                                              GetParamManager().CompanyID()));
    AtualizarNotificacaoCliente();
    atualizarAcoes();
}

// Shows or hides the notice under the customer. It runs when the form is shown and again after
// each change of customer.
void TFormContratoMan::AtualizarNotificacaoCliente()
{
    TContratoDM *dm = ContratoDM();
    const QString cliente =
        dm ? dm->cdsContratos->FieldByName(QStringLiteral("CLIENTE")).AsString().trimmed() : QString();
    // The number of days serves here only as a switch: zero or less turns the notice off, and a
    // positive value is not passed on to the count.
    const int dias = contratoManSetting("DiasNotificarClienteEmAtraso", 0).toInt();
    // Cleared first, so that a notice about the previous customer cannot stay clickable when the
    // method returns early.
    m_notificacaoClicavel = false;
    if (dias <= 0 || cliente.isEmpty() || !contratoManContagem()) {
        LayoutDetalhes->setRowVisible(LabelNotificacao, false);
        return;
    }
    const auto [atrasados, protestados] = contratoManContagem()(cliente);
    // One function turns the two counts into text, colour and whether a click is accepted. The row
    // is shown for any result, even when both counts are zero.
    const TNotificacaoCliente n = NotificacaoClienteEmAtraso(atrasados, protestados);
    LabelNotificacao->setText(n.texto);
    QPalette p = LabelNotificacao->palette();
    p.setColor(QPalette::WindowText, n.cor);
    LabelNotificacao->setPalette(p);
    LabelNotificacao->setCursor(n.clicavel ? Qt::PointingHandCursor : Qt::ArrowCursor);
    m_notificacaoClicavel = n.clicavel;
    LayoutDetalhes->setRowVisible(LabelNotificacao, true);
}

// Loads the customer's overdue titles again for the list, since the notice kept only the two
// counts. The flag limits this to a notice that accepts clicks.
void TFormContratoMan::MostrarTitulosEmAtraso()
{
    TContratoDM *dm = ContratoDM();
    if (!dm || !m_notificacaoClicavel)
        return;
    TDmClienteEmAtraso atraso;
    atraso.CarregarTitulosEmAtraso(dm->cdsContratos->FieldByName(QStringLiteral("CLIENTE")).AsString().trimmed());
    TFormClienteTituloAtrasado::Executar(*atraso.cdsClienteEmAtraso);
}

bool TFormContratoMan::eventFilter(QObject *watched, QEvent *event)
{
    // Reacts to the release of a mouse button on the label and consumes the event by returning
    // true. Everything else goes on to the base form, whose own filtering keeps working.
    if (watched == LabelNotificacao && event->type() == QEvent::MouseButtonRelease && m_notificacaoClicavel) {
        MostrarTitulosEmAtraso();
        return true;
    }
    return TFormBaseEditDx::eventFilter(watched, event);
}

// Static, because the callback given to the data module in SetDataModule captures no form.
bool TFormContratoMan::PerguntaSobreProgramacaoForaDoPeriodo()
{
    return TFormPergunta::Perguntar(
        QStringLiteral("Existem inserções programadas fora do novo período do contrato. Deseja excluir?"), QString(),
        QStringLiteral("Excluir"), mtWarning);
}

// Adds the check for a reused PI number to the base validation. It warns but does not forbid: the
// user may confirm the reuse.
void TFormContratoMan::Validar()
{
    TFormBaseEditDx::Validar();
    TContratoDM *dm = ContratoDM();
    if (!dm)
        return;
    TField &pi = dm->cdsContratos->FieldByName(QStringLiteral("PI"));
    const QString texto = pi.AsString().trimmed();
    // A contract with no earlier value compares against an empty string.
    const QString antes = pi.OldValue().isNullOrUnassigned() ? QString() : pi.OldValue().toString().trimmed();
    // Asks the server only about a filled and changed number. Both sides are trimmed, so "123"
    // edited to "123 " counts as unchanged and raises no question.
    if (texto.isEmpty() || texto == antes)
        return;
    const QString numero = dm->cdsContratos->FieldByName(QStringLiteral("NUMERO")).AsString();
    if (!ServicoComercial()->ContratoPiExiste(numero, texto))
        return;
    // The focus moves before the question, so a user who declines is already on the field to
    // correct. A disabled field is left alone.
    if (EditPI->isEnabled())
        EditPI->setFocus();
    // Validar returns nothing, so declining stops the save through Abort.
    if (!Confirmar(QStringLiteral("Este número de PI já foi usado anteriormente, deseja utilizá-lo novamente?")))
        Abort();
}

// Saves in order of dependence: the contract through the base, then the pending titles that hang
// on it, then the attachments.
void TFormContratoMan::SalvarAlteracoes()
{
    TFormBaseEditDx::SalvarAlteracoes();
    TContratoDM *dm = ContratoDM();
    if (!dm)
        return;
    // A positive result from ApplyUpdates is treated as failure and aborts, so the attachments
    // step is not reached. The base save has already run by then.
    if (dm->cdsTitulos->Active() && dm->cdsTitulos->ChangeCount() > 0 && dm->cdsTitulos->ApplyUpdates(0) > 0)
        Abort();
    // The attachment frame has a data set only once its page was opened, so it is left alone until
    // then.
    if (m_anexosConfigurados)
        FrameAnexos->AposSalvar();
}

// Derives the enabled state from whether each data set has rows; the actions for new records are
// not touched. It must be called after anything that opens, empties or fills one of these lists. A
// list whose page was not opened yet counts as empty, so its actions are off.
void TFormContratoMan::atualizarAcoes()
{
    TContratoDM *dm = ContratoDM();
    if (!dm)
        return;
    const bool produto = contratoManTemLinha(dm->cdsContratosProdutos);
    ActionEditarProduto->setEnabled(produto);
    ActionExcluirProduto->setEnabled(produto);
    ActionDesconto->setEnabled(produto);
    const bool parcela = contratoManTemLinha(&dm->cdsLanc());
    ActionEditarVencimento->setEnabled(parcela);
    ActionExcluirVencimento->setEnabled(parcela);
    const bool titulo = contratoManTemLinha(dm->cdsTitulos);
    ActionEditarTitulo->setEnabled(titulo);
    ActionExcluirTitulo->setEnabled(titulo);
    ActionComprovante->setEnabled(contratoManTemLinha(dm->cdsComprovanteDeIrradiacao));
    // Follows the broadcast list alone, since the action belongs to that page. Forecast materials
    // are opened by double click.
    ActionAbrirMaterial->setEnabled(contratoManTemLinha(dm->cdsComprovanteDeIrradiacao));
    ActionPrevisao->setEnabled(contratoManTemLinha(dm->cdsPrevisaoDeIrradiacao));
}

void TFormContratoMan::atualizarSaldo()
{
    TContratoDM *dm = ContratoDM();
    const QString id = dm ? dm->cdsContratos->FieldByName(QStringLiteral("ID")).AsString() : QString();
    // A contract without an id has nothing to query, and the grid then keeps what it showed.
    if (!id.isEmpty())
        m_saldo->Abrir(id);
}

// Prepares the attachment frame once per form; the flag also tells SalvarAlteracoes that the frame
// takes part in saving. The choice between remote storage and the blob field is made in this one
// run, from the contract's state at that moment.
void TFormContratoMan::configurarAnexos()
{
    TContratoDM *dm = ContratoDM();
    if (m_anexosConfigurados || !dm)
        return;
    m_anexosConfigurados = true;
    FrameAnexos->setCampoDescricao(QStringLiteral("DESCRICAO"));
    FrameAnexos->setCampoExtensao(QStringLiteral("EXTENSAO"));
    FrameAnexos->setCampoBlob(QStringLiteral("DOCUMENTO"));
    FrameAnexos->setCampoObjetoID(QStringLiteral("OBJETO_ID"));
    FrameAnexos->setDataSet(dm->cdsContratosAnexos);
    // The key of the company the files belong to (a copy's origin), from the server only to a
    // user entitled to it; without a stored contract the blob keeps the files.
    if (!dm->cdsContratos->FieldByName(QStringLiteral("ID")).AsString().isEmpty()
        && contratoManSetting("UsarAnexoS3", false).toBool())
        FrameAnexos->Client().Configurar(taContratos, contratoManSetting("PalistoAPIURL").toString(),
                                         dm->ChaveAnexos());
}

// Loads each page's data when the page is first shown, so opening a contract does not read all its
// details. The distribution page also saves the contract on every visit.
void TFormContratoMan::paginaMostrada(int index)
{
    TContratoDM *dm = ContratoDM();
    QWidget *pagina = PageControl->widget(index);
    // While the code itself is putting the earlier page back, only the index is noted. Without
    // this flag setCurrentIndex would enter the handler again and could start another load or
    // save.
    if (!dm || m_voltandoPagina) {
        m_paginaAnterior = index;
        return;
    }
    TQueryDataSet &c = *dm->cdsContratos;
    if (pagina == TabDistribuicao) {
        // Titles hang on a stored contract: save and stay in edit, or go back with the error.
        try {
            GravarEContinuar();
        } catch (const std::exception &e) {
            // Returns to the page the user came from, for example from 3 back to 2, before the
            // error is shown, so the distribution page is never left open over an unsaved
            // contract.
            m_voltandoPagina = true;
            PageControl->setCurrentIndex(m_paginaAnterior);
            m_voltandoPagina = false;
            TratarExcecaoDaTela(e);
            return;
        }
        // The titles are read once, but the balance is opened again on each visit, since it also
        // depends on programming done elsewhere in the form.
        if (!dm->cdsTitulos->Active())
            ExecutarNaTela([&] { c.FetchDetail(*dm->cdsTitulos); });
        ExecutarNaTela([this] { atualizarSaldo(); });
    } else if (pagina == TabProdutos && !dm->cdsContratosProdutos->Active()) {
        // An open data set is left alone, because reading it again could lose rows still waiting
        // to be saved with the contract.
        ExecutarNaTela([&] { c.FetchDetail(*dm->cdsContratosProdutos); });
    } else if (pagina == TabVencimentos && !dm->cdsLanc().Active()) {
        ExecutarNaTela([&] { dm->CarregarVencimentos(); });
    } else if (pagina == TabAnexos) {
        ExecutarNaTela([&] {
            if (!dm->cdsContratosAnexos->Active())
                c.FetchDetail(*dm->cdsContratosAnexos);
            // Comes after the details were read, so the frame receives an open data set.
            configurarAnexos();
        });
    }
    // Noted only at the end, so that during a visit it still names the page to go back to.
    m_paginaAnterior = index;
    atualizarAcoes();
}

// Checks the frame's own dates first and then that they fit the contract's. Nothing is returned,
// so a bad period is reported by an exception and the caller goes no further. A contract module
// must be set.
void TFormContratoMan::validarPeriodo(const TPeriodoFrame &periodo) const
{
    periodo.Validar(false);
    TDataSet &c = *ContratoDM()->cdsContratos;
    ValidarPeriodoNoContrato(periodo.DataInicio(), periodo.DataFim(),
                             c.FieldByName(QStringLiteral("DATAI")).AsDateTime().date(),
                             c.FieldByName(QStringLiteral("DATAF")).AsDateTime().date());
}

// Reads the forecast of this contract for the chosen period. The check comes first, so a bad
// period leaves the rows already shown in place.
void TFormContratoMan::PesquisarPrevisao()
{
    validarPeriodo(*PeriodoPrevisao);
    TContratoDM &dm = *ContratoDM();
    dm.AbrirPrevisaoDeIrradiacaoPorContratoComPeriodo(dm.cdsContratos->FieldByName(QStringLiteral("ID")).AsString(),
                                                      PeriodoPrevisao->DataInicio(), PeriodoPrevisao->DataFim());
    // Redraws the grid over the new rows and clears its selection. Old row numbers would otherwise
    // reach LinhasParaImprimir and pick different insertions.
    GridPrevisao->reset();
    GridPrevisao->resizeColumnsToContents();
    atualizarAcoes();
}

// The same steps for the broadcast rows. AbrirMaterial also calls this after a material was saved.
void TFormContratoMan::PesquisarComprovante()
{
    validarPeriodo(*PeriodoComprovante);
    ContratoDM()->AbrirComprovanteDeIrradiacaoPorPeriodo(PeriodoComprovante->DataInicio(),
                                                         PeriodoComprovante->DataFim());
    GridComprovante->reset();
    GridComprovante->resizeColumnsToContents();
    atualizarAcoes();
}

// Prints the forecast or the broadcast proof from one path; the flag chooses the period, the
// title, the report type and the rows together. The prompts come before the report is made, so
// cancelling one of them ends without printing.
void TFormContratoMan::ImprimirIrradiacao(bool previsao)
{
    TPeriodoFrame &periodo = previsao ? *PeriodoPrevisao : *PeriodoComprovante;
    validarPeriodo(periodo);
    TContratoDM &dm = *ContratoDM();
    QString praca;
    // The prompt appears only where the setting asks for it; otherwise the place stays empty.
    if (contratoManSetting("Comprovante_SolicitarPraca", false).toBool()
        && !TFormInput::Text(QStringLiteral("Praça"), QStringLiteral("Informe a praça para impressão no relatório:"),
                             praca))
        return;
    // This is only the proposed title. The dialog takes it as its starting text and writes back
    // what the user typed.
    QString titulo = previsao ? QStringLiteral("Previsão de Exibição") : QStringLiteral("Comprovante de Exibição");
    if (!TFormComprovanteExibicaoImpressaoConfig::Executar(titulo))
        return;
    TDmIrradiacaoReport r;
    r.FTipo = previsao ? tcpPrevisao : tcpComprovante;
    r.FContrato = &dm;
    r.FDataInicio = periodo.DataInicio();
    r.FDataFim = periodo.DataFim();
    r.FPraca = praca;
    r.FLinhas = LinhasParaImprimir(previsao);
    // The three values are filled in one pass, so a percent sign and digit inside a customer's
    // name is not taken for a placeholder. The period text follows the name directly, with no
    // separator added here.
    r.setTitulo(QStringLiteral("%1 - %2%3")
                    .arg(titulo, dm.cdsContratos->FieldByName(QStringLiteral("RAZAOSOCIAL")).AsString(),
                         periodo.PeriodoPorExtenso()));
    r.Visualizar(this);
}

// Turns the selected grid rows into record numbers that start at 1: rows 0 and 3 give 1 and 4.
// With nothing selected the set is empty.
QSet<int> TFormContratoMan::LinhasParaImprimir(bool previsao) const
{
    const QTableView *grid = previsao ? GridPrevisao : GridComprovante;
    QSet<int> linhas;
    if (grid->selectionModel())
        for (const QModelIndex &i : grid->selectionModel()->selectedRows())
            linhas.insert(i.row() + 1);
    return linhas;
}

void TFormContratoMan::ImprimirContrato()
{
    // Saves first, so the printed contract agrees with the stored one; if saving throws, nothing
    // is printed. The form goes back into editing once the preview returns.
    Gravar();
    TDmContratoReport r;
    r.FContrato = ContratoDM();
    r.Visualizar(this);
    IniciarEdicao();
}

void TFormContratoMan::EditarTitulo(bool novo)
{
    TContratoDM &dm = *ContratoDM();
    if (!dm.cdsTitulos->Active()) {
        // The titles hang on a stored contract and are read with the distribution page, which
        // saves the contract first; an action of the tool bar may come before that page was shown.
        PageControl->setCurrentWidget(TabDistribuicao);
        // Showing the page runs paginaMostrada at once, which saves the contract and reads the
        // titles. If they are still closed the save or the read did not succeed, and there is
        // nothing to edit.
        if (!dm.cdsTitulos->Active())
            return;
    }
    if (!novo && !contratoManTemLinha(dm.cdsTitulos))
        return;
    // The empty id is how a new title is asked for.
    const QString id = novo ? QString() : dm.cdsTitulos->FieldByName(QStringLiteral("CODIGO")).AsString();
    if (contratoManAbrirTitulo()(this, dm, id))
        atualizarSaldo();
    // The grid is redrawn whatever the answer was, while the balance is reopened only after a true
    // one.
    GridTitulos->reset();
    atualizarAcoes();
}

void TFormContratoMan::ExcluirTitulo()
{
    TContratoDM &dm = *ContratoDM();
    if (!contratoManTemLinha(dm.cdsTitulos)
        || !Confirmar(QStringLiteral("Confirma exclusão do título incluindo toda sua programação?")))
        return;
    // Every selected title goes (the current one when none is selected).
    TQueryDataSet &t = *dm.cdsTitulos;
    const TField &codigo = t.FieldByName(QStringLiteral("CODIGO"));
    // All codes are collected before the first deletion, because each Delete shifts the rows after
    // it: with rows 1 and 2 selected, removing row 1 turns the old row 2 into row 1.
    QStringList codigos;
    if (GridTitulos->selectionModel())
        for (const QModelIndex &i : GridTitulos->selectionModel()->selectedRows())
            if (i.row() < t.RecordCount())
                codigos << t.ValueAt(i.row(), codigo).toString();
    if (codigos.isEmpty())
        codigos << codigo.AsString();
    // Each title is found again by its code, and one that is no longer there is skipped.
    for (const QString &c : codigos)
        if (t.Locate(QStringLiteral("CODIGO"), TVariant(c)))
            t.Delete();
    // The order matters: the deletions are saved first, then the balance is read with them stored,
    // and the message goes out last. A save that throws therefore sends no message about a change
    // that was not stored.
    GravarEContinuar();
    atualizarSaldo();
    GridTitulos->reset();
    atualizarAcoes();
    TNotificationService::Instance().SendMessage(MsgProgramacaoTitulosAlterada);
}
