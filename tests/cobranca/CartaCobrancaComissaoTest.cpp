// The collection letter: a page per client with the client's lines, the settings' title and
// body (their defaults when empty), the mail proposed for a single client; the company without
// its person named with where to set it. Commissions to payable entries: two rows of one
// agency become one payable of their sum with both rows linked in one call, the validations
// verbatim, a cancelled entry form leaving no link, and the second contact's row writing the
// second link. The check report and its copy, the printed device by default.

#include "../financeiro/FinanceiroFixture.h"

#include "cobranca/CartaCobrancaReport.h"
#include "cobranca/ChequeData.h"
#include "cobranca/ChequeReport.h"
#include "cobranca/ComissaoData.h"
#include "cobranca/ReciboData.h"

#include "comercial/ClienteModulos.h"
#include "financeiro/FinanceiroData.h"
#include "financeiro/FinanceiroModulos.h"

#include "core/DmEmpresa.h"
#include "data/CamposDataSet.h"
#include "data/QueryDataSet.h"
#include "../report/FixedMeasurer.h"

// Data shared by the cases: clients CLA and CLB, the company's person EMP, and two contracts of
// CLA with the same agency (15%), first contact (10%) and second contact (5%) but different
// managers (2%). The expected amounts below follow from these rates, so a change here changes
// them.
class CartaComissaoTest : public FinanceiroFixture
{
protected:
    // Hides the base class's function of the same name, so it has to call it; the registrations
    // are needed once for the suite.
    static void SetUpTestSuite()
    {
        FinanceiroFixture::SetUpTestSuite();
        RegistrarCadastrosClientes();
        RegistrarModulosFinanceiro();
    }
    void SetUp() override
    {
        FinanceiroFixture::SetUp();
        // The clients inserted next point to this city, and the letter prints its name before the
        // date.
        servidor->Executar(QStringLiteral("INSERT INTO TBL_CIDADE (CODIGO, CIDADE, UF, PAIS) VALUES ('{CID}',"
                                          " 'Vila da Carta', 'PR', 'Brasil')"));
        for (const char *c : {"{CLA}", "{CLB}", "{EMP}", "{AGE}", "{GA}", "{GB}", "{P1}", "{P2}"})
            servidor->Executar(
                QStringLiteral("INSERT INTO CLIENTES (CODIGO, CODIGO2, NOMEFANTASIA, RAZAOSOCIAL, CLIENTE, CIDADE,"
                               " EMAIL, CADASTRADO_EM) VALUES (?, ?, ?, ?, '1', '{CID}', ?, ?)"),
                {QString::fromLatin1(c), ++numero, QString::fromLatin1(c).mid(1, 3),
                 QString::fromLatin1(c).mid(1, 3) + QStringLiteral(" Ltda"),
                 QString::fromLatin1(c).mid(1, 3).toLower() + QStringLiteral("@exemplo.com.br"),
                 QDateTime::currentDateTime()});
        // A contact is not a person: C1 belongs to P1 and C2 to P2, and a payable for a contact is
        // made out to the person.
        servidor->Executar(QStringLiteral("INSERT INTO CONTATOS (CODIGO, PESSOA_ID) VALUES ('{C1}', '{P1}'),"
                                          " ('{C2}', '{P2}')"));
        const QDateTime dia(QDate(2026, 6, 1), QTime());
        // The character at index 2 tells the contracts apart: "{KA}" gets manager GA and "{KB}"
        // gets GB. This difference is what the refusal of mixed managers rests on.
        for (const char *c : {"{KA}", "{KB}"})
            servidor->Executar(
                QStringLiteral("INSERT INTO CONTRATOS (ID, NUMERO, CLIENTE, AGENCIA, COMAGPERC, VENDEDOR, COMISSAO,"
                               " CONTATO2_ID, CONTATO2_COMISSAO, GERENTE_ID, GERENTE_COMISSAO, DATA, DATAI, DATAF,"
                               " EMPRESA, CADASTRADO_EM) VALUES (?, ?, '{CLA}', '{AGE}', 15, '{C1}', 10, '{C2}', 5,"
                               " ?, 2, ?, ?, ?, ?, ?)"),
                {QString::fromLatin1(c), QStringLiteral("2026/%1").arg(++numero),
                 c[2] == 'A' ? QStringLiteral("{GA}") : QStringLiteral("{GB}"), dia, dia, dia, servidor->Empresa, dia});
    }
    // The view hook and the company module outlive a single case, so both are dropped before the
    // base class takes its own part down.
    void TearDown() override
    {
        SetVisualizacaoCartaCobranca({});
        LiberarDmEmpresa();
        FinanceiroFixture::TearDown();
    }
    // Inserts a receivable (movement C) with no discount or increase, so its three amount columns
    // are equal. Without a date for liquidado the column is NULL and the entry is open; the
    // commission cases pass a date inside the period they consult.
    void lancamento(const char *codigo, const char *cliente, const char *valor, const char *contrato,
                    const QDateTime &liquidado = {})
    {
        servidor->Executar(
            QStringLiteral("INSERT INTO FINANCEIRO (CODIGO, NUMERO, EMISSAO, VENCIMENTO, EMPRESA, VALOR, VALORFINAL,"
                           " VALORBRUTO, DESCONTO, ACRESCIMO, MOVIMENTO, DESCRICAO, EXCLUIDO, CLIENTE, CONTRATO,"
                           " LIQUIDADO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 'C', 'Parcela', '0', ?, ?, ?)"),
            {QString::fromLatin1(codigo), ++numero, QDateTime(QDate(2026, 5, 1), QTime()),
             QDateTime(QDate(2026, 5, 10), QTime()), servidor->Empresa, QString::fromLatin1(valor),
             QString::fromLatin1(valor), QString::fromLatin1(valor), QString::fromLatin1(cliente),
             QString::fromLatin1(contrato), liquidado.isValid() ? QVariant(liquidado) : QVariant()});
    }
    // Links the company to its person or removes the link. The module is released before it is
    // loaded again, so that the company's data is read after the update and not kept from an
    // earlier load. PESSOA_ID goes into the SQL text because it is either a quoted code or the
    // word NULL.
    void empresaComPessoa(bool com)
    {
        servidor->Executar(QStringLiteral("UPDATE EMPRESAS SET PESSOA_ID = %1 WHERE CODIGO = ?")
                               .arg(com ? QStringLiteral("'{EMP}'") : QStringLiteral("NULL")),
                           {servidor->Empresa});
        LiberarDmEmpresa();
        GetDmEmpresa().CarregarEmpresa(servidor->Empresa);
    }
    // Stands for the user's selection in the entries list: a filter such as CODIGO IN
    // ('{A1}','{A2}') leaves just those rows visible, with the first one current.
    void selecionar(TDmFinanceiro &fin, const QStringList &codigos)
    {
        QStringList lista;
        for (const QString &c : codigos)
            lista << QStringLiteral("'%1'").arg(c);
        TQueryDataSet &l = *fin.cdsLanc;
        l.Open();
        l.SetFilter(QStringLiteral("CODIGO IN (%1)").arg(lista.join(u',')));
        l.SetFiltered(true);
        l.First();
    }
    // The same kind of filter on a column of choice, for a dataset that is already open.
    void restringir(TQueryDataSet &c, const char *campo, const QStringList &valores)
    {
        QStringList lista;
        for (const QString &v : valores)
            lista << QStringLiteral("'%1'").arg(v);
        c.SetFilter(QStringLiteral("%1 IN (%2)").arg(QString::fromLatin1(campo), lista.join(u',')));
        c.SetFiltered(true);
    }
    // Switches the filter off but leaves its text in place.
    void semRestricao(TQueryDataSet &c) { c.SetFiltered(false); }
    // Trimmed, so that blanks padding a code column do not upset the comparisons.
    QString texto(const QString &sql) { return servidor->Escalar(sql).toString().trimmed(); }
    int numero = 0;
    // Reports receive its address, so it has to live longer than they do; as a member of the
    // fixture it does.
    TFixedMeasurer medidor;
};

TEST_F(CartaComissaoTest, TheLetterHasAPagePerClientWithItsLinesAndTheDefaultTexts)
{
    // Needed before the letter is prepared: its city and the "EMP Ltda" come from the company's
    // person, and without one Preparar fails as the next case shows.
    empresaComPessoa(true);
    lancamento("{A1}", "{CLA}", "100", "{KA}");
    lancamento("{A2}", "{CLA}", "250.5", "{KA}");
    lancamento("{A3}", "{CLA}", "30", "{KB}");
    lancamento("{B1}", "{CLB}", "70", "{KB}");
    // Empty values, not missing ones: the default title and body have to appear in this case too.
    GetParamManager().SetParamValue(QStringLiteral("CartaCobrancaTitulo"), QString());
    GetParamManager().SetParamValue(QStringLiteral("CartaCobrancaTexto"), QString());
    {
        TDmFinanceiro fin;
        // Three entries from two contracts of one client still make a single page, as the page
        // goes by client.
        selecionar(fin, {QStringLiteral("{A1}"), QStringLiteral("{A2}"), QStringLiteral("{A3}")});
        TDmCartaCobrancaReport carta;
        carta.setMeasurer(&medidor);
        carta.SetTitulos(&fin);
        // One client in the selection, so there is an address to propose; the second letter below
        // has two clients and proposes none.
        EXPECT_EQ(carta.EnderecoDestinatario(), QStringLiteral("cla@exemplo.com.br"));
        EXPECT_EQ(carta.NomeDestinatario(), QStringLiteral("CLA"));
        const TPreparedReport r = carta.Preparar();
        ASSERT_EQ(r.pages.size(), 1);
        const QString pagina = r.texts(0).join(u'\n');
        // 250.5 is printed as 250,50 and 30 as 30,00. The last two texts show the company's person
        // supplying place and sender.
        for (const QString &t :
             {QStringLiteral("CLA Ltda"), QStringLiteral("Comunicado de Débito"),
              QStringLiteral("Assim, solicitamos a quitação dos títulos em questão"),
              QStringLiteral("oriundos de contratos firmados com nossa emissora."), QStringLiteral("250,50"),
              QStringLiteral("30,00"), QStringLiteral("Vila da Carta, "), QStringLiteral("EMP Ltda")})
            EXPECT_NE(pagina.indexOf(t), -1) << t.toStdString() << "\n" << pagina.toStdString();
    }
    // Just the title is set now; the body parameter stays empty.
    GetParamManager().SetParamValue(QStringLiteral("CartaCobrancaTitulo"), QStringLiteral("Aviso"));
    TDmFinanceiro fin;
    selecionar(fin, {QStringLiteral("{A1}"), QStringLiteral("{B1}")});
    TDmCartaCobrancaReport carta;
    carta.setMeasurer(&medidor);
    carta.SetTitulos(&fin);
    EXPECT_EQ(carta.EnderecoDestinatario(), QString());
    const TPreparedReport r = carta.Preparar();
    // One entry of each client gives two pages, CLA first.
    ASSERT_EQ(r.pages.size(), 2);
    EXPECT_NE(r.texts(0).join(u'\n').indexOf(QStringLiteral("Aviso")), -1);
    EXPECT_NE(r.texts(1).join(u'\n').indexOf(QStringLiteral("CLB Ltda")), -1);
    // A client's name must not leak into the other client's page.
    EXPECT_EQ(r.texts(1).join(u'\n').indexOf(QStringLiteral("CLA Ltda")), -1);
}

TEST_F(CartaComissaoTest, ACompanyWithoutItsPersonSaysWhereToSetIt)
{
    empresaComPessoa(false);
    // The message is taken from the function itself first, then the report has to fail with
    // exactly the same text.
    const QString m = finMensagem([] { PessoaDaEmpresa(); });
    EXPECT_TRUE(m.startsWith(QStringLiteral("Empresa não tem pessoa associada! |"))) << m.toStdString();
    EXPECT_NE(m.indexOf(QStringLiteral("Cadastros > Empresas, campo \"Pessoa:\"")), -1);
    lancamento("{A1}", "{CLA}", "100", "{KA}");
    TDmFinanceiro fin;
    selecionar(fin, {QStringLiteral("{A1}")});
    TDmCartaCobrancaReport carta;
    carta.SetTitulos(&fin);
    EXPECT_EQ(finMensagem([&] { carta.Preparar(); }), m);
}

TEST_F(CartaComissaoTest, TwoRowsOfOneAgencyBecomeOnePayableLinkedInOneCall)
{
    // Two contracts, one agency. Both entries are settled inside June, the period opened below.
    lancamento("{A1}", "{CLA}", "1000", "{KA}", QDateTime(QDate(2026, 6, 5), QTime()));
    lancamento("{A2}", "{CLA}", "1000", "{KB}", QDateTime(QDate(2026, 6, 8), QTime()));
    TDmComissaoAgencia agencias;
    // The end of the period comes first, then its start.
    agencias.Abrir(QDate(2026, 6, 30), QDate(2026, 6, 1));
    TQueryDataSet &c = *agencias.cdsComissao;
    ASSERT_EQ(c.RecordCount(), 2);
    EXPECT_EQ(CampoDe(c, "SITUACAO").AsString(), QStringLiteral("Gerar lançamento"));

    // Cancelled: neither entry nor link.
    {
        // A separate entries module in its own scope, so nothing of the cancelled entry is left
        // for the second attempt.
        TDmFinanceiro fin;
        TComissaoAgenciaGeradorLancamento g(fin);
        g.SetComissao(&agencias);
        g.Criar();
        // 15% of 1000 is 150 for each row, and the two rows together make 300.
        EXPECT_EQ(CampoDe(*fin.cdsLanc, "VALOR").AsCurrency(), TCurrency::parse(QStringLiteral("300")));
        g.Cancelar();
        // No change is pending in the commission rows, and the server holds no payable: the link
        // is not written ahead of the entry.
        EXPECT_EQ(c.ChangeCount(), 0);
        EXPECT_EQ(texto(QStringLiteral("SELECT COUNT(*) FROM FINANCEIRO WHERE MOVIMENTO = 'D'")), QStringLiteral("0"));
    }
    TDmFinanceiro fin;
    TComissaoAgenciaGeradorLancamento g(fin);
    g.SetComissao(&agencias);
    g.Criar();
    TQueryDataSet &l = *fin.cdsLanc;
    EXPECT_EQ(CampoDe(l, "MOVIMENTO").AsString(), QStringLiteral("D"));
    EXPECT_EQ(CampoDe(l, "DESCRICAO").AsString(), QStringLiteral("Pagamento de Comissão de Agência"));
    EXPECT_EQ(CampoDe(l, "CLIENTE").AsString().trimmed(), QStringLiteral("{AGE}"));
    // Counted from today, so the due date lies ahead on whatever day the test runs.
    CampoDe(l, "VENCIMENTO").SetAsDateTime(TDateTime::fromDate(QDate::currentDate().addDays(10)));
    l.Post();
    // The entry is posted first and then saved; this one call stores the payable and links both
    // commission rows to it.
    ASSERT_TRUE(g.Salvar());
    const QString pagamento = texto(QStringLiteral("SELECT CODIGO FROM FINANCEIRO WHERE MOVIMENTO = 'D'"));
    EXPECT_EQ(texto(QStringLiteral("SELECT VALOR FROM FINANCEIRO WHERE MOVIMENTO = 'D'")).toDouble(), 300.0);
    EXPECT_EQ(texto(QStringLiteral("SELECT COUNT(*) FROM FINANCEIRO WHERE COMISSAO_AGENCIA = '%1'").arg(pagamento)),
              QStringLiteral("2"));
    // The commissions are not opened again here: Salvar itself has to leave the rows showing their
    // new situation.
    for (c.First(); !c.Eof(); c.Next())
        EXPECT_EQ(CampoDe(c, "SITUACAO").AsString(), QStringLiteral("Lançamento em aberto"));
    EXPECT_EQ(agencias.ObterLancamentoIDPagamentoDeComissao(), pagamento);
    // Linked rows are refused.
    TDmFinanceiro outra;
    // A new generator on the same commission rows: the refusal depends on the rows being linked,
    // not on what the first generator remembers.
    TComissaoAgenciaGeradorLancamento h(outra);
    h.SetComissao(&agencias);
    EXPECT_EQ(finMensagem([&] { h.Criar(); }), QStringLiteral("Selecione apenas comissões sem lançamento gerado!"));
}

TEST_F(CartaComissaoTest, TheValidationsAndTheSecondContactsLink)
{
    lancamento("{A1}", "{CLA}", "1000", "{KA}", QDateTime(QDate(2026, 6, 5), QTime()));
    lancamento("{A2}", "{CLA}", "1000", "{KB}", QDateTime(QDate(2026, 6, 8), QTime()));
    TDMComissaoGerente gerentes;
    gerentes.Abrir(QDate(2026, 6, 30), QDate(2026, 6, 1));
    TDmFinanceiro fin;
    TComissaoGerenteGeradorLancamento g(fin);
    g.SetComissao(&gerentes);
    // Both rows are visible and belong to GA and GB, so one payable cannot serve them.
    EXPECT_EQ(finMensagem([&] { g.Criar(); }),
              QStringLiteral("Não é permitido gerar lançamento para Gerentes diferentes!"));
    // No row has this code, which leaves an empty selection.
    restringir(*gerentes.cdsComissao, "CODIGO", {QStringLiteral("{XX}")});
    EXPECT_EQ(finMensagem([&] { g.Criar(); }), QStringLiteral("Selecione um registro!"));

    TDmComissaoContato contatos;
    contatos.Abrir(QString(), QDate(2026, 6, 30), QDate(2026, 6, 1));
    TQueryDataSet &c = *contatos.cdsComissao;
    // Two entries with two contacts each make four rows. The second contact's row is told by its
    // ID, the entry's code followed by "-2".
    ASSERT_EQ(c.RecordCount(), 4);
    restringir(c, "ID", {QStringLiteral("{A1}-2")});
    ASSERT_EQ(c.RecordCount(), 1);
    EXPECT_FALSE(contatos.IsContatoPrincipal());
    TDmFinanceiro pagar;
    TComissaoContatoGeradorLancamento gc(pagar);
    gc.SetComissao(&contatos);
    gc.Criar();
    // The second contact is C2, whose person is P2; 5% of 1000 is 50.
    EXPECT_EQ(CampoDe(*pagar.cdsLanc, "CLIENTE").AsString().trimmed(), QStringLiteral("{P2}"));
    EXPECT_EQ(CampoDe(*pagar.cdsLanc, "VALOR").AsCurrency(), TCurrency::parse(QStringLiteral("50")));
    CampoDe(*pagar.cdsLanc, "VENCIMENTO").SetAsDateTime(TDateTime::fromDate(QDate::currentDate().addDays(10)));
    pagar.cdsLanc->Post();
    // All four rows are visible again before saving. The link must still go to the row that was
    // selected at Criar, and to its second-contact column alone.
    semRestricao(c);
    ASSERT_TRUE(gc.Salvar());
    EXPECT_FALSE(texto(QStringLiteral("SELECT COMISSAO_CONTATO2 FROM FINANCEIRO WHERE CODIGO = '{A1}'")).isEmpty());
    EXPECT_TRUE(texto(QStringLiteral("SELECT COMISSAO_CONTATO FROM FINANCEIRO WHERE CODIGO = '{A1}'")).isEmpty());
}

TEST_F(CartaComissaoTest, TheCheckReportPrintsTheAmountInWordsInTwoLinesAndTheCopyItsCompany)
{
    servidor->Executar(QStringLiteral("INSERT INTO CONTABANCARIA (CODIGO, DESCRICAO, CODIGOBANCO) VALUES"
                                      " ('{A}', 'Banco Um', '341')"));
    TDmCheque cheque;
    TQueryDataSet &c = *cheque.cdsCheques;
    // Starts from an empty set of checks. The row is posted on the client and not sent to the
    // server, which is enough for printing.
    c.OpenEmpty();
    c.Append();
    CampoDe(c, "CONTA_ID").SetAsString(QStringLiteral("{A}"));
    CampoDe(c, "FAVORECIDO_ID").SetAsString(QStringLiteral("{CLA}"));
    // The payee picked gives the name the check is made out to.
    EXPECT_EQ(CampoDe(c, "NOMINAL").AsString(), QStringLiteral("CLA Ltda"));
    CampoDe(c, "VALOR").SetAsFloat(1234567.89);
    CampoDe(c, "CIDADE").SetAsString(QStringLiteral("Curitiba"));
    CampoDe(c, "ASSINATURA").SetAsString(QStringLiteral("Diretor"));
    CampoDe(c, "DATA").SetAsDateTime(TDateTime::fromDate(QDate(2026, 6, 12)));
    c.Post();
    TDmChequeReport report;
    report.setMeasurer(&medidor);
    QStringList impressos;
    // Takes the place of the printing: it records the report's name and the texts of its first
    // page. It holds references to local variables, so it has to be removed before the case ends.
    TDmChequeReportBase::SetImpressao([&](TDmChequeReportBase &r, QWidget *) {
        impressos << r.Nome();
        const TPreparedReport p = r.Preparar();
        impressos << p.texts(0);
    });
    report.Imprimir(&cheque);
    TDmChequeCopiaReport copia;
    copia.setMeasurer(&medidor);
    copia.Imprimir(&cheque);
    TDmChequeReportBase::SetImpressao({});
    const QString extenso = CampoDe(c, "VALOR_POR_EXTENSO").AsString();
    // The amount in words is cut after 57 characters. The text has to be longer than that, or the
    // second line would be empty and prove nothing.
    ASSERT_GT(extenso.size(), 57);
    EXPECT_TRUE(impressos.contains(QStringLiteral("Cheque")));
    EXPECT_TRUE(impressos.contains(extenso.left(57)));
    EXPECT_TRUE(impressos.contains(extenso.mid(57)));
    EXPECT_TRUE(impressos.contains(QStringLiteral("CLA Ltda")));
    // The month of 12 June is printed as a word.
    EXPECT_TRUE(impressos.contains(QStringLiteral("junho")));
    EXPECT_TRUE(impressos.contains(QStringLiteral("Cópia de Cheque")));
    EXPECT_TRUE(impressos.contains(QStringLiteral("Cheque Nº:")));
    EXPECT_TRUE(impressos.contains(QStringLiteral("1.234.567,89"))) << impressos.join(u'|').toStdString();
}
