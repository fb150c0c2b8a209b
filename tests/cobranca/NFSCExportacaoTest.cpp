// The month's NFSC export against the real server: the folders and names of a normal and a
// substitution batch, every written line's trailing MD5, the stamps in one apply, the five checks
// with their messages, and a failure midway (stamps refused, a folder that cannot be made)
// leaving no files and no stamps; an invoice issued for a client whose register is complete
// exported whole.

#include "../financeiro/FinanceiroFixture.h"

#include "cobranca/NFSCExportacao.h"
#include "cobranca/NotaFiscalData.h"
#include "cobranca/NotaFiscalForms.h"

#include "comercial/ClienteModulos.h"
#include "financeiro/FinanceiroModulos.h"

#include "data/CamposDataSet.h"
#include "data/QueryDataSet.h"

#include <QAction>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

namespace {

// The digits of the number that carregador passes with punctuation. Folder and file names are
// expected to have this form.
const QString CNPJEmitente = QStringLiteral("98765432000110");

// Splits an exported file into its lines. It reads bytes and turns them into Latin-1 text, so one
// byte is one character and the fixed positions the tests check can be counted directly on the
// string.
QStringList nfsLinhas(const QString &arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // The file must end in CR LF. When it does not, the single text returned has none of the
    // expected widths, so the check on line length fails and shows the reason.
    const QByteArray tudo = f.readAll();
    if (!tudo.endsWith("\r\n"))
        return {QStringLiteral("sem CR LF no fim")};
    QStringList l;
    // The last CR LF is cut off before splitting, or the list would end with an empty line. Each
    // remaining line loses its CR; one without it is kept as it is.
    for (const QByteArray &linha : tudo.chopped(2).split('\n'))
        l << QString::fromLatin1(linha.endsWith('\r') ? linha.chopped(1) : linha);
    return l;
}

} // namespace

// The tests write invoices straight into the database with nota, export them with exportar into a
// temporary folder, and then compare the files under mes and the batch stamps read by lotes. Both
// sides matter in each case, since the export has to leave files and stamps in agreement.
class NFSCExportacaoTest : public FinanceiroFixture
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
        RegistrarParametrosNotaFiscal();
        GetParamManager().SetUserID(servidor->Escalar(QStringLiteral("SELECT MIN(CODIGO) FROM USUARIOS")).toString());
        // The export takes the city's IBGE code from this table and refuses an invoice whose city
        // has none, so the code is filled in for Curitiba, the city that nota gives its invoices.
        servidor->Executar(
            QStringLiteral("UPDATE TBL_CIDADE SET CODIGO_IBGE = '4106902' WHERE CIDADE = 'Curitiba' AND UF = 'PR'"));
        servidor->Executar(
            QStringLiteral("INSERT INTO CLIENTES (CODIGO, CODIGO2, NOMEFANTASIA, RAZAOSOCIAL, CLIENTE, CADASTRADO_EM)"
                           " VALUES ('{CLI}', 1, 'Padaria Sol', 'Padaria Sol Ltda', '1', ?)"),
            {QDateTime::currentDateTime()});
        servidor->Executar(QStringLiteral("INSERT INTO CFOP (CFOP_ID, EMPRESA_ID, NUMERO, DESCRICAO) VALUES"
                                          " ('{CFOP}', ?, 5307, 'Prestação de serviço de comunicação')"),
                           {servidor->Empresa});
        // Each test has its own temporary folder, removed with the fixture. Without a valid one
        // the export would have no base to write to, so the test stops here.
        ASSERT_TRUE(pasta.isValid());
    }
    void TearDown() override
    {
        GetParamManager().SetUserID(QString());
        FinanceiroFixture::TearDown();
    }
    // An invoice of February 2024, printed, with its NFSC number and code, and `itens` items.
    void nota(int n, int itens, int dia = 10, const char *extra = "")
    {
        // The invoice number is 100 + n and the NFSC number is n, so the two cannot be mistaken
        // for each other: for n = 2 the messages must say 102.
        const QString id = QStringLiteral("{NF%1}").arg(n);
        // The total is 100 for each item, 300 for three, and the printing date is filled because
        // the export refuses an invoice not yet printed. The code is n padded on the left with A
        // to 32 characters: for n = 1, 31 letters A and then 1.
        servidor->Executar(
            QStringLiteral("INSERT INTO NF (NF_ID, EMPRESA, NUMERO, SERIE, RAZAOSOCIAL, CNPJ_CPF, ENDERECO,"
                           " ENDERECO_NUMERO, BAIRRO, CEP, CIDADE, UF, FONEFAX, IE_RG, DATAEMISSAO, DATASAIDA,"
                           " VALORTOTAL, ENTRADASAIDA, CLIENTE, CFOP, CFOP_ID, CADASTRADO_EM, CADASTRADO_POR,"
                           " IMPRESSA_GERADA_EM, NFSC_NUMERO, NFSC_MD5, TIPO_CLIENTE_INTEGRACAO)"
                           " VALUES (?, ?, ?, '1', 'Padaria Sol Ltda', '12.345.678/0001-95', 'Rua XV', '100',"
                           " 'Centro', '80020000', 'Curitiba', 'PR', '(041) 3333-4444', 'ISENTO', ?, ?, ?, 'S',"
                           " '{CLI}', '5307', '{CFOP}', ?, 'X', ?, ?, ?, '03')"),
            {id, servidor->Empresa, 100 + n, QDateTime(QDate(2024, 2, dia), QTime()),
             QDateTime(QDate(2024, 2, dia), QTime()), 100 * itens, QDateTime::currentDateTime(),
             QDateTime::currentDateTime(), n, QStringLiteral("%1").arg(n, 32, 10, QChar(u'A'))});
        // Each item is worth 100, so the items add up to the total stored above. The codes join
        // invoice and item, as in {IT1-2}, to keep them unique across invoices.
        for (int i = 1; i <= itens; ++i)
            servidor->Executar(QStringLiteral("INSERT INTO NF_ITENS (CODIGO, NF_ID, ITEM, DESCRICAO, VALOR)"
                                              " VALUES (?, ?, ?, ?, 100)"),
                               {QStringLiteral("{IT%1-%2}").arg(n).arg(i), id, i, QStringLiteral("Spot %1").arg(i)});
        // extra is a piece of a SET clause applied to this invoice alone, after it exists in its
        // normal state. The default empty text changes nothing.
        if (*extra)
            servidor->Executar(QStringLiteral("UPDATE NF SET %1 WHERE NF_ID = ?").arg(QString::fromLatin1(extra)),
                               {id});
    }
    // Prepares an export without running it. The invoices and their items are loaded before the
    // loader is made, so a caller that wants a filter must add it to nf first. The loader gets a
    // pointer to nf, which therefore has to live longer. With substituicao at 0 the batch is a
    // normal one.
    std::unique_ptr<TNFSCLoader> carregador(TNotaFiscalDM &nf, int substituicao = 0)
    {
        nf.cdsNF->Open();
        nf.cdsNF->FetchAllDetails({nf.cdsItens}, false);
        auto l = std::make_unique<TNFSCLoader>(&nf);
        l->UF = QStringLiteral("PR");
        l->CNPJEmitente = QStringLiteral("98.765.432/0001-10");
        l->AliquotaPISPASEP = 0.65;
        l->AliquotaCOFINS = 3;
        l->NumeroLoteSubstituicao = substituicao;
        l->PastaBase = pasta.path();
        return l;
    }
    // Runs the two steps in a row, Executar on the loaded invoices and then Salvar, and gives the
    // error of whichever failed, or an empty text. If Executar raises, Salvar is not reached.
    QString exportar(int substituicao = 0)
    {
        TNotaFiscalDM nf;
        auto l = carregador(nf, substituicao);
        return finMensagem([&] {
            l->Executar();
            l->Salvar();
        });
    }
    // The batch stored on invoices 1 and 2, in that order; one without a batch gives an empty
    // text.
    QStringList lotes()
    {
        QStringList l;
        for (const QString &id : {QStringLiteral("{NF1}"), QStringLiteral("{NF2}")})
            l << servidor->Escalar(QStringLiteral("SELECT NFSC_LOTE FROM NF WHERE NF_ID = ?"), {id}).toString();
        return l;
    }
    // The folder expected for February 2024, the month in which nota dates its invoices: first the
    // company's CNPJ, then year and month.
    QString mes() const { return pasta.path() + QStringLiteral("/NFSC-e/CNPJ 98765432000110/2024-02"); }
    QTemporaryDir pasta;
};

TEST_F(NFSCExportacaoTest, AMonthAndItsSubstitutionGoIntoTheirFoldersAndStampTheInvoices)
{
    nota(1, 3);
    // Dated the 20th and cancelled: a cancelled invoice is still part of the month's batch and
    // must appear in it with its own mark.
    nota(2, 2, 20, "CANCELADA_EM = DATAEMISSAO");
    ASSERT_EQ(exportar(), QString());
    // The names join the state, the CNPJ and a group that ends in 2402, for February 2024. The N01
    // added to it marks the normal batch, and the letter before the dot the kind of file.
    const QString prefixo = QStringLiteral("PR") + CNPJEmitente + QStringLiteral("210012402");
    const QStringList nomes = {prefixo + QStringLiteral("N01D.001"), prefixo + QStringLiteral("N01M.001"),
                               prefixo + QStringLiteral("N01I.001")};
    EXPECT_EQ(QDir(mes()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              QStringList({nomes[0], nomes[2], nomes[1]}));
    // The company's folder must hold the month and nothing else, so no working folder may remain
    // after a successful export.
    EXPECT_EQ(QDir(pasta.path() + QStringLiteral("/NFSC-e/CNPJ 98765432000110"))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("2024-02")});
    const QStringList dados = nfsLinhas(mes() + u'/' + nomes[0]), mestre = nfsLinhas(mes() + u'/' + nomes[1]),
                      itens = nfsLinhas(mes() + u'/' + nomes[2]);
    // One recipient line and one master line for each invoice, and one line for each item: 3 + 2 =
    // 5.
    ASSERT_EQ(dados.size(), 2);
    ASSERT_EQ(mestre.size(), 2);
    ASSERT_EQ(itens.size(), 5);
    // The lines have a fixed width for each kind of file, and the last 32 characters are the MD5,
    // in capital hexadecimal, of what comes before them. In a line of 287 that is the first 255
    // characters. The hash is taken over the Latin-1 bytes, the same encoding the file was read
    // with.
    for (const auto &[linhas, tamanho] : {std::pair{&dados, 287}, {&mestre, 425}, {&itens, 331}})
        for (const QString &l : *linhas) {
            ASSERT_EQ(l.size(), tamanho);
            EXPECT_EQ(l.right(32), QString::fromLatin1(QCryptographicHash::hash(l.left(tamanho - 32).toLatin1(),
                                                                                QCryptographicHash::Md5)
                                                           .toHex()
                                                           .toUpper()));
        }
    // In NFSC number order; the cancelled one is "S"; references 1 and 4; the code from NFSC_MD5.
    EXPECT_EQ(mestre[0].mid(195, 1), QStringLiteral("N"));
    EXPECT_EQ(mestre[1].mid(195, 1), QStringLiteral("S"));
    EXPECT_EQ(mestre[1].mid(200, 9), QStringLiteral("000000004"));
    EXPECT_EQ(mestre[0].mid(103, 32), QStringLiteral("%1").arg(1, 32, 10, QChar(u'A')));
    // Text fields are filled with blanks on the right: the 6 letters of ISENTO take up 14
    // positions.
    EXPECT_EQ(mestre[0].mid(14, 14), QStringLiteral("ISENTO        "));
    EXPECT_EQ(dados[0].mid(243, 7), QStringLiteral("4106902"));
    // The phone was stored as (041) 3333-4444. The punctuation and the leading zero of the area
    // code are dropped, which leaves 10 digits, and 2 blanks complete the field.
    EXPECT_EQ(dados[0].mid(183, 12), QStringLiteral("4133334444  "));
    // The stamp is the three file names in the order D, M, I, and both invoices get the same text,
    // which is how the invoices of one batch are recognised later.
    const QString lote = nomes.join(QStringLiteral("; "));
    EXPECT_EQ(lotes(), QStringList({lote, lote}));
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT COUNT(*) FROM NF WHERE NFSC_GERADA_EM IS NULL")).toInt(), 0);

    // A second normal export of the month is the substitution's: its invoices have a batch.
    EXPECT_EQ(exportar(), QString());
    // The normal export just before raised no error because it covered the same invoices as the
    // first. This one is a substitution: number 7 becomes 07 in the folder, and S07 takes the
    // place of N01 in the names.
    ASSERT_EQ(exportar(7), QString());
    const QString sub = mes() + QStringLiteral("/substituição07");
    EXPECT_EQ(QDir(sub).entryList(QDir::Files).size(), 3);
    EXPECT_TRUE(QFile::exists(sub + u'/' + prefixo + QStringLiteral("S07M.001")));
    // The stamps are replaced, not added to: after the substitution the invoices name the new
    // files alone.
    const QString loteSub = prefixo + QStringLiteral("S07D.001; ") + prefixo + QStringLiteral("S07M.001; ") + prefixo
                            + QStringLiteral("S07I.001");
    EXPECT_EQ(lotes(), QStringList({loteSub, loteSub}));
    // A substitution number can be used once. The second attempt with 7 is refused and the stamps
    // stay as the first one left them.
    EXPECT_EQ(exportar(7), QStringLiteral("O número do lote \"07\" já foi utilizado em outro momento."));
    EXPECT_EQ(lotes(), QStringList({loteSub, loteSub}));
}

TEST_F(NFSCExportacaoTest, AnInvoiceExportedLateIntoAMonthAlreadyExportedLeavesItsBatchWhole)
{
    // The month's normal batch is written; an invoice printed later, exported as normal, would
    // have the same file names and write over the batch.
    nota(1, 3);
    ASSERT_EQ(exportar(), QString());
    const QString prefixo = QStringLiteral("PR") + CNPJEmitente + QStringLiteral("210012402");
    const QString mestre = mes() + u'/' + prefixo + QStringLiteral("N01M.001");
    // Keeps the bytes of the master file for a comparison at the end. A file that cannot be opened
    // gives an empty array, which the assertion below rejects; otherwise two failed reads would
    // count as equal.
    const QByteArray antes = [&] {
        QFile f(mestre);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_FALSE(antes.isEmpty());
    // Dated the 25th of the same month, so as a normal batch it would get the same names as the
    // files already written.
    nota(2, 1, 25);
    {
        TNotaFiscalDM nf;
        // Limits the search to invoices not yet exported, so just the second one is loaded. It
        // must come before carregador, which opens the dataset.
        nf.AdicionarCondicoesSituacaoNaoExportadaParaNFSC();
        auto l = carregador(nf);
        // The export is refused as a whole, where a repeat with the month's same invoices is
        // accepted: here the old batch would lose the first invoice, which is not in the new one.
        EXPECT_EQ(finMensagem([&] {
                      l->Executar();
                      l->Salvar();
                  }),
                  QStringLiteral("O lote normal de 02/2024 já foi exportado na pasta \"%1\". Exportar outro lote "
                                 "normal do mesmo mês apagaria os arquivos desse lote; nada foi gravado.")
                      .arg(QDir::toNativeSeparators(mes())));
    }
    QFile f(mestre);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), antes);
    // Either a null or an empty text counts as no batch, since both mean that the late invoice was
    // not stamped.
    EXPECT_TRUE(
        servidor->Escalar(QStringLiteral("SELECT NFSC_LOTE FROM NF WHERE NF_ID = '{NF2}'")).isNull()
        || servidor->Escalar(QStringLiteral("SELECT NFSC_LOTE FROM NF WHERE NF_ID = '{NF2}'")).toString().isEmpty());
}

TEST_F(NFSCExportacaoTest, TheChecksWithTheirMessages)
{
    // extra is the change made to the second invoice. dia works as a switch: 0 says that extra has
    // a question mark to be filled with a date of the following month, and any other value that it
    // has none.
    struct Caso
    {
        const char *extra;
        int dia;
        const char *mensagem;
    };
    // The first row changes nothing and must export, which shows that the starting state is valid
    // and that each later refusal comes from its own change. In the NFSC_LOTE row one invoice has
    // a batch and the other none, and that mixture is what is refused.
    const Caso casos[] = {
        {"", 1, ""},
        {"DATAEMISSAO = ?", 0,
         "Não é possível exportar o lote de NFSC-e com período de emissão diferente.\n"
         "Faça uma nova pesquisa informando o início e o fim do mesmo mês e ano."},
        {"IMPRESSA_GERADA_EM = NULL", 1, "Nota Fiscal 102 precisa ser impressa ou cancelada antes de exportar."},
        {"NFSC_LOTE = 'outro'", 1,
         "Não é possível substituir o lote de NFSC pois há registros de outros lotes. Faça uma nova pesquisa "
         "informando o nome do lote que deseja retificar e tente novamente."},
        {"NFSC_MD5 = NULL", 1, "Nota Fiscal 102 está sem chave digital, entre em contato com o suporte."},
        {"TIPO_CLIENTE_INTEGRACAO = NULL", 1,
         "Dados incompletos do cliente \"Padaria Sol Ltda\"\nAcesse o cadastro do mesmo e preencha o campo \"Tipo "
         "de Cliente\" na aba cobrança."},
        {"CFOP = 'x'", 1, "Informe o CFOP da Nota Fiscal 102"},
        {"CIDADE = 'Lugar Nenhum'", 1,
         "Dados incompletos do município \"Lugar Nenhum/PR\"\nAcesse o cadastro do mesmo e preencha o campo "
         "\"Código do IBGE\"."},
    };
    // Runs before any invoice exists, so the export has nothing to work on and must say so instead
    // of writing empty files.
    EXPECT_EQ(exportar(), QStringLiteral("Não há registros válidos para gerar lote de nota fiscal de serviço de "
                                         "comunicação."));
    nota(1, 1);
    nota(2, 1);
    for (const Caso &c : casos) {
        // Puts both invoices back into an exportable state before each case: the first row stamps
        // them, and the others would otherwise carry their changes into the next. No invoice is
        // restricted here, so both are reset by the same statement.
        servidor->Executar(QStringLiteral("UPDATE NF SET DATAEMISSAO = ?, IMPRESSA_GERADA_EM = DATASAIDA,"
                                          " NFSC_LOTE = NULL, NFSC_GERADA_EM = NULL, NFSC_MD5 = 'M',"
                                          " TIPO_CLIENTE_INTEGRACAO = '03', CFOP = '5.307', CIDADE = 'Curitiba'"),
                           {QDateTime(QDate(2024, 2, 10), QTime())});
        if (*c.extra)
            servidor->Executar(
                QStringLiteral("UPDATE NF SET %1 WHERE NF_ID = '{NF2}'").arg(QString::fromLatin1(c.extra)),
                c.dia == 0 ? QVariantList{QDateTime(QDate(2024, 3, 1), QTime())} : QVariantList{});
        EXPECT_EQ(exportar(), QString::fromUtf8(c.mensagem)) << c.extra;
        // After a refusal neither invoice may be stamped, not even the first one, which is valid
        // by itself: a batch goes out whole or not at all. The successful row is left out because
        // it does stamp them.
        if (*c.mensagem)
            EXPECT_EQ(
                servidor->Escalar(QStringLiteral("SELECT COUNT(*) FROM NF WHERE NFSC_GERADA_EM IS NOT NULL")).toInt(),
                0)
                << c.extra;
    }
}

TEST_F(NFSCExportacaoTest, AFailureMidwayLeavesNoFilesAndNoStamps)
{
    nota(1, 3);
    nota(2, 2);
    // What must hold after a failure at any point: the month's folder does not exist, and no
    // invoice has either a batch or a generation date.
    const auto nadaGravado = [&](const char *caso) {
        EXPECT_FALSE(QDir(mes()).exists()) << caso;
        EXPECT_EQ(servidor
                      ->Escalar(QStringLiteral("SELECT COUNT(*) FROM NF WHERE NFSC_LOTE IS NOT NULL OR"
                                               " NFSC_GERADA_EM IS NOT NULL"))
                      .toInt(),
                  0)
            << caso;
    };
    {
        // The server refuses the stamps (another user changed an invoice meanwhile).
        TNotaFiscalDM nf;
        auto l = carregador(nf);
        l->Executar();
        // Changed between the two steps: the loader still has number 102 while the row now says
        // 999. The update sent by Salvar no longer matches the row it was read from, and the
        // server refuses it.
        servidor->Executar(QStringLiteral("UPDATE NF SET NUMERO = 999 WHERE NF_ID = '{NF2}'"));
        EXPECT_NE(finMensagem([&] { l->Salvar(); }), QString());
        // The refused stamps must not stay pending in the dataset, or a later save of these
        // invoices would send them again.
        EXPECT_EQ(nf.cdsNF->ChangeCount(), 0);
        nadaGravado("refused");
        // Nothing may be left under the company's folder, hidden entries included, so files
        // prepared for the batch must be gone as well.
        EXPECT_EQ(QDir(pasta.path() + QStringLiteral("/NFSC-e/CNPJ 98765432000110"))
                      .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList());
        // Puts the number back so that the next block begins with the invoices as nota made them.
        servidor->Executar(QStringLiteral("UPDATE NF SET NUMERO = 102 WHERE NF_ID = '{NF2}'"));
    }
    {
        // The company's folder cannot be made.
        QDir(pasta.path() + QStringLiteral("/NFSC-e")).removeRecursively();
        QDir().mkpath(pasta.path() + QStringLiteral("/NFSC-e"));
        // A plain file takes the name the company's folder needs, so the folder cannot be created.
        // It is closed at once because it just has to exist.
        QFile bloqueio(pasta.path() + QStringLiteral("/NFSC-e/CNPJ 98765432000110"));
        ASSERT_TRUE(bloqueio.open(QIODevice::WriteOnly));
        bloqueio.close();
        EXPECT_TRUE(exportar().startsWith(QStringLiteral("Não foi possível criar a pasta")));
        nadaGravado("folder");
    }
}

TEST_F(NFSCExportacaoTest, AnInvoiceIssuedForAClientWithCompleteDataIsExported)
{
    // The client as his register's form leaves him: address, documents, phone and, on the
    // "Cobrança" page, his kind.
    const QString curitiba =
        servidor->Escalar(QStringLiteral("SELECT CODIGO FROM TBL_CIDADE WHERE CIDADE = 'Curitiba' AND UF = 'PR'"))
            .toString()
            .trimmed();
    // The register's kind has the integration code 3 with one digit, while the exported line must
    // show 03, so the export fills it with a zero.
    const QString residencial =
        servidor->Escalar(QStringLiteral("SELECT TIPO_CLIENTE_ID FROM TIPO_CLIENTE WHERE INTEGRACAO = '3'"))
            .toString()
            .trimmed();
    // Both codes come from data the database already has. If either were missing, the update below
    // would leave the client incomplete and the failure would appear much later with a misleading
    // message.
    ASSERT_FALSE(curitiba.isEmpty());
    ASSERT_FALSE(residencial.isEmpty());
    servidor->Executar(QStringLiteral("UPDATE CLIENTES SET CGC_CPF = '12.345.678/0001-95', INSCEST_RG = '123.456.789',"
                                      " CEP = '80020000', ENDERECO = 'Rua XV de Novembro', ENDERECO_NUMERO = '100',"
                                      " BAIRRO = 'Centro', CIDADE = ?, FONE = '(41) 3333-4444', TIPO_CLIENTE_ID = ?"
                                      " WHERE CODIGO = '{CLI}'"),
                       {curitiba, residencial});
    GetParamManager().SetParamValue(QStringLiteral("NFSC"), true);
    // A failed ASSERT returns from the test at once; the guard turns NFSC off on that path too, so
    // the tests that follow do not inherit it.
    const auto semNfsc = qScopeGuard([] { GetParamManager().SetParamValue(QStringLiteral("NFSC"), false); });
    {
        // Builds the invoice through the datasets, as the form does, and not by SQL as nota does,
        // so that the rules that fill and check it take part.
        TNotaFiscalDM nf;
        nf.cdsNF->OpenEmpty();
        nf.cdsItens->OpenEmpty();
        nf.cdsVencimentos->OpenEmpty();
        nf.cdsNF->Append();
        // Choosing the client is what brings his data from the register into the invoice; the test
        // itself never sets name, address, phone or kind.
        CampoDe(*nf.cdsNF, "CLIENTE").SetAsString(QStringLiteral("{CLI}"));
        CampoDe(*nf.cdsNF, "CFOP_ID").SetAsString(QStringLiteral("{CFOP}"));
        CampoDe(*nf.cdsNF, "DATAEMISSAO").SetAsDateTime(TDateTime::fromDate(QDate(2024, 2, 10)));
        // The form shows the kind the files will carry before the save.
        EXPECT_EQ(CampoDe(*nf.cdsNF, "TIPO_CLIENTE_INTEGRACAO").AsString(), QStringLiteral("3"));
        // The key was given by the Append, and it is read here because the items and due dates
        // must point to it before the invoice has been saved.
        const QString id = CampoDe(*nf.cdsNF, "NF_ID").AsString();
        nf.cdsItens->Append();
        CampoDe(*nf.cdsItens, "CODIGO").SetAsString(QStringLiteral("{I1}"));
        CampoDe(*nf.cdsItens, "NF_ID").SetAsString(id);
        CampoDe(*nf.cdsItens, "DESCRICAO").SetAsString(QStringLiteral("Spot de 30 segundos"));
        CampoDe(*nf.cdsItens, "VALOR").SetAsCurrency(TCurrency::parse(QStringLiteral("300")));
        nf.cdsItens->Post();
        // One due date of 300, equal to the one item, so the amounts to be paid agree with the
        // amount invoiced.
        nf.cdsVencimentos->Append();
        CampoDe(*nf.cdsVencimentos, "NF_VENCIMENTO_ID").SetAsString(QStringLiteral("{V1}"));
        CampoDe(*nf.cdsVencimentos, "NF_ID").SetAsString(id);
        CampoDe(*nf.cdsVencimentos, "VALOR").SetAsCurrency(TCurrency::parse(QStringLiteral("300")));
        CampoDe(*nf.cdsVencimentos, "DATA").SetAsDateTime(TDateTime::fromDate(QDate(2024, 3, 10)));
        nf.cdsVencimentos->Post();
        // The header is posted after its items and due dates, so whatever is checked at that
        // moment finds them in place. ApplyUpdates then sends the three together.
        ASSERT_EQ(finMensagem([&] { nf.cdsNF->Post(); }), QString());
        ASSERT_EQ(nf.ApplyUpdates(0), 0);
    }
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT TIPO_CLIENTE_INTEGRACAO FROM NF")).toString(),
              QStringLiteral("3"));
    // Marks the invoice as printed, without which the export refuses it. The NFSC number and code
    // are not written by this test: they must already be there from the save, or the export would
    // fail for lack of the code.
    servidor->Executar(QStringLiteral("UPDATE NF SET IMPRESSA_GERADA_EM = DATASAIDA"));
    ASSERT_EQ(exportar(), QString());
    const QString prefixo = mes() + QStringLiteral("/PR") + CNPJEmitente + QStringLiteral("210012402N01");
    const QStringList mestre = nfsLinhas(prefixo + QStringLiteral("M.001"));
    ASSERT_EQ(mestre.size(), 1);
    // The kind, 03, in the master record; the client's phone and city in the recipient's.
    EXPECT_EQ(mestre[0].mid(222, 2), QStringLiteral("03"));
    const QStringList dados = nfsLinhas(prefixo + QStringLiteral("D.001"));
    ASSERT_EQ(dados.size(), 1);
    EXPECT_EQ(dados[0].mid(243, 7), QStringLiteral("4106902"));
    EXPECT_EQ(nfsLinhas(prefixo + QStringLiteral("I.001")).size(), 1);
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT COUNT(*) FROM NF WHERE NFSC_GERADA_EM IS NOT NULL")).toInt(), 1);

    // One made before the client had a kind: filling the kind in the register is all it takes.
    servidor->Executar(QStringLiteral("UPDATE NF SET TIPO_CLIENTE_INTEGRACAO = NULL, NFSC_LOTE = NULL,"
                                      " NFSC_GERADA_EM = NULL"));
    // The kind is now missing both on the invoice and in the register, so there is nowhere to take
    // it from and the export must ask for it.
    servidor->Executar(QStringLiteral("UPDATE CLIENTES SET TIPO_CLIENTE_ID = NULL WHERE CODIGO = '{CLI}'"));
    EXPECT_EQ(exportar(), QStringLiteral("Dados incompletos do cliente \"Padaria Sol Ltda\"\nAcesse o cadastro do "
                                         "mesmo e preencha o campo \"Tipo de Cliente\" na aba cobrança."));
    // Just the register is filled again; the invoice's own column is still null. The export that
    // follows can succeed only by taking the kind from the client.
    servidor->Executar(QStringLiteral("UPDATE CLIENTES SET TIPO_CLIENTE_ID = ? WHERE CODIGO = '{CLI}'"), {residencial});
    // The files of the first export are still in the month's folder while the stamps were cleared,
    // so a new normal batch would meet them. Removing the folder makes this a first export again.
    QDir(mes()).removeRecursively();
    EXPECT_EQ(exportar(), QString());
}

TEST_F(NFSCExportacaoTest, TheConsultFollowsTheNFSCModeSetElsewhereWithoutARestart)
{
    // Starts with the mode off whatever ran before, so the form is created with the short list of
    // situations.
    GetParamManager().SetParamValue(QStringLiteral("NFSC"), false);
    TFormNotaFiscalCon con;
    QAction *exportar = con.findChild<QAction *>(QStringLiteral("ActionExportarNFSC"));
    ASSERT_TRUE(exportar);
    // Without NFSC the list has 4 entries and with it 6: the situations that concern the export
    // appear together with the export action.
    EXPECT_EQ(con.ComboSituacao->count(), 4);
    EXPECT_FALSE(exportar->isVisible());
    // Another workstation (the company form) turns NFSC on: the next search shows its situations.
    const auto modo = [&](const char *valor) {
        // Writes the parameter by SQL and not through the parameter manager, so this process is
        // not told of the change, as with another workstation. The old row is deleted first so
        // that one value remains for the company.
        servidor->Executar(QStringLiteral("DELETE FROM PARAMETROS WHERE NOME = 'NFSC' AND EMPRESA_ID = ?"),
                           {servidor->Empresa});
        servidor->Executar(QStringLiteral("INSERT INTO PARAMETROS (NOME, EMPRESA_ID, USUARIO_ID, VALOR)"
                                          " VALUES ('NFSC', ?, '', ?)"),
                           {servidor->Empresa, QString::fromLatin1(valor)});
    };
    modo("True");
    con.FiltroPadrao();
    // The search is the moment at which the form reads the mode again; until then it would keep
    // the list it was created with.
    con.Pesquisar();
    EXPECT_EQ(con.ComboSituacao->count(), 6);
    EXPECT_TRUE(exportar->isVisible());
    EXPECT_TRUE(con.Dm()->ModoNFSC());
    {
        // A form created after that search sees the new mode as well, so the fresh value is not
        // confined to the form that searched.
        TFormNotaFiscalCon nova;
        EXPECT_EQ(nova.ComboSituacao->count(), 6);
    }
    // And off again, with the search that had chosen "Exportada" back at "[ Todas ]".
    con.ComboSituacao->setCurrentIndex(TFormNotaFiscalCon::nsExportada);
    modo("False");
    con.Pesquisar();
    EXPECT_EQ(con.ComboSituacao->count(), 4);
    EXPECT_FALSE(exportar->isVisible());
    // "Exportada" is no longer in the list, so the choice has to return to the entry for all
    // situations; otherwise the search would go on filtering by something the user can't see.
    EXPECT_EQ(con.SituacaoPesquisa(), TFormNotaFiscalCon::nsTodas);
}
