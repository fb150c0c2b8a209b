/*
 * Edits one finance entry, or one cost-centre share of an entry, and can turn a single edited
 * entry into a copy for each client of a list. The entry form builds its controls unbound in the
 * constructor, and SetDataModule then ties them to the current record of cdsLanc. From there
 * FormShow, MovimentoAlterado and Reenviar change the record or the category filter and call
 * atualizarVisibilidade to bring the screen in line. The category list is shared with other
 * screens, so a filter set here has to be cleared again on the way out. Saving passes through
 * Validar, which stops by throwing an error or by aborting on a refused question.
 */
#include "LancMan.h"

#include "data/CamposDataSet.h"

#include "CategContaData.h"
#include "FinanceiroData.h"
#include "FinanceiroModulos.h"
#include "Juros.h"

#include "core/Abort.h"
#include "core/LookupData.h"
#include "core/ModuleManager.h"
#include "core/ParamManager.h"
#include "ui/AnexosFrame.h"
#include "ui/CursorEspera.h"
#include "ui/MessageBoxes.h"
#include "ui/controles/LookupFrameV2.h"
#include "ui/forms/DataBinding.h"
#include "ui/forms/TratamentoExcecao.h"

#include "base/Exceptions.h"
#include "base/Guid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpacerItem>
#include <QTabWidget>
#include <QVBoxLayout>

#include <vector>

namespace {

// The preferred height follows setMinimumHeight (70 for the notes) instead of the scroll area's
// own larger default, so the layout starts from 70 and only grows the notes with room that is
// spare.
class TMemoNotas : public QPlainTextEdit
{
public:
    using QPlainTextEdit::QPlainTextEdit;
    QSize sizeHint() const override { return {QPlainTextEdit::sizeHint().width(), minimumHeight()}; }
};

QDateEdit *lancData(QWidget *parent, const char *nome)
{
    auto *e = new QDateEdit(parent);
    e->setObjectName(QString::fromLatin1(nome));
    e->setMinimumWidth(120);
    return e;
}

// No range or decimals are set here: a QDoubleSpinBox starts at 0 to 99.99 with two decimals, and
// a caller that needs other limits sets them afterwards, as is done for EditPercentual.
QDoubleSpinBox *lancValor(QWidget *parent, const char *nome)
{
    auto *e = new QDoubleSpinBox(parent);
    e->setObjectName(QString::fromLatin1(nome));
    e->setMinimumWidth(120);
    return e;
}

QLineEdit *lancEdit(QWidget *parent, const char *nome, int largura = 240)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(nome));
    e->setMinimumWidth(largura);
    return e;
}

// The vertical policy is Fixed on both the frame and its combo, so spare height is not taken by
// the lookups and stays for the notes.
TFrameLookupV2 *lancLookup(QWidget *parent, const char *nome)
{
    auto *f = new TFrameLookupV2(parent);
    f->setObjectName(QString::fromLatin1(nome));
    f->setMinimumWidth(240);
    f->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    f->Combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The frame's own margins are dropped so that its combo lines up with the plain edits in the
    // other rows.
    if (f->layout())
        f->layout()->setContentsMargins(0, 0, 0, 0);
    return f;
}

// The feature registered under a class name (the persons belong to the commercial module).
const QMetaObject *lancModuloPorClasse(const char *classe)
{
    // A linear search on the exact class name, needed where only the name is known and the
    // module's header is not included here. The first match wins.
    TModuleManager &m = GetModuleManager();
    for (int i = 0; i < m.ModuleCount(); ++i)
        if (qstrcmp(m.Modules(i).metaObject()->className(), classe) == 0)
            return m.Modules(i).metaObject();
    // Null means no such module is registered; SetDataModule then disables the person lookup.
    return nullptr;
}

// Returns null for an id that is not registered. Callers test for it and leave the matching lookup
// without entity and binding.
const QMetaObject *lancModulo(const QString &id)
{
    TModule *m = GetModuleManager().FindModule(id);
    return m ? m->metaObject() : nullptr;
}

// The default applies only when the parameter does not exist. One that exists with an empty value
// is returned as it is.
QVariant lancParametro(const char *nome, const QVariant &padrao = {})
{
    const TParamManager &p = GetParamManager();
    const QString n = QString::fromLatin1(nome);
    return p.HasParam(n) ? p.GetParamValue(n) : padrao;
}

} // namespace

// ---- TFormLancMan ---------------------------------------------------------------------------

std::function<void(QWidget *, const QString &)> &TFormLancMan::AbrirCheque()
{
    // One function shared by all instances and handed out by reference, so that another module can
    // assign it. It is empty until then, which is why the button's handler tests it before
    // calling.
    static std::function<void(QWidget *, const QString &)> abrir;
    return abrir;
}

// Only creates and places controls; no data is touched until SetDataModule. The tab sheet,
// LayoutDetalhes and PageControl come from the base class, so its constructor must have run first.
TFormLancMan::TFormLancMan(QWidget *owner, bool destruirAoFechar) : TFormLancManBase(owner, destruirAoFechar)
{
    setObjectName(QStringLiteral("TFormLancMan"));
    setWindowTitle(QStringLiteral("Lançamento"));
    QWidget *p = cxTabSheetDetalhes;
    EditEmissao = lancData(p, "EditEmissao");
    EditDocumento = lancEdit(p, "EditDocumento", 120);
    EditDescricao = lancEdit(p, "EditDescricao");
    FramePessoa = lancLookup(p, "FramePessoa");
    FrameCategoria = lancLookup(p, "FrameCategoria");
    FrameFormaPagamento = lancLookup(p, "FrameFormaPagamento");
    FrameConta = lancLookup(p, "FrameConta");
    ComboMovimento = new QComboBox(p);
    ComboMovimento->setObjectName(QStringLiteral("ComboMovimento"));
    EditNumero = lancEdit(p, "EditNumero", 100);
    // Has no data binding: atualizarVisibilidade writes the text, as it does for the slip number
    // and the bank number, and typing here would not reach the record.
    EditNumero->setReadOnly(true);
    // The notes take the room the window has to spare, wrapped at their width; their own
    // height is a few lines, so they do not make the window taller than the screen.
    MemoObservacoes = new TMemoNotas(p);
    MemoObservacoes->setObjectName(QStringLiteral("MemoObservacoes"));
    MemoObservacoes->setMinimumHeight(70);
    MemoObservacoes->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    EditLiquidacao = lancData(p, "EditLiquidacao");
    EditMovimentacao = lancData(p, "EditMovimentacao");
    EditMovimentacao->setToolTip(QStringLiteral("Essa data será usada no extrato de conta"));
    EditDesconto = lancValor(p, "EditDesconto");
    EditAcrescimo = lancValor(p, "EditAcrescimo");
    EditValorFinal = lancValor(p, "EditValorFinal");
    EditProtestadoEm = lancData(p, "EditProtestadoEm");
    // Label and button share one container so that they form a single row; atualizarVisibilidade
    // reaches it through LabelCheque's parent to show or hide both together.
    auto *cheque = new QWidget(p);
    auto *hc = new QHBoxLayout(cheque);
    hc->setContentsMargins(0, 0, 0, 0);
    LabelCheque = new QLabel(cheque);
    LabelCheque->setObjectName(QStringLiteral("LabelCheque"));
    ButtonCheque = new QPushButton(QStringLiteral("Cheque"), cheque);
    ButtonCheque->setObjectName(QStringLiteral("ButtonCheque"));
    hc->addWidget(LabelCheque);
    hc->addWidget(ButtonCheque);
    hc->addStretch();
    EditNumeroBoleto = lancEdit(p, "EditNumeroBoleto", 100);
    EditNumeroBoleto->setReadOnly(true);
    EditNumeroBanco = lancEdit(p, "EditNumeroBanco", 160);
    EditNumeroBanco->setReadOnly(true);
    GroupBanco = new QGroupBox(QStringLiteral("Banco"), p);
    GroupBanco->setObjectName(QStringLiteral("GroupBanco"));
    auto *lb = new QFormLayout(GroupBanco);
    EditEnviadoBanco = lancData(GroupBanco, "EditEnviadoBanco");
    EditEnviadoBanco->setReadOnly(true);
    EditRejeitadoBanco = lancData(GroupBanco, "EditRejeitadoBanco");
    EditRejeitadoBanco->setReadOnly(true);
    ButtonReenviar = new QPushButton(QStringLiteral("Reenviar"), GroupBanco);
    ButtonReenviar->setObjectName(QStringLiteral("ButtonReenviar"));
    lb->addRow(QStringLiteral("Enviado Banco:"), EditEnviadoBanco);
    lb->addRow(QStringLiteral("Rejeitado:"), EditRejeitadoBanco);
    lb->addRow(QString(), ButtonReenviar);
    GroupBanco->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    ButtonCalcularJuros = new QPushButton(QStringLiteral("Calcular Juros"), p);
    ButtonCalcularJuros->setObjectName(QStringLiteral("ButtonCalcularJuros"));

    // The base put the due date, the value and the instalments first; the entry's own fields
    // come before them.
    int linha = 0;
    // Each call inserts at the next index, so the nine fields take rows 0 to 8 in the order of the
    // calls and the base's rows slide down to start at 9. The later addRow calls go below those.
    const auto inserir = [this, &linha](const QString &rotulo, QWidget *w) {
        LayoutDetalhes->insertRow(linha++, rotulo, w);
    };
    inserir(QStringLiteral("Emissão:"), EditEmissao);
    inserir(QStringLiteral("Documento:"), EditDocumento);
    inserir(QStringLiteral("Descrição:"), EditDescricao);
    inserir(QStringLiteral("Pessoa:"), FramePessoa);
    inserir(QStringLiteral("Categoria:"), FrameCategoria);
    inserir(QStringLiteral("Forma de Pagamento:"), FrameFormaPagamento);
    inserir(QStringLiteral("Conta:"), FrameConta);
    inserir(QStringLiteral("Movimento:"), ComboMovimento);
    inserir(QStringLiteral("Número:"), EditNumero);
    LayoutDetalhes->addRow(QStringLiteral("Liquidação:"), EditLiquidacao);
    LayoutDetalhes->addRow(QStringLiteral("Movimentação:"), EditMovimentacao);
    LayoutDetalhes->addRow(QStringLiteral("Desconto:"), EditDesconto);
    LayoutDetalhes->addRow(QStringLiteral("Acréscimo:"), EditAcrescimo);
    LayoutDetalhes->addRow(QStringLiteral("Valor Final:"), EditValorFinal);
    LayoutDetalhes->addRow(QStringLiteral("Protestado em:"), EditProtestadoEm);
    LayoutDetalhes->addRow(QStringLiteral("Cheque Nº:"), cheque);
    LayoutDetalhes->addRow(QStringLiteral("Boleto Nº:"), EditNumeroBoleto);
    LayoutDetalhes->addRow(QStringLiteral("Número Banco:"), EditNumeroBanco);
    // The bank group shows for receivables only, and its rows as the entry has them. The form's
    // rows skip a hidden widget whatever its size policy, so the group sits in a place of its own
    // that keeps the room of all its rows: the fields below do not move as the movement is chosen.
    auto *lugarBanco = new QWidget(p);
    lugarBanco->setObjectName(QStringLiteral("LugarBanco"));
    auto *lv = new QVBoxLayout(lugarBanco);
    lv->setContentsMargins(0, 0, 0, 0);
    lv->addWidget(GroupBanco, 0, Qt::AlignTop);
    // Has to be measured before atualizarVisibilidade hides the rejection date or the resend
    // button: hidden rows drop out of the size hint, and the reserved room would be too small once
    // they appear.
    lugarBanco->setMinimumHeight(GroupBanco->sizeHint().height()); // all its rows shown
    LayoutDetalhes->addRow(lugarBanco);
    LayoutDetalhes->addRow(QStringLiteral("Observações:"), MemoObservacoes);
    LayoutDetalhes->addRow(QString(), ButtonCalcularJuros);
    // The other rows stay at their heights and the notes take the spare room: a row shown or
    // hidden never spreads or squeezes the others.

    TabAnexos = new QWidget(PageControl);
    TabAnexos->setObjectName(QStringLiteral("TabAnexos"));
    auto *la = new QVBoxLayout(TabAnexos);
    FrameAnexos = new TAnexosFrame(TabAnexos);
    FrameAnexos->setObjectName(QStringLiteral("FrameAnexos"));
    la->addWidget(FrameAnexos, 1);
    // The position is only where the tab appears. PaginaMostrada recognises the page by its
    // widget, so moving the tab does not break the loading of attachments.
    PageControl->insertTab(2, TabAnexos, QStringLiteral("Anexos"));

    // Queued: the movement's binding, connected after this, writes the chosen movement into the
    // record first, so the categories are filtered by the new movement, not the one before.
    connect(
        ComboMovimento, &QComboBox::activated, this, [this] { ExecutarNaTela([this] { MovimentoAlterado(); }); },
        Qt::QueuedConnection);
    connect(ButtonReenviar, &QPushButton::clicked, this, [this] { ExecutarNaTela([this] { Reenviar(); }); });
    connect(ButtonCalcularJuros, &QPushButton::clicked, this, [this] { ExecutarNaTela([this] { CalcularJuros(); }); });
    // Does nothing without a data module or while no opener has been assigned. The opener gets the
    // check's id as text, read at the moment of the click.
    connect(ButtonCheque, &QPushButton::clicked, this, [this] {
        TDmFinanceiro *f = GetDmFinanceiro();
        if (f && AbrirCheque())
            ExecutarNaTela([&] { AbrirCheque()(this, CampoDe(*f->cdsLanc, "CHEQUE_ID").AsString()); });
    });
    resize(LarguraNormal, 720);
}

// FormClose also clears the filter; doing it here covers a form that is destroyed without having
// been closed.
TFormLancMan::~TFormLancMan()
{
    // The shared category list is left as the other screens expect it.
    if (m_categorias)
        m_categorias->cdsCategorias->SetFiltered(false);
}

// The base runs first because the bindings below use its DataSource. When the module is not a
// finance one, GetDmFinanceiro gives null and the entry's own controls stay unbound.
void TFormLancMan::SetDataModule(TCustomDM *value)
{
    TFormLancManBase::SetDataModule(value);
    TDmFinanceiro *f = GetDmFinanceiro();
    if (!f)
        return;
    TQueryDataSet &l = *f->cdsLanc;
    new TDateBinding(EditEmissao, DataSource, QStringLiteral("EMISSAO"));
    new TEditBinding(EditDocumento, DataSource, QStringLiteral("DOCUMENTO"));
    new TEditBinding(EditDescricao, DataSource, QStringLiteral("DESCRICAO"));
    // The record holds "D" for payables and "C" for receivables, and the user sees the long names.
    // Other methods compare with these letters, so a changed code must be changed there too.
    new TImageComboBinding(ComboMovimento, DataSource, QStringLiteral("MOVIMENTO"),
                           {{QStringLiteral("D"), QStringLiteral("Contas a Pagar"), QString()},
                            {QStringLiteral("C"), QStringLiteral("Contas a Receber"), QString()}});
    new TMemoBinding(MemoObservacoes, DataSource, QStringLiteral("OBSERVACOES"));
    MemoObservacoes->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    new TDateBinding(EditLiquidacao, DataSource, QStringLiteral("LIQUIDADO"));
    new TDateBinding(EditMovimentacao, DataSource, QStringLiteral("MOVIMENTACAO"));
    new TCurrencyBinding(EditDesconto, DataSource, QStringLiteral("DESCONTO"));
    new TCurrencyBinding(EditAcrescimo, DataSource, QStringLiteral("ACRESCIMO"));
    new TCurrencyBinding(EditValorFinal, DataSource, QStringLiteral("VALORFINAL"));
    new TDateBinding(EditProtestadoEm, DataSource, QStringLiteral("PROTESTADO_EM"));
    new TDateBinding(EditEnviadoBanco, DataSource, QStringLiteral("ENVIADO_BANCO"));
    new TDateBinding(EditRejeitadoBanco, DataSource, QStringLiteral("REJEITADO_BANCO"));
    if (const QMetaObject *m = lancModulo(FinanceiroModuloIDs::FormasDePagamento)) {
        FrameFormaPagamento->SetEntityModuleClass(*m);
        FrameFormaPagamento->SetDataBinding(&CampoDe(l, "TIPO"));
    }
    if (const QMetaObject *m = lancModulo(FinanceiroModuloIDs::Contas)) {
        FrameConta->SetEntityModuleClass(*m);
        FrameConta->SetDataBinding(&CampoDe(l, "CONTA"));
    }
    if (const QMetaObject *m = lancModulo(FinanceiroModuloIDs::Categorias)) {
        FrameCategoria->SetEntityModuleClass(*m);
        FrameCategoria->SetDataBinding(&CampoDe(l, "CATEGORIA"));
        // Set only when the categories module is registered. Otherwise it stays null, and each
        // place that filters or clears the filter checks for that.
        m_categorias = GetLookup().Obter<TCategContaDM>();
    }
    if (const QMetaObject *m = lancModuloPorClasse("TClienteModule")) {
        FramePessoa->SetEntityModuleClass(*m);
        FramePessoa->SetDataBinding(&CampoDe(l, "CLIENTE"));
    } else {
        FramePessoa->setEnabled(false);
    }
    FrameAnexos->setCampoDescricao(QStringLiteral("DESCRICAO"));
    FrameAnexos->setCampoExtensao(QStringLiteral("EXTENSAO"));
    FrameAnexos->setCampoBlob(QStringLiteral("DOCUMENTO"));
    FrameAnexos->setCampoObjetoID(QStringLiteral("OBJETO_ID"));
    FrameAnexos->setDataSet(f->FAnexo->cds);
    // Without the parameter the attachments' client is left unconfigured, since the default is
    // false.
    if (lancParametro("UsarAnexoS3", false).toBool())
        FrameAnexos->Client().Configurar(taLancamentos, lancParametro("PalistoAPIURL").toString(),
                                         lancParametro("PalistoAPIKey").toString());
    // A newly assigned data module has its own attachments, so the next visit to the tab must load
    // again.
    m_anexosCarregados = false;
}

// The filter follows the entry's movement from the start, before the user touches the combo: "C"
// asks for categories of type "R", other values for "D". With an empty movement no filter is
// applied.
void TFormLancMan::FormShow()
{
    TFormLancManBase::FormShow();
    atualizarVisibilidade();
    TDmFinanceiro *f = GetDmFinanceiro();
    if (f && m_categorias) {
        const QString movimento = CampoDe(*f->cdsLanc, "MOVIMENTO").AsString().trimmed();
        if (!movimento.isEmpty())
            m_categorias->FiltrarCategorias(movimento == u"C" ? QStringLiteral("R") : QStringLiteral("D"), true);
    }
}

// The shared category list is released whatever the outcome. Only a cancelled form tells the
// attachments to drop their pending work; the saved case is handled in SalvarAlteracoes.
void TFormLancMan::FormClose(bool &liberar)
{
    TFormLancManBase::FormClose(liberar);
    if (m_categorias)
        m_categorias->cdsCategorias->SetFiltered(false);
    if (result() == mrCancel)
        FrameAnexos->AposCancelar();
}

// Derives the state of the controls from the current record, so it can be called repeatedly. Call
// it after a change to the movement, the check, the slip or the bank fields.
void TFormLancMan::atualizarVisibilidade()
{
    TDmFinanceiro *f = GetDmFinanceiro();
    if (!f)
        return;
    TDataSet &l = *f->cdsLanc;
    // Hiding a field does not hide its caption in the form layout, so the label is looked up and
    // switched with it. This works only for widgets that are direct rows of LayoutDetalhes.
    const auto mostrar = [this](QWidget *w, bool visivel) {
        w->setVisible(visivel);
        if (QWidget *rotulo = LayoutDetalhes->labelForField(w))
            rotulo->setVisible(visivel);
    };
    LabelCheque->setText(CampoDe(l, "CHEQUE_NUMERO").AsString());
    mostrar(LabelCheque->parentWidget(), !CampoVazio(l, "CHEQUE_ID"));
    // An entry that belongs to a contract cannot change between payable and receivable here;
    // neither can one opened read-only.
    ComboMovimento->setEnabled(CampoVazio(l, "CONTRATO") && !SomenteLeitura());
    EditNumero->setText(CampoDe(l, "NUMERO").IsNull() ? QString() : CampoDe(l, "NUMERO").AsString());
    EditNumeroBoleto->setText(CampoDe(l, "NUMERO_BOLETO").IsNull() ? QString()
                                                                   : CampoDe(l, "NUMERO_BOLETO").AsString());
    mostrar(EditNumeroBoleto, !CampoDe(l, "NUMERO_BOLETO").IsNull());
    EditNumeroBanco->setText(CampoDe(l, "NUMERO_BANCO").AsString());
    mostrar(EditNumeroBanco, !CampoVazio(l, "NUMERO_BANCO"));
    const bool receber = CampoDe(l, "MOVIMENTO").AsString() == u"C";
    GroupBanco->setVisible(receber);
    // Needs both conditions: the entry is a receivable and the data module allows it to be sent to
    // the bank again.
    ButtonReenviar->setVisible(receber && f->PermitirReenvioAoBanco());
    const bool rejeitado = !CampoDe(l, "REJEITADO_BANCO").IsNull();
    EditRejeitadoBanco->setVisible(rejeitado);
    // These rows live in the group's own layout, which the helper above does not search, so the
    // caption is switched by hand.
    if (auto *fl = qobject_cast<QFormLayout *>(GroupBanco->layout()))
        if (QWidget *r = fl->labelForField(EditRejeitadoBanco))
            r->setVisible(rejeitado);
}

// Attachments are fetched on the first visit to their tab, which keeps opening an entry light.
void TFormLancMan::PaginaMostrada(int index)
{
    TFormLancManBase::PaginaMostrada(index);
    TDmFinanceiro *f = GetDmFinanceiro();
    if (!f || PageControl->widget(index) != TabAnexos || m_anexosCarregados)
        return;
    // Marked before the fetch, so the load is started once for each data module assigned. A detail
    // set that is already open is used as it is.
    m_anexosCarregados = true;
    if (!f->FAnexo->cds->Active())
        ExecutarNaTela([f] { f->cdsLanc->FetchDetail(*f->FAnexo->cds); });
}

void TFormLancMan::MovimentoAlterado()
{
    // Pushes what is in the controls into the record first, because the movement is read back from
    // the field and not from the combo.
    DataSource->UpdateRecord();
    TDmFinanceiro *f = GetDmFinanceiro();
    if (!f || !m_categorias)
        return;
    const QString movimento = CampoDe(*f->cdsLanc, "MOVIMENTO").AsString().trimmed();
    m_categorias->FiltrarCategorias(movimento == u"C" ? QStringLiteral("R") : QStringLiteral("D"), true);
    atualizarVisibilidade();
}

void TFormLancMan::Reenviar()
{
    TDmFinanceiro *f = GetDmFinanceiro();
    if (!f)
        return;
    TDataSet &l = *f->cdsLanc;
    // Fields can be written only in an editing state. A record being inserted or edited already is
    // in one, so only browsing needs the switch.
    if (l.State() == TDataSetState::dsBrowse)
        l.Edit();
    // Clearing both dates leaves the entry as neither sent nor rejected. Nothing is posted here,
    // so the change goes with the form's normal save or cancel.
    CampoDe(l, "ENVIADO_BANCO").Clear();
    CampoDe(l, "REJEITADO_BANCO").Clear();
    atualizarVisibilidade();
    // Must come after atualizarVisibilidade, which sets this button's visibility itself and could
    // show it again.
    ButtonReenviar->setVisible(false);
}

void TFormLancMan::CalcularJuros()
{
    TDmFinanceiro *f = GetDmFinanceiro();
    if (!f)
        return;
    // Values still being typed are written to the record first, so the calculation sees what is on
    // the screen.
    DataSource->UpdateRecord();
    TDataSet &l = *f->cdsLanc;
    TFormJuros juros(this);
    // Penalty and monthly interest fall back to zero when the parameters are not defined.
    juros.SetMulta(TCurrency::fromDouble(lancParametro("CobrancaMulta", 0.0).toDouble()));
    juros.SetJurosAoMes(TCurrency::fromDouble(lancParametro("CobrancaJurosAoMes", 0.0).toDouble()));
    juros.SetValor(CampoDe(l, "VALORFINAL").AsCurrency());
    // A null date is passed as an invalid QDate, so that an empty due or settlement date is not
    // taken for a real day.
    juros.SetVencimento(CampoDe(l, "VENCIMENTO").IsNull() ? QDate() : CampoDe(l, "VENCIMENTO").AsDateTime().date());
    juros.SetPagamento(CampoDe(l, "LIQUIDADO").IsNull() ? QDate() : CampoDe(l, "LIQUIDADO").AsDateTime().date());
    // The dialog's result is not used, and this method writes nothing to the entry afterwards.
    juros.exec();
}

void TFormLancMan::AlternarMaisParcelas()
{
    // The check runs on the updated record before the base switches the instalments; if it throws,
    // the switch is not reached.
    if (TDmFinanceiro *f = GetDmFinanceiro()) {
        DataSource->UpdateRecord();
        f->ValidarCriacaoMaisParcelas();
    }
    TFormLancManBase::AlternarMaisParcelas();
}

// Base checks come first, then the ones for finance entries. A broken rule throws with a message,
// while a refused question aborts silently; in both cases the later checks are not run.
void TFormLancMan::Validar()
{
    TFormLancManBase::Validar();
    TDmFinanceiro *f = GetDmFinanceiro();
    if (!f)
        return;
    TDataSet &l = *f->cdsLanc;
    if (CampoVazio(l, "CONTA"))
        throw EValidationError(QStringLiteral("Conta é obrigatório"), FrameConta->Combo);
    const TField &valor = CampoDe(l, "VALOR");
    // Counts as changed only for an existing record with a known old value, compared as currency.
    // A contract entry going from 100.00 to 120.00 is refused, while a new entry in insert state
    // passes whatever its value.
    const bool valorAlterado = l.State() == TDataSetState::dsEdit && !valor.OldValue().isNullOrUnassigned()
                               && valor.OldValue().toCurrency() != valor.AsCurrency();
    if (valorAlterado && !CampoVazio(l, "CONTRATO"))
        throw EValidationError(QStringLiteral("O valor deste lançamento só pode ser alterado através do contrato!"));
    if (f->AlertarSobreDistanciaEntreVencimentoELiquidacao()
        && !Confirmar(
            QStringLiteral("A data de liquidação tem mais de 30 dias de diferença da data de vencimento. Confirma?")))
        Abort();
    // A null value passes this test and so does exactly zero, which is left to the question below;
    // -0.01 is refused.
    if (!valor.IsNull() && valor.AsCurrency() < TCurrency())
        throw EValidationError(QStringLiteral("O valor precisa ser maior ou igual a zero!"), EditValor);
    if (f->CriandoOuAlterandoValorParaZero(valor)
        && !Confirmar(QStringLiteral("Confirma valor ZERO para este lançamento?")))
        Abort();
}

// The attachments are told only after the base has saved. If that throws, this step is skipped and
// they are not treated as saved.
void TFormLancMan::SalvarAlteracoes()
{
    TFormLancManBase::SalvarAlteracoes();
    FrameAnexos->AposSalvar();
}

// ---- TFormFinanceiroCentroCustoMan ------------------------------------------------------------

TFormFinanceiroCentroCustoMan::TFormFinanceiroCentroCustoMan(QWidget *owner, bool destruirAoFechar)
    : TFormBaseEditDx(owner, destruirAoFechar)
{
    setObjectName(QStringLiteral("TFormFinanceiroCentroCustoMan"));
    setWindowTitle(QStringLiteral("Centro de Custo"));
    MostrarExcluirRestaurar = false;
    FrameCentroCusto = lancLookup(cxTabSheetDetalhes, "FrameCentroCusto");
    EditValor = lancValor(cxTabSheetDetalhes, "EditValor");
    EditPercentual = lancValor(cxTabSheetDetalhes, "EditPercentual");
    // The percentage has no binding to a field: it is worked out from the amount and the entry's
    // total, and limited by this range.
    EditPercentual->setRange(0, 100);
    EditPercentual->setDecimals(2);
    EditPercentual->setSuffix(QStringLiteral("%"));
    LayoutDetalhes->addRow(QStringLiteral("Centro de Custo:"), FrameCentroCusto);
    LayoutDetalhes->addRow(QStringLiteral("Valor:"), EditValor);
    LayoutDetalhes->addRow(QStringLiteral("Percentual:"), EditPercentual);
    // Reacts when the user finishes typing, not on each digit, and a setValue from code does not
    // trigger it. The amount below uses valueChanged instead, so the percentage follows it at
    // once.
    connect(EditPercentual, &QDoubleSpinBox::editingFinished, this,
            [this] { ExecutarNaTela([this] { percentualAlterado(); }); });
    connect(EditValor, &QDoubleSpinBox::valueChanged, this, [this] { atualizarPercentual(); });
    resize(420, 220);
}

// A null data set only goes to the base, with nothing bound. Otherwise the percentage is worked
// out last, once the amount is bound, and stays untouched while m_financeiro is null.
void TFormFinanceiroCentroCustoMan::SetDataSet(TDataSet *value)
{
    TFormBaseEditDx::SetDataSet(value);
    if (!value)
        return;
    new TCurrencyBinding(EditValor, DataSource, QStringLiteral("VALOR"));
    if (const QMetaObject *m = lancModulo(FinanceiroModuloIDs::CentrosCusto)) {
        FrameCentroCusto->SetEntityModuleClass(*m);
        FrameCentroCusto->SetDataBinding(&value->FieldByName(QStringLiteral("CENTRO_CUSTO_ID")));
    }
    atualizarPercentual();
}

void TFormFinanceiroCentroCustoMan::percentualAlterado()
{
    if (!m_financeiro || m_atualizando)
        return;
    // Reloading the controls changes EditValor, whose signal calls atualizarPercentual. The flag
    // keeps that from overwriting the typed percentage halfway, and the scope guard resets it even
    // after an exception.
    m_atualizando = true;
    const auto fim = qScopeGuard([this] { m_atualizando = false; });
    m_financeiro->DefinirPercentualCentroCusto(EditPercentual->value());
    DataSource->ReloadAll();
    atualizarPercentual();
}

void TFormFinanceiroCentroCustoMan::atualizarPercentual()
{
    if (!m_financeiro || m_atualizando)
        return;
    const TCurrency total = m_financeiro->ValorLancamento();
    m_atualizando = true;
    const auto fim = qScopeGuard([this] { m_atualizando = false; });
    // An amount of 50 in an entry of 200 gives 50 * 100 / 200 = 25%. A total of zero shows 0 to
    // avoid dividing by it, and a share above the total stops at the range's 100.
    EditPercentual->setValue(total.isZero() ? 0.0 : EditValor->value() * 100.0 / total.toDouble());
}

// ---- one entry per client -------------------------------------------------------------------

int GerarLancamentosPorCliente(TQueryDataSet &clientes, QWidget *parent)
{
    // A data module of its own keeps the new entries apart from those open in other screens.
    TDmFinanceiro financeiro;
    // The scope guard turns the controls back on at each exit, including the early returns and
    // exceptions.
    clientes.DisableControls();
    const auto reativar = qScopeGuard([&clientes] { clientes.EnableControls(); });
    clientes.First();
    if (clientes.Eof())
        return 0;
    // The codes are copied up front, so the rest does not depend on where the clients' cursor
    // stands. They are taken as listed: a code that appears twice gets two entries.
    std::vector<QString> codigos;
    for (clientes.First(); !clientes.Eof(); clientes.Next())
        codigos.push_back(clientes.FieldByName(QStringLiteral("CODIGO")).AsString());
    clientes.First();
    TQueryDataSet &l = *financeiro.cdsLanc;
    l.Close();
    // Starting from an empty set leaves only the entries created here, so First can find the one
    // to copy and ApplyUpdates sends nothing else.
    l.OpenEmpty();
    l.Append();
    CampoDe(l, "CLIENTE").SetAsString(codigos.front());
    {
        // The form lives on the stack, hence false for destroying itself on close. The block ends
        // its life, and its hold on the category filter, before the copying starts. An edit that
        // is not confirmed ends the whole run with 0.
        TFormLancMan form(parent, false);
        form.SetDataModule(&financeiro);
        if (!form.Editar(false))
            return 0;
    }
    if (codigos.size() > 1
        && !Confirmar(QStringLiteral("Serão gerados %1 lançamentos iguais a esse, um para cada cliente. Confirma?")
                          .arg(codigos.size())))
        return 0;
    // Starts at 1 because the edited entry already belongs to the first client. With clients A, B
    // and C, A's entry is typed, the loop adds B and C, and the function returns 3.
    for (size_t i = 1; i < codigos.size(); ++i) {
        // Each Post leaves the cursor on the latest copy, so it goes back to the start before
        // copying again.
        l.First();
        financeiro.ClonarLancamento({});
        CampoDe(l, "CLIENTE").SetAsString(codigos[i]);
        l.Post();
    }
    // All entries are sent together once the copies are posted. Any reported error aborts, so
    // neither the success message nor the count is reached.
    ExecutarComCursorEspera([&] {
        if (financeiro.ApplyUpdates(0) > 0)
            Abort();
    });
    const int total = int(codigos.size());
    MostrarInformacao(QString::number(total) + QStringLiteral(" lançamentos gerados com sucesso!"));
    return total;
}
