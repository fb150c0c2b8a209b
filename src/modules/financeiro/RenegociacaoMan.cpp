/*
 * Builds the renegotiation dialog and connects it to the object that does the work. DefinirEmissor
 * has to be called before the dialog is shown: it fills the inputs from the selected entries and
 * binds the grid to the series. The generate button copies the inputs into the renegotiator and
 * asks for a new series, and each change in that series recalculates the difference label.
 * Confirming only completes the pending row edit; the caller carries out the renegotiation
 * afterwards.
 */
#include "RenegociacaoMan.h"

#include "LancManBase.h"
#include "RenegociacaoEmissor.h"

#include "ui/forms/TratamentoExcecao.h"

#include "base/Exceptions.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {

// The locale is fixed to Brazil, so 1234.5 shows as R$ 1.234,50 whatever the machine's settings.
QString renegociacaoMoeda(TCurrency valor)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toCurrencyString(valor.toDouble(), QStringLiteral("R$"), 2);
}

} // namespace

TFormRenegociacao::TFormRenegociacao(QWidget *owner) : TFormBaseDialog(owner)
{
    setObjectName(QStringLiteral("FormRenegociacao"));
    setWindowTitle(QStringLiteral("Renegociação"));
    EditValor = new QLineEdit(TabDetalhes);
    EditValor->setObjectName(QStringLiteral("EditValor"));
    LayoutDetalhes->addRow(QStringLiteral("Valor:"), EditValor);
    EditVencimento = new QDateEdit(TabDetalhes);
    EditVencimento->setObjectName(QStringLiteral("EditVencimento"));
    EditVencimento->setCalendarPopup(true);
    LayoutDetalhes->addRow(QStringLiteral("Vencimento:"), EditVencimento);
    FramePeriodicidade = new TFramePeriodicidade(TabDetalhes);
    LayoutDetalhes->addRow(FramePeriodicidade);
    LabelDiferenca = new QLabel(TabDetalhes);
    LabelDiferenca->setObjectName(QStringLiteral("LabelDiferenca"));
    LayoutDetalhes->addRow(QStringLiteral("Diferença:"), LabelDiferenca);
    resize(460, 420);
}

TFormRenegociacaoMan::TFormRenegociacaoMan(QWidget *owner) : TFormRenegociacao(owner)
{
    setObjectName(QStringLiteral("FormRenegociacaoMan"));
    // Gerar reports bad inputs by throwing, so the click runs it through ExecutarNaTela instead of
    // calling it bare.
    connect(FramePeriodicidade->ButtonGerarParcelas, &QPushButton::clicked, this,
            [this] { ExecutarNaTela([this] { Gerar(); }); });
}

// Keeps a pointer and no copy, so the renegotiator must outlive the dialog. The inputs start from
// the selection: its gross total, its earliest due date and as many instalments as there are
// entries.
void TFormRenegociacaoMan::DefinirEmissor(TRenegociacaoEmissor &emissor)
{
    m_emissor = &emissor;
    TDataSet *parcelas = emissor.Financeiro().cdsParcelas;
    FramePeriodicidade->SetDataSet(parcelas, QStringLiteral("VALOR_BRUTO"), QStringLiteral("Valor Bruto"));
    EditValor->setText(QLocale().toString(emissor.ObterValorTotal().toDouble(), 'f', 2));
    const TDateTime menor = emissor.ObterMenorVencimento();
    // Without a due date among the entries the editor keeps the date it has.
    if (menor.value() != 0)
        EditVencimento->setDate(menor.date());
    FramePeriodicidade->EditQuantidade->setValue(emissor.QuantidadeSelecionada());
    // Both signals are needed: one reports changes of the set, the other changes of a row, such as
    // an amount typed in the grid.
    connect(parcelas, &TDataSet::dataSetChanged, this, &TFormRenegociacaoMan::AtualizarDiferenca);
    connect(parcelas, &TDataSet::rowChanged, this, &TFormRenegociacaoMan::AtualizarDiferenca);
}

void TFormRenegociacaoMan::FormShow()
{
    TFormRenegociacao::FormShow();
    // A series left in the shared data set by an earlier use must not appear as this dialog's
    // proposal.
    if (m_emissor)
        m_emissor->Financeiro().cdsParcelas->EmptyDataSet();
    AtualizarDiferenca();
}

void TFormRenegociacaoMan::Gerar()
{
    if (!m_emissor)
        return;
    m_emissor->SetPeriodicidade(FramePeriodicidade->Periodicidade());
    m_emissor->SetQuantidade(FramePeriodicidade->Quantidade());
    const QString texto = EditValor->text().trimmed();
    // Reads Brazilian notation first: the dots go as thousands separators and the comma becomes
    // the decimal point, so "1.234,56" is parsed as 1234.56. Only when that fails is the text
    // tried as typed.
    std::optional<TCurrency> valor = TCurrency::tryParse(QString(texto).remove(u'.').replace(u',', u'.'));
    if (!valor)
        valor = TCurrency::tryParse(texto);
    // An empty or unreadable amount becomes zero, which GerarParcelas refuses with its own
    // message. An invalid date takes the same way as a default TDateTime.
    m_emissor->SetValorTotal(texto.isEmpty() || !valor ? TCurrency() : *valor);
    m_emissor->SetMenorVencimento(EditVencimento->date().isValid() ? TDateTime::fromDate(EditVencimento->date())
                                                                   : TDateTime());
    m_emissor->GerarParcelas();
}

// The total is read again from the entries, not from the edit box. With entries of 300.00 and a
// series of 310.00 the label shows -10.00.
void TFormRenegociacaoMan::AtualizarDiferenca()
{
    if (!m_emissor)
        return;
    TDataSet &p = *m_emissor->Financeiro().cdsParcelas;
    const TVariant soma =
        p.Active() ? p.Aggregate(p.FieldByName(QStringLiteral("VALOR_BRUTO")), TSummaryKind::skSum) : TVariant();
    // A closed or empty series has no sum and counts as zero, so the label shows the entries' full
    // total.
    const TCurrency serie = soma.isNullOrUnassigned() ? TCurrency() : soma.toCurrency();
    LabelDiferenca->setText(renegociacaoMoeda(m_emissor->ObterValorTotal() - serie));
}

void TFormRenegociacaoMan::Confirmar()
{
    TDataSet &p = *m_emissor->Financeiro().cdsParcelas;
    // An amount still being edited is not in the data set yet; without this Post, Renegociar would
    // use the row's former value.
    if (p.State() == TDataSetState::dsEdit || p.State() == TDataSetState::dsInsert)
        p.Post();
    TFormRenegociacao::Confirmar();
}
