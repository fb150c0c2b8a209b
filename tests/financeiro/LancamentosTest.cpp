// The daily work on entries: the entries consult (situations and their conditions, the movement
// lock, the footer balance, the search through the server), the entry form's validation order,
// partial settlement, the interest calculator and transfers, each document stored whole or not
// at all when the server refuses a part of it.

#include "FinanceiroFixture.h"

#include "financeiro/ContaData.h"
#include "financeiro/FinanceiroData.h"
#include "financeiro/FinanceiroModulos.h"
#include "financeiro/Juros.h"
#include "financeiro/LancCon.h"
#include "financeiro/LancMan.h"
#include "financeiro/LiquidacaoParcial.h"
#include "financeiro/TransferenciaEntreContasData.h"

#include "core/LookupData.h"
#include "ui/AnexosFrame.h"
#include "ui/MessageBoxes.h"
#include "ui/controles/EditData.h"
#include "ui/controles/LookupComboBox.h"
#include "ui/controles/LookupFrameV2.h"
#include "ui/forms/BaseEditForm.h"
#include "ui/grid/GridView.h"

#include "base/DateTime.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QDate>

namespace {

// Takes text, so that amounts such as 0.01 reach TCurrency without passing through a double.
TCurrency lcD(const char *t)
{
    return TCurrency::parse(QString::fromLatin1(t));
}

} // namespace

// The cases share two accounts of the company, {A} 'Caixa' and {B} 'Banco'. Results are mostly
// checked by SQL on the server rather than on the client's datasets, because what matters here is
// what was really stored.
class LancamentosTest : public FinanceiroFixture
{
protected:
    // The base SetUp comes first: it creates the server used below and prepares the parameter
    // manager.
    void SetUp() override
    {
        FinanceiroFixture::SetUp();
        // The parameter manager outlives a test, so the attachment settings are registered the
        // first time and found there afterwards.
        if (!GetParamManager().HasParam(QStringLiteral("UsarAnexoS3")))
            RegistrarParametrosAnexos(GetParamManager());
        servidor->Executar(
            QStringLiteral("INSERT INTO CONTABANCARIA (CODIGO, DESCRICAO) VALUES ('{A}', 'Caixa'), ('{B}', 'Banco')"));
        // An account is offered to a company through this link table, so both are linked to the
        // server's company.
        servidor->Executar(
            QStringLiteral("INSERT INTO CONTA_POR_EMPRESA (CONTA_ID, EMPRESA_ID) VALUES ('{A}', ?), ('{B}', ?)"),
            {servidor->Empresa, servidor->Empresa});
    }
    // A stored open entry of the current company.
    void guardar(const char *codigo, const char *movimento, const char *valor, const QDate &vencimento,
                 const char *conta = "{A}")
    {
        // The issue date lies 20 days before the due date, which satisfies the date check whatever
        // due date a case chooses. The same amount goes into the value, the final value and the
        // gross value, and LIQUIDADO is left out, so the entry is open.
        servidor->Executar(
            QStringLiteral(
                "INSERT INTO FINANCEIRO (CODIGO, EMISSAO, VENCIMENTO, EMPRESA, VALOR, VALORFINAL, VALORBRUTO,"
                " DESCONTO, ACRESCIMO, MOVIMENTO, DESCRICAO, CONTA, EXCLUIDO)"
                " VALUES (?, ?, ?, ?, ?, ?, ?, 0, 0, ?, 'Energia', ?, '0')"),
            {QString::fromLatin1(codigo), QDateTime(vencimento.addDays(-20), QTime()), QDateTime(vencimento, QTime()),
             servidor->Empresa, QString::fromLatin1(valor), QString::fromLatin1(valor), QString::fromLatin1(valor),
             QString::fromLatin1(movimento), QString::fromLatin1(conta)});
    }
    // Kept void because ASSERT_EQ returns without a value; a failure ends this helper, not the
    // calling test.
    void abrir(TDmFinanceiro &dm, const char *codigo)
    {
        dm.cdsLanc->AddCondition(f(*dm.cdsLanc, "CODIGO"), qcEqual, TVariant(QString::fromLatin1(codigo)));
        dm.cdsLanc->Open();
        ASSERT_EQ(dm.cdsLanc->RecordCount(), 1);
    }
    // The condition is pasted into the statement as it is, and deleted entries are counted too
    // unless the condition leaves them out.
    int contar(const QString &where)
    {
        return servidor->Escalar(QStringLiteral("SELECT COUNT(*) FROM FINANCEIRO WHERE ") + where).toInt();
    }
};

TEST_F(LancamentosTest, EachSituationAddsItsConditionsAndTheBillingOnesLockTheMovement)
{
    // The day is passed in, so the expected late condition can be written with a fixed date.
    const QDate hoje(2026, 3, 15);
    struct Caso
    {
        TSituacaoLancamento situacao;
        QStringList condicoes; // field + kind, in order
        bool travado;
    };
    // Renders a condition as text, for instance "VENCIMENTO < 2026-03-15", so that a whole list is
    // compared with its order. A kind other than null, not null and less is written with an equals
    // sign.
    const auto texto = [](const QList<TCondicaoLancamento> &cs) {
        QStringList t;
        for (const TCondicaoLancamento &c : cs)
            t << c.campo
                     + (c.condicao == qcIsNull      ? QStringLiteral(" nulo")
                        : c.condicao == qcIsNotNull ? QStringLiteral(" preenchido")
                        : c.condicao == qcLess
                            ? QStringLiteral(" < ") + c.valor.toDateTime().date().toString(Qt::ISODate)
                            : QStringLiteral(" = ") + c.valor.toString());
        return t;
    };
    // Late means due strictly before the day given, so an entry due on 15 March itself is not
    // late. The deleted flag closes each list with 0, except in the last row, which asks for
    // deleted entries.
    const QList<Caso> casos = {
        {slTodas, {"EXCLUIDO = 0"}, false},
        {slEmAberto, {"LIQUIDADO nulo", "EXCLUIDO = 0"}, false},
        {slEmAtraso, {"LIQUIDADO nulo", "VENCIMENTO < 2026-03-15", "EXCLUIDO = 0"}, false},
        {slLiquidados, {"LIQUIDADO preenchido", "EXCLUIDO = 0"}, false},
        {slNaoFaturado, {"NF_ID nulo", "RECIBO nulo", "EXCLUIDO = 0"}, true},
        {slBoletoNaoImpresso, {"BOLETO_IMPRESSO_EM nulo", "LIQUIDADO nulo", "EXCLUIDO = 0"}, true},
        {slGerarRemessa, {"ENVIADO_BANCO nulo", "LIQUIDADO nulo", "EXCLUIDO = 0"}, true},
        {slRejeitadosPeloBanco, {"REJEITADO_BANCO preenchido", "EXCLUIDO = 0"}, true},
        {slExcluido, {"EXCLUIDO = 1"}, false},
    };
    for (const Caso &c : casos) {
        // The last argument says whether a single account is chosen. With true the remittance gets
        // its conditions like the others; with false it is refused, as checked further down.
        EXPECT_EQ(texto(TLancamentosFiltro::Condicoes(c.situacao, hoje, true)), c.condicoes) << int(c.situacao);
        EXPECT_EQ(TLancamentosFiltro::MovimentoTravado(c.situacao), c.travado) << int(c.situacao);
    }
    EXPECT_EQ(TLancamentosFiltro::Situacoes().value(slBoletoNaoImpresso), QStringLiteral("Boleto não impresso"));
    EXPECT_EQ(finMensagem([&] { TLancamentosFiltro::Condicoes(slGerarRemessa, hoje, false); }),
              QStringLiteral("Para gerar remessa você deve selecionar apenas uma conta!"));
    // Receivables add and payables subtract: 100 - 30 = 70.
    EXPECT_EQ(TLancamentosFiltro::Saldo({{QStringLiteral("C"), lcD("100")}, {QStringLiteral("D"), lcD("30")}}),
              lcD("70"));
    EXPECT_EQ(TFormLancamentosCon::FormatarSaldo(lcD("1234.5")), QStringLiteral("R$ 1.234,50"));
    EXPECT_EQ(TFormLancamentosCon::FormatarSaldo(lcD("-30")), QStringLiteral("-R$ 30,00"));
}

TEST_F(LancamentosTest, TheConsultSearchesTheServerBySituationAndItsFooterIsReceivablesMinusPayables)
{
    // The form works out lateness from the real current date, so the entries are placed relative
    // to today and not on fixed days.
    const QDate hoje = QDate::currentDate();
    guardar("{R1}", "C", "100", hoje);
    guardar("{P1}", "D", "30", hoje.addDays(-1));
    TFormLancamentosCon consulta;
    consulta.FiltroPadrao();
    // The default filter may bring a period of its own; both ends are cleared so that the dates do
    // not narrow the search.
    consulta.EditInicio->Limpar();
    consulta.EditFim->Limpar();
    // The situation's enum value serves as the index in the box, so the box has to list the
    // situations in the order of the enum.
    consulta.ComboSituacao->setCurrentIndex(slTodas);
    consulta.Pesquisar();
    ASSERT_EQ(consulta.DataSet()->RecordCount(), 2);
    EXPECT_EQ(consulta.SaldoRodape(), lcD("70"));
    const TGridDataController &g = consulta.Grid->Controller();
    // The summaries belong to columns: the balance stands under VALORFINAL and the record count
    // under EMISSAO.
    EXPECT_EQ(g.TextoSumario(g.IndexOfField(QStringLiteral("VALORFINAL"))), QStringLiteral("R$ 70,00"));
    EXPECT_EQ(g.TextoSumario(g.IndexOfField(QStringLiteral("EMISSAO"))), QStringLiteral("2 registro(s)"));

    // Due today is not late; due yesterday is.
    consulta.ComboSituacao->setCurrentIndex(slEmAtraso);
    consulta.Pesquisar();
    ASSERT_EQ(consulta.DataSet()->RecordCount(), 1);
    EXPECT_EQ(f(*consulta.DataSet(), "CODIGO").AsString(), QStringLiteral("{P1}"));
    EXPECT_EQ(consulta.SaldoRodape(), lcD("-30"));

    // "Liquidados" moves the period to the settlement date; "Em aberto" afterwards keeps it.
    consulta.ComboSituacao->setCurrentIndex(slLiquidados);
    EXPECT_EQ(consulta.ComboData->currentText(), QStringLiteral("Liquidação"));
    consulta.ComboSituacao->setCurrentIndex(slEmAberto);
    EXPECT_EQ(consulta.ComboData->currentText(), QStringLiteral("Liquidação"));
    EXPECT_TRUE(consulta.ComboMovimento->isEnabled());

    // A billing situation fixes the movement to receivables.
    consulta.ComboSituacao->setCurrentIndex(slNaoFaturado);
    EXPECT_FALSE(consulta.ComboMovimento->isEnabled());
    EXPECT_EQ(consulta.ComboMovimento->currentData().toString(), QStringLiteral("C"));
    consulta.ComboSituacao->setCurrentIndex(slTodas);
    EXPECT_TRUE(consulta.ComboMovimento->isEnabled());
    // The date box locks the movement as well: choosing the invoice's issue date does so although
    // the situation is back at all entries.
    consulta.ComboData->setCurrentIndex(consulta.ComboData->findText(QStringLiteral("NF Emissão")));
    EXPECT_FALSE(consulta.ComboMovimento->isEnabled());

    // "Gerar Remessa" without an account is refused before anything is searched.
    consulta.ComboData->setCurrentIndex(0);
    consulta.ComboSituacao->setCurrentIndex(slGerarRemessa);
    // The first item of the account box stands for no particular account, which is what the
    // remittance refuses.
    consulta.ComboConta->setCurrentIndex(0);
    EXPECT_EQ(finMensagem([&] { consulta.AplicarFiltros(); }),
              QStringLiteral("Para gerar remessa você deve selecionar apenas uma conta!"));
    consulta.ComboConta->setCurrentIndex(consulta.ComboConta->findData(QStringLiteral("{A}")));
    ASSERT_GT(consulta.ComboConta->currentIndex(), 0) << "the company's accounts are listed";
    // Both stored entries are open and on account {A}, but the situation has fixed the movement to
    // receivables, so just {R1} is found.
    consulta.Pesquisar();
    EXPECT_EQ(consulta.DataSet()->RecordCount(), 1) << "receivables only";
    EXPECT_EQ(consulta.ContaAtiva(), QStringLiteral("{A}"));
    EXPECT_EQ(consulta.SituacaoAtiva(), int(slGerarRemessa));

    // A deleted entry shows only under "Excluído".
    servidor->Executar(QStringLiteral("UPDATE FINANCEIRO SET EXCLUIDO = '1' WHERE CODIGO = '{P1}'"));
    // The account and the movement keep what the remittance search left in them. {P1} is a
    // payable, so with the movement still on receivables the deleted entry would not be found.
    consulta.ComboConta->setCurrentIndex(0);
    consulta.ComboSituacao->setCurrentIndex(slExcluido);
    consulta.ComboMovimento->setCurrentIndex(0);
    consulta.Pesquisar();
    ASSERT_EQ(consulta.DataSet()->RecordCount(), 1);
    EXPECT_EQ(f(*consulta.DataSet(), "CODIGO").AsString(), QStringLiteral("{P1}"));
    consulta.ComboSituacao->setCurrentIndex(slTodas);
    consulta.Pesquisar();
    EXPECT_EQ(consulta.DataSet()->RecordCount(), 1);
}

TEST_F(LancamentosTest, TheEntryFormChecksAccountContractValueAndSign)
{
    guardar("{E}", "D", "100", QDate::currentDate().addDays(3));
    // Declared before the form, so the form, which works on this module, is destroyed first.
    TDmFinanceiro dm;
    abrir(dm, "{E}");
    TFormLancMan form(nullptr, false);
    form.SetDataModule(&dm);
    dm.cdsLanc->Edit();
    // The form's save runs its validation, in its order.
    const auto validar = [&] { return finMensagem([&] { form.Gravar(); }); };
    f(*dm.cdsLanc, "CONTA").Clear();
    EXPECT_EQ(validar(), QStringLiteral("Conta é obrigatório"));
    f(*dm.cdsLanc, "CONTA").SetAsString(QStringLiteral("{A}"));
    // Breaks two things at once as the form sees it: the entry now belongs to a contract and its
    // value differs from the stored 100. The contract's message is expected.
    f(*dm.cdsLanc, "CONTRATO").SetAsString(QStringLiteral("{C}"));
    f(*dm.cdsLanc, "VALOR").SetAsCurrency(lcD("90"));
    EXPECT_EQ(validar(), QStringLiteral("O valor deste lançamento só pode ser alterado através do contrato!"));
    // Removing the contract lets the validation get past that check and reach the sign of the
    // value; 0 itself would be allowed by the message.
    f(*dm.cdsLanc, "CONTRATO").Clear();
    f(*dm.cdsLanc, "VALOR").SetAsCurrency(lcD("-1"));
    EXPECT_EQ(validar(), QStringLiteral("O valor precisa ser maior ou igual a zero!"));
    EXPECT_EQ(contar(QStringLiteral("VALOR <> 100")), 0) << "nothing saved";
    dm.cdsLanc->Cancel();
}

TEST_F(LancamentosTest, APartialSettlementSplitsTheEntryInOneCall)
{
    guardar("{E}", "D", "100", QDate(2026, 3, 10));
    TDmFinanceiro dm;
    abrir(dm, "{E}");
    // The settled part must lie strictly between zero and the entry's value: 100 of 100 is
    // refused, and so is 0. Both refusals come before the apply counter is read.
    EXPECT_EQ(finMensagem([&] { dm.LiquidacaoParcial(lcD("100"), QDate(2026, 3, 12)); }),
              QStringLiteral("O valor da liquidação parcial deve ser menor que o valor do lançamento."));
    EXPECT_EQ(finMensagem([&] { dm.LiquidacaoParcial(TCurrency(), QDate(2026, 3, 12)); }),
              QStringLiteral("O valor da liquidação parcial deve ser maior que zero."));
    const int antes = servidor->ChamadasApply();
    // Of the 100, the stored entry {E} keeps 60 and stays open, while a new entry of 40, marked
    // "(pp)" in its description, is stored as settled.
    ASSERT_EQ(finMensagem([&] { dm.LiquidacaoParcial(lcD("40"), QDate(2026, 3, 12)); }), QString());
    EXPECT_EQ(servidor->ChamadasApply(), antes + 1) << "both halves in one call";
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT VALOR FROM FINANCEIRO WHERE CODIGO = '{E}'")).toDouble(), 60.0);
    // The gross value is reduced together with the value, from 100 to 60.
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT VALORBRUTO FROM FINANCEIRO WHERE CODIGO = '{E}'")).toDouble(),
              60.0);
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT OBSERVACOES FROM FINANCEIRO WHERE CODIGO = '{E}'")).toString(),
              QStringLiteral("Pago parcialmente:R$\u00a040,00 em 12/03/2026"));
    EXPECT_EQ(servidor
                  ->Escalar(QStringLiteral(
                      "SELECT VALOR FROM FINANCEIRO WHERE DESCRICAO = 'Energia (pp)' AND LIQUIDADO IS NOT NULL"
                      " AND OBSERVACOES = 'Pagamento parcial'"))
                  .toDouble(),
              40.0);
    // After the call the module stands on the new settled half, not on the entry that was split.
    EXPECT_EQ(f(*dm.cdsLanc, "VALORFINAL").AsCurrency(), lcD("40"));

    // A second one adds its line after a carriage return.
    ASSERT_TRUE(dm.cdsLanc->LocateRecordByPk(QStringLiteral("{E}")));
    ASSERT_EQ(finMensagem([&] { dm.LiquidacaoParcial(lcD("0.01"), QDate(2026, 3, 13)); }), QString());
    EXPECT_EQ(
        servidor->Escalar(QStringLiteral("SELECT OBSERVACOES FROM FINANCEIRO WHERE CODIGO = '{E}'")).toString(),
        QStringLiteral("Pago parcialmente:R$\u00a040,00 em 12/03/2026\rPago parcialmente:R$\u00a00,01 em 13/03/2026"));

    // The dialog's own check.
    EXPECT_EQ(TFormLiquidacaoParcial::Verificar(QDate(), lcD("1"), lcD("10")), QStringLiteral("Data inválida!"));
    EXPECT_EQ(TFormLiquidacaoParcial::Verificar(QDate(2026, 1, 1), TCurrency(), lcD("10")),
              QStringLiteral("Valor inválido!"));
    EXPECT_EQ(TFormLiquidacaoParcial::Verificar(QDate(2026, 1, 1), lcD("10"), lcD("10")),
              QStringLiteral("O valor deve ser menor que o valor do título!"));
    EXPECT_EQ(TFormLiquidacaoParcial::Verificar(QDate(2026, 1, 1), lcD("9.99"), lcD("10")), QString());
}

TEST_F(LancamentosTest, APartialSettlementTheServerRefusesLeavesNoHalfStored)
{
    guardar("{E}", "D", "100", QDate(2026, 3, 10));
    // The account's cash is closed on the settlement day: the settled half is refused.
    servidor->Executar(QStringLiteral("UPDATE CONTABANCARIA SET FECHAMENTO_CAIXA = ? WHERE CODIGO = '{A}'"),
                       {QDateTime(QDate(2026, 3, 31), QTime())});
    TDmFinanceiro dm;
    abrir(dm, "{E}");
    // The refusal's text is kept just to be printed if the check below fails; the case does not
    // depend on its wording.
    const QString erro = finMensagem([&] { dm.LiquidacaoParcial(lcD("40"), QDate(2026, 3, 12)); });
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT VALOR FROM FINANCEIRO WHERE CODIGO = '{E}'")).toDouble(), 100.0)
        << erro.toStdString();
    // The condition matches any row, so this counts the whole table: the original entry and no
    // settled half beside it.
    EXPECT_EQ(contar(QStringLiteral("1 = 1")), 1);
    EXPECT_EQ(dm.cdsLanc->ChangeCount(), 0) << "nothing left pending on the client";
}

TEST_F(LancamentosTest, TheInterestCalculatorCompoundsTheMonthlyRateDaily)
{
    struct Caso
    {
        int dias;
        const char *final;
        int atraso;
    };
    // Ten days late: 3 percent a month is 0.1 percent a day, and 1000 × 1.001^10 = 1010.045. The 2
    // percent fine adds 20 on the original value, giving 1030.05 in cents. On the due day and
    // before it neither fine nor interest is charged, yet the day count stays signed, so paying
    // three days early gives -3.
    for (const Caso &c : {Caso{10, "1030.05", 10}, Caso{0, "1000", 0}, Caso{-3, "1000", -3}}) {
        TCalculoJuros j;
        j.Multa = lcD("2");
        j.JurosAoMes = lcD("3");
        j.Valor = lcD("1000");
        j.Vencimento = QDate(2026, 3, 10);
        j.Pagamento = j.Vencimento.addDays(c.dias);
        j.Calcular();
        EXPECT_EQ(j.ValorFinal, lcD(c.final)) << c.dias;
        EXPECT_EQ(j.DiasAtraso, c.atraso) << c.dias;
    }
    // The due date is left unset, and the calculation is refused instead of counting days from an
    // invalid date.
    TCalculoJuros semVencimento;
    semVencimento.Valor = lcD("1000");
    semVencimento.Pagamento = QDate(2026, 3, 10);
    EXPECT_EQ(finMensagem([&] { semVencimento.Calcular(); }), QStringLiteral("Informe a data de vencimento!"));

    TFormJuros form;
    form.SetMulta(lcD("2"));
    form.SetJurosAoMes(lcD("3"));
    form.SetValor(lcD("1000"));
    form.SetVencimento(QDate(2026, 3, 10));
    form.SetPagamento(QDate(2026, 3, 20));
    // No calculation is asked for here: the form has to keep its result up to date as the values
    // are set.
    EXPECT_EQ(form.Calculo().ValorFinal, lcD("1030.05"));
    EXPECT_EQ(form.LabelAtraso->text(), QStringLiteral("10 dia(s)"));
    EXPECT_EQ(form.LabelValorFinal->text(), QStringLiteral("R$\u00a01.030,05"));

    // "Pagamento em:" takes a typed date as every date editor does: digits into the empty editor.
    form.show();
    // Key events need an active window and a focused editor, so both are arranged before typing.
    QApplication::setActiveWindow(&form);
    form.EditPagamento->Limpar();
    form.EditPagamento->setFocus(Qt::TabFocusReason);
    // Digits alone are typed, day first, and the editor has to supply the separators. From 10 to
    // 25 March makes the 15 days of delay.
    QTest::keyClicks(form.EditPagamento, QStringLiteral("25032026"));
    EXPECT_EQ(form.EditPagamento->Data(), QDate(2026, 3, 25));
    EXPECT_EQ(form.Calculo().DiasAtraso, 15);
}

// Money in the finance lists carries the currency sign, as the entry fields are shown.
TEST_F(LancamentosTest, MoneyIsShownWithTheCurrencySign)
{
    // The minus sign goes before the currency sign, zero is written out, and a null value gives an
    // empty text rather than "R$ 0,00".
    const std::pair<TVariant, const char *> casos[] = {{TVariant(lcD("1234.56")), "R$ 1.234,56"},
                                                       {TVariant(lcD("-10")), "-R$ 10,00"},
                                                       {TVariant(lcD("0")), "R$ 0,00"},
                                                       {TVariant::null(), ""}};
    for (const auto &[valor, texto] : casos)
        EXPECT_EQ(FinanceiroTextoMoeda(valor), QString::fromUtf8(texto));
    guardar("{E}", "C", "1234.5", QDate(2026, 3, 10));
    TDmFinanceiro dm;
    abrir(dm, "{E}");
    // Stored as 1234.5 and shown with two decimals and a thousands separator: the display text is
    // formatted, whatever the stored digits.
    for (const char *campo : {"VALOR", "VALORFINAL", "VALORBRUTO"})
        EXPECT_EQ(f(*dm.cdsLanc, campo).DisplayText(), QStringLiteral("R$ 1.234,50")) << campo;
    EXPECT_EQ(f(*dm.cdsLanc, "DESCONTO").DisplayText(), QStringLiteral("R$ 0,00"));
}

TEST_F(LancamentosTest, ATransferIsAPairOfSettledEntriesStoredTogetherOrNotAtAll)
{
    const TDateTime dia = TDateTime::fromDate(QDate(2026, 3, 12));
    TDmFinanceiro dm;
    // The transfer is given the module and writes its entries there, which is why they are looked
    // for in dm.cdsLanc further down.
    TTransferenciaEntreContasData t(dm);
    t.PessoaDaEmpresa = [] { return QString(); };
    // The same account on both sides is refused before a record is made, so the module stays
    // empty.
    EXPECT_EQ(finMensagem(
                  [&] { t.Executar(QStringLiteral("{A}"), QStringLiteral("{A}"), QString(), dia, lcD("50"), {}, {}); }),
              QStringLiteral("Não é possível transferir para a mesma conta"));
    EXPECT_EQ(dm.cdsLanc->RecordCount(), 0);

    ASSERT_EQ(finMensagem([&] {
                  t.Executar(QStringLiteral("{A}"), QStringLiteral("{B}"),
                             QStringLiteral("Transferência entre contas de Caixa para Banco."), dia, lcD("50"),
                             QStringLiteral("{T}"), QStringLiteral("{CT}"));
              }),
              QString());
    // The money leaves {A} as a payable and enters {B} as a receivable, with the same amount and
    // both already settled.
    EXPECT_EQ(contar(QStringLiteral("MOVIMENTO = 'D' AND CONTA = '{A}' AND VALOR = 50 AND LIQUIDADO IS NOT NULL")), 1);
    EXPECT_EQ(contar(QStringLiteral("MOVIMENTO = 'C' AND CONTA = '{B}' AND VALOR = 50 AND LIQUIDADO IS NOT NULL")), 1);
    EXPECT_EQ(contar(QStringLiteral(
                  "OBSERVACOES = 'Transferência entre contas de Caixa para Banco.' AND MOVIMENTACAO IS NULL")),
              2);
    EXPECT_EQ(dm.cdsLanc->RecordCount(), 2) << "the pair shows in the module at once";

    // The destination's cash is closed that day: neither half is stored.
    servidor->Executar(QStringLiteral("UPDATE CONTABANCARIA SET FECHAMENTO_CAIXA = ? WHERE CODIGO = '{B}'"),
                       {QDateTime(QDate(2026, 3, 31), QTime())});
    // The message is not looked at; the outcome is read from the server. Account {A} is still open
    // that day, so its half could have been stored alone, and finding no entry of 70 shows that
    // the two stand or fall together.
    finMensagem([&] { t.Executar(QStringLiteral("{A}"), QStringLiteral("{B}"), QString(), dia, lcD("70"), {}, {}); });
    EXPECT_EQ(contar(QStringLiteral("VALOR = 70")), 0);
    EXPECT_EQ(dm.cdsLanc->ChangeCount(), 0);
    // These are the two entries of the first transfer; the refused pair has been taken out of the
    // module again.
    EXPECT_EQ(dm.cdsLanc->RecordCount(), 2);
}

TEST_F(LancamentosTest, FurtherInstalmentsCountFromTheFirstDueDateAndKeepTheShares)
{
    servidor->Executar(QStringLiteral(
        "INSERT INTO CENTRO_CUSTO (CENTRO_CUSTO_ID, DESCRICAO) VALUES ('{J}', 'Jornalismo'), ('{E}', 'Esportes')"));
    TDmFinanceiro dm;
    dm.cdsLanc->OpenEmpty();
    dm.cdsLanc->Append();
    TDataSet &l = *dm.cdsLanc;
    f(l, "DESCRICAO").SetAsString(QStringLiteral("Aluguel"));
    f(l, "MOVIMENTO").SetAsString(QStringLiteral("D"));
    f(l, "CONTA").SetAsString(QStringLiteral("{A}"));
    f(l, "EMISSAO").SetAsDateTime(TDateTime::fromDate(QDate(2027, 1, 2)));
    // The 31st is chosen because some of the following months are shorter.
    f(l, "VENCIMENTO").SetAsDateTime(TDateTime::fromDate(QDate(2027, 1, 31)));
    f(l, "VALOR").SetAsCurrency(lcD("100"));
    dm.cdsLanc->Post();
    dm.CarregarCentrosDeCusto();
    // The shares add up to the entry's value, 60 + 40 = 100.
    for (const auto &[centro, valor] : {std::pair{"{J}", "60"}, std::pair{"{E}", "40"}}) {
        dm.cdsCentroCusto->Append();
        f(*dm.cdsCentroCusto, "CENTRO_CUSTO_ID").SetAsString(QString::fromLatin1(centro));
        f(*dm.cdsCentroCusto, "VALOR").SetAsCurrency(lcD(valor));
        dm.cdsCentroCusto->Post();
    }
    // The weekly list of two is thrown away by the monthly one of five; without that there would
    // be seven instalments.
    dm.CriarParcelas(2, TPeriodicidade::pSemanal);
    dm.CriarParcelas(5, TPeriodicidade::pMensal);
    ASSERT_EQ(dm.cdsParcelas->RecordCount(), 5) << "a new generation replaces the list";
    QStringList datas;
    for (dm.cdsParcelas->First(); !dm.cdsParcelas->Eof(); dm.cdsParcelas->Next())
        datas << f(*dm.cdsParcelas, "VENCTO").AsDateTime().date().toString(Qt::ISODate);
    // Each date is counted from the first due date and cut to the end of the month. February gives
    // the 28th and March returns to the 31st; counting from the previous instalment would stay on
    // the 28th.
    EXPECT_EQ(datas, (QStringList{"2027-02-28", "2027-03-31", "2027-04-30", "2027-05-31", "2027-06-30"}));
    dm.cdsParcelas->Last();
    dm.cdsParcelas->Edit();
    // An instalment can be changed by hand before the entries are made, and the entry has to take
    // the changed value.
    f(*dm.cdsParcelas, "VALOR").SetAsCurrency(lcD("70"));
    dm.cdsParcelas->Post();
    dm.cdsLanc->First();
    ASSERT_EQ(finMensagem([&] { dm.CriarLancamentosDasParcelas(); }), QString());
    ASSERT_EQ(finMensagem([&] { dm.ApplyUpdates(0); }), QString());
    // The original entry and its five instalments make six.
    EXPECT_EQ(contar(QStringLiteral("DESCRICAO = 'Aluguel'")), 6);
    EXPECT_EQ(contar(QStringLiteral("DESCRICAO = 'Aluguel' AND VALOR = 70")), 1);
    // Six entries with two shares each make twelve, and {J} receives 6 × 60 = 360: the shares are
    // copied as they stand, also to the instalment changed to 70.
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT COUNT(*) FROM FINANCEIRO_CENTRO_CUSTO")).toInt(), 12)
        << "60 and 40 on each";
    EXPECT_EQ(
        servidor
            ->Escalar(QStringLiteral("SELECT SUM(VALOR) FROM FINANCEIRO_CENTRO_CUSTO WHERE CENTRO_CUSTO_ID = '{J}'"))
            .toDouble(),
        360.0);
}

TEST_F(LancamentosTest, OneEntryIsMadeForEachClientOfTheListAndAppliedTogether)
{
    for (int i = 0; i < 3; ++i)
        servidor->Executar(
            QStringLiteral("INSERT INTO CLIENTES (CODIGO, CODIGO2, NOMEFANTASIA, RAZAOSOCIAL, CLIENTE, CADASTRADO_EM)"
                           " VALUES (?, ?, ?, ?, '1', ?)"),
            {QStringLiteral("{P%1}").arg(i), 100 + i, QStringLiteral("Cliente %1").arg(i),
             QStringLiteral("Cliente %1").arg(i), QDateTime::currentDateTime()});
    // A list in memory with nothing but the client's code, standing for the clients chosen by the
    // user.
    TQueryDataSet clientes;
    clientes.AddField(QStringLiteral("CODIGO"), TFieldType::ftString, 38);
    clientes.CreateDataSet();
    // Fills the list with the first n clients, runs the generation and returns how many entries it
    // reports. `confirmar` is the answer to the question box, and the texts of the boxes are
    // collected in `mensagens` in the order they appear.
    const auto gerar = [&](int n, bool confirmar, QStringList &mensagens) {
        clientes.EmptyDataSet();
        for (int i = 0; i < n; ++i) {
            clientes.Append();
            f(clientes, "CODIGO").SetAsString(QStringLiteral("{P%1}").arg(i));
            clientes.Post();
        }
        // The person at the keyboard: fills the form and answers the boxes.
        QTimer operador;
        // The generation blocks in modal windows, so the answers have to come from a timer that
        // runs in their event loops.
        QObject::connect(&operador, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            // The timer fires every 20 ms and would meet the same window again; the "visto"
            // property makes it act on a window once.
            if (!modal || !modal->isVisible() || modal->property("visto").toBool())
                return;
            modal->setProperty("visto", true);
            if (auto *form = qobject_cast<TFormLancMan *>(modal)) {
                TDataSet &l = *form->GetDmFinanceiro()->cdsLanc;
                // The form opens with the first client of the list already filled in, and the
                // entry typed here is the model for the others.
                EXPECT_EQ(f(l, "CLIENTE").AsString(), QStringLiteral("{P0}"));
                f(l, "DESCRICAO").SetAsString(QStringLiteral("Mensalidade"));
                f(l, "MOVIMENTO").SetAsString(QStringLiteral("C"));
                f(l, "CONTA").SetAsString(QStringLiteral("{A}"));
                f(l, "VENCIMENTO").SetAsDateTime(TDateTime::fromDate(QDate::currentDate().addDays(3)));
                f(l, "VALOR").SetAsCurrency(lcD("50"));
                // The values were written to the record and not typed into the editors, so the
                // editors are reloaded before OK is triggered.
                form->DataSource->ReloadAll();
                form->ActionOk->trigger();
            } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                mensagens << box->text();
                // The question has Yes and No; a box without the wanted button is a plain notice
                // and is just accepted.
                if (QAbstractButton *b = box->button(confirmar ? QMessageBox::Yes : QMessageBox::No))
                    b->click();
                else
                    box->accept();
            }
        });
        operador.start(20);
        return GerarLancamentosPorCliente(clientes);
    };
    QStringList mensagens;
    EXPECT_EQ(gerar(3, true, mensagens), 3);
    EXPECT_EQ(mensagens,
              (QStringList{QStringLiteral("Serão gerados 3 lançamentos iguais a esse, um para cada cliente. Confirma?"),
                           QStringLiteral("3 lançamentos gerados com sucesso!")}));
    EXPECT_EQ(contar(QStringLiteral("DESCRICAO = 'Mensalidade' AND CLIENTE IN ('{P0}', '{P1}', '{P2}')")), 3);
    mensagens.clear();
    // Answering No returns 0, and the count on the server stays at the three entries of the first
    // run.
    EXPECT_EQ(gerar(2, false, mensagens), 0);
    EXPECT_EQ(contar(QStringLiteral("DESCRICAO = 'Mensalidade'")), 3) << "nothing saved when the question is declined";
    mensagens.clear();
    EXPECT_EQ(gerar(1, true, mensagens), 1);
    EXPECT_EQ(mensagens, QStringList{QStringLiteral("1 lançamentos gerados com sucesso!")})
        << "one client: no question";
    // Three from the first run and one from this one; the declined run added none.
    EXPECT_EQ(contar(QStringLiteral("DESCRICAO = 'Mensalidade'")), 4);
}

// Choosing the movement in its box filters the categories by the movement chosen, not by the one
// before (the form's handler ran before the box's binding had written the record).
TEST_F(LancamentosTest, TheChosenMovementFiltersTheCategoriesOfThatMovement)
{
    RegistrarModulosFinanceiro();
    guardar("{E}", "D", "100", QDate::currentDate().addDays(3));
    TDmFinanceiro dm;
    abrir(dm, "{E}");
    TFormLancMan form(nullptr, false);
    form.SetDataModule(&dm);
    dm.cdsLanc->Edit();
    form.show();
    ASSERT_TRUE(form.Categorias());
    // Chooses a movement as a user would and returns the filter the category list ends up with.
    // setCurrentIndex does not emit `activated`, which Qt keeps for the user's choice, so it is
    // emitted by hand, and the events are processed to let deferred work finish.
    const auto escolher = [&](const char *movimento) {
        const int i = form.ComboMovimento->findData(QString::fromLatin1(movimento));
        EXPECT_GE(i, 0);
        form.ComboMovimento->setCurrentIndex(i);
        emit form.ComboMovimento->activated(i);
        QCoreApplication::processEvents();
        return form.Categorias()->cdsCategorias->Filter();
    };
    QCoreApplication::processEvents();
    // Positions are taken relative to the form, once the pending layout has been processed, to be
    // compared after each change of movement.
    const int observacoesAntes = form.MemoObservacoes->mapTo(&form, QPoint()).y();
    const int valorAntes = form.EditValorFinal->mapTo(&form, QPoint()).y();
    // The codes differ between the two tables: movement C goes with category type R, while D is D
    // in both.
    EXPECT_TRUE(escolher("C").contains(QStringLiteral("TIPO = 'R'"))) << "receivables: income categories";
    EXPECT_EQ(f(*dm.cdsLanc, "MOVIMENTO").AsString(), QStringLiteral("C"));
    // The bank group shows for receivables in the place kept for it: nothing else moves.
    EXPECT_TRUE(form.GroupBanco->isVisible());
    EXPECT_EQ(form.MemoObservacoes->mapTo(&form, QPoint()).y(), observacoesAntes);
    EXPECT_EQ(form.EditValorFinal->mapTo(&form, QPoint()).y(), valorAntes);
    EXPECT_TRUE(escolher("D").contains(QStringLiteral("TIPO = 'D'"))) << "payables: expense categories";
    EXPECT_FALSE(form.GroupBanco->isVisible());
    EXPECT_EQ(form.MemoObservacoes->mapTo(&form, QPoint()).y(), observacoesAntes);
    EXPECT_EQ(form.EditValorFinal->mapTo(&form, QPoint()).y(), valorAntes);
    // The notes wrap at their width and take the room a taller window gives (once the window
    // holds all the fields: on a small screen they scroll first).
    EXPECT_EQ(form.MemoObservacoes->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    // Brings the form to the height it asks for, so that the extra 200 pixels added next are real
    // spare room. The notes must gain at least 150 of them, which leaves some tolerance, and the
    // value field must not move.
    form.resize(form.width(), form.sizeHint().height());
    QCoreApplication::processEvents();
    const int alturaNotas = form.MemoObservacoes->height();
    form.resize(form.width(), form.height() + 200);
    QCoreApplication::processEvents();
    EXPECT_GE(form.MemoObservacoes->height(), alturaNotas + 150);
    EXPECT_EQ(form.EditValorFinal->mapTo(&form, QPoint()).y(), valorAntes);
    dm.cdsLanc->Cancel();
}

// A receivable saved where no income category exists yet: the category box, clicked, had nothing
// to offer; the account chosen after it, then the form closed and the shared lists read anew
// (the server announced the change) showed 'Filtro inválido: campo "EMPRESA_ID" não encontrado.'.
TEST_F(LancamentosTest, AReceivableSavedWithAnEmptyCategoryListLeavesEachSharedListItsOwnFilter)
{
    RegistrarModulosFinanceiro();
    // A group and a subgroup, both of expenses, so that the category list has content for a
    // payable and none for a receivable.
    servidor->Executar(QStringLiteral("INSERT INTO CONTAS_CATEG (CODIGO, GRUPO, SUBGRUPO, DESCRICAO, TIPO)"
                                      " VALUES ('{G}', 1, 0, 'Despesas', 'D'), ('{S}', 1, 1, 'Energia', 'D')"));
    guardar("{E}", "D", "100", QDate::currentDate().addDays(3));
    TDmFinanceiro dm;
    abrir(dm, "{E}");
    TFormLancMan form(nullptr, false);
    form.SetDataModule(&dm);
    dm.cdsLanc->Edit();
    form.show();
    ASSERT_TRUE(form.Categorias());
    const int receber = form.ComboMovimento->findData(QStringLiteral("C"));
    form.ComboMovimento->setCurrentIndex(receber);
    // Emitted by hand because a change of index from code does not count as the user's choice.
    emit form.ComboMovimento->activated(receber);
    QCoreApplication::processEvents();
    TQueryDataSet &categorias = *form.Categorias()->cdsCategorias;
    ASSERT_EQ(categorias.RecordCount(), 0) << "no income category";

    // Opening the empty list is part of the sequence under test: it comes before the account is
    // chosen and again before saving.
    form.FrameCategoria->Combo->showPopup();
    TLookupComboBox &conta = *form.FrameConta->Combo;
    conta.showPopup();
    // The row is looked up by its text in the open drop-down, so the case does not depend on the
    // order of the accounts.
    QAbstractItemModel *itens = conta.view()->model();
    QModelIndex banco;
    for (int r = 0; r < itens->rowCount(); ++r)
        if (itens->index(r, 0).data().toString() == QStringLiteral("Banco"))
            banco = itens->index(r, 0);
    ASSERT_TRUE(banco.isValid());
    conta.view()->setCurrentIndex(banco);
    // Enter goes to the drop-down's view, which has the selection, as it does when a user confirms
    // with the keyboard.
    QTest::keyClick(conta.view(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(f(*dm.cdsLanc, "CONTA").AsString(), QStringLiteral("{B}"));
    form.FrameCategoria->Combo->showPopup();
    EXPECT_TRUE(finMensagem([&] { form.Gravar(); }).isEmpty());
    EXPECT_NO_THROW(form.hide());
    EXPECT_EQ(contar(QStringLiteral("CODIGO = '{E}' AND MOVIMENTO = 'C' AND CONTA = '{B}'")), 1);

    // The server's change events refresh the shared lists: each keeps its own filter.
    TQueryDataSet &contas = *GetLookup().Obter<TDmContaEmpresaLookup>()->cdsContaLookup;
    // Reading a list anew applies its filter again. A filter naming a field that belongs to the
    // other list would throw here, so both lists are refreshed and their filters compared.
    EXPECT_NO_THROW(contas.Refresh());
    EXPECT_NO_THROW(categorias.Refresh());
    EXPECT_TRUE(contas.Filter().startsWith(QStringLiteral("EMPRESA_ID")));
    EXPECT_TRUE(categorias.Filter().contains(QStringLiteral("TIPO = 'R'")));
}

// Escape on an open drop-down closes it, and only it: a lookup whose list is empty opened no
// pop-up, so the Escape reached the form, which asked whether to drop the typed entry.
TEST_F(LancamentosTest, EscapeOnAnOpenLookupClosesOnlyTheDropDown)
{
    RegistrarModulosFinanceiro();
    int perguntas = 0;
    // Replaces the question about dropping changes by a counter that answers no, so no box opens
    // and the form has to stay.
    const auto anterior = TFormBaseEdit::SetPerguntaDescartar([&](QWidget *) {
        ++perguntas;
        return false;
    });
    // The replaced question refers to a local counter, so it must not outlive the test. The guard
    // puts the former one back even when an ASSERT leaves early, and being declared before the
    // form it runs after the form is gone.
    const auto restaurar = qScopeGuard([&] { TFormBaseEdit::SetPerguntaDescartar(anterior); });
    guardar("{E}", "D", "100", QDate::currentDate().addDays(3));
    TDmFinanceiro dm;
    abrir(dm, "{E}");
    TFormLancMan form(nullptr, false);
    form.SetDataModule(&dm);
    dm.cdsLanc->Edit();
    form.show();
    QApplication::setActiveWindow(&form);
    QCoreApplication::processEvents();
    form.EditDescricao->setText(QStringLiteral("Energia de março"));
    // setText does not emit `textEdited`, which Qt reserves for typing, so it is emitted by hand
    // to make the form take the text as an edit.
    emit form.EditDescricao->textEdited(form.EditDescricao->text());
    for (TFrameLookupV2 *frame : {form.FrameFormaPagamento, form.FrameConta}) { // empty, then two accounts
        SCOPED_TRACE(frame->objectName().toStdString());
        frame->Combo->showPopup();
        // The drop-down must really be open, even for the empty list; otherwise the Escape below
        // would prove nothing about closing it.
        ASSERT_TRUE(frame->Combo->view()->isVisible());
        QTest::keyClick(frame->Combo->view(), Qt::Key_Escape);
        QCoreApplication::processEvents();
        EXPECT_FALSE(frame->Combo->view()->isVisible());
        EXPECT_EQ(perguntas, 0);
        EXPECT_TRUE(form.isVisible());
    }
    // Escape on the form itself still asks before dropping what was typed.
    QTest::keyClick(&form, Qt::Key_Escape);
    // One question in total: the two Escapes on the drop-downs added none. The answer was no, so
    // the form is still open.
    EXPECT_EQ(perguntas, 1);
    EXPECT_TRUE(form.isVisible());
    dm.cdsLanc->Cancel();
}
TEST_F(LancamentosTest, TheEntryFormFitsASmallScreen)
{
    // The entry form wants more lines than a laptop's screen (and the test screen) has: it opens
    // within the screen and its fields scroll, so OK stays reachable.
    guardar("{E}", "D", "100", QDate::currentDate().addDays(3));
    TDmFinanceiro dm;
    abrir(dm, "{E}");
    TFormLancMan form(nullptr, false);
    form.SetDataModule(&dm);
    form.show();
    // Lets the show and its layout finish, since the geometry is read right afterwards.
    QApplication::processEvents();
    const QRect tela = form.screen()->availableGeometry();
    EXPECT_LE(form.height(), tela.height());
    // The minimum has to fit as well, or the layout could force the window beyond the screen
    // whatever height it opened with.
    EXPECT_LE(form.minimumSizeHint().height(), tela.height());
    const QWidget *ok = form.findChild<QWidget *>(QStringLiteral("ButtonOk"));
    ASSERT_TRUE(ok);
    // Maps the button's bottom edge into the form's coordinates, so the whole button, not just its
    // top, must lie inside the window.
    EXPECT_LE(ok->mapTo(&form, QPoint(0, ok->height())).y(), form.height());
}
