// The cash flow and the synthetic by category over the real server: the totals the client adds
// (1500 / 1200 / 300 / 80,00 %), none on an empty period, the debit over credit 0 without
// revenue, transfers and other companies left out; the cash flow's "Previsto" and "Realizado",
// a null account for all accounts and its title, its balance and the entries opened on a day;
// the rights at creation and on the server; the income statement over a range of years.

#include "FinanceiroFixture.h"

#include "financeiro/ConsultasPeriodo.h"
#include "financeiro/DemonstrativoResultado.h"
#include "financeiro/RecebimentoPorProduto.h"

#include "ui/controles/PeriodoFrame.h"
#include "ui/grid/GridModel.h"
#include "ui/grid/GridView.h"
#include "pivot/PivotEngine.h"
#include "pivot/PivotGrid.h"

#include <QAction>
#include <QBrush>
#include <QComboBox>
#include <QFont>
#include <QRadioButton>

namespace {

// Shared ground for the period tests: SetUp seeds accounts, categories and a second company
// through servidor, lancamento writes one financial entry, and linhas flattens a data set into
// strings. Expected results can then be read as short text rows, and a test states just the
// entries that matter to it.
class ConsultasPeriodoTest : public FinanceiroFixture
{
protected:
    void SetUp() override
    {
        // The base runs first because the inserts below go through servidor and bind
        // servidor->Empresa.
        FinanceiroFixture::SetUp();
        servidor->Executar(QStringLiteral("INSERT INTO CONTABANCARIA (CODIGO, DESCRICAO) VALUES ('{A}', 'Caixa'),"
                                          " ('{B}', 'Banco')"));
        // The account row itself names no company; this link does. The rights test inserts an
        // account {X} without such a row and expects it to be refused.
        servidor->Executar(QStringLiteral("INSERT INTO CONTA_POR_EMPRESA (CONTA_ID, EMPRESA_ID) VALUES ('{A}', ?),"
                                          " ('{B}', ?)"),
                           {servidor->Empresa, servidor->Empresa});
        // Groups carry SUBGRUPO 0 and sub-groups share the number of their group, so {G11} is 1.1
        // under {G1}. {G2} has no sub-group, which lets entries sit directly on a group. TIPO
        // separates revenue R, expense D and transfer T; entries on {G9} must stay out of the
        // totals.
        servidor->Executar(QStringLiteral(
            "INSERT INTO CONTAS_CATEG (CODIGO, GRUPO, SUBGRUPO, DESCRICAO, TIPO) VALUES"
            " ('{G1}', 1, 0, 'Receitas', 'R'), ('{G11}', 1, 1, 'Publicidade', 'R'), ('{G2}', 2, 0, 'Outras', 'R'),"
            " ('{G3}', 3, 0, 'Despesas', 'D'), ('{G31}', 3, 1, 'Aluguel', 'D'), ('{G9}', 9, 0, 'Transf', 'T')"));
        servidor->Executar(QStringLiteral("INSERT INTO EMPRESAS (CODIGO, NOME) VALUES ('{OUTRA}', 'Outra')"));
    }
    // Writes one entry, with mov "C" for money in and "D" for money out. The due date doubles as
    // the issue date. Left out, liquidado is an invalid date and is stored as null, which makes
    // the entry open; an empty empresa falls back to the company of the fixture.
    void lancamento(const char *codigo, const char *mov, const char *cat, const char *valor, const QDate &vence,
                    const QDate &liquidado = {}, const char *conta = "{A}", const QString &empresa = {})
    {
        // The amount goes unchanged into the three value columns, with discount and surcharge
        // zero, so a result does not depend on which column a query sums. Settlement is stored at
        // 09:00 rather than midnight: an entry settled on the last day of a period would be lost
        // by a filter that stops at 00:00 of that day.
        servidor->Executar(
            QStringLiteral("INSERT INTO FINANCEIRO (CODIGO, EMISSAO, VENCIMENTO, LIQUIDADO, EMPRESA, VALOR, VALORFINAL,"
                           " VALORBRUTO, DESCONTO, ACRESCIMO, MOVIMENTO, CATEGORIA, DESCRICAO, CONTA, EXCLUIDO)"
                           " VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, 0, ?, ?, 'x', ?, '0')"),
            {QString::fromLatin1(codigo), QDateTime(vence, QTime()), QDateTime(vence, QTime()),
             liquidado.isValid() ? QVariant(QDateTime(liquidado, QTime(9, 0))) : QVariant(),
             empresa.isEmpty() ? servidor->Empresa : empresa, QString::fromLatin1(valor), QString::fromLatin1(valor),
             QString::fromLatin1(valor), QString::fromLatin1(mov), QString::fromLatin1(cat),
             QString::fromLatin1(conta)});
    }
    // Walks the whole data set with its own cursor and returns one string per record, the fields
    // joined by a space. The cursor ends past the last record, so a test that reads a current
    // record afterwards has to position it again.
    static QStringList linhas(TDataSet &ds, std::initializer_list<const char *> campos)
    {
        QStringList r;
        for (ds.First(); !ds.Eof(); ds.Next()) {
            QStringList l;
            for (const char *c : campos) {
                TField &campo = f(ds, c);
                // Null is tested before the type so that "-" can be told from a real zero: the
                // last total row reads "- 0.00" when its amount is null and its share is 0.
                if (campo.IsNull())
                    l << QStringLiteral("-");
                else if (campo.DataType() == TFieldType::ftTimeStamp)
                    l << campo.AsDateTime().toDateTime().date().toString(QStringLiteral("dd/MM"));
                else if (campo.DataType() == TFieldType::ftFloat || campo.DataType() == TFieldType::ftCurrency)
                    l << QString::number(campo.AsFloat(), 'f', 2);
                else
                    l << campo.AsString().trimmed();
            }
            r << l.join(u' ');
        }
        return r;
    }
};

} // namespace

// One entry per rule: each left-out entry differs from a counted one in a single respect, such as
// its category type, settlement or company. The odd amounts 700, 90, 80 and 70 would show in the
// totals if one slipped in.
TEST_F(ConsultasPeriodoTest, SinteticaAddsTheTotalRows)
{
    lancamento("{L1}", "C", "{G11}", "1000", QDate(2026, 3, 2), QDate(2026, 3, 2));
    // Due on the 3rd but settled on the 31st at 09:00, so it checks that the last day of the
    // period counts in full.
    lancamento("{L2}", "C", "{G2}", "500", QDate(2026, 3, 3), QDate(2026, 3, 31));
    lancamento("{L3}", "D", "{G31}", "1200", QDate(2026, 3, 4), QDate(2026, 3, 4));
    lancamento("{L4}", "D", "{G9}", "700", QDate(2026, 3, 4), QDate(2026, 3, 4)); // a transfer
    lancamento("{L5}", "C", "{G2}", "90", QDate(2026, 3, 4)); // not settled
    // Its due date lies inside March, so its absence shows that the settlement date selects the
    // entry.
    lancamento("{L6}", "C", "{G2}", "80", QDate(2026, 3, 4), QDate(2026, 4, 1)); // after the period
    lancamento("{L7}", "C", "{G2}", "70", QDate(2026, 3, 4), QDate(2026, 3, 4), "{A}", "{OUTRA}"); // another company

    TFormSinteticoPorCategoriaCon form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Sintética por Categoria"));
    form.FiltroPadrao();
    form.PeriodoFrame->SetDataInicio(QDate(2026, 3, 1));
    form.PeriodoFrame->SetDataFim(QDate(2026, 3, 31));
    form.AntesDePesquisar();
    form.AbrirDataSet();
    TDmSinteticoPorCategoria &dm = *form.Dm();
    // A group row already holds its sub-groups, so revenue is 1000 + 500 and not the 2500 that
    // adding every revenue row would give. Shares are taken within each type: 1000 / 1500 is 66.67
    // and 1200 / 1200 is 100. The all-null row parts the categories from the totals, and the last
    // row is 1200 / 1500 = 80.
    EXPECT_EQ(linhas(*dm.cds, {"GRUPO", "SUBGRUPO", "DESCRICAO", "VALOR", "PERC"}),
              (QStringList{"1 0 Receitas 1000.00 66.67", "1 1 Publicidade 1000.00 66.67", "2 0 Outras 500.00 33.33",
                           "3 0 Despesas 1200.00 100.00", "3 1 Aluguel 1200.00 100.00", "- - - - -",
                           "- - Total de Crédito 1500.00 -", "- - Total de Débitos 1200.00 -", "- - Saldo 300.00 -",
                           "- - Débito sobre Crédito - 80.00"}));
    EXPECT_EQ(dm.TotalCredito(), TCurrency::parse(QStringLiteral("1500")));
    EXPECT_EQ(dm.DebitoSobreCredito(), TCurrency::parse(QStringLiteral("80")));
    EXPECT_TRUE(dm.cds->ChangeCount() == 0); // the totals are the client's alone
    EXPECT_EQ(form.GetTituloRelatorio(), QStringLiteral("Sintética por Categoria - 01/03/2026 a 31/03/2026"));
    // Calls the text callback directly with 80.0, so the decimal comma and the percent sign are
    // checked apart from the stored number.
    EXPECT_EQ(dm.cds->FieldByName(QStringLiteral("PERC")).OnGetValueText(TVariant(80.0)), QStringLiteral("80,00%"));

    // Colours: a group on money green and bold; an expense amount red.
    const TGridModel &m = form.Grid->Model();
    const int valor = form.Grid->Controller().IndexOfField(QStringLiteral("VALOR"));
    // The column positions are looked up by field, and the test stops on a negative one before it
    // is used to build a model index.
    ASSERT_GE(valor, 0);
    // "Grupo": the group alone, a sub-group after its group's number, nothing on the totals.
    const int grupo = form.Grid->Controller().IndexOfField(QStringLiteral("GRUPO"));
    ASSERT_GE(grupo, 0);
    // Records follow the row list above, counted from zero: 0 is group 1, 1 is 1.1, 4 is 3.1, 5
    // the blank row and 6 "Total de Crédito".
    EXPECT_EQ(m.data(m.IndexOfRecord(0, grupo)).toString(), QStringLiteral("1"));
    EXPECT_EQ(m.data(m.IndexOfRecord(1, grupo)).toString(), QStringLiteral("1.1"));
    EXPECT_EQ(m.data(m.IndexOfRecord(4, grupo)).toString(), QStringLiteral("3.1"));
    EXPECT_EQ(m.data(m.IndexOfRecord(6, grupo)).toString(), QString());
    // linhas left the cursor at the end, and DisplayText reads the current record, so First and
    // Next bring it to the second row, 1.1.
    dm.cds->First();
    dm.cds->Next();
    EXPECT_EQ(dm.cds->FieldByName(QStringLiteral("GRUPO")).DisplayText(), QStringLiteral("1.1"));
    EXPECT_TRUE(m.data(m.IndexOfRecord(0, valor), Qt::FontRole).value<QFont>().bold());
    EXPECT_TRUE(m.data(m.IndexOfRecord(0, valor), Qt::BackgroundRole).isValid());
    EXPECT_FALSE(m.data(m.IndexOfRecord(1, valor), Qt::BackgroundRole).isValid());
    EXPECT_EQ(m.data(m.IndexOfRecord(4, valor), Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
    EXPECT_FALSE(m.data(m.IndexOfRecord(8, valor), Qt::ForegroundRole).isValid()); // a positive balance

    // Expenses above revenue: the balance and the share in bold red.
    lancamento("{L8}", "D", "{G3}", "600", QDate(2026, 3, 5), QDate(2026, 3, 5));
    // Reopening picks up the new 600 within the same period: expenses become 1800 against a
    // revenue of 1500, which gives a balance of -300 and a share of 120.
    form.AbrirDataSet();
    EXPECT_EQ(dm.Saldo(), TCurrency::parse(QStringLiteral("-300")));
    EXPECT_EQ(dm.DebitoSobreCredito(), TCurrency::parse(QStringLiteral("120")));
    const int perc = form.Grid->Controller().IndexOfField(QStringLiteral("PERC"));
    // The two rows are found from the end, with the balance second to last and the share last, so
    // the check does not depend on how many category rows come before them. The balance sits in
    // VALOR and the share in PERC.
    const int n = dm.cds->RecordCount();
    EXPECT_EQ(m.data(m.IndexOfRecord(n - 2, valor), Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
    EXPECT_EQ(m.data(m.IndexOfRecord(n - 1, perc), Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
}

// Covers the edges of the total rows by using the data module without a form, then the refusal of
// a missing date.
TEST_F(ConsultasPeriodoTest, SinteticaWithoutRevenueOrWithoutEntries)
{
    TDmSinteticoPorCategoria dm;
    dm.Abrir(QDate(2026, 3, 1), QDate(2026, 3, 31));
    EXPECT_EQ(dm.cds->RecordCount(), 0); // an empty period adds no total rows
    lancamento("{L1}", "D", "{G3}", "200", QDate(2026, 3, 4), QDate(2026, 3, 4));
    dm.Abrir(QDate(2026, 3, 1), QDate(2026, 3, 31));
    // With revenue at zero there is nothing to divide by, so the share is defined as zero although
    // expenses of 200 exist.
    EXPECT_EQ(dm.DebitoSobreCredito(), TCurrency());
    EXPECT_EQ(linhas(*dm.cds, {"DESCRICAO", "VALOR", "PERC"}).last(), QStringLiteral("Débito sobre Crédito - 0.00"));
    // A period must be given, on the client and on the server.
    TFormSinteticoPorCategoriaCon form;
    form.PeriodoFrame->SetDataInicio(QDate());
    EXPECT_FALSE(finMensagem([&] { form.AntesDePesquisar(); }).isEmpty());
    // Goes straight to the data module, past the check of the form, so the refusal does not rest
    // on AntesDePesquisar having been called.
    EXPECT_EQ(finMensagem([&] { dm.Abrir(QDate(), QDate(2026, 3, 31)); }).toStdString(),
              "ValidationError: Informe o período.");
}

TEST_F(ConsultasPeriodoTest, FluxoPrevistoRealizadoAndTheAccount)
{
    // Gets no row of its own, but its 100 is the opening balance that the first March day starts
    // from.
    lancamento("{L0}", "C", "{G2}", "100", QDate(2026, 2, 20), QDate(2026, 2, 20)); // before the period
    // Due on the 2nd and settled on the 3rd; it appears under 03/03, so a settled entry counts on
    // its settlement day even in "Previsto".
    lancamento("{L1}", "C", "{G2}", "1000", QDate(2026, 3, 2), QDate(2026, 3, 3)); // settled on the 3rd
    lancamento("{L2}", "D", "{G3}", "300", QDate(2026, 3, 3), QDate(2026, 3, 3), "{B}"); // other account
    lancamento("{L3}", "D", "{G3}", "2000", QDate(2026, 3, 5)); // open, due on the 5th
    lancamento("{L4}", "C", "{G2}", "50", QDate(2026, 3, 5), QDate(2026, 3, 5), "{A}", "{OUTRA}");

    TFormFluxoCaixa form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Fluxo de Caixa"));
    // The defaults are applied before the March dates because FiltroPadrao sets the period itself,
    // from today to one month ahead, and would overwrite them.
    form.FiltroPadrao();
    EXPECT_TRUE(form.RadioPrevisto->isChecked());
    EXPECT_EQ(form.PeriodoFrame->DataInicio(), QDate::currentDate());
    EXPECT_EQ(form.PeriodoFrame->DataFim(), QDate::currentDate().addMonths(1));
    form.PeriodoFrame->SetDataInicio(QDate(2026, 3, 1));
    form.PeriodoFrame->SetDataFim(QDate(2026, 3, 31));
    form.AplicarFiltros();
    form.AbrirDataSet();
    TQueryDataSet &ds = *form.Dm()->cdsFluxo;
    EXPECT_TRUE(ds.Params().ParamByName(QStringLiteral("PCONTA")).Value().isNullOrUnassigned());
    EXPECT_EQ(ds.Params().ParamByName(QStringLiteral("LIQUIDADO")).Value().toString(), QStringLiteral("0"));
    // Every account; the open payable on its due day; the balance counts February too.
    EXPECT_EQ(linhas(ds, {"DATA", "DESPESAS", "RECEITAS", "RESULTADO", "SALDO"}),
              (QStringList{"03/03 300.00 1000.00 700.00 800.00", "05/03 2000.00 0.00 -2000.00 -1200.00"}));
    EXPECT_EQ(form.GetTituloRelatorio(), QStringLiteral("Fluxo de Caixa - 01/03/2026 a 31/03/2026 - Previsto"));
    const TGridModel &m = form.Grid->Model();
    const int saldo = form.Grid->Controller().IndexOfField(QStringLiteral("SALDO"));
    const int receitas = form.Grid->Controller().IndexOfField(QStringLiteral("RECEITAS"));
    // The colour follows the sign of the cell itself: on the second row the balance of -1200 is
    // red while the revenue of 0 stays plain.
    EXPECT_FALSE(m.data(m.IndexOfRecord(0, saldo), Qt::ForegroundRole).isValid());
    EXPECT_EQ(m.data(m.IndexOfRecord(1, saldo), Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
    EXPECT_FALSE(m.data(m.IndexOfRecord(1, receitas), Qt::ForegroundRole).isValid());

    // "Realizado" on one account: only its settled entries.
    form.RadioRealizado->setChecked(true);
    // The account is chosen by the code kept as item data, not by its position. findData gives -1
    // for an unknown code, which would leave the combo without a selection.
    form.ComboConta->setCurrentIndex(form.ComboConta->findData(QStringLiteral("{A}")));
    form.AbrirDataSet();
    EXPECT_EQ(ds.Params().ParamByName(QStringLiteral("LIQUIDADO")).Value().toString(), QStringLiteral("1"));
    EXPECT_EQ(ds.Params().ParamByName(QStringLiteral("PCONTA")).Value().toString(), QStringLiteral("{A}"));
    // The 300 belongs to {B} and the 2000 is still open, so one day remains. The carried balance
    // is also limited to the account: 100 + 1000 = 1100.
    EXPECT_EQ(linhas(ds, {"DATA", "DESPESAS", "RECEITAS", "RESULTADO", "SALDO"}),
              (QStringList{"03/03 0.00 1000.00 1000.00 1100.00"}));
    EXPECT_EQ(form.GetTituloRelatorio(),
              QStringLiteral("Fluxo de Caixa - 01/03/2026 a 31/03/2026 - Realizado - Caixa"));

    // A day opens the entries consult on it, with the chosen account.
    QStringList abertos;
    // The callback stands in for the screen that would open and records its arguments: V when the
    // due date was asked for, M for the movement date, then account and day.
    TFormFluxoCaixa::SetAbrirLancamentos([&](bool porVencimento, const QString &conta, const QDate &dia) {
        abertos << QStringLiteral("%1 %2 %3").arg(porVencimento ? "V" : "M", conta, dia.toString(Qt::ISODate));
    });
    // A disabled QAction ignores trigger, so the enabled state is asserted first; otherwise a
    // failure would show merely as an empty list.
    ASSERT_TRUE(form.ActionAbrirPorVencimento->isEnabled());
    form.ActionAbrirPorVencimento->trigger();
    form.ActionAbrirPorMovimentacao->trigger();
    // The hook is static and its lambda holds abertos by reference, so it is cleared before that
    // list goes out of scope.
    TFormFluxoCaixa::SetAbrirLancamentos(nullptr);
    EXPECT_EQ(abertos, (QStringList{"V {A} 2026-03-03", "M {A} 2026-03-03"}));
}

TEST_F(ConsultasPeriodoTest, RightsAtCreationAndOnTheServer)
{
    todos = false;
    direitos = {77};
    // The form is built inside the lambda because the refusal comes from creating it, before any
    // search.
    EXPECT_EQ(finMensagem([] { TFormFluxoCaixa form; }),
              QStringLiteral("Você não tem permissão para executar esta tarefa."));
    direitos = {78};
    EXPECT_EQ(finMensagem([] { TFormSinteticoPorCategoriaCon form; }),
              QStringLiteral("Você não tem permissão para executar esta tarefa."));
    // The server decides by itself: a user without the rights reads nothing.
    servidor->CriarUsuario(QStringLiteral("leitor"), QStringLiteral("s3nha-leitor"), {2, 7, 16});
    servidor->Entrar(QStringLiteral("leitor"), QStringLiteral("s3nha-leitor"));
    // The data module is created and used without a form, so no client check stands in front of
    // the server's answer.
    TDmFluxoCaixa fluxo;
    EXPECT_EQ(finMensagem([&] { fluxo.Abrir(QDate(2026, 3, 1), QDate(2026, 3, 31), false, {}); }).toStdString(),
              "ValidationError: Sem permissão para consultar estes registros.");
    TDmSinteticoPorCategoria sintetica;
    EXPECT_EQ(finMensagem([&] { sintetica.Abrir(QDate(2026, 3, 1), QDate(2026, 3, 31)); }).toStdString(),
              "ValidationError: Sem permissão para consultar estes registros.");
    // An account of another company is refused.
    servidor->Executar(QStringLiteral("INSERT INTO CONTABANCARIA (CODIGO, DESCRICAO) VALUES ('{X}', 'Alheia')"));
    // The same rights as the first user plus 78. That gets past the permission check, so the
    // message that follows is about the account, which has no link to the company.
    servidor->CriarUsuario(QStringLiteral("fluxo"), QStringLiteral("s3nha-fluxo"), {2, 7, 16, 78});
    servidor->Entrar(QStringLiteral("fluxo"), QStringLiteral("s3nha-fluxo"));
    EXPECT_EQ(finMensagem([&] {
                  fluxo.Abrir(QDate(2026, 3, 1), QDate(2026, 3, 31), false, QStringLiteral("{X}"));
              }).toStdString(),
              "ValidationError: Conta não encontrada.");
}

// The ranking is by the sum per client: {P1} has 300 + 400 = 700 and comes before {P2} with 500,
// although the largest single March entry is the 500.
TEST_F(ConsultasPeriodoTest, ClientesMaiorValorRankedWithTheContactColumn)
{
    // Two persons as clients, a third as the sales contact of the first.
    servidor->Executar(QStringLiteral(
        "INSERT INTO CLIENTES (CODIGO, CODIGO2, NOMEFANTASIA, RAZAOSOCIAL, CLIENTE, RAMO_NOME, CADASTRADO_EM) VALUES"
        " ('{P1}', 901, 'Padaria', 'Padaria Ltda', '1', 'Alimentos', CURRENT_TIMESTAMP),"
        " ('{P2}', 902, 'Oficina', 'Oficina Ltda', '1', NULL, CURRENT_TIMESTAMP),"
        " ('{PV}', 903, 'Vendedor Um', 'Vendedor Um', '0', NULL, CURRENT_TIMESTAMP)"));
    servidor->Executar(QStringLiteral("INSERT INTO CONTATOS (CODIGO, PESSOA_ID) VALUES ('{V1}', '{PV}')"));
    // VENDEDOR holds the code of a contact, not of a person. The name shown comes through
    // CONTATOS.PESSOA_ID, from {V1} to {PV}, "Vendedor Um"; {P2} has no contact and shows "-".
    servidor->Executar(QStringLiteral("UPDATE CLIENTES SET VENDEDOR = '{V1}' WHERE CODIGO = '{P1}'"));
    // Creates an open entry and then attaches the client, since lancamento has no parameter for
    // it. With no settlement, the due date is what places the entry in the period.
    const auto receber = [this](const char *codigo, const char *cliente, const char *valor, const QDate &vence) {
        lancamento(codigo, "C", "{G2}", valor, vence);
        servidor->Executar(QStringLiteral("UPDATE FINANCEIRO SET CLIENTE = ? WHERE CODIGO = ?"),
                           {QString::fromLatin1(cliente), QString::fromLatin1(codigo)});
    };
    receber("{L1}", "{P1}", "300", QDate(2026, 3, 2));
    receber("{L2}", "{P2}", "500", QDate(2026, 3, 3));
    receber("{L3}", "{P1}", "400", QDate(2026, 3, 31));
    // Counted by mistake, this would raise {P2} to 1400 and turn the order round.
    receber("{L4}", "{P2}", "900", QDate(2026, 4, 1)); // after the period

    TFormClientesMaiorValor form;
    form.FiltroPadrao();
    form.PeriodoFrame->SetDataInicio(QDate(2026, 3, 1));
    form.PeriodoFrame->SetDataFim(QDate(2026, 3, 31));
    form.AplicarFiltros();
    form.AbrirDataSet();
    // Run after opening because the visibility of the contact column is checked next and has to
    // match the contact chosen for this search.
    form.AposAbrir();
    TQueryDataSet &ds = *form.Dm()->cdsClientesMaiorValor;
    EXPECT_EQ(linhas(ds, {"CLIENTE", "RAMO_ATIVIDADE", "NOME", "VALOR"}),
              (QStringList{"Padaria Alimentos Vendedor Um 700.00", "Oficina - - 500.00"}));
    const int contato = form.Grid->Controller().IndexOfField(QStringLiteral("NOME"));
    EXPECT_TRUE(form.Grid->Controller().Column(contato).visible);
    EXPECT_EQ(form.GetTituloRelatorio(), QStringLiteral("Clientes de Maior Valor - 01/03/2026 a 31/03/2026"));

    // One contact: his clients only, and no contact column.
    form.ComboContato->setCurrentIndex(form.ComboContato->findData(QStringLiteral("{V1}")));
    form.AbrirDataSet();
    form.AposAbrir();
    EXPECT_EQ(linhas(ds, {"CLIENTE", "VALOR"}), (QStringList{"Padaria 700.00"}));
    EXPECT_FALSE(form.Grid->Controller().Column(contato).visible);
    EXPECT_EQ(form.GetTituloRelatorio(),
              QStringLiteral("Clientes de Maior Valor - 01/03/2026 a 31/03/2026 - Vendedor Um"));
    // Index 0 is the choice without a contact; the column must come back, so hiding it is not
    // permanent.
    form.ComboContato->setCurrentIndex(0);
    form.AbrirDataSet();
    form.AposAbrir();
    EXPECT_TRUE(form.Grid->Controller().Column(contato).visible);

    todos = false;
    direitos = {77, 78};
    EXPECT_EQ(finMensagem([] { TFormClientesMaiorValor outro; }),
              QStringLiteral("Você não tem permissão para executar esta tarefa."));
}

// Follows the same entries through the data set, where expenses are positive amounts, and through
// the pivot, where they are negative.
TEST_F(ConsultasPeriodoTest, DemonstrativoResultadoOverTheYears)
{
    lancamento("{L1}", "C", "{G11}", "1000", QDate(2026, 3, 2), QDate(2026, 3, 2));
    lancamento("{L2}", "D", "{G31}", "400", QDate(2026, 4, 3), QDate(2026, 4, 3));
    lancamento("{L3}", "D", "{G9}", "50", QDate(2026, 4, 3), QDate(2026, 4, 3));
    lancamento("{L4}", "C", "{G11}", "70", QDate(2025, 12, 3), QDate(2025, 12, 3));
    TFormDemonstrativoResultado form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Demonstrativo de Resultado"));
    form.FiltroPadrao();
    EXPECT_EQ(form.EditAnoInicio->value(), QDate::currentDate().year());
    EXPECT_EQ(form.EditAnoFim->value(), QDate::currentDate().year());
    form.EditAnoInicio->setValue(2026);
    form.EditAnoFim->setValue(2026);
    form.Pesquisar();
    // The transfer and the year before left out; the type shown by its name, the group and
    // the sub-group by theirs.
    TQueryDataSet &ds = *form.Dm()->cdsLancamentos;
    EXPECT_EQ(linhas(ds, {"LIQUIDADO", "GRUPO", "SUBGRUPO", "VALORFINAL"}),
              (QStringList{"02/03 Receitas Publicidade 1000.00", "03/04 Despesas Aluguel 400.00"}));
    // linhas has moved the cursor to the end, so it goes back to the first record before
    // DisplayText is read.
    ds.First();
    EXPECT_EQ(f(ds, "TIPO").DisplayText(), QStringLiteral("Receitas"));
    ds.Next();
    EXPECT_EQ(f(ds, "TIPO").DisplayText(), QStringLiteral("Despesas"));
    EXPECT_EQ(form.GetTituloRelatorio(), QStringLiteral("Demonstrativo de Resultado - 2026"));
    // The expenses count against the revenue: "Total Geral" is the result, 1000 - 400.
    const TPivotEngine &pivot = form.PivotGrid->engine();
    // Node 0 on both axes is the grand total: 1000 - 400 = 600, with the transfer of 50 left out.
    EXPECT_EQ(pivot.cellValue(0, 0, 0).value<TCurrency>(), TCurrency::parse(QStringLiteral("600")));
    // The row is looked up by the stored value D, not by the displayed name "Despesas". A negative
    // result means no such node, so it is asserted before being used as a row.
    const int despesas = pivot.findNode(axRows, {TPivotKey::fromVariant(QStringLiteral("D"), giValue)});
    ASSERT_GE(despesas, 0);
    EXPECT_EQ(pivot.cellValue(despesas, 0, 0).value<TCurrency>(), TCurrency::parse(QStringLiteral("-400")));
    // Widening the start to 2025 while the end stays 2026 brings in the 70, giving three records;
    // the transfer is still left out. The title names a single year once and a range by both ends.
    form.EditAnoInicio->setValue(2025);
    form.Pesquisar();
    EXPECT_EQ(ds.RecordCount(), 3);
    EXPECT_EQ(form.GetTituloRelatorio(), QStringLiteral("Demonstrativo de Resultado - 2025 a 2026"));
    // Without the right the screen is refused.
    todos = false;
    direitos = {77};
    EXPECT_EQ(finMensagem([] { TFormDemonstrativoResultado outra; }),
              QStringLiteral("Você não tem permissão para executar esta tarefa."));
}

// No receipts are seeded, so this checks that the search is accepted and opens an empty data set,
// and that the contract action stays disabled without a record.
TEST_F(ConsultasPeriodoTest, RecebimentoPorProdutoSearchesTheMonth)
{
    TFormRecebimentoPorProdutoCon form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Recebimento por Produto"));
    form.FiltroPadrao();
    const QDate hoje = QDate::currentDate();
    EXPECT_EQ(form.PeriodoFrame->DataInicio(), QDate(hoje.year(), hoje.month(), 1));
    // The company and the settlement days go to the server as typed conditions.
    form.Pesquisar();
    EXPECT_TRUE(form.Dm()->cds->Active());
    EXPECT_EQ(form.Dm()->cds->RecordCount(), 0);
    EXPECT_FALSE(form.ActionAbrirContrato->isEnabled());
    // Just the start of the title is compared, because the default period depends on the day the
    // test runs.
    EXPECT_TRUE(form.GetTituloRelatorio().startsWith(QStringLiteral("Recebimento por Produto")));
    // An incomplete period is refused before the server is asked.
    form.PeriodoFrame->SetDataFim(QDate());
    EXPECT_FALSE(finMensagem([&] { form.Pesquisar(); }).isEmpty());
}
