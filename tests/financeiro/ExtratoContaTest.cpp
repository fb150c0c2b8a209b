// The account statement over the real server: entry lines and a day line with the day's
// balance per day, the cash of a day closed and reopened from the "Fechado" cell of a day line
// (another cell or an entry line does nothing), the balance checked again before closing, the
// rights of closing and reopening decided on the server, and an entry of a closed day refused.

#include "FinanceiroFixture.h"

#include "financeiro/ExtratoConta.h"
#include "financeiro/FinanceiroData.h"

#include "../main/MainTestSupport.h"

#include "ui/controles/PeriodoFrame.h"
#include "ui/grid/GridModel.h"
#include "ui/grid/GridView.h"

#include <QAction>
#include <QAbstractButton>
#include <QApplication>
#include <QBrush>
#include <QFont>
#include <QComboBox>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

namespace {

// Answers each question box with the button of the given text, and keeps the questions.
class TRespostaPergunta
{
public:
    // Build it before the call that opens a box: a modal box blocks the test's own code, but this
    // timer still fires inside the box's event loop and can answer from there.
    explicit TRespostaPergunta(QString botao) : m_botao(std::move(botao))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            // A box can still be visible on the next tick, so one already answered is skipped and
            // its text is kept just once.
            if (!box || !box->isVisible() || m_vistas.contains(box))
                return;
            // The text is stored before a button is looked for, so a box that offers neither
            // expected button is still recorded.
            m_vistas.append(box);
            textos.append(box->text());
            // The first button whose text matches either accepted answer is pressed, so two
            // different questions can share one object as long as their buttons differ.
            for (QAbstractButton *b : box->buttons())
                if (b->text() == m_botao || b->text() == m_alternativo) {
                    b->click();
                    return;
                }
            // Without a matching button the box is rejected; left open, it would keep the test
            // waiting forever.
            box->reject();
        });
        m_timer.start(5);
    }
    void Tambem(const QString &botao) { m_alternativo = botao; }
    QStringList textos;

private:
    QString m_botao;
    QString m_alternativo;
    QTimer m_timer;
    // A QPointer turns null when its box is destroyed, so a later box allocated at the same
    // address is not mistaken for one already answered.
    QList<QPointer<QMessageBox>> m_vistas;
};

// Each test starts from account {A} with four settled entries. Summed day by day they give 1000 on
// 09/03, 1000 + 500 - 200 = 1300 on 10/03 and 1300 - 1600 = -300 on 11/03; the expected lines, row
// numbers and colours below all depend on these figures.
class ExtratoContaTest : public FinanceiroFixture
{
protected:
    void SetUp() override
    {
        FinanceiroFixture::SetUp();
        servidor->Executar(QStringLiteral("INSERT INTO CONTABANCARIA (CODIGO, DESCRICAO) VALUES ('{A}', 'Caixa')"));
        // This link makes the account visible to the company; once it is deleted, the statement
        // comes back empty, as the first test checks.
        servidor->Executar(QStringLiteral("INSERT INTO CONTA_POR_EMPRESA (CONTA_ID, EMPRESA_ID) VALUES ('{A}', ?)"),
                           {servidor->Empresa});
        // 09/03: +1000 receivable; 10/03: +500 receivable, -200 payable; 11/03: -1600 payable.
        liquidado("{L1}", 1, "C", "1000", QDate(2026, 3, 9));
        liquidado("{L2}", 2, "C", "500", QDate(2026, 3, 10));
        liquidado("{L3}", 3, "D", "200", QDate(2026, 3, 10));
        liquidado("{L4}", 4, "D", "1600", QDate(2026, 3, 11));
    }
    // Writes a settled entry straight into the table, past the client's data modules. The amount
    // is passed positive and the movement gives the sign, so "D" with "200" appears as -200.00 in
    // the statement. With no discount or addition, the three amount columns hold the same value.
    // The settlement carries the time 10:30, so grouping by day has to ignore the hour.
    void liquidado(const char *codigo, int numero, const char *movimento, const char *valor, const QDate &dia)
    {
        servidor->Executar(
            QStringLiteral("INSERT INTO FINANCEIRO (CODIGO, NUMERO, EMISSAO, VENCIMENTO, LIQUIDADO, EMPRESA, VALOR,"
                           " VALORFINAL, VALORBRUTO, DESCONTO, ACRESCIMO, MOVIMENTO, DESCRICAO, CONTA, EXCLUIDO)"
                           " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, ?, 'Mov', '{A}', '0')"),
            {QString::fromLatin1(codigo), numero, QDateTime(dia, QTime()), QDateTime(dia, QTime()),
             QDateTime(dia, QTime(10, 30)), servidor->Empresa, QString::fromLatin1(valor), QString::fromLatin1(valor),
             QString::fromLatin1(valor), QString::fromLatin1(movimento)});
    }
    // Turns each row into "day flag amount". An entry has an empty FECHADO, shown as "-", while a
    // day line shows 0 or 1: "10/03 - -200.00" is an entry and "10/03 0 1300.00" an open day. The
    // walk leaves the cursor at the end, so position it again before using the current row.
    static QStringList linhas(TDataSet &ds)
    {
        QStringList r;
        for (ds.First(); !ds.Eof(); ds.Next())
            r << QStringLiteral("%1 %2 %3")
                     .arg(f(ds, "DATA").AsDateTime().toDateTime().date().toString(QStringLiteral("dd/MM")),
                          f(ds, "FECHADO").AsString().isEmpty() ? QStringLiteral("-") : f(ds, "FECHADO").AsString(),
                          f(ds, "VALOR").AsCurrency().toString());
        return r;
    }
    // Leaves the cursor on the day line of the given date, passing over that date's entries
    // because their FECHADO is empty. When it returns false the cursor is at the end, which is why
    // callers assert the result before going on.
    static bool irParaDia(TDataSet &ds, const QDate &dia)
    {
        for (ds.First(); !ds.Eof(); ds.Next())
            if (!f(ds, "FECHADO").AsString().isEmpty() && f(ds, "DATA").AsDateTime().toDateTime().date() == dia)
                return true;
        return false;
    }
    // Reads the closing date from the server's table rather than from a dataset, so it shows what
    // was really stored. A null column becomes an invalid date, meaning that no day was closed.
    QDate fechamento()
    {
        const QVariant v =
            servidor->Escalar(QStringLiteral("SELECT FECHAMENTO_CAIXA FROM CONTABANCARIA WHERE CODIGO = '{A}'"));
        return v.isNull() ? QDate() : v.toDateTime().date();
    }
};

} // namespace

TEST_F(ExtratoContaTest, EachDayEndsWithItsBalanceAndClosedFlag)
{
    // A closing date of 09/03 closes that day itself: its line shows 1 below, and the line of
    // 10/03 shows 0.
    servidor->Executar(QStringLiteral("UPDATE CONTABANCARIA SET FECHAMENTO_CAIXA = ? WHERE CODIGO = '{A}'"),
                       {QDateTime(QDate(2026, 3, 9), QTime())});
    TDmExtratoConta dm;
    // The period starts on 10/03, yet its first balance is 1300 and not 300, because the 1000 of
    // 09/03 is carried in.
    dm.Abrir(QStringLiteral("{A}"), QDate(2026, 3, 10), QDate(2026, 3, 11));
    // The balance counts the days before the period too.
    EXPECT_EQ(linhas(*dm.cdsExtratoConta), (QStringList{"10/03 - 500.00", "10/03 - -200.00", "10/03 0 1300.00",
                                                        "11/03 - -1600.00", "11/03 0 -300.00"}));
    dm.Abrir(QStringLiteral("{A}"), QDate(2026, 3, 1), QDate(2026, 3, 9));
    EXPECT_EQ(linhas(*dm.cdsExtratoConta), (QStringList{"09/03 - 1000.00", "09/03 1 1000.00"}));
    // An account the company does not have shows nothing.
    servidor->Executar(QStringLiteral("DELETE FROM CONTA_POR_EMPRESA"));
    dm.Abrir(QStringLiteral("{A}"), QDate(2026, 3, 1), QDate(2026, 3, 31));
    EXPECT_EQ(dm.cdsExtratoConta->RecordCount(), 0);
}

TEST_F(ExtratoContaTest, OnlyFechadoOfADayLineClosesAndReopensTheCash)
{
    TFormExtratoContaCon form;
    form.FiltroPadrao();
    // The account is chosen by the code held as item data, not by the text shown.
    form.ComboConta->setCurrentIndex(form.ComboConta->findData(QStringLiteral("{A}")));
    form.PeriodoFrame->SetDataInicio(QDate(2026, 3, 1));
    form.PeriodoFrame->SetDataFim(QDate(2026, 3, 31));
    form.AplicarFiltros();
    form.AbrirDataSet();
    TQueryDataSet &ds = *form.Dm()->cdsExtratoConta;
    // Four entries and three day lines, one for each day with movement; the empty days of March
    // add none.
    ASSERT_EQ(ds.RecordCount(), 7);
    // The first 16 characters end just before the period, which ViewsTitleAndColours checks in
    // full.
    EXPECT_EQ(form.GetTituloRelatorio().left(16), QStringLiteral("Extrato - Caixa "));

    // One object answers both the closing and the reopening question, and its texts pile up in
    // order: index 0 is the closing, index 1 the reopening.
    TRespostaPergunta sim(QStringLiteral("Fechar Caixa"));
    sim.Tambem(QStringLiteral("Reabrir Caixa"));
    // Rows count from 0 here: row 0 is the entry of 09/03 and row 1 its day line.
    form.CelulaClicada(1, QStringLiteral("VALOR")); // a day line, another column
    form.CelulaClicada(0, QStringLiteral("FECHADO")); // an entry line
    EXPECT_TRUE(sim.textos.isEmpty());
    EXPECT_FALSE(fechamento().isValid());

    ASSERT_TRUE(irParaDia(ds, QDate(2026, 3, 10)));
    // RecNo counts from 1 and CelulaClicada from 0. The line of 10/03 is the fifth record, after
    // two rows of 09/03 and two entries, so row 4 is clicked.
    form.CelulaClicada(ds.RecNo() - 1, QStringLiteral("FECHADO"));
    EXPECT_EQ(sim.textos.value(0), QStringLiteral("Confirma fechar o caixa deste dia?"));
    EXPECT_EQ(fechamento(), QDate(2026, 3, 10));
    ASSERT_TRUE(irParaDia(ds, QDate(2026, 3, 10)));
    // The flag is read from the form's own dataset, without opening it again in the test: closing
    // must also update what the user sees.
    EXPECT_EQ(f(ds, "FECHADO").AsString(), QStringLiteral("1"));
    EXPECT_FALSE(form.ActionAbrirLancamento->isEnabled());

    // A closed day refuses a change of its entries on the server.
    {
        TDmFinanceiro lanc;
        // The condition is set before Open so that just {L2}, settled on the closed 10/03, is
        // loaded.
        lanc.cdsLanc->AddCondition(f(*lanc.cdsLanc, "CODIGO"), qcEqual, TVariant(QStringLiteral("{L2}")));
        lanc.cdsLanc->Open();
        lanc.cdsLanc->Edit();
        f(*lanc.cdsLanc, "VALOR").SetAsCurrency(TCurrency::parse(QStringLiteral("450")));
        // Post changes the client's copy alone and goes through; the refusal comes when
        // ApplyUpdates sends the change.
        lanc.cdsLanc->Post();
        EXPECT_EQ(finMensagem([&] { lanc.cdsLanc->ApplyUpdates(0); }),
                  QStringLiteral("O caixa já foi fechado! Você precisa reabrir para poder alterar."));
    }

    // Reopening the 10th sets the day before.
    ASSERT_TRUE(irParaDia(ds, QDate(2026, 3, 10)));
    // The same cell is clicked as for closing; the line's flag, now 1, turns the action into a
    // reopening.
    form.CelulaClicada(ds.RecNo() - 1, QStringLiteral("FECHADO"));
    EXPECT_EQ(sim.textos.value(1), QStringLiteral("Confirma reabrir o caixa deste dia?"));
    // No closing date existed before this test closed the 10th, yet reopening does not go back to
    // null: it stores 09/03, so the earlier day stays closed.
    EXPECT_EQ(fechamento(), QDate(2026, 3, 9));
}

TEST_F(ExtratoContaTest, ClosingIsRefusedWhenTheBalanceChangedMeanwhile)
{
    TDmExtratoConta dm;
    dm.Abrir(QStringLiteral("{A}"), QDate(2026, 3, 1), QDate(2026, 3, 31));
    ASSERT_TRUE(irParaDia(*dm.cdsExtratoConta, QDate(2026, 3, 10)));
    liquidado("{L5}", 5, "C", "80", QDate(2026, 3, 10)); // another user, meanwhile
    // FecharCaixa works on the current day line. That line was loaded with 1300, while the new
    // entry makes the balance on the server 1380, so the two no longer agree.
    EXPECT_EQ(finMensagem([&] { dm.FecharCaixa(); }),
              QStringLiteral("O saldo da conta foi alterado durante a conferência |Por favor confira novamente os "
                             "dados antes de fechar o caixa."));
    EXPECT_FALSE(fechamento().isValid());
    // The refusal also refreshes the data and keeps the cursor on the day line: 1300 + 80 = 1380
    // is ready to be checked again.
    EXPECT_EQ(f(*dm.cdsExtratoConta, "VALOR").AsCurrency(), TCurrency::parse(QStringLiteral("1380")));
}

TEST_F(ExtratoContaTest, TheServerDecidesTheRightsToCloseAndReopen)
{
    TDmExtratoConta dm;
    dm.Abrir(QStringLiteral("{A}"), QDate(2026, 3, 1), QDate(2026, 3, 31));
    ASSERT_TRUE(irParaDia(*dm.cdsExtratoConta, QDate(2026, 3, 10)));
    // The client's gate first.
    todos = false;
    direitos = {75};
    EXPECT_EQ(finMensagem([&] { dm.FecharCaixa(); }),
              QStringLiteral("Você não tem permissão para executar esta tarefa."));
    // A user without right 56 on the server cannot move the closing date through the account.
    servidor->CriarUsuario(QStringLiteral("caixa"), QStringLiteral("s3nha-caixa"), {2, 7, 16, 75, 57});
    // From here on the server's session belongs to this user, who has 57 but not 56.
    servidor->Entrar(QStringLiteral("caixa"), QStringLiteral("s3nha-caixa"));
    TDmConta contas;
    EXPECT_EQ(finMensagem([&] {
                  // This goes to the account's data directly instead of through FecharCaixa, and
                  // the stored date must still not move.
                  contas.AtualizarDataFechamento(QStringLiteral("{A}"), TDateTime::fromDate(QDate(2026, 3, 10)));
              }),
              QStringLiteral("Você não tem permissão para executar esta tarefa."));
    EXPECT_FALSE(fechamento().isValid());
}

TEST_F(ExtratoContaTest, ViewsTitleAndColours)
{
    TFormExtratoContaCon form;
    form.FiltroPadrao();
    form.ComboConta->setCurrentIndex(form.ComboConta->findData(QStringLiteral("{A}")));
    form.PeriodoFrame->SetDataInicio(QDate(2026, 3, 10));
    form.PeriodoFrame->SetDataFim(QDate(2026, 3, 11));
    form.AplicarFiltros();
    form.AbrirDataSet();
    EXPECT_EQ(form.GetTituloRelatorio(), QStringLiteral("Extrato - Caixa - 10/03/2026 a 11/03/2026"));

    TQueryDataSet &ds = *form.Dm()->cdsExtratoConta;
    // Gives a view's field names in their order, so the comparisons also fix the order of the
    // columns.
    const auto campos = [&ds](const char *visao) {
        QStringList r;
        for (TField *c : ds.GetViewByName(QString::fromUtf8(visao)).Fields())
            r << c->FieldName();
        return r;
    };
    EXPECT_EQ(ds.CurrentView().Name(), QStringLiteral("Padrão"));
    EXPECT_EQ(campos("Padrão"), (QStringList{"FECHADO", "DATA", "PESSOA_NOME", "DESCRICAO", "VALOR"}));
    EXPECT_EQ(campos("Detalhada"), (QStringList{"FECHADO", "DATA", "NUMERO", "NUMERO_CHEQUE", "NUMERO_BOLETO",
                                                "DOCUMENTO", "PESSOA_NOME", "DESCRICAO", "VALOR"}));

    // 10/03: +500, -200, day 1300; 11/03: -1600, day -300.
    ASSERT_EQ(ds.RecordCount(), 5);
    const TGridModel &m = form.Grid->Model();
    int valor = -1, descricao = -1;
    // Columns are found by field name because their positions depend on the current view. A column
    // may have no field, hence the test for null; an index left at -1 stops the test at the
    // asserts.
    for (int c = 0; c < form.Grid->Controller().ColumnCount(); ++c)
        if (const TField *campo = form.Grid->Controller().Column(c).field) {
            if (campo->FieldName() == QLatin1String("VALOR"))
                valor = c;
            if (campo->FieldName() == QLatin1String("DESCRICAO"))
                descricao = c;
        }
    ASSERT_GE(valor, 0);
    ASSERT_GE(descricao, 0);
    // A cell without a foreground of its own yields a default brush, which is black, so it counts
    // as not red.
    const auto vermelho = [&m](int record, int coluna) {
        return m.data(m.IndexOfRecord(record, coluna), Qt::ForegroundRole).value<QBrush>().color() == Qt::red;
    };
    const auto negrito = [&m](int record) {
        return m.data(m.IndexOfRecord(record, 0), Qt::FontRole).value<QFont>().bold();
    };
    // Rows 0 and 1 are the entries of 10/03 and row 2 its day line; row 3 is the entry of 11/03
    // and row 4 its day line.
    EXPECT_FALSE(negrito(0) || vermelho(0, valor));
    EXPECT_TRUE(vermelho(1, valor)); // a negative movement: its amount, and only that
    EXPECT_FALSE(vermelho(1, descricao) || negrito(1));
    EXPECT_TRUE(negrito(2)); // a day line, a positive balance
    EXPECT_FALSE(vermelho(2, valor));
    EXPECT_TRUE(negrito(4) && vermelho(4, valor) && vermelho(4, descricao)); // a negative day: bold red
}
