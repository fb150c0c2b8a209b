// The remittance generation from receivable entries against the real server: the file of two
// entries with the account's next number, stored only by ConfirmarExportacao (number 41 -> 42,
// then 43); a second workstation that took the same number refused with nothing of it stored;
// the checks with their messages and nothing flagged after any failure.

#include "../financeiro/FinanceiroFixture.h"

#include "cobranca/CNABComum.h"
#include "cobranca/CobrancaGeradorBoletos.h"
#include "cobranca/CobrancaGeradorRemessa.h"
#include "cobranca/EmissaoBoletosForm.h"
#include "cobranca/GeracaoRemessa.h"

#include "comercial/ClienteModulos.h"
#include "financeiro/ContaData.h"
#include "financeiro/FinanceiroData.h"
#include "financeiro/FinanceiroModulos.h"
#include "financeiro/LancCon.h"

#include "ui/controles/EditData.h"

#include "core/Abort.h"
#include "data/QueryDataSet.h"
#include "remote/NevraLibraryProxies.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

// A generation runs in two steps: Executar builds the lines and the file name and leaves the
// changes pending, and ConfirmarExportacao stores the sent marks, the slip numbers and the
// account's new file number. The tests look at both sides, the dataset for what is pending and the
// database for what was stored. SetUp creates entries that pass and entries that break one check
// each, on three accounts. Due dates are counted from today because the check for overdue entries
// is too.
class RemessaGeradorTest : public FinanceiroFixture
{
protected:
    static void SetUpTestSuite()
    {
        FinanceiroFixture::SetUpTestSuite();
        RegistrarCadastrosClientes();
        RegistrarModulosFinanceiro();
    }
    void SetUp() override
    {
        FinanceiroFixture::SetUp();
        // Slip numbers are drawn from the test server's own service. The lambda captures this
        // fixture, so TearDown has to clear it.
        TCobrancaGeradorBoletos::SetFonteNossoNumero([this] {
            return qint64(CoFinanceiroService::Create(servidor->Mensagem(), servidor->Canal())->ProximoNossoNumero());
        });
        servidor->Executar(QStringLiteral("INSERT INTO TBL_CIDADE (CODIGO, CIDADE, UF, PAIS) VALUES ('{CID}', 'Vila "
                                          "Serena do Teste', 'SP', 'Brasil')"));
        // One payer has a 14-digit CNPJ and the other an 11-digit CPF, both with punctuation, so
        // the generator meets each kind of inscription.
        cliente("{C1}", 1, "Padaria Sol Ltda", "11.222.333/0001-81");
        cliente("{C2}", 2, "João Lua", "123.456.789-09");
        // '{BRA}' is the account under test. '{OUT}' has the same settings and serves to mix
        // accounts; '{SEM}' differs in its collection type 'S', which the generator refuses for
        // this bank.
        conta("{BRA}", "237", "C", "400");
        conta("{OUT}", "237", "C", "400");
        conta("{SEM}", "237", "S", "400");
        // The last number used is 41, so the next file must carry 42.
        servidor->Executar(QStringLiteral("UPDATE CONTABANCARIA SET ULTIMONUMEROREMESSA = 41 WHERE CODIGO = '{BRA}'"));
        const QDate vence = QDate::currentDate().addDays(20);
        lancamento("{L1}", 101, "{C1}", "{BRA}", "150.00", vence);
        lancamento("{L2}", 102, "{C2}", "{BRA}", "275.50", vence);
        // Due today is the limit that must still pass; '{V1}' below, due yesterday, must not.
        lancamento("{L3}", 103, "{C1}", "{BRA}", "99.90", QDate::currentDate());
        lancamento("{L4}", 104, "{C2}", "{BRA}", "10.00", vence);
        lancamento("{V1}", 105, "{C1}", "{BRA}", "10.00", QDate::currentDate().addDays(-1));
        lancamento("{O1}", 106, "{C1}", "{OUT}", "10.00", vence);
        lancamento("{S1}", 107, "{C1}", "{SEM}", "10.00", vence);
    }
    void TearDown() override
    {
        TCobrancaGeradorBoletos::SetFonteNossoNumero({});
        FinanceiroFixture::TearDown();
    }
    void cliente(const char *codigo, int numero, const char *nome, const char *documento)
    {
        servidor->Executar(
            QStringLiteral(
                "INSERT INTO CLIENTES (CODIGO, CODIGO2, NOMEFANTASIA, RAZAOSOCIAL, CLIENTE, CADASTRADO_EM,"
                " ENDERECO_COBRANCA, ENDERECO_COBRANCA_NUMERO, BAIRRO_COBRANCA, CIDADE_COBRANCA, CEP_COBRANCA,"
                " CGC_CPF) VALUES (?, ?, ?, ?, '1', ?, 'Rua XV', '100', 'Centro', '{CID}', '80020000', ?)"),
            {QString::fromLatin1(codigo), numero, QString::fromUtf8(nome), QString::fromUtf8(nome),
             QDateTime::currentDateTime(), QString::fromLatin1(documento)});
    }
    // Creates an account whose slips are printed by the beneficiary (EMISSAO_BOLETO 'C') and which
    // has no protest days, so no instruction lines are added to the file.
    void conta(const char *codigo, const char *banco, const char *tipo, const char *layout)
    {
        servidor->Executar(
            QStringLiteral("INSERT INTO CONTABANCARIA (CODIGO, DESCRICAO, CODIGOBANCO, AGENCIA, CONTA, DIGITOCONTA,"
                           " CARTEIRA, CEDENTE_CODIGO, NOMECEDENTE, CEDENTE_CNPJ, TIPO_COBRANCA, LAYOUT_CNAB,"
                           " EMISSAO_BOLETO, DIAS_PROTESTO)"
                           " VALUES (?, ?, ?, '1234', '12345', '6', '09', '1234567', 'Rádio Central Ltda',"
                           " '11.222.333/0001-81', ?, ?, 'C', 0)"),
            {QString::fromLatin1(codigo), QStringLiteral("Conta ") + QString::fromLatin1(codigo),
             QString::fromLatin1(banco), QString::fromLatin1(tipo), QString::fromLatin1(layout)});
        // The account is also linked to the company.
        servidor->Executar(QStringLiteral("INSERT INTO CONTA_POR_EMPRESA (CONTA_ID, EMPRESA_ID) VALUES (?, ?)"),
                           {QString::fromLatin1(codigo), servidor->Empresa});
    }
    // NUMERO is the number that the refusal messages quote. NUMERO_BOLETO is left out on purpose:
    // the generator has to draw it.
    void lancamento(const char *codigo, int numero, const char *cliente, const char *conta, const char *valor,
                    QDate vencimento)
    {
        servidor->Executar(
            QStringLiteral("INSERT INTO FINANCEIRO (CODIGO, NUMERO, EMISSAO, VENCIMENTO, EMPRESA, VALOR, VALORFINAL,"
                           " VALORBRUTO, DESCONTO, ACRESCIMO, MOVIMENTO, DESCRICAO, EXCLUIDO, CLIENTE, CONTA)"
                           " VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 'C', 'Veiculação', '0', ?, ?)"),
            {QString::fromLatin1(codigo), numero, QDateTime(QDate::currentDate().addDays(-10), QTime()),
             QDateTime(vencimento, QTime()), servidor->Empresa, QString::fromLatin1(valor), QString::fromLatin1(valor),
             QString::fromLatin1(valor), QString::fromLatin1(cliente), QString::fromLatin1(conta)});
    }
    void abrir(TDmFinanceiro &dm, const QStringList &codigos)
    {
        QStringList lista;
        for (const QString &c : codigos)
            lista << QStringLiteral("'%1'").arg(c);
        // The keys are quoted and joined into one list, such as '{L1}','{L2}'. The condition goes
        // in before Open, so that only these entries are loaded.
        dm.cdsLanc->AddCondition(f(*dm.cdsLanc, "CODIGO"), qcIn, TVariant(lista.join(QLatin1Char(','))));
        dm.cdsLanc->Open();
    }
    // Reads the table and not the dataset, so a pending mark does not show here. That is how the
    // tests prove when something was really stored.
    QVariant stored(const char *campo, const char *codigo)
    {
        return servidor->Escalar(
            QStringLiteral("SELECT %1 FROM FINANCEIRO WHERE CODIGO = ?").arg(QString::fromLatin1(campo)),
            {QString::fromLatin1(codigo)});
    }
    int ultimaRemessa()
    {
        return servidor->Escalar(QStringLiteral("SELECT ULTIMONUMEROREMESSA FROM CONTABANCARIA WHERE CODIGO = '{BRA}'"))
            .toInt();
    }
    // Runs the generation; the message of the failure, empty on success.
    QString gerar(const QStringList &codigos, QStringList &linhas, QString &nome, bool confirmar = true)
    {
        // The entries and the generator are new for each call, so nothing pending passes from one
        // generation to the next. Both steps run inside the same guard, so the message returned
        // may come from either.
        TDmFinanceiro dm;
        abrir(dm, codigos);
        TCobrancaGeradorRemessa gerador;
        return finMensagem([&] {
            gerador.Executar(&dm, linhas, nome);
            if (confirmar)
                gerador.ConfirmarExportacao();
        });
    }
    // Counts the marks in the dataset, pending ones included, and leaves the cursor at the end; a
    // caller that needs a certain record must locate it again.
    static int enviados(TDmFinanceiro &dm)
    {
        int n = 0;
        for (dm.cdsLanc->First(); !dm.cdsLanc->Eof(); dm.cdsLanc->Next())
            n += f(*dm.cdsLanc, "ENVIADO_BANCO").IsNull() ? 0 : 1;
        return n;
    }
};

TEST_F(RemessaGeradorTest, TwoEntriesMakeTheAccountsNextFileAndAreStoredAsSent)
{
    TDmFinanceiro dm;
    abrir(dm, {QStringLiteral("{L1}"), QStringLiteral("{L2}")});
    TCobrancaGeradorRemessa gerador;
    int titulos = 0;
    // The callback runs inside Executar, where the person would be asked to confirm. The account
    // has no protest days, so dias arrives as 0.
    gerador.OnConfirmarExportacao = [&](int registros, int dias, TCurrency, TCurrency) {
        titulos = registros;
        EXPECT_EQ(dias, 0);
        // Nothing is stored before the confirmation.
        EXPECT_TRUE(stored("ENVIADO_BANCO", "{L1}").isNull());
    };
    QStringList linhas;
    QString nome;
    gerador.Executar(&dm, linhas, nome);
    EXPECT_EQ(titulos, 2);
    // %1 takes the day and month, and "A1" is fixed text after it: on 11 April the name is
    // "CB1104A1.REM".
    EXPECT_EQ(nome, QStringLiteral("CB%1A1.REM").arg(QDate::currentDate().toString(QStringLiteral("ddMM"))));
    ASSERT_EQ(linhas.size(), 4); // header, two details, trailer: no instruction lines
    for (const QString &l : std::as_const(linhas))
        EXPECT_EQ(l.size(), 400);
    // Columns 111 to 117 of the header hold the file number, padded with zeros to seven digits.
    EXPECT_EQ(linhas[0].mid(110, 7), QStringLiteral("0000042"));
    // The file already says 42, but the account stays at 41 until the confirmation. A generation
    // given up at this point uses up no file number.
    EXPECT_EQ(ultimaRemessa(), 41);
    EXPECT_TRUE(stored("ENVIADO_BANCO", "{L1}").isNull());
    // The beneficiary prints the slips: the slip number drawn for each entry is the nosso número.
    ASSERT_TRUE(dm.cdsLanc->Locate(QStringLiteral("CODIGO"), TVariant(QStringLiteral("{L1}"))));
    const qint64 n1 = f(*dm.cdsLanc, "NUMERO_BOLETO").AsInteger();
    EXPECT_GT(n1, 0);
    // Columns 71 to 81 hold the slip number padded to eleven digits, so 5 would be written as
    // 00000000005.
    EXPECT_EQ(linhas[1].mid(70, 11), QString::number(n1).rightJustified(11, QLatin1Char('0')));
    EXPECT_EQ(linhas[2].mid(234, 8), QStringLiteral("JOaO LUA"));

    gerador.ConfirmarExportacao();
    EXPECT_EQ(ultimaRemessa(), 42);
    EXPECT_FALSE(stored("ENVIADO_BANCO", "{L1}").isNull());
    EXPECT_FALSE(stored("ENVIADO_BANCO", "{L2}").isNull());
    // The stored slip number must be the one written to the file; a second draw at confirmation
    // would leave the bank and the entry with different numbers.
    EXPECT_EQ(stored("NUMERO_BOLETO", "{L1}").toLongLong(), n1);

    // An entry due today passes; the next file is 43; sent entries are refused.
    QStringList outras;
    // gerar() confirms by default, so this also moves the account to 43. The success is asserted
    // because the first line is read next.
    ASSERT_EQ(gerar({QStringLiteral("{L3}")}, outras, nome), QString());
    EXPECT_EQ(outras[0].mid(110, 7), QStringLiteral("0000043"));
    EXPECT_EQ(ultimaRemessa(), 43);
    EXPECT_EQ(gerar({QStringLiteral("{L1}")}, outras, nome),
              QStringLiteral("Erro ao gerar remessa:\r\n\r\nLançamento nº 101 já foi atribuído a outra remessa."));
}

TEST_F(RemessaGeradorTest, AnotherWorkstationsNumberIsRefusedAndNothingOfItStays)
{
    // Each workstation has its own entries and generator. Both run Executar before either
    // confirms, so both read 41 and write 42.
    TDmFinanceiro primeira, segunda;
    abrir(primeira, {QStringLiteral("{L1}")});
    abrir(segunda, {QStringLiteral("{L4}")});
    TCobrancaGeradorRemessa a, b;
    QStringList la, lb;
    QString na, nb;
    a.Executar(&primeira, la, na);
    b.Executar(&segunda, lb, nb);
    EXPECT_EQ(la[0].mid(110, 7), QStringLiteral("0000042"));
    EXPECT_EQ(lb[0].mid(110, 7), QStringLiteral("0000042"));
    a.ConfirmarExportacao();
    // The first confirmation has moved the stored number to 42, so the second, still based on 41,
    // is refused as a whole: its entry is not marked either.
    const QString recusa = finMensagem([&] { b.ConfirmarExportacao(); });
    EXPECT_TRUE(recusa.startsWith(QStringLiteral("Não foi possível salvar as alterações."))) << recusa.toStdString();
    // The refused save leaves its changes pending in the second workstation's datasets; this call
    // takes them back.
    b.DesfazerAlteracaoNoBancoDeDados();
    EXPECT_EQ(ultimaRemessa(), 42);
    EXPECT_FALSE(stored("ENVIADO_BANCO", "{L1}").isNull());
    EXPECT_TRUE(stored("ENVIADO_BANCO", "{L4}").isNull());
    EXPECT_EQ(enviados(segunda), 0);
    // The local copy returns to the 41 it had read, not to the 42 now on the server.
    EXPECT_EQ(f(*b.Conta()->cdsContas, "ULTIMONUMEROREMESSA").AsInteger(), 41);
}

TEST_F(RemessaGeradorTest, RefusalsLeaveEntriesAndAccountAsTheyWere)
{
    // Entries to generate together and the message expected after the common prefix.
    struct Caso
    {
        QStringList codigos;
        const char *esperado;
    };
    // In the first two cases a good entry comes first, so they show that one bad entry stops the
    // whole file.
    const Caso casos[] = {
        {{QStringLiteral("{L1}"), QStringLiteral("{V1}")},
         "Lançamento nº 105 encontra-se vencido. Não é possível emitir remessa para lançamentos vencidos."},
        {{QStringLiteral("{L1}"), QStringLiteral("{O1}")},
         "Lançamentos de contas diferentes precisam ser emitidos separadamente."},
        {{QStringLiteral("{S1}")}, "Banco não suportado para este tipo de cobrança: 237"},
    };
    for (const Caso &c : casos) {
        QStringList linhas;
        QString nome;
        EXPECT_EQ(gerar(c.codigos, linhas, nome),
                  QStringLiteral("Erro ao gerar remessa:\r\n\r\n") + QString::fromUtf8(c.esperado));
        EXPECT_TRUE(linhas.isEmpty());
    }
    // An empty layout, and a payer whose inscription the bank cannot take: the slip numbers drawn
    // stay drawn on the server, nothing else is stored or left pending.
    servidor->Executar(QStringLiteral("UPDATE CLIENTES SET CGC_CPF = '1234' WHERE CODIGO = '{C2}'"));
    TDmFinanceiro dm;
    abrir(dm, {QStringLiteral("{L1}"), QStringLiteral("{L2}")});
    TCobrancaGeradorRemessa gerador;
    QStringList linhas;
    QString nome;
    // '{L1}' is in order and only the payer of '{L2}' is not, yet the checks below expect no mark
    // and no pending change on either.
    EXPECT_EQ(finMensagem([&] { gerador.Executar(&dm, linhas, nome); }),
              QStringLiteral("Erro ao gerar remessa:\r\n\r\nCPF/CNPJ inválido \"1234\" para o cliente \"João Lua\""));
    EXPECT_EQ(enviados(dm), 0);
    EXPECT_EQ(dm.cdsLanc->ChangeCount(), 0);
    EXPECT_EQ(gerador.Conta()->cdsContas->ChangeCount(), 0);
    EXPECT_EQ(ultimaRemessa(), 41);
    EXPECT_TRUE(stored("ENVIADO_BANCO", "{L1}").isNull());

    // The user answers No: a silent abort, nothing changed.
    TDmFinanceiro outro;
    abrir(outro, {QStringLiteral("{L1}")});
    TCobrancaGeradorRemessa recusado;
    // Abort raises EAbort, which must come out as it is, without the "Erro ao gerar remessa" text
    // that other failures carry.
    recusado.OnConfirmarExportacao = [](int, int, TCurrency, TCurrency) { Abort(); };
    EXPECT_THROW(recusado.Executar(&outro, linhas, nome), EAbort);
    EXPECT_EQ(enviados(outro), 0);
    EXPECT_EQ(ultimaRemessa(), 41);
}

// Runs the generation through the consult window, where message boxes and the choice of file would
// wait for a person. A timer answers the boxes and a hook answers the choice of file; the texts
// are collected in mensagens and the files go to a temporary folder.
class RemessaConsultaTest : public RemessaGeradorTest
{
protected:
    // The consult on a "Gerar Remessa" search of the account; the person at the keyboard answers
    // every box (Yes to the question) and keeps its text.
    std::unique_ptr<TFormLancamentosCon> pesquisar(TSituacaoLancamento situacao = slGerarRemessa)
    {
        auto tela = std::make_unique<TFormLancamentosCon>();
        tela->show();
        QCoreApplication::processEvents();
        tela->ComboConta->setCurrentIndex(tela->ComboConta->findData(QStringLiteral("{BRA}")));
        // The situation's value is used directly as the combo index, so the items must stay in the
        // order of the enumeration.
        tela->ComboSituacao->setCurrentIndex(situacao);
        // Two months to either side take in the entries, issued ten days ago and due within twenty
        // days.
        tela->EditInicio->SetData(QDate::currentDate().addMonths(-2));
        tela->EditFim->SetData(QDate::currentDate().addMonths(2));
        tela->Pesquisar();
        return tela;
    }
    // Starts answering boxes in the background. It has to be called before the action, because a
    // modal box keeps the calling code waiting while its own event loop lets this timer run.
    // Calling it twice in a test would connect a second handler.
    void responder(bool sim)
    {
        QObject::connect(&operador, &QTimer::timeout, [this, sim] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            // The mark on the box keeps a later tick from recording and answering the same box
            // again while it closes.
            if (!box || !box->isVisible() || box->property("visto").toBool())
                return;
            box->setProperty("visto", true);
            mensagens << box->text();
            // The question has the Yes or No button looked for; a plain notice does not and is
            // simply accepted.
            if (QAbstractButton *b = box->button(sim ? QMessageBox::Yes : QMessageBox::No))
                b->click();
            else
                box->accept();
        });
        operador.start(20);
    }
    void TearDown() override
    {
        // The timer stops and the file hook is cleared before the base fixture goes down, so
        // neither acts on a test that is over.
        operador.stop();
        SetEscolherArquivoRemessa({});
        RemessaGeradorTest::TearDown();
    }
    QTimer operador;
    // Texts of the boxes in the order they appeared; the test expects the question first and the
    // success notice second.
    QStringList mensagens;
    QTemporaryDir pasta;
};

TEST_F(RemessaConsultaTest, GerarRemessaSavesTheFileOfTheSearchAndShowsTheEntriesSent)
{
    RegistrarModulosCobranca();
    servidor->Executar(QStringLiteral("UPDATE CONTABANCARIA SET DIAS_PROTESTO = 0"));
    // '{V1}' and '{L3}' are removed so that the account is left with three entries; '{O1}' and
    // '{S1}' belong to other accounts and do not appear in the search.
    servidor->Executar(QStringLiteral("DELETE FROM FINANCEIRO WHERE CODIGO IN ('{V1}', '{L3}')"));
    QString sugerido;
    // Stands in for the save dialog: it keeps the suggested name and accepts it inside the
    // temporary folder.
    SetEscolherArquivoRemessa([&](const QString &sugestao, QWidget *) {
        sugerido = sugestao;
        return pasta.filePath(sugestao);
    });
    // The command is tied to the kind of search. After a search for open entries it must refuse
    // and point to the right option.
    auto antes = pesquisar(slEmAberto);
    EXPECT_EQ(finMensagem([&] { antes->GerarRemessa(); }),
              QStringLiteral("Você precisa pesquisar usando a opção \"Gerar Remessa\""));

    auto tela = pesquisar();
    ASSERT_EQ(tela->DataSet()->RecordCount(), 3); // L1, L2, L4: the account's receivables not sent
    responder(true);
    // This returns only after both boxes have been answered, so the texts and the file can be
    // checked straight away.
    tela->ActionGerarRemessa->trigger();
    ASSERT_EQ(mensagens.size(), 2);
    EXPECT_TRUE(mensagens[0].startsWith(
        QStringLiteral("A remessa será gerada com 3 título(s) usando a configuração abaixo. Confirma?")));
    EXPECT_TRUE(mensagens[0].contains(QStringLiteral(" - Protesto Automático: Desativado")));
    EXPECT_EQ(mensagens[1], QStringLiteral("Remessa gerada com sucesso!\nEnvie o arquivo para o banco."));
    QFile arquivo(pasta.filePath(sugerido));
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const QList<QByteArray> linhas = arquivo.readAll().split('\n');
    // Header, three details and trailer make five lines, and the split adds an empty piece after
    // the last line feed. Each line keeps its CR, hence 401 bytes and not 400.
    ASSERT_EQ(linhas.size(), 6); // five lines and the end after the last CR LF
    EXPECT_EQ(linhas[0].size(), 401);
    EXPECT_EQ(ultimaRemessa(), 42);
    EXPECT_FALSE(stored("ENVIADO_BANCO", "{L4}").isNull());
    // The open window must show the marks without a new search, and with no change left to save.
    TQueryDataSet &l = *tela->Dm()->cdsLanc;
    for (l.First(); !l.Eof(); l.Next())
        EXPECT_FALSE(f(l, "ENVIADO_BANCO").IsNull());
    EXPECT_EQ(l.ChangeCount(), 0);

    // A cancelled save dialog leaves nothing flagged and no file.
    servidor->Executar(QStringLiteral("UPDATE FINANCEIRO SET ENVIADO_BANCO = NULL"));
    // An empty path means that the dialog was cancelled.
    SetEscolherArquivoRemessa([](const QString &, QWidget *) { return QString(); });
    auto outra = pesquisar();
    // The timer is still running and answers Yes to the question, so what stops the export is the
    // missing path.
    outra->ActionGerarRemessa->trigger();
    for (TQueryDataSet &o = *outra->Dm()->cdsLanc; !o.Eof(); o.Next())
        EXPECT_TRUE(f(o, "ENVIADO_BANCO").IsNull());
    EXPECT_EQ(outra->Dm()->cdsLanc->ChangeCount(), 0);
    EXPECT_EQ(ultimaRemessa(), 42);
    // The one file is that of the first export.
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files).size(), 1);
}
