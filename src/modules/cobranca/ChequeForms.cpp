/*
 * Edits, lists, prints and issues checks, all on the cdsCheques dataset of a TDmCheque. The edit
 * form builds its controls first, gets them tied to the dataset in SetDataModule and reads the
 * current check in FormShow, so the data module has to be set before the form is shown. Printing
 * calls GravarEContinuar, then sends the current check to the device that the parameter selects.
 * The consult owns its own TDmCheque and turns its period and situation controls into query
 * conditions. Issuing from payable entries prepares the check, lets the user edit it and links the
 * entries after the form was accepted; the registration at the end plugs that function into the
 * entries consult.
 */
#include "ChequeForms.h"

#include "ChequeData.h"
#include "ChequeReport.h"

#include "comercial/ClienteModulos.h"
#include "financeiro/ContaData.h"
#include "financeiro/FinanceiroData.h"
#include "financeiro/FinanceiroModulos.h"
#include "financeiro/LancCon.h"
#include "financeiro/PertoChekSer.h"

#include "core/Logging.h"
#include "core/ModuleManager.h"
#include "core/ParamManager.h"
#include "data/CamposDataSet.h"
#include "data/DataSetModel.h"
#include "ui/controles/LookupFrameV2.h"
#include "ui/controles/PeriodoFrame.h"
#include "ui/forms/DataBinding.h"
#include "ui/forms/TratamentoExcecao.h"
#include "ui/grid/GridDataController.h"
#include "ui/main/BaseMain.h"

#include "base/Exceptions.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QToolBar>

#include <memory>

namespace {

// The values are the row numbers of ComboSituacao, whose items are added in this same order.
// FiltroPadrao selects and AplicarFiltros compares by these numbers, so a new situation has to
// take the same position in both lists.
enum TSituacaoCheque { scTodos, scEmitidos, scCancelados, scCompensados, scNaoCompensados };

QLineEdit *chqEdit(QWidget *pai, const char *nome)
{
    auto *e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    return e;
}

QDateEdit *chqData(QWidget *pai, const char *nome)
{
    auto *d = new QDateEdit(pai);
    d->setObjectName(QString::fromLatin1(nome));
    d->setCalendarPopup(true);
    d->setMinimumWidth(120);
    return d;
}

} // namespace

// Prints the check cdsCheques stands on, so the caller positions the dataset first. Both the
// normal path and the two handlers call Desativar, which keeps the printer from staying active
// after a failure. An EPertoChekError is logged and becomes an EValidationError with the device's
// message; other exceptions go on unchanged.
void ImprimirChequePertoChek(TDmCheque &cheque, const QString &codigoBanco)
{
    TQueryDataSet &c = *cheque.cdsCheques;
    TPertoChekSer impressora;
    try {
        impressora.Ativar(GetParamManager().GetParamValue(QStringLiteral("PORTA_IMP_CHEQUE")).toString());
        impressora.FBanco = codigoBanco;
        impressora.FValor = TCurrency::fromDouble(CampoDe(c, "VALOR").AsFloat());
        impressora.FFavorecido = CampoDe(c, "NOMINAL").AsString();
        impressora.FCidade = CampoDe(c, "CIDADE").AsString();
        impressora.FData = CampoDe(c, "DATA").AsDateTime();
        impressora.Imprimir();
        impressora.Desativar();
    } catch (const EPertoChekError &e) {
        // Ativar is inside the try, so this also runs when the activation itself failed. It comes
        // before the logging and the new throw, so the device is let go whatever follows.
        impressora.Desativar();
        TLog::Instance().LogException(QStringLiteral("Erro ao imprimir cheque"), e);
        throw EValidationError(QStringLiteral("Erro ao imprimir cheque: ") + e.message());
    } catch (...) {
        impressora.Desativar();
        throw;
    }
}

// Picks the path by number: 0 prints the report and lets its errors out as they are, 4 goes to the
// PertoChek printer, and any other value, 1 to 3 included, prints the report with its errors
// translated. The parent widget matters to the report paths; the PertoChek path has no use for it.
void ImprimirChequeNoDispositivo(TDmCheque &cheque, int dispositivo, QWidget *parent)
{
    if (dispositivo == 0) {
        TDmChequeReport report;
        report.Imprimir(&cheque, parent);
    } else if (dispositivo == 4) {
        // The bank code belongs to the account, not to the check, so the account is located
        // through CONTA_ID. This happens before the printer is activated: a check whose account is
        // not found ends in the validation error with nothing sent to the device.
        TDmConta contas;
        contas.cdsContas->Open();
        if (!contas.cdsContas->LocateRecordByPk(CampoDe(*cheque.cdsCheques, "CONTA_ID").AsString().trimmed()))
            throw EValidationError(QStringLiteral("Registro não encontrado."));
        ImprimirChequePertoChek(cheque, CampoDe(*contas.cdsContas, "CODIGOBANCO").AsString().trimmed());
    } else {
        // The other check printers (Schalter, Chronos, Bematech) print the check report, on the
        // printer the user picks; a failure of the device is an outside one, logged.
        try {
            TDmChequeReport report;
            report.Imprimir(&cheque, parent);
        } catch (const EOrbentaError &e) {
            // Errors of the EOrbentaError family are caught here and raised again as
            // EExpectedError with the original message appended; exceptions of other types pass
            // through without a log entry from this function.
            TLog::Instance().LogException(QStringLiteral("Erro ao imprimir cheque"), e);
            throw EExpectedError(QStringLiteral("Erro ao imprimir cheque: ") + e.message());
        }
    }
}

// ---- edit form --------------------------------------------------------------------------------

TFormChequeMan::TFormChequeMan(QWidget *owner, bool destruirAoFechar) : TFormBaseEditDx(owner, destruirAoFechar)
{
    // Builds and lays out the controls without touching check data, since the data module arrives
    // later through SetDataModule.
    setObjectName(QStringLiteral("TFormChequeMan"));
    setWindowTitle(QStringLiteral("Cheque"));
    MostrarExcluirRestaurar = false;
    QWidget *p = cxTabSheetDetalhes;
    FrameConta = new TFrameLookupV2(p);
    FrameConta->setObjectName(QStringLiteral("FrameConta"));
    FrameConta->setMinimumWidth(260);
    FrameFavorecido = new TFrameLookupV2(p);
    FrameFavorecido->setObjectName(QStringLiteral("FrameFavorecido"));
    FrameFavorecido->setMinimumWidth(260);
    EditNumero = chqEdit(p, "EditNumero");
    EditData = chqData(p, "EditData");
    // EditValor is declared as a plain QWidget, so the spin box is set up through a typed local.
    // SetDataModule and FormShow cast it back and use the result directly, which means the control
    // has to remain a QDoubleSpinBox. The same holds for the two date controls and QDateEdit.
    auto *valor = new QDoubleSpinBox(p);
    valor->setObjectName(QStringLiteral("EditValor"));
    valor->setDecimals(2);
    // The spin box clamps to this range, so what it hands to VALOR lies between 0 and
    // 999999999.99.
    valor->setRange(0, 999999999.99);
    EditValor = valor;
    EditDescricao = chqEdit(p, "EditDescricao");
    EditNominal = chqEdit(p, "EditNominal");
    EditCidade = chqEdit(p, "EditCidade");
    EditAssinatura = chqEdit(p, "EditAssinatura");
    EditCompensado = chqData(p, "EditCompensado");
    CheckCancelado = new QCheckBox(QStringLiteral("Cancelado"), p);
    CheckCancelado->setObjectName(QStringLiteral("CheckCancelado"));
    MemoObservacao = new QPlainTextEdit(p);
    MemoObservacao->setObjectName(QStringLiteral("MemoObservacao"));
    MemoObservacao->setFixedHeight(60);
    EditValorExtenso = chqEdit(p, "EditValorExtenso");
    // Read-only because the text comes from VALOR_POR_EXTENSO; the value's handler in
    // SetDataModule refreshes it.
    EditValorExtenso->setReadOnly(true);
    GridLancamentos = new QTableView(p);
    GridLancamentos->setObjectName(QStringLiteral("GridLancamentos"));
    GridLancamentos->verticalHeader()->hide();
    GridLancamentos->setMinimumHeight(110);

    LayoutDetalhes->addRow(QStringLiteral("Conta:"), FrameConta);
    LayoutDetalhes->addRow(QStringLiteral("Favorecido:"), FrameFavorecido);
    auto *numero = new QHBoxLayout;
    numero->addWidget(EditNumero);
    numero->addWidget(new QLabel(QStringLiteral("Data:"), p));
    numero->addWidget(EditData);
    numero->addWidget(new QLabel(QStringLiteral("Valor:"), p));
    numero->addWidget(EditValor);
    LayoutDetalhes->addRow(QStringLiteral("Número:"), numero);
    LayoutDetalhes->addRow(QStringLiteral("Descrição:"), EditDescricao);
    LayoutDetalhes->addRow(QStringLiteral("Nominal a:"), EditNominal);
    LayoutDetalhes->addRow(QStringLiteral("Cidade:"), EditCidade);
    LayoutDetalhes->addRow(QStringLiteral("Assinatura:"), EditAssinatura);
    auto *compensado = new QHBoxLayout;
    compensado->addWidget(EditCompensado);
    compensado->addWidget(CheckCancelado);
    LayoutDetalhes->addRow(QStringLiteral("Compensado:"), compensado);
    LayoutDetalhes->addRow(QStringLiteral("Observações:"), MemoObservacao);
    LayoutDetalhes->addRow(QStringLiteral("Por extenso:"), EditValorExtenso);
    LayoutDetalhes->addRow(QStringLiteral("Lançamentos:"), GridLancamentos);
    auto *rodape = new QToolBar(this);
    rodape->setObjectName(QStringLiteral("BarraCheque"));
    ActionImprimir = rodape->addAction(QStringLiteral("Imprimir"));
    ActionImprimir->setObjectName(QStringLiteral("ActionImprimir"));
    ActionImprimir->setToolTip(QStringLiteral("Imprimir cheque"));
    ActionLayoutCheque = rodape->addAction(QStringLiteral("Configurar Layout de Cheque"));
    ActionLayoutCheque->setObjectName(QStringLiteral("ActionLayoutCheque"));
    ActionLayoutCopia = rodape->addAction(QStringLiteral("Configurar Layout de Cópia de Cheque"));
    ActionLayoutCopia->setObjectName(QStringLiteral("ActionLayoutCopia"));
    // The actions with their names beside the icons, the copy's check box on a line of its own:
    // in the bar it went past the form's width, where only the overflow arrow showed it.
    rodape->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    CheckImprimirCopia = new QCheckBox(QStringLiteral("Imprimir Cópia"), p);
    CheckImprimirCopia->setObjectName(QStringLiteral("CheckImprimirCopia"));
    // GravarEContinuar runs before the report is created, so an exception from it keeps the layout
    // editor from opening. The report is a local and lives until Editar returns. The copy's action
    // below works the same way.
    connect(ActionLayoutCheque, &QAction::triggered, this, [this] {
        ExecutarNaTela([this] {
            GravarEContinuar();
            TDmChequeReport report;
            report.Editar(Cheque(), this);
        });
    });
    connect(ActionLayoutCopia, &QAction::triggered, this, [this] {
        ExecutarNaTela([this] {
            GravarEContinuar();
            TDmChequeCopiaReport report;
            report.Editar(Cheque(), this);
        });
    });
    LayoutDetalhes->addRow(rodape);
    LayoutDetalhes->addRow(CheckImprimirCopia);
    // The texts (description, payee, the amount in words) take the form's width.
    LayoutDetalhes->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    connect(ActionImprimir, &QAction::triggered, this, [this] { ExecutarNaTela([this] { Imprimir(); }); });
    // Separate entries module, owned by the form, that feeds the grid. It has to exist before
    // SetDataModule, which builds the grid's model on its cdsLanc; FormShow loads the rows.
    m_lancamentos = new TDmFinanceiro(this);
    resize(640, 620);
}

// Gives null when no data module is set or when it is of another class; SetDataModule and FormShow
// stop early in that case.
TDmCheque *TFormChequeMan::Cheque() const
{
    return qobject_cast<TDmCheque *>(DataModule());
}

// Ties the controls to the dataset. The base goes first because Cheque reads the module it stores
// and the bindings go through DataSource. Bindings and connections are created on each call with a
// TDmCheque, so a form is meant to receive its data module once.
void TFormChequeMan::SetDataModule(TCustomDM *value)
{
    TFormBaseEditDx::SetDataModule(value);
    TDmCheque *c = Cheque();
    if (!c)
        return;
    new TEditBinding(EditNumero, DataSource, QStringLiteral("NUMERO"));
    new TDateBinding(qobject_cast<QDateEdit *>(EditData), DataSource, QStringLiteral("DATA"));
    new TEditBinding(EditDescricao, DataSource, QStringLiteral("DESCRICAO"));
    new TEditBinding(EditNominal, DataSource, QStringLiteral("NOMINAL"));
    new TEditBinding(EditCidade, DataSource, QStringLiteral("CIDADE"));
    new TEditBinding(EditAssinatura, DataSource, QStringLiteral("ASSINATURA"));
    new TDateBinding(qobject_cast<QDateEdit *>(EditCompensado), DataSource, QStringLiteral("COMPENSADO"));
    new TMemoBinding(MemoObservacao, DataSource, QStringLiteral("OBSERVACAO"));
    new TEditBinding(EditValorExtenso, DataSource, QStringLiteral("VALOR_POR_EXTENSO"));
    auto *valor = qobject_cast<QDoubleSpinBox *>(EditValor);
    TQueryDataSet &ds = *c->cdsCheques;
    // The stored value is shown before the signal is connected; the other way round, merely
    // opening a check would run the handler and put the dataset in edit mode.
    valor->setValue(CampoDe(ds, "VALOR").AsFloat());
    // The value has no binding object, so this handler writes it. A dataset in browse state is
    // first put in edit; one already inserting or editing is written as it is, so a new check
    // stays an insert.
    connect(valor, &QDoubleSpinBox::valueChanged, this, [c, this](double v) {
        TQueryDataSet &d = *c->cdsCheques;
        if (d.State() == TDataSetState::dsBrowse)
            d.Edit();
        CampoDe(d, "VALOR").SetAsFloat(v);
        // Read after VALOR was written, so the words shown belong to the new amount.
        EditValorExtenso->setText(CampoDe(d, "VALOR_POR_EXTENSO").AsString());
    });
    // CANCELADO is stored as the text "1" or "0", and the consult's filter and row tests compare
    // with exactly "1". As with the value, browse state has to become edit before the field is
    // written.
    connect(CheckCancelado, &QCheckBox::toggled, this, [c](bool marcado) {
        TQueryDataSet &d = *c->cdsCheques;
        if (d.State() == TDataSetState::dsBrowse)
            d.Edit();
        CampoDe(d, "CANCELADO").SetAsString(marcado ? QStringLiteral("1") : QStringLiteral("0"));
    });
    // When the module is not registered, FindModule gives null and the frame gets no entity class,
    // but it is still bound to CONTA_ID. The payee's frame follows the same rule.
    if (TModule *contas = GetModuleManager().FindModule(FinanceiroModuloIDs::Contas))
        FrameConta->SetEntityModuleClass(*contas->metaObject());
    FrameConta->SetDataBinding(&CampoDe(ds, "CONTA_ID"));
    // The payee is a person of the clients register ("Agências / Clientes / Fornecedores").
    if (TModule *pessoas = GetModuleManager().FindModule(ClienteModuloIDs::Clientes))
        FrameFavorecido->SetEntityModuleClass(*pessoas->metaObject());
    FrameFavorecido->SetDataBinding(&CampoDe(ds, "FAVORECIDO_ID"));
    auto *modelo = new TDataSetModel(m_lancamentos->cdsLanc, GridLancamentos);
    TQueryDataSet &l = *m_lancamentos->cdsLanc;
    // The order of the fields gives the column numbers used below: 0 is the name, 1 the
    // description that stretches, 2 the final value.
    modelo->setFields({&CampoDe(l, "NOMEFANTASIA"), &CampoDe(l, "DESCRICAO"), &CampoDe(l, "VALORFINAL")});
    // The model goes in before the resize modes, because the header can set a mode per section
    // only for sections that exist.
    GridLancamentos->setModel(modelo);
    GridLancamentos->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    GridLancamentos->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
}

void TFormChequeMan::FormShow()
{
    TFormBaseEditDx::FormShow();
    TDmCheque *c = Cheque();
    if (!c)
        return;
    TQueryDataSet &ds = *c->cdsCheques;
    // Cancelling is for a stored check only.
    CheckCancelado->setVisible(ds.State() != TDataSetState::dsInsert);
    // CheckCancelado and EditValor are outside the binding objects, so they are filled by hand
    // from the current record whenever the form is shown.
    CheckCancelado->setChecked(CampoDe(ds, "CANCELADO").AsString() == u"1");
    // The spin box emits valueChanged only for a different number, so showing again the amount
    // SetDataModule already set does not start an edit.
    qobject_cast<QDoubleSpinBox *>(EditValor)->setValue(CampoDe(ds, "VALOR").AsFloat());
    // A check being inserted has no stored links to look up: when issuing, the entries are linked
    // after this form closes. For a stored check the entries are loaded by its ID.
    if (ds.State() != TDataSetState::dsInsert)
        m_lancamentos->CarregarLancamentosDoCheque(CampoDe(ds, "ID").AsString().trimmed());
}

void TFormChequeMan::Imprimir()
{
    // Anything thrown here stops the printing. The copy comes after the check, so a check whose
    // printing raised an error leaves no copy either.
    GravarEContinuar();
    TDmCheque *c = Cheque();
    ImprimirChequeNoDispositivo(*c, GetParamManager().GetParamValue(QStringLiteral("IMP_CHEQUE")).toInt(), this);
    if (CheckImprimirCopia->isChecked()) {
        TDmChequeCopiaReport copia;
        copia.Imprimir(c, this);
    }
}

// ---- consult ----------------------------------------------------------------------------------

TFormChequeCon::TFormChequeCon(QWidget *parent) : TFormBaseConsultaCadastro(parent)
{
    setObjectName(QStringLiteral("TFormChequeCon"));
    setWindowTitle(QStringLiteral("Cheques"));
    // The module is created before SetDataModule hands it to the base, and the cell text function
    // below keeps reading it through m_dm. Being a child of the form, it lives as long as the
    // consult does.
    m_dm = new TDmCheque(this);
    // The edit form is passed as a class, not an object; its constructor is Q_INVOKABLE so that it
    // can be created from this meta-object.
    ManFormClass = &TFormChequeMan::staticMetaObject;
    SetDataModule(m_dm);
    ComboSituacao = new QComboBox(LayoutControlFiltros);
    ComboSituacao->setObjectName(QStringLiteral("ComboSituacao"));
    ComboSituacao->addItems({QStringLiteral("[Todos]"), QStringLiteral("Emitidos"), QStringLiteral("Cancelados"),
                             QStringLiteral("Compensados"), QStringLiteral("Não Compensados")});
    Periodo = new TPeriodoFrame(LayoutControlFiltros);
    Periodo->setObjectName(QStringLiteral("Periodo"));
    LayoutFiltros->insertWidget(0, new QLabel(QStringLiteral("Período:"), LayoutControlFiltros));
    LayoutFiltros->insertWidget(1, Periodo);
    LayoutFiltros->insertWidget(2, new QLabel(QStringLiteral("Situação:"), LayoutControlFiltros));
    LayoutFiltros->insertWidget(3, ComboSituacao);
    // A cancelled check's number reads "12 (C)" in every row, not only in the current one.
    Grid->Controller().TextoCelulaTela = [this](int record, int column) -> std::optional<QString> {
        // Returning nullopt leaves the other columns with their usual text. Both fields are read
        // by record number, so drawing a row does not move the dataset's current record.
        const TGridColumn &c = Grid->Controller().Column(column);
        if (!c.field || c.field->FieldName() != u"NUMERO")
            return std::nullopt;
        const TQueryDataSet &q = *m_dm->cdsCheques;
        return TDmCheque::TextoNumero(q.ValueAt(record, *c.field).toString(),
                                      q.ValueAt(record, CampoDe(q, "CANCELADO")).toString() == u"1");
    };
}

void TFormChequeCon::FiltroPadrao()
{
    TFormBaseConsultaCadastro::FiltroPadrao();
    // Today is read once so that both ends fall in the same month. The period covers the whole
    // month, not just up to today: in a leap year's February it runs from 1 to 29.
    const QDate hoje = QDate::currentDate();
    Periodo->SetDataInicio(QDate(hoje.year(), hoje.month(), 1));
    Periodo->SetDataFim(QDate(hoje.year(), hoje.month(), hoje.daysInMonth()));
    ComboSituacao->setCurrentIndex(scEmitidos);
}

QString TFormChequeCon::GetTituloRelatorio()
{
    return windowTitle() + u' ' + Periodo->PeriodoPorExtenso();
}

void TFormChequeCon::AplicarFiltros()
{
    // The conditions below are added after the base has applied its own filters. Both ends of the
    // period are inclusive, and an empty end leaves that side open.
    TFormBaseConsultaCadastro::AplicarFiltros();
    TQueryDataSet &c = *m_dm->cdsCheques;
    TField &data = CampoDe(c, "DATA");
    if (!Periodo->InicioVazio())
        c.AddCondition(data, qcMajorOrEqual, TVariant(TDateTime::fromDate(Periodo->DataInicio())));
    if (!Periodo->FimVazio())
        c.AddCondition(data, qcLessOrEqual, TVariant(TDateTime::fromDate(Periodo->DataFim())));
    const int situacao = ComboSituacao->currentIndex();
    TField &cancelado = CampoDe(c, "CANCELADO");
    if (situacao == scCancelados)
        c.AddCondition(cancelado, qcEqual, TVariant(QStringLiteral("1")));
    else if (situacao != scTodos)
        c.AddCondition(cancelado, qcNotEqual, TVariant(QStringLiteral("1")));
    if (situacao == scCompensados)
        c.AddCondition(CampoDe(c, "COMPENSADO"), qcIsNotNull);
    else if (situacao == scNaoCompensados)
        c.AddCondition(CampoDe(c, "COMPENSADO"), qcIsNull);
}

bool TFormChequeCon::RegistroCancelado(int record)
{
    TQueryDataSet &c = *m_dm->cdsCheques;
    // Reads the given row, not the current one, with the same "1" test as the number's text.
    return c.ValueAt(record, CampoDe(c, "CANCELADO")).toString() == u"1";
}

// ---- registration -----------------------------------------------------------------------------

bool EmitirChequeDosLancamentos(TDmFinanceiro &financeiro, QWidget *parent)
{
    // Held by the unique_ptr until a form exists, so a refusal or an exception while preparing
    // frees the module.
    auto dm = std::make_unique<TDmCheque>();
    TChequeEmissor emissor;
    if (!emissor.PrepararEmissaoDeCheque(*dm, financeiro))
        return false;
    // Created not to be destroyed on closing: the check module becomes its child, and
    // AtribuirChequeAosLancamentos still needs that module after Editar has returned.
    auto *form = new TFormChequeMan(parent, false);
    TDmCheque *cheque = dm.get();
    // Ownership passes from the unique_ptr to the form. The raw pointer is taken first because dm
    // is empty after release.
    dm.release()->setParent(form);
    form->SetDataModule(cheque);
    const bool ok = form->Editar(false);
    bool gravado = false;
    // A form that was not accepted links nothing, and the function returns false. After
    // acceptance, the result is that of the linking and saving.
    if (ok)
        gravado = emissor.AtribuirChequeAosLancamentos();
    // Deletion waits for the event loop, so the form and its check module outlive the emitter, a
    // local that points to the module.
    form->deleteLater();
    return gravado;
}

void RegistrarModulosCheque()
{
    // The entries consult receives the issuing function through this hook, so registration has to
    // run before its action can issue checks. The screen is registered under its class name with a
    // function that creates a new consult on each run.
    TFormLancamentosCon::SetEmitirCheque(EmitirChequeDosLancamentos);
    TBaseMainForm::RegistrarTela(QStringLiteral("TFormChequeCon"),
                                 [](TBaseMainForm &principal) { principal.AdicionarForm(new TFormChequeCon); });
}
