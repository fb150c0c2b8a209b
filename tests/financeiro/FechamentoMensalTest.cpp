// The monthly closing dialog over the real server: the current month chosen on open, the first
// block's balance from the Part's figures (1000 + 500 - 300 = 1200), a change of year keeping
// the month, the accounts' total, and the right 76.

#include "FinanceiroFixture.h"

#include "financeiro/FechamentoMensal.h"

#include "report/NevraReport.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QSpinBox>

// The entries lie on both sides of a month's start: 1000 received in February becomes March's
// opening balance, while 500 received and 300 paid are March's own movement.
class FechamentoMensalTest : public FinanceiroFixture
{
protected:
    void SetUp() override
    {
        FinanceiroFixture::SetUp();
        servidor->Executar(QStringLiteral("INSERT INTO CONTABANCARIA (CODIGO, DESCRICAO) VALUES ('{A}', 'Caixa')"));
        servidor->Executar(QStringLiteral("INSERT INTO CONTA_POR_EMPRESA (CONTA_ID, EMPRESA_ID) VALUES ('{A}', ?)"),
                           {servidor->Empresa});
        // The types match the entries that use them: 'R' for the receipts and 'D' for the payment.
        servidor->Executar(QStringLiteral("INSERT INTO CONTAS_CATEG (CODIGO, GRUPO, SUBGRUPO, DESCRICAO, TIPO) VALUES"
                                          " ('{R}', 1, 0, 'Vendas', 'R'), ('{D}', 2, 0, 'Aluguel', 'D')"));
        liquidado("{L1}", "C", "{R}", "1000", QDate(2026, 2, 10));
        liquidado("{L2}", "C", "{R}", "500", QDate(2026, 3, 5));
        liquidado("{L3}", "D", "{D}", "300", QDate(2026, 3, 6));
    }
    // Inserts a settled entry of account {A} with its category. The amount is positive, and the
    // movement "C" or "D" decides whether it adds or subtracts.
    void liquidado(const char *codigo, const char *mov, const char *cat, const char *valor, const QDate &dia)
    {
        servidor->Executar(
            QStringLiteral("INSERT INTO FINANCEIRO (CODIGO, EMISSAO, VENCIMENTO, LIQUIDADO, EMPRESA, VALOR, VALORFINAL,"
                           " VALORBRUTO, DESCONTO, ACRESCIMO, MOVIMENTO, CATEGORIA, DESCRICAO, CONTA, EXCLUIDO)"
                           " VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, 0, ?, ?, 'x', '{A}', '0')"),
            {QString::fromLatin1(codigo), QDateTime(dia, QTime()), QDateTime(dia, QTime()), QDateTime(dia, QTime(9, 0)),
             servidor->Empresa, QString::fromLatin1(valor), QString::fromLatin1(valor), QString::fromLatin1(valor),
             QString::fromLatin1(mov), QString::fromLatin1(cat)});
    }
};

TEST_F(FechamentoMensalTest, FirstBlockBalanceAndTheAccountsTotal)
{
    TFormFechamentoMensal d;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Fechamento Mensal"));
    // Checked before the test touches the controls, as these are the values the dialog sets for
    // itself.
    EXPECT_EQ(d.EditAno->value(), QDate::currentDate().year());
    EXPECT_EQ(d.ComboMes->currentIndex(), QDate::currentDate().month() - 1);
    d.EditAno->setValue(2026);
    // Month indexes start at 0, so 2 is March. The figures below are read with no further call:
    // changing the year or the month is enough to recalculate them.
    d.ComboMes->setCurrentIndex(2);
    EXPECT_DOUBLE_EQ(d.Valores["SALDOINICIAL"]->value(), 1000);
    EXPECT_DOUBLE_EQ(d.Valores["RECEITAMES"]->value(), 500);
    EXPECT_DOUBLE_EQ(d.Valores["DESPESASMES"]->value(), 300);
    EXPECT_DOUBLE_EQ(d.Saldo(0), 1200);
    EXPECT_EQ(d.Valores["SALDO1"]->text(), QStringLiteral("1.200,00")); // money, as the grids show it
    // 500 - 300 = 200: this balance leaves out the opening 1000.
    EXPECT_DOUBLE_EQ(d.Saldo(3), 200);
    // The accounts reach the same closing figure as the first block, 1000 + 200 = 1200.
    EXPECT_EQ(d.LabelTotalContas->text(), QStringLiteral("Saldo Inicial: R$ 1.000,00    Saldo Final: R$ 1.200,00"));
    // The printout: the month's name, "/" and the year; the blocks with their signs.
    const std::unique_ptr<TDmNevraReport> r = CriarRelatorioFechamentoMensal(d);
    // The report takes its period from the dialog, so it is checked while March 2026 is still
    // chosen.
    EXPECT_EQ(r->SubTitulo(), QStringLiteral("Março/2026"));
    EXPECT_EQ(r->Titulo(), QStringLiteral("Fechamento Mensal"));
    EXPECT_NO_THROW(r->Preparar());
    // Another year keeps the month.
    d.EditAno->setValue(2025);
    EXPECT_EQ(d.ComboMes->currentIndex(), 2);
    // March 2025 comes before all the entries, so neither an opening balance nor a movement is
    // left.
    EXPECT_DOUBLE_EQ(d.Saldo(0), 0);
}

TEST_F(FechamentoMensalTest, NeedsItsRight)
{
    todos = false;
    direitos = {75};
    // Constructing the dialog is enough to be refused, so no window opens for a user who has just
    // right 75.
    EXPECT_EQ(finMensagem([] { TFormFechamentoMensal d; }),
              QStringLiteral("Você não tem permissão para executar esta tarefa."));
}
