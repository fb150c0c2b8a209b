/*
 * Gives receipts their screens: an edit form that also prints, a consult with period and status
 * filters, and the command that issues or reopens the receipt of a finance entry.
 * RegistrarModulosRecibo connects them to the program and hands that command to the entries
 * consult. The edit form works on a TReciboDM given through SetDataModule, and printing goes
 * through save, print stamp, report and save again. The preview and the cancel question are
 * replaceable functions kept in statics, shared by all instances of the forms.
 */
#include "ReciboForms.h"

#include "ReciboData.h"
#include "ReciboReport.h"

#include "financeiro/FinanceiroData.h"
#include "financeiro/LancCon.h"

#include "core/Autorizacao.h"
#include "core/ModuleManager.h"
#include "core/ParamManager.h"
#include "data/CamposDataSet.h"
#include "ui/MessageBoxes.h"
#include "ui/controles/PeriodoFrame.h"
#include "ui/forms/DataBinding.h"
#include "ui/forms/TratamentoExcecao.h"
#include "ui/grid/GridDataController.h"
#include "ui/main/BaseMain.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolBar>

#include <memory>

namespace {

const QString IdRecibo = QStringLiteral("{F883413B-7A63-4812-9D3D-A8AAB267C075}");

// The values are the positions of the items in ComboSituacao, so both lists must keep the same
// order.
enum TSituacaoRecibo { srTodos, srEmitidos, srCancelados };

// Ties the consult, the edit form and the data module under one ID. The classes are given as
// meta-objects, and Qt can build an object from one only through a constructor marked Q_INVOKABLE.
// Since the class is declared in a .cpp with Q_OBJECT, the .moc include at the end of the file is
// required.
class TReciboModule : public TEntityModule
{
    Q_OBJECT
public:
    TReciboModule()
    {
        ID = IdRecibo;
        MenuCategory = QStringLiteral("Financeiro");
        MenuCaption = QStringLiteral("Recibos");
        InMenu = false;
        FormClass = &TFormReciboCon::staticMetaObject;
        ManFormClass = &TFormReciboMan::staticMetaObject;
        DataModuleClass = &TReciboDM::staticMetaObject;
    }
};

TFormReciboMan::TVisualizacao &reciboVisualizacao()
{
    // Created at the first call and empty until SetVisualizacao fills it; while it is empty,
    // Imprimir uses the report's own preview.
    static TFormReciboMan::TVisualizacao visualizar;
    return visualizar;
}

QPlainTextEdit *reciboMemo(QWidget *pai, const char *nome, int altura)
{
    auto *m = new QPlainTextEdit(pai);
    m->setObjectName(QString::fromLatin1(nome));
    // Tab goes to the next field instead of typing a tab character into the text.
    m->setTabChangesFocus(true);
    m->setFixedHeight(altura);
    return m;
}

} // namespace

// ---- edit form --------------------------------------------------------------------------------

void TFormReciboMan::SetVisualizacao(TVisualizacao visualizar)
{
    reciboVisualizacao() = std::move(visualizar);
}

TFormReciboMan::TFormReciboMan(QWidget *owner, bool destruirAoFechar) : TFormBaseEditDx(owner, destruirAoFechar)
{
    setObjectName(QStringLiteral("TFormReciboMan"));
    setWindowTitle(QStringLiteral("Impressão de Recibo"));
    MostrarExcluirRestaurar = false;
    QWidget *p = cxTabSheetDetalhes;
    MemoCabecalho = reciboMemo(p, "MemoCabecalho", 60);
    MemoSacado = reciboMemo(p, "MemoSacado", 110);
    MemoReferente = reciboMemo(p, "MemoReferente", 90);
    MemoAssinatura = reciboMemo(p, "MemoAssinatura", 60);
    // The signature is a block of separate lines, so a long name scrolls sideways rather than
    // wrapping into what would look like an extra line.
    MemoAssinatura->setLineWrapMode(QPlainTextEdit::NoWrap);
    EditNumero = new QLineEdit(p);
    EditNumero->setObjectName(QStringLiteral("EditNumero"));
    EditNumero->setReadOnly(true);
    auto *data = new QDateEdit(p);
    data->setObjectName(QStringLiteral("EditData"));
    data->setCalendarPopup(true);
    data->setMinimumWidth(120);
    // SetDataModule casts this member back to QDateEdit, and EditValor to QDoubleSpinBox, for
    // their bindings. Changing the widget's class here means changing the cast there, or the
    // binding receives a null pointer.
    EditData = data;
    auto *valor = new QDoubleSpinBox(p);
    valor->setObjectName(QStringLiteral("EditValor"));
    valor->setDecimals(2);
    valor->setRange(0, 999999999.99);
    valor->setMinimumWidth(140);
    EditValor = valor;
    EditValorExtenso = new QLineEdit(p);
    EditValorExtenso->setObjectName(QStringLiteral("EditValorExtenso"));
    EditValorExtenso->setReadOnly(true);

    LayoutDetalhes->addRow(QStringLiteral("Cabeçalho:"), MemoCabecalho);
    LayoutDetalhes->addRow(QStringLiteral("Recebemos de:"), MemoSacado);
    LayoutDetalhes->addRow(QStringLiteral("Referente a:"), MemoReferente);
    LayoutDetalhes->addRow(QStringLiteral("Quem assina:"), MemoAssinatura);
    auto *numeros = new QHBoxLayout;
    numeros->addWidget(EditNumero);
    numeros->addWidget(new QLabel(QStringLiteral("Data:"), p));
    numeros->addWidget(EditData);
    LayoutDetalhes->addRow(QStringLiteral("Número:"), numeros);
    auto *quantia = new QHBoxLayout;
    quantia->addWidget(EditValor);
    quantia->addWidget(EditValorExtenso, 1);
    LayoutDetalhes->addRow(QStringLiteral("A quantia de:"), quantia);

    auto *rodape = new QToolBar(this);
    rodape->setObjectName(QStringLiteral("BarraRecibo"));
    ActionImprimir = rodape->addAction(QStringLiteral("&Imprimir"));
    ActionImprimir->setObjectName(QStringLiteral("ActionImprimir"));
    ActionConfigurar = rodape->addAction(QStringLiteral("Configurar"));
    ActionConfigurar->setObjectName(QStringLiteral("ActionConfigurar"));
    rodape->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    LayoutDetalhes->addRow(rodape);
    // The memos and the amount in words take the form's width.
    LayoutDetalhes->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    // Imprimir can leave by exception, a silent abort included, and an exception must not escape a
    // Qt slot; ExecutarNaTela stands between the two.
    connect(ActionImprimir, &QAction::triggered, this, [this] { ExecutarNaTela([this] { Imprimir(); }); });
    connect(ActionConfigurar, &QAction::triggered, this, [this] {
        ExecutarNaTela([this] {
            // The layout editor gets the current receipt as its data. Nothing is saved or stamped
            // on this path, unlike printing.
            TDmReciboReport report;
            report.SetRecibo(Recibo());
            report.Editar(this);
        });
    });
    resize(640, 560);
}

TFormReciboMan::~TFormReciboMan()
{
    // The header is the company's: the last text typed is proposed for the next receipt.
    if (MemoCabecalho && Recibo())
        GetParamManager().SetParamValue(QStringLiteral("CabecalhoRecibo"), MemoCabecalho->toPlainText());
}

TReciboDM *TFormReciboMan::Recibo() const
{
    // Null while no data module is set, or when it is of another class.
    return qobject_cast<TReciboDM *>(DataModule());
}

void TFormReciboMan::SetDataModule(TCustomDM *value)
{
    TFormBaseEditDx::SetDataModule(value);
    TReciboDM *r = Recibo();
    // Without a receipts module there are no fields to bind. MemoCabecalho is left out of the
    // bindings below because its text is a setting and not a field of the receipt.
    if (!r)
        return;
    new TMemoBinding(MemoSacado, DataSource, QStringLiteral("SACADO"));
    new TMemoBinding(MemoReferente, DataSource, QStringLiteral("REFERENTE"));
    new TMemoBinding(MemoAssinatura, DataSource, QStringLiteral("ASSINATURA"));
    new TEditBinding(EditNumero, DataSource, QStringLiteral("NUMERO"));
    new TDateBinding(qobject_cast<QDateEdit *>(EditData), DataSource, QStringLiteral("EMISSAO"));
    new TCurrencyBinding(qobject_cast<QDoubleSpinBox *>(EditValor), DataSource, QStringLiteral("VALOR"));
    new TEditBinding(EditValorExtenso, DataSource, QStringLiteral("VALOR_POR_EXTENSO"));
    // Rewrites the words as soon as VALOR changes, without waiting for the calculated field to be
    // worked out again.
    CampoDe(*r->cdsRecibos, "VALOR").OnChange = [this](TField &) { atualizarExtenso(); };
}

void TFormReciboMan::atualizarExtenso()
{
    if (TReciboDM *r = Recibo()) {
        const TField &v = CampoDe(*r->cdsRecibos, "VALOR");
        EditValorExtenso->setText(v.IsNull() ? QString() : TReciboDM::ValorPorExtenso(v.AsCurrency()));
    }
}

void TFormReciboMan::FormShow()
{
    TFormBaseEditDx::FormShow();
    // Loaded on each showing from the setting that the destructor writes, so the text last used
    // comes back.
    MemoCabecalho->setPlainText(GetParamManager().GetParamValue(QStringLiteral("CabecalhoRecibo")).toString());
    atualizarExtenso();
}

void TFormReciboMan::AposGravar()
{
    TFormBaseEditDx::AposGravar();
    // The number exists only after the server has stored the receipt, so it is fetched here and
    // reaches EditNumero through its binding.
    if (TReciboDM *r = Recibo())
        r->LerNumeroDoServidor();
}

void TFormReciboMan::Imprimir()
{
    // The receipt must be stored before it is stamped and printed. When saving or the stamp fails
    // by exception, the rest of the method does not run and no report opens.
    GravarEContinuar();
    TReciboDM *r = Recibo();
    r->GravarDataImpressao();
    // The report lives only until this method returns, so a function given to SetVisualizacao must
    // finish with it before returning and keep no reference to it.
    TDmReciboReport report;
    report.SetRecibo(r);
    report.setSubTitulo(MemoCabecalho->toPlainText());
    if (reciboVisualizacao())
        reciboVisualizacao()(report, this);
    else
        report.Visualizar(this);
    // The print date and number stored meanwhile are where the user now starts from: a later
    // Cancel does not ask to discard them.
    GravarEContinuar();
}

// ---- consult ----------------------------------------------------------------------------------

std::function<bool(const QString &)> &TFormReciboCon::PerguntaCancelamento()
{
    // Handed out by reference, so assigning to the result replaces the question for every consult,
    // for instance with one that answers without a dialog. The default asks through Confirmar.
    static std::function<bool(const QString &)> pergunta = [](const QString &texto) { return Confirmar(texto); };
    return pergunta;
}

TFormReciboCon::TFormReciboCon(QWidget *parent) : TFormBaseConsultaCadastro(parent)
{
    // Checked before the data module and the filters are created, for the current company.
    GetAutorizacao().CheckPermission(QString::number(ReciboDireitos::Recibos), GetParamManager().CompanyID());
    setObjectName(QStringLiteral("TFormReciboCon"));
    setWindowTitle(QStringLiteral("Recibos"));
    m_dm = new TReciboDM(this);
    ManFormClass = &TFormReciboMan::staticMetaObject;
    SetDataModule(m_dm);

    ComboSituacao = new QComboBox(LayoutControlFiltros);
    ComboSituacao->setObjectName(QStringLiteral("ComboSituacao"));
    // Item order follows TSituacaoRecibo: position 0 is srTodos, 1 is srEmitidos and 2 is
    // srCancelados.
    ComboSituacao->addItems({QStringLiteral("[Todos]"), QStringLiteral("Emitidos"), QStringLiteral("Cancelados")});
    Periodo = new TPeriodoFrame(LayoutControlFiltros);
    Periodo->setObjectName(QStringLiteral("Periodo"));
    auto *rotuloPeriodo = new QLabel(QStringLiteral("Período:"), LayoutControlFiltros);
    auto *rotulo = new QLabel(QStringLiteral("Situação:"), LayoutControlFiltros);
    rotulo->setBuddy(ComboSituacao);
    // Inserted at positions 0 to 3, so the filters come ahead of whatever the base form already
    // placed in this layout.
    LayoutFiltros->insertWidget(0, rotuloPeriodo);
    LayoutFiltros->insertWidget(1, Periodo);
    LayoutFiltros->insertWidget(2, rotulo);
    LayoutFiltros->insertWidget(3, ComboSituacao);

    // The base form's delete action is reused for cancelling; Excluir below is what it means here.
    ActionExcluir->setText(QStringLiteral("Cancelar"));
    ActionExcluir->setToolTip(QStringLiteral("Cancelar Registro Atual"));
    ActionExcluir->setStatusTip(QStringLiteral("Cancelar Registro Atual"));
    // A cancelled receipt's number reads "(C) 7" in every row, not only in the current one.
    Grid->Controller().TextoCelulaTela = [this](int record, int column) -> std::optional<QString> {
        const TGridColumn &c = Grid->Controller().Column(column);
        // No text of our own for the other columns, or for a column without a field.
        if (!c.field || c.field->FieldName() != u"NUMERO")
            return std::nullopt;
        // ValueAt reads the row being drawn and leaves the current record where it is; the field's
        // own OnGetText would look at the current record's CANCELADO_EM.
        const TQueryDataSet &r = *m_dm->cdsRecibos;
        return TReciboDM::TextoNumero(r.ValueAt(record, *c.field),
                                      !r.ValueAt(record, CampoDe(r, "CANCELADO_EM")).isNullOrUnassigned());
    };
    connect(m_dm->cdsRecibos, &TDataSet::dataSetChanged, this, [this] { atualizarCancelar(); });
    connect(m_dm->cdsRecibos, &TDataSet::stateChanged, this, [this] { atualizarCancelar(); });
    // Sets the button's first state, since the signals connected above report only later changes.
    atualizarCancelar();
}

void TFormReciboCon::atualizarCancelar()
{
    TQueryDataSet &r = *m_dm->cdsRecibos;
    // The order matters: the field is read only once the data set is known to be open and to have
    // a record.
    ActionExcluir->setEnabled(r.Active() && !r.IsEmpty() && CampoDe(r, "CANCELADO_EM").IsNull());
}

void TFormReciboCon::FiltroPadrao()
{
    TFormBaseConsultaCadastro::FiltroPadrao();
    // The period proposed is the whole current month: on 15 February 2024 it runs from 01/02/2024
    // to 29/02/2024, with daysInMonth taking care of leap years.
    const QDate hoje = QDate::currentDate();
    Periodo->SetDataInicio(QDate(hoje.year(), hoje.month(), 1));
    Periodo->SetDataFim(QDate(hoje.year(), hoje.month(), hoje.daysInMonth()));
    ComboSituacao->setCurrentIndex(srTodos);
}

QString TFormReciboCon::GetTituloRelatorio()
{
    return windowTitle() + u' ' + Periodo->PeriodoPorExtenso();
}

void TFormReciboCon::AplicarFiltros()
{
    TFormBaseConsultaCadastro::AplicarFiltros();
    // Comes before the conditions are added, so an invalid period does not leave this data set
    // with half of them.
    Periodo->Validar(true);
    TQueryDataSet &r = *m_dm->cdsRecibos;
    // Always present, whatever the user chose: the list never mixes in receipts of another
    // company.
    r.AddCondition(CampoDe(r, "EMPRESA"), qcEqual, TVariant(GetParamManager().CompanyID()));
    TField &emissao = CampoDe(r, "EMISSAO");
    // Each end is optional: an empty start or end simply adds no bound on that side.
    if (!Periodo->InicioVazio())
        r.AddCondition(emissao, qcMajorOrEqual, TVariant(TDateTime::fromDate(Periodo->DataInicio())));
    if (!Periodo->FimVazio())
        r.AddCondition(emissao, qcLessOrEqual, TVariant(TDateTime::fromDate(Periodo->DataFim())));
    if (ComboSituacao->currentIndex() == srEmitidos)
        r.AddCondition(CampoDe(r, "CANCELADO_EM"), qcIsNull);
    else if (ComboSituacao->currentIndex() == srCancelados)
        r.AddCondition(CampoDe(r, "CANCELADO_EM"), qcIsNotNull);
}

bool TFormReciboCon::RegistroCancelado(int record)
{
    TQueryDataSet &r = *m_dm->cdsRecibos;
    // Takes a row number instead of using the current record, so any row can be tested without
    // moving the cursor.
    return !r.ValueAt(record, CampoDe(r, "CANCELADO_EM")).isNullOrUnassigned();
}

void TFormReciboCon::Excluir()
{
    TQueryDataSet &r = *m_dm->cdsRecibos;
    // Repeats the button's conditions, because the method can be called without going through the
    // button.
    if (!r.Active() || r.IsEmpty() || !CampoDe(r, "CANCELADO_EM").IsNull())
        return;
    if (!PerguntaCancelamento()(QStringLiteral("Confirma o cancelamento deste recibo?")))
        return;
    // Leaves by exception when the server refuses, so the line after it runs only when the receipt
    // was cancelled or deleted.
    m_dm->MarcarReciboComoCancelado();
    atualizarCancelar();
}

// ---- registration -----------------------------------------------------------------------------

bool EmitirReciboDoLancamento(TDmFinanceiro &financeiro, QWidget *parent)
{
    TQueryDataSet &l = *financeiro.cdsLanc;
    QString recibo = CampoDe(l, "RECIBO").AsString().trimmed();
    // The list may be older than the entry: a receipt issued since (here or elsewhere) is the
    // one opened, never a second one.
    if (recibo.isEmpty())
        recibo = ReciboAtualDoLancamento(CampoDe(l, "CODIGO").AsString().trimmed());
    auto dm = std::make_unique<TReciboDM>();
    // With no receipt found, a new one is composed before the form exists, so a missing person or
    // company stops the command without showing a window. The data set is opened empty because
    // Executar appends to an open one.
    if (recibo.isEmpty()) {
        dm->cdsRecibos->OpenEmpty();
        TReciboEmissor().Executar(financeiro, *dm);
    }
    std::unique_ptr<TFormReciboMan> form(new TFormReciboMan(parent, false));
    // The plain pointer is kept because the next line empties dm. From there the form, as parent,
    // is the only owner and deletes the module with itself, also when an exception leaves this
    // function.
    TReciboDM *r = dm.get();
    dm.release()->setParent(form.get());
    form->SetDataModule(r);
    // A new receipt is edited as Executar left it; an existing one is opened by its key.
    const bool ok = recibo.isEmpty() ? form->Editar(true) : form->Editar(recibo);
    // "Imprimir" saves before it prints: a receipt stored so is saved even when the form is
    // closed without OK afterwards, and the entries must show it.
    const TQueryDataSet &d = *r->cdsRecibos;
    // For a new receipt, a filled NUMERO proves that it was stored, since the client only gets the
    // number by reading it back. An existing receipt closed without OK gives false.
    return ok || (recibo.isEmpty() && d.Active() && !d.IsEmpty() && !CampoDe(d, "NUMERO").IsNull());
}

void RegistrarModulosRecibo()
{
    // Set before the test below, so it is done on every call; repeating it just sets the same
    // function again.
    TFormLancamentosCon::SetEmitirRecibo(EmitirReciboDoLancamento);
    TModuleManager &m = GetModuleManager();
    // A second call finds the module by its ID and stops, so neither the module nor the screen is
    // registered twice.
    if (m.FindModule(IdRecibo))
        return;
    auto *modulo = new TReciboModule;
    DefinirModulosMenu(*modulo, {7});
    m.RegisterModule(modulo);
    // The consult is created only when the screen is opened by this name, so its permission check
    // runs at that moment and not at registration.
    TBaseMainForm::RegistrarTela(QStringLiteral("TFormReciboCon"),
                                 [](TBaseMainForm &principal) { principal.AdicionarForm(new TFormReciboCon); });
}

#include "ReciboForms.moc"
