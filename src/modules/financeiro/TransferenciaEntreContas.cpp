/*
 * Modal dialog that gathers the data of a transfer between two accounts and hands it over to be
 * recorded. The static Executar opens the form over the caller's TDmFinanceiro; the constructor
 * builds the fields and fills the combos from cloned lookups, and Confirmar checks the input and
 * asks the user. Only a form closed with mrOk reaches TTransferenciaEntreContasData. Each combo
 * item holds the record's code as data and its description as text: codes identify the records,
 * while descriptions appear in the question and the note.
 */
#include "TransferenciaEntreContas.h"

#include "CategContaData.h"
#include "ContaData.h"
#include "FinanceiroData.h"
#include "FormaDePagamentoData.h"
#include "TransferenciaEntreContasData.h"

#include "core/Abort.h"
#include "core/LookupData.h"
#include "core/ParamManager.h"
#include "ui/MessageBoxes.h"
#include "ui/controles/EditData.h"
#include "ui/forms/TratamentoExcecao.h"

#include "base/Exceptions.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLocale>
#include <QVBoxLayout>

namespace {

QComboBox *transfCombo(QWidget *parent, const char *nome)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(nome));
    c->setMinimumWidth(220);
    return c;
}

// Puts a blank item with an empty key at index 0, so a combo holds one item more than the dataset
// has records and starts with nothing chosen. Confirmar relies on that empty key to detect a
// missing choice. Keys are trimmed, so padding in a code does not reach the transfer.
void transfPreencher(QComboBox &combo, TDataSet &ds, const QString &chave, const QString &texto)
{
    combo.clear();
    combo.addItem(QString(), QString());
    for (int i = 0; i < ds.RecordCount(); ++i)
        combo.addItem(ds.ValueAt(i, ds.FieldByName(texto)).toString(),
                      ds.ValueAt(i, ds.FieldByName(chave)).toString().trimmed());
}

} // namespace

QString TFormTransferenciaEntreContas::Observacao(const QString &origem, const QString &destino)
{
    // The two-argument arg replaces both markers in one pass, so a "%2" inside an account
    // description is left as it is.
    return QStringLiteral("Transferência entre contas de %1 para %2.").arg(origem, destino);
}

QString TFormTransferenciaEntreContas::Pergunta(const QString &valor, const QString &origem, const QString &destino)
{
    return QStringLiteral("Confirma transferência de %1 da conta %2 para a conta %3?").arg(valor, origem, destino);
}

TFormTransferenciaEntreContas::TFormTransferenciaEntreContas(QWidget *owner) : TFormBaseDialog(owner)
{
    setObjectName(QStringLiteral("TFormTransferenciaEntreContas"));
    setWindowTitle(QStringLiteral("Transferência entre contas"));
    QWidget *p = TabDetalhes;
    auto *origem = new QGroupBox(QStringLiteral("Débito/Origem"), p);
    auto *lo = new QVBoxLayout(origem);
    cbContaOrigem = transfCombo(origem, "cbContaOrigem");
    lo->addWidget(cbContaOrigem);
    auto *destino = new QGroupBox(QStringLiteral("Crédito/Destino"), p);
    auto *ld = new QVBoxLayout(destino);
    cbContaDestino = transfCombo(destino, "cbContaDestino");
    ld->addWidget(cbContaDestino);
    cbCategoria = transfCombo(p, "cbCategoria");
    cbFormaDePagamento = transfCombo(p, "cbFormaDePagamento");
    EditMovimentacao = new TEditData(p);
    EditMovimentacao->setObjectName(QStringLiteral("EditMovimentacao"));
    EditMovimentacao->SetData(QDate::currentDate());
    EditValor = new QDoubleSpinBox(p);
    EditValor->setObjectName(QStringLiteral("EditValor"));
    // The minimum of 0 lets the field start without an amount; Confirmar then refuses it. With two
    // decimals, an entry that rounds to 0.00 is refused as well.
    EditValor->setRange(0, 1e12);
    EditValor->setDecimals(2);
    LayoutDetalhes->addRow(origem);
    LayoutDetalhes->addRow(destino);
    LayoutDetalhes->addRow(QStringLiteral("Categoria:"), cbCategoria);
    LayoutDetalhes->addRow(QStringLiteral("Forma de Pagamento:"), cbFormaDePagamento);
    LayoutDetalhes->addRow(QStringLiteral("Movimentação:"), EditMovimentacao);
    LayoutDetalhes->addRow(QStringLiteral("Valor:"), EditValor);

    // The block fills the combos through the member pointers, so it has to come after they are
    // created.
    ExecutarNaTela([this] {
        const QString empresa = GetParamManager().CompanyID();
        m_contasOrigem = GetLookup().Clonar<TDmContaEmpresaLookup>(this);
        m_contasOrigem->FiltrarContaPorEmpresa(empresa);
        transfPreencher(*cbContaOrigem, *m_contasOrigem->cdsContaLookup, QStringLiteral("CODIGO"),
                        QStringLiteral("DESCRICAO"));
        // A second clone, so that each account combo has its own lookup, both filtered by the same
        // company.
        m_contasDestino = GetLookup().Clonar<TDmContaEmpresaLookup>(this);
        m_contasDestino->FiltrarContaPorEmpresa(empresa);
        transfPreencher(*cbContaDestino, *m_contasDestino->cdsContaLookup, QStringLiteral("CODIGO"),
                        QStringLiteral("DESCRICAO"));
        m_categorias = GetLookup().Clonar<TCategContaDM>(this);
        m_categorias->FiltrarCategorias(QStringLiteral("T"), false);
        // With one category the combo has two items, the blank at 0 and the category at 1, hence
        // the test for 2 below. With two categories the count is 3 and the blank stays selected.
        transfPreencher(*cbCategoria, *m_categorias->cdsCategorias, QStringLiteral("CODIGO"),
                        QStringLiteral("DESCRICAO"));
        // A single transfer category is taken by itself.
        if (cbCategoria->count() == 2)
            cbCategoria->setCurrentIndex(1);
        m_formas = GetLookup().Clonar<TDmFormaDePagamento>(this);
        transfPreencher(*cbFormaDePagamento, *m_formas->cds, QStringLiteral("CODIGO"), QStringLiteral("DESCRICAO"));
    });
    resize(380, 360);
}

// Stops at the first missing field, passing its widget along with the error, so the question is
// only asked about complete input.
void TFormTransferenciaEntreContas::Confirmar()
{
    // Tests the key, not the text; a combo without items also gives an empty string here.
    if (cbContaOrigem->currentData().toString().isEmpty())
        throw EValidationError(QStringLiteral("Conta débito/origem é obrigatória"), cbContaOrigem);
    if (cbContaDestino->currentData().toString().isEmpty())
        throw EValidationError(QStringLiteral("Conta crédito/destino é obrigatória"), cbContaDestino);
    if (cbFormaDePagamento->currentData().toString().isEmpty())
        throw EValidationError(QStringLiteral("Tipo é obrigatório"), cbFormaDePagamento);
    if (cbCategoria->currentData().toString().isEmpty())
        throw EValidationError(QStringLiteral("Categoria é obrigatório"), cbCategoria);
    if (EditMovimentacao->Vazio())
        throw EValidationError(QStringLiteral("Movimentação é obrigatório"), EditMovimentacao);
    if (EditValor->value() <= 0)
        throw EValidationError(QStringLiteral("Valor inválido"), EditValor);
    TFormBaseDialog::Confirmar();
    // The leading :: is needed: inside this class the plain name finds the method without
    // parameters.
    if (!::Confirmar(Pergunta(EditValor->text(), cbContaOrigem->currentText(), cbContaDestino->currentText())))
        Abort();
}

bool TFormTransferenciaEntreContas::Executar(TDmFinanceiro &DM, QWidget *parent)
{
    TFormTransferenciaEntreContas form(parent);
    // The form lives on the stack and outlasts exec, so its fields can still be read below.
    if (form.exec() != mrOk)
        return false;
    TTransferenciaEntreContasData dados(DM);
    dados.Executar(form.cbContaOrigem->currentData().toString(), form.cbContaDestino->currentData().toString(),
                   Observacao(form.cbContaOrigem->currentText(), form.cbContaDestino->currentText()),
                   TDateTime::fromDate(form.EditMovimentacao->Data()), TCurrency::fromDouble(form.EditValor->value()),
                   form.cbFormaDePagamento->currentData().toString(), form.cbCategoria->currentData().toString());
    // Reached only when the transfer call returned without an exception.
    return true;
}
