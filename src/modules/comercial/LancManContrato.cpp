/*
 * Edits one instalment of a contract: its description, payment method, billing company, account
 * and category. SetDataModule opens the lookup modules, creates the rules object and binds the
 * widgets; FormShow and FaturamentoEscolhido then narrow the account and category lists to the
 * company in EMPRESA. The rules object handles defaults, validation and the last step before
 * saving, while the form supplies it with the company's accounts and reloads the combos.
 * FContratoDM has to be set before SetDataModule, as no binding or rule is created without it.
 */
#include "LancManContrato.h"

#include "ContratoData.h"
#include "DmClientes.h"
#include "EmpresaCategoriaData.h"
#include "VencimentoContratoRegras.h"

#include "financeiro/ContaData.h"
#include "financeiro/FormaDePagamentoData.h"

#include "ui/forms/DataBinding.h"
#include "ui/MessageBoxes.h"
#include "ui/forms/TratamentoExcecao.h"

#include "base/Exceptions.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

TFormLancManContrato::TFormLancManContrato(QWidget *owner, bool destruirAoFechar)
    : TFormLancManBase(owner, destruirAoFechar)
{
    setObjectName(QStringLiteral("FormLancManContrato"));
    setWindowTitle(QStringLiteral("Vencimento"));
    // Labels are read as UTF-8 because they carry accents ("Descrição:"), while the object names
    // are plain ASCII. Each call below also creates the widget and stores it in its member within
    // the argument list.
    const auto linha = [this](const char *rotulo, QWidget *w, const char *nome) {
        w->setObjectName(QString::fromLatin1(nome));
        LayoutDetalhes->addRow(QString::fromUtf8(rotulo), w);
    };
    linha("Descrição:", EditDescricao = new QLineEdit(cxTabSheetDetalhes), "EditDescricao");
    linha("Forma de Pagamento:", ComboFormaPagamento = new QComboBox(cxTabSheetDetalhes), "ComboFormaPagamento");
    linha("Faturar em:", ComboFaturarEm = new QComboBox(cxTabSheetDetalhes), "ComboFaturarEm");
    LabelSemFaturamento = new QLabel(TextoSemFaturamento, cxTabSheetDetalhes);
    LabelSemFaturamento->setObjectName(QStringLiteral("LabelSemFaturamento"));
    LabelSemFaturamento->setWordWrap(true);
    LabelSemFaturamento->setVisible(false);
    LayoutDetalhes->addRow(QString(), LabelSemFaturamento);
    linha("Conta:", ComboConta = new QComboBox(cxTabSheetDetalhes), "ComboConta");
    linha("Categoria:", ComboCategoria = new QComboBox(cxTabSheetDetalhes), "ComboCategoria");
    // QComboBox::activated fires only when the user chooses an entry, not when code changes the
    // selection. Loading a record or reloading a list therefore does not run FaturamentoEscolhido
    // and replace the stored account.
    connect(ComboFaturarEm, &QComboBox::activated, this,
            [this] { ExecutarNaTela([this] { FaturamentoEscolhido(); }); });
}

// Defined here, where VencimentoContratoRegras.h makes the type held by m_regras complete, as a
// unique_ptr needs in order to delete it.
TFormLancManContrato::~TFormLancManContrato() = default;

void TFormLancManContrato::SetDataModule(TCustomDM *value)
{
    TFormLancManBase::SetDataModule(value);
    if (!GetDmFinanceiro() || !FContratoDM)
        return;
    // FEmpresaCategoria stands for all four lookup modules: they are created together, belong to
    // the form, and are reused when another data module is set.
    if (!FEmpresaCategoria) {
        FEmpresaCategoria = new TDmEmpresaCategoria(this);
        FEmpresaCategoria->OpenLookups();
        FEmpresaFaturamento = new TDmEmpresaFaturamentoDisponivel(this);
        FEmpresaFaturamento->OpenLookups();
        FContas = new TDmContaEmpresa(this);
        FContas->OpenLookups();
        FFormasDePagamento = new TDmFormaDePagamento(this);
        FFormasDePagamento->OpenLookups();
    }
    // Built anew on each call, so the rules work on the contract module that is set now.
    m_regras = std::make_unique<TVencimentoContratoRegras>(*FContratoDM, *FEmpresaCategoria);
    new TEditBinding(EditDescricao, DataSource, QStringLiteral("DESCRICAO"));
    new TLookupComboBinding(ComboFormaPagamento, DataSource, QStringLiteral("TIPO"), FFormasDePagamento->cds,
                            QStringLiteral("CODIGO"), QStringLiteral("DESCRICAO"));
    // Kept in a member, like m_categorias below, because the list behind it is filtered again
    // later and the combo then has to be told to reload.
    m_contas = new TLookupComboBinding(ComboConta, DataSource, QStringLiteral("CONTA"), FContas->cdsContaLookup,
                                       QStringLiteral("CODIGO"), QStringLiteral("DESCRICAO"));
    new TLookupComboBinding(ComboFaturarEm, DataSource, QStringLiteral("EMPRESA"), FEmpresaFaturamento->cds,
                            QStringLiteral("EMPRESA_DISPONIVEL_ID"), QStringLiteral("EMPRESA_DISPONIVEL_NOME"));
    m_categorias = new TLookupComboBinding(ComboCategoria, DataSource, QStringLiteral("CATEGORIA"),
                                           FEmpresaCategoria->cdsEmpresaCategoria, QStringLiteral("CATEGORIA_ID"),
                                           QStringLiteral("CATEGORIA_DESCRICAO"));
}

void TFormLancManContrato::InicializarNovo()
{
    TFormLancManBase::InicializarNovo();
    if (!FContratoDM)
        return;
    // The contract module's new-record step gave key, receivable, issue date, contract and
    // client; the client's default account and payment method follow.
    const QString cliente = FContratoDM->cdsContratos->FieldByName(QStringLiteral("CLIENTE")).AsString();
    TClienteDM clientes(this);
    TQueryDataSet &c = *clientes.cdsClientes;
    // Closed and cleared before the condition is added, so that CODIGO is the only filter left and
    // at most the contract's client is read. The module is local and goes away with this method.
    c.Close();
    c.ClearConditions();
    c.AddCondition(QStringLiteral("CODIGO"), qcEqual, TVariant(cliente), false);
    c.Open();
    if (c.IsEmpty())
        throw EError(QStringLiteral("%1: Registro não encontrado!").arg(cliente));
    const QString empresa = GetDmFinanceiro()->cdsLanc->FieldByName(QStringLiteral("EMPRESA")).AsString();
    // The rules object exists only once SetDataModule has run with a contract, so that call must
    // come before this one. contasDaEmpresa does two things here: it narrows the list on screen
    // and returns the codes the rules may choose from.
    m_regras->InicializarNovo(c.FieldByName(QStringLiteral("CONTA_BANCARIA_ID")).AsString(),
                              c.FieldByName(QStringLiteral("TIPO_CONTA_ID")).AsString(), contasDaEmpresa(empresa));
}

void TFormLancManContrato::FormShow()
{
    TFormLancManBase::FormShow();
    if (!FContratoDM || !FEmpresaFaturamento)
        return;
    FEmpresaFaturamento->FiltrarEmpresasDoFaturamento(
        FContratoDM->cdsContratos->FieldByName(QStringLiteral("EMPRESA")).AsString());
    // No billing link for the contract's company: the list stays empty, and the notice says
    // where links are made.
    LabelSemFaturamento->setVisible(FEmpresaFaturamento->cds->RecordCount() == 0);
    // The wrapped notice takes the lines it needs at the form's width: the form grows by them.
    if (LabelSemFaturamento->isVisibleTo(this))
        QTimer::singleShot(0, this, [this] {
            // Run through a zero timer, once the pending layout has given the label its real
            // width. With 48 pixels needed and 16 given, falta is 32 and the form grows by 32;
            // when the label is already tall enough, the form keeps its height.
            const int altura = LabelSemFaturamento->heightForWidth(LabelSemFaturamento->width());
            const int falta = altura - LabelSemFaturamento->height();
            LabelSemFaturamento->setMinimumHeight(altura);
            if (falta > 0)
                resize(width(), height() + falta);
        });
    // Two companies matter here: the contract's own, which limits who may bill, and the
    // instalment's, which decides the accounts. The categories depend on both.
    const QString empresa = GetDmFinanceiro()->cdsLanc->FieldByName(QStringLiteral("EMPRESA")).AsString();
    FEmpresaCategoria->FiltrarCategoriasFaturaveis(
        FContratoDM->cdsContratos->FieldByName(QStringLiteral("EMPRESA")).AsString(), empresa);
    m_categorias->RecarregarLista();
    contasDaEmpresa(empresa);
}

// Filters the accounts to the company, collects their trimmed codes in list order and reloads the
// combo, so screen and result agree. Callers that need only the filtering ignore the result.
// Before the lookup modules exist it returns an empty list.
QStringList TFormLancManContrato::contasDaEmpresa(const QString &empresa)
{
    QStringList contas;
    if (!FContas)
        return contas;
    FContas->FiltrarContaPorEmpresa(empresa);
    TQueryDataSet &l = *FContas->cdsContaLookup;
    for (int i = 0; i < l.RecordCount(); ++i)
        contas << l.ValueAt(i, l.FieldByName(QStringLiteral("CODIGO"))).toString().trimmed();
    if (m_contas)
        m_contas->RecarregarLista();
    return contas;
}

void TFormLancManContrato::FaturamentoEscolhido()
{
    // Writes the combo's choice into the record first; otherwise EMPRESA, read next, could still
    // hold the previous company.
    DataSource->UpdateRecord();
    const QString empresa = GetDmFinanceiro()->cdsLanc->FieldByName(QStringLiteral("EMPRESA")).AsString();
    // With no company chosen, the account and category lists stay as they were.
    if (empresa.isEmpty())
        return;
    // The accounts of the chosen company; a single one becomes the instalment's.
    m_regras->EscolherFaturamento(empresa, contasDaEmpresa(empresa));
    // Reloaded after the rules have run, since they work on the same FEmpresaCategoria and the
    // combo has to show its rows as they leave them.
    m_categorias->RecarregarLista();
}

void TFormLancManContrato::Validar()
{
    TFormLancManBase::Validar();
    if (!m_regras)
        return;
    // The question box is passed in as a callback, so the rules can ask for confirmation without
    // depending on any widget.
    m_regras->Validar([](const QString &pergunta) { return Confirmar(pergunta); });
}

void TFormLancManContrato::SalvarAlteracoes()
{
    // The order matters: the rules may still change the record, the names are then copied from its
    // final codes, and only after that does the base class save.
    if (m_regras)
        m_regras->AntesDeSalvar();
    mostrarDescricoes();
    TFormLancManBase::SalvarAlteracoes();
}

// The payment method's and the category's names are joined by the server when the instalments
// are read; one entered here shows them at once, as the contract's grid lists it.
void TFormLancManContrato::mostrarDescricoes()
{
    TDataSet *ds = DataSet();
    if (!ds || !FFormasDePagamento || !FEmpresaCategoria)
        return;
    // The description fields are filled by a join and may be read-only, so the flag is lifted for
    // the write and put back to what it was.
    const auto copiar = [ds](const char *campo, const TVariant &valor) {
        TField &f = ds->FieldByName(QString::fromLatin1(campo));
        const bool ro = f.ReadOnly();
        f.SetReadOnly(false);
        f.SetValue(valor);
        f.SetReadOnly(ro);
    };
    const TField &tipo = ds->FieldByName(QStringLiteral("TIPO"));
    // An empty code clears the name too, so the grid does not go on showing the previous payment
    // method; the category below follows the same rule.
    copiar("TIPO_DESCRICAO", tipo.IsNull() ? TVariant::null()
                                           : FFormasDePagamento->cds->Lookup(QStringLiteral("CODIGO"), {tipo.Value()},
                                                                             QStringLiteral("DESCRICAO")));
    const TField &categoria = ds->FieldByName(QStringLiteral("CATEGORIA"));
    copiar("CATEGORIA_DESCRICAO", categoria.IsNull() ? TVariant::null()
                                                     : FEmpresaCategoria->cdsEmpresaCategoria->Lookup(
                                                         QStringLiteral("CATEGORIA_ID"), {categoria.Value()},
                                                         QStringLiteral("CATEGORIA_DESCRICAO")));
}
