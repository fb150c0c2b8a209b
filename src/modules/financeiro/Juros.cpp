/*
 * Works out what an overdue value costs on the day it is paid and shows it in a dialog. The
 * setters load the form's TCalculoJuros and the controls without recalculating; a change in a
 * control then runs TFormJuros::Calcular, which copies the controls back into the rule, runs it
 * and refreshes the labels. SetVencimento has to come before SetPagamento, which compares the two
 * dates.
 */
#include "Juros.h"

#include "core/OrbentaLib.h"
#include "ui/controles/EditData.h"
#include "ui/forms/TratamentoExcecao.h"

#include "base/Exceptions.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScopeGuard>

void TCalculoJuros::Calcular()
{
    // The results are cleared before the check that may throw, so a failed run leaves no figures
    // of an earlier one.
    DiasAtraso = 0;
    ValorMulta = TCurrency();
    ValorJuros = TCurrency();
    ValorFinal = TCurrency();
    if (!Vencimento.isValid())
        throw EValidationError(QStringLiteral("Informe a data de vencimento!"));
    // daysTo gives 0 when the payment date is invalid, and a negative count when payment is early.
    // Both take the branch below, where the value stands without fine or interest; DiasAtraso
    // keeps the negative number.
    DiasAtraso = int(Vencimento.daysTo(Pagamento));
    if (DiasAtraso <= 0) {
        ValorFinal = Valor;
        return;
    }
    // The fine is charged once, whatever the delay: 2 per cent of 1000.00 is 20.00.
    ValorMulta = Valor.multipliedBy(Multa.toDouble() / 100.0);
    // The monthly percentage becomes a daily fraction: 3 / 100 / 30 = 0.001 for each day late.
    ValorJuros = CalcularJurosCompostos(DiasAtraso, JurosAoMes.toDouble() / 100.0 / 30.0, Valor);
    // Fine and interest are rounded to cents one by one, so the total equals the sum of the two
    // amounts as printed; the fields themselves are not rounded here.
    ValorFinal = Valor + ValorMulta.roundedToCents() + ValorJuros.roundedToCents();
}

TFormJuros::TFormJuros(QWidget *owner) : TFormBaseDialog(owner)
{
    setObjectName(QStringLiteral("TFormJuros"));
    setWindowTitle(QStringLiteral("Cálculo de Juros"));
    QWidget *p = TabDetalhes;
    LabelVencimento = new QLabel(QStringLiteral("dd/mm/yyyy"), p);
    LabelVencimento->setObjectName(QStringLiteral("LabelVencimento"));
    EditPagamento = new TEditData(p);
    EditPagamento->setObjectName(QStringLiteral("EditPagamento"));
    const auto percentual = [p](const char *nome) {
        auto *e = new QDoubleSpinBox(p);
        e->setObjectName(QString::fromLatin1(nome));
        e->setRange(0, 1000);
        e->setDecimals(2);
        e->setSuffix(QStringLiteral("%"));
        return e;
    };
    EditMulta = percentual("EditMulta");
    EditJuros = percentual("EditJuros");
    EditValor = new QDoubleSpinBox(p);
    EditValor->setObjectName(QStringLiteral("EditValor"));
    EditValor->setRange(0, 1e12);
    EditValor->setDecimals(2);
    LabelAtraso = new QLabel(p);
    LabelAtraso->setObjectName(QStringLiteral("LabelAtraso"));
    LabelValorFinal = new QLabel(p);
    LabelValorFinal->setObjectName(QStringLiteral("LabelValorFinal"));
    QFont negrito = LabelValorFinal->font();
    negrito.setBold(true);
    LabelValorFinal->setFont(negrito);
    LayoutDetalhes->addRow(QStringLiteral("Vencimento:"), LabelVencimento);
    LayoutDetalhes->addRow(QStringLiteral("Pagamento em:"), EditPagamento);
    LayoutDetalhes->addRow(QStringLiteral("Multa:"), EditMulta);
    LayoutDetalhes->addRow(QStringLiteral("Juros ao mês:"), EditJuros);
    LayoutDetalhes->addRow(QStringLiteral("Valor:"), EditValor);
    LayoutDetalhes->addRow(QStringLiteral("Atraso:"), LabelAtraso);
    LayoutDetalhes->addRow(QStringLiteral("Valor Final:"), LabelValorFinal);
    ButtonCancelar->hide();
    // The flag m_definindo tells a value set by code from one typed by the user; without it each
    // setter would start a calculation on half-loaded data.
    const auto recalcular = [this] {
        if (!m_definindo)
            ExecutarNaTela([this] { Calcular(); });
    };
    connect(EditPagamento, &TEditData::dataAlterada, this, recalcular);
    connect(EditMulta, &QDoubleSpinBox::valueChanged, this, recalcular);
    connect(EditJuros, &QDoubleSpinBox::valueChanged, this, recalcular);
    connect(EditValor, &QDoubleSpinBox::valueChanged, this, recalcular);
    mostrar();
    resize(320, 260);
}

void TFormJuros::SetMulta(TCurrency multa)
{
    m_calculo.Multa = multa;
    m_definindo = true;
    EditMulta->setValue(multa.toDouble());
    m_definindo = false;
}

void TFormJuros::SetJurosAoMes(TCurrency juros)
{
    m_calculo.JurosAoMes = juros;
    m_definindo = true;
    EditJuros->setValue(juros.toDouble());
    m_definindo = false;
}

void TFormJuros::SetValor(TCurrency valor)
{
    m_calculo.Valor = valor;
    // Until the first calculation the final value shown is the plain value.
    m_calculo.ValorFinal = valor;
    m_definindo = true;
    EditValor->setValue(valor.toDouble());
    m_definindo = false;
    mostrar();
}

void TFormJuros::SetVencimento(const QDate &vencimento)
{
    m_calculo.Vencimento = vencimento;
    LabelVencimento->setText(vencimento.isValid() ? vencimento.toString(QStringLiteral("dd/MM/yyyy"))
                                                  : QStringLiteral("dd/mm/yyyy"));
}

void TFormJuros::SetPagamento(const QDate &pagamento)
{
    // The conditional binds last: today is taken if the dates are equal or the new one is invalid,
    // otherwise the date given.
    m_calculo.Pagamento = pagamento == m_calculo.Pagamento || !pagamento.isValid() ? QDate::currentDate() : pagamento;
    if (m_calculo.Vencimento.isValid() && m_calculo.Pagamento >= m_calculo.Vencimento)
        EditPagamento->SetData(m_calculo.Pagamento);
}

void TFormJuros::Calcular()
{
    m_calculo.DiasAtraso = 0;
    m_calculo.ValorFinal = TCurrency();
    // The guard refreshes the labels on each way out: the normal end, the return on an empty date
    // and the exception for a missing due date.
    const auto fim = qScopeGuard([this] { mostrar(); });
    if (EditPagamento->Vazio())
        return;
    m_calculo.Multa = TCurrency::fromDouble(EditMulta->value());
    m_calculo.JurosAoMes = TCurrency::fromDouble(EditJuros->value());
    m_calculo.Valor = TCurrency::fromDouble(EditValor->value());
    m_calculo.Pagamento = EditPagamento->Data();
    m_calculo.Calcular();
}

void TFormJuros::mostrar()
{
    // Brazilian format whatever the locale of the station.
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    LabelAtraso->setText(QStringLiteral("%1 dia(s)").arg(m_calculo.DiasAtraso));
    LabelValorFinal->setText(br.toCurrencyString(m_calculo.ValorFinal.toDouble(), QStringLiteral("R$"), 2));
}
