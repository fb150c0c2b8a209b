// The NFCom send of an invoice against the real server and a fake authority on loopback (TLS,
// client certificates of a test CA): printing an NFCom invoice sends it and stores the key,
// protocol, receipt time, signed document and QR code; an authorised invoice is never sent again
// nor changed; a refusal is stored with the authority's reason and the next print sends again;
// a time-out leaves it unsent, and the next print asks for the key before sending.

#include "../financeiro/FinanceiroFixture.h"
#include "../nfcom/FakeSefaz.h"
#include "../nfcom/NFComTestUtil.h"

#include "cobranca/NFComEmissao.h"
#include "cobranca/NotaFiscalData.h"
#include "cobranca/NotaFiscalEmissor.h"

#include "comercial/ClienteModulos.h"
#include "financeiro/FinanceiroModulos.h"

#include "nfcom/NFComAssinatura.h"

#include "core/DmEmpresa.h"
#include "core/ParamManager.h"
#include "data/QueryDataSet.h"

#include <QDir>
#include <QScopeGuard>
#include <QTemporaryFile>

// Each row gives a document and an IE with the indicator or the message expected. An empty message
// marks a valid row, and the indicator is compared just for those, so the zero in the error rows
// is a filler that no check reads.
TEST(NFComHelperTest, IndicadorDaIEDoDestinatario)
{
    // The document without punctuation has 13 digits, neither the 11 of a CPF nor the 14 of a
    // CNPJ, so it fails on its type. The two rows after it have the right length but a last check
    // digit moved by one (61 to 62, 25 to 26), so they get the message of their own kind.
    const struct
    {
        const char *documento, *ie;
        int indicador;
        const char *erro;
    } casos[] = {
        {"529.982.247-25", "123456", 9, ""}, // a CPF: non-contributor whatever IE holds
        {"11.444.777/0001-61", "isento", 2, ""}, // exempt
        {"11.444.777/0001-61", " ", 9, ""}, // no IE: non-contributor
        {"11.444.777/0001-61", "1234567890", 1, ""}, // contributor
        {"1144477700016", "1", 0, "Tipo documento inválido"},
        {"11.444.777/0001-62", "1", 0, "CNPJ Inválido."},
        {"529.982.247-26", "", 0, "CPF inválido."},
    };
    for (const auto &c : casos) {
        int indicador = 0;
        // The result is assigned inside the lambda because an invalid document raises: finMensagem
        // turns the exception into text, and indicador then keeps its 0.
        const QString erro = finMensagem([&] {
            indicador =
                TNFComHelper::ObterIndicadorIEDestinatario(QString::fromUtf8(c.documento), QString::fromUtf8(c.ie));
        });
        EXPECT_EQ(erro, QString::fromUtf8(c.erro)) << c.documento;
        if (erro.isEmpty())
            EXPECT_EQ(indicador, c.indicador) << c.documento << " " << c.ie;
    }
    // A document of blanks fails an assertion instead of giving one of the messages in the table,
    // so the test asks for the exception type.
    EXPECT_THROW(TNFComHelper::ObterIndicadorIEDestinatario(QStringLiteral("  "), QString()), EAssertionFailed);
    // The two conversions run in opposite directions: the authority's 150 becomes 3, and 1 becomes
    // the authority's 101. A code outside the mapping, such as 539, raises instead of falling back
    // to some default.
    EXPECT_EQ(TNFComHelper::IntegerToStatusRetorno(150), 3);
    EXPECT_EQ(TNFComHelper::StatusRetornoToInteger(1), 101);
    EXPECT_EQ(finMensagem([] { TNFComHelper::IntegerToStatusRetorno(539); }),
              QStringLiteral("Código status retorno inválido"));
}

// Each test begins with one saved, unsent invoice of 1000.00, built in SetUp from a seeded
// contract. Tests act through imprimir or cancelar, which open a data module of their own, and
// read the outcome back from the database with nfCampo. The certificates and the fake authority
// live for the whole suite, so its counters keep growing from test to test and are compared with a
// value taken beforehand.
class NFComEmissaoTest : public FinanceiroFixture
{
protected:
    // The fake authority is built from the certificate data, so the certificates have to be
    // created first.
    static void SetUpTestSuite()
    {
        FinanceiroFixture::SetUpTestSuite();
        RegistrarCadastrosClientes();
        RegistrarModulosFinanceiro();
        certificados = new NFComTeste::TCertificados();
        sefaz = new TFakeSefaz(certificados->servidorPem, certificados->servidorKey, certificados->caPem);
    }
    // Deleted in the reverse order of creation, so that the fake authority goes before the
    // certificates it was built from.
    static void TearDownTestSuite()
    {
        delete sefaz;
        delete certificados;
    }
    void SetUp() override
    {
        FinanceiroFixture::SetUp();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test tries to send
        // with certificates that could not be made. TearDown still runs.
        ASSERT_TRUE(certificados->ok);
        RegistrarEnvioNFCom();
        TParamManager &p = GetParamManager();
        // Takes the lowest user code in the database, so the test does not depend on a fixed one.
        p.SetUserID(servidor->Escalar(QStringLiteral("SELECT MIN(CODIGO) FROM USUARIOS")).toString());
        // This IBGE code must come out as cMunFG in the signed document, and the access key is
        // expected to begin with the same 41. The city is inserted before the people because their
        // rows name {CID}.
        servidor->Executar(QStringLiteral("INSERT INTO TBL_CIDADE (CODIGO, CIDADE, UF, PAIS, CODIGO_IBGE) VALUES"
                                          " ('{CID}', 'Vila do Teste NF', 'PR', 'Brasil', '4106902')"));
        // The documents and IEs matter to later checks: the client is a CNPJ with an IE, which
        // must give indIEDest 1 and IE 9012345678 in the document. The seller has a CPF and the
        // agency no IE.
        pessoa("{CLI}", 1, "Padaria Sol Ltda", "11.444.777/0001-61", "9012345678");
        pessoa("{AGE}", 2, "Agência Norte Ltda", "11.222.333/0001-81", "");
        pessoa("{EMP}", 3, "Rádio Central Ltda", "11.222.333/0001-81", "9087654321");
        pessoa("{VEN}", 4, "Vendedor", "529.982.247-25", "");
        servidor->Executar(QStringLiteral("INSERT INTO CONTATOS (CODIGO, PESSOA_ID) VALUES ('{CTT}', '{VEN}')"));
        // Ties the company to the register {EMP}, whose CNPJ 11.222.333/0001-81 is the one the
        // tests look for inside the access key.
        servidor->Executar(QStringLiteral("UPDATE EMPRESAS SET PESSOA_ID = '{EMP}' WHERE CODIGO = ?"),
                           {servidor->Empresa});
        servidor->Executar(QStringLiteral("INSERT INTO CFOP (CFOP_ID, EMPRESA_ID, NUMERO, DESCRICAO) VALUES"
                                          " ('{CFOP}', ?, 5307, 'Prestação de serviço de comunicação')"),
                           {servidor->Empresa});
        // The number 2026/015 has to reach the document as nContrato. The contract names the
        // client, the agency and the seller's contact, so those rows are inserted earlier.
        servidor->Executar(
            QStringLiteral("INSERT INTO CONTRATOS (ID, NUMERO, PI, CLIENTE, AGENCIA, VENDEDOR, DATA, DATAI, DATAF,"
                           " EMPRESA, CADASTRADO_EM, DESCRICAO) VALUES ('{CON}', '2026/015', 'PI-77', '{CLI}',"
                           " '{AGE}', '{CTT}', ?, ?, ?, ?, ?, 'Campanha de inverno')"),
            {QDateTime(QDate(2026, 6, 1), QTime()), QDateTime(QDate(2026, 6, 1), QTime()),
             QDateTime(QDate(2026, 6, 30), QTime()), servidor->Empresa, QDateTime::currentDateTime()});
        // The gross value is 1000 and the net 850: the 150 between them is the agency's share. The
        // document is later expected to carry 1000.00 as its values and the 150,00 just as text in
        // infAdProd.
        servidor->Executar(
            QStringLiteral(
                "INSERT INTO FINANCEIRO (CODIGO, NUMERO, EMISSAO, VENCIMENTO, EMPRESA, VALOR, VALORFINAL,"
                " VALORBRUTO, DESCONTO, ACRESCIMO, MOVIMENTO, DESCRICAO, EXCLUIDO, CLIENTE, CONTRATO, FATURAR)"
                " VALUES ('{L1}', 1, ?, ?, ?, 850, 850, 1000, 0, 0, 'C', 'Parcela 1', '0', '{CLI}', '{CON}', '1')"),
            {QDateTime(QDate(2026, 6, 1), QTime()), QDateTime(QDate(2026, 6, 10), QTime()), servidor->Empresa});
        // The certificate parameter is a path, so the bytes must be in a real file. The flush
        // matters because the file stays open as a member while the code under test reads it by
        // name; without it part of the content could still be in the buffer.
        pfx.setFileTemplate(QDir::tempPath() + QStringLiteral("/empresaXXXXXX.pfx"));
        ASSERT_TRUE(pfx.open());
        pfx.write(certificados->pfx);
        pfx.flush();
        // These values decide what the document must contain: a base of 100% and a rate of 18 give
        // 180.00 of ICMS on 1000.00, and the environment H must appear as tpAmb=2 in the QR code.
        // The time-out of 3000 ms is the normal one, which two tests lower to 300.
        const std::pair<const char *, QVariant> valores[] = {
            {"NF_CFOP", QStringLiteral("{CFOP}")},
            {"DESCRICAO_NF", QString()},
            {"NF_DescontoAgencia", QStringLiteral("Desconto da Agência")},
            {"QuantidadeDuplicatas", 0},
            {"NFCOM", true},
            {"NFCOM_AMBIENTE", QStringLiteral("H")},
            {"NFCOM_TIPO_EMISSAO", QStringLiteral("N")},
            {"IMPOSTOS_ICMS_CST", QStringLiteral("00")},
            {"IMPOSTOS_ALIQUOTA_ICMS", 18.0},
            {"IMPOSTOS_BASE_ICMS", 100.0},
            {"NFCOM_CERTIFICADO_ARQUIVO", pfx.fileName()},
            {"NFCOM_CERTIFICADO_SENHA", QString::fromUtf8(certificados->senha)},
            {"NFCOM_TIMEOUT", 3000},
            {"NFCOM_CA_ARQUIVO", certificados->caPem},
        };
        // The values are stored before the invoice is built further down, so the issuing code
        // already runs with NFCom turned on.
        for (const auto &[nome, valor] : valores)
            p.SetParamValue(QString::fromLatin1(nome), valor);
        // Every address the connection asks for is replaced by the fake's URL, so the send stays
        // on loopback. The inner function is called long after SetUp has returned, which is why it
        // captures a copy of the pointer and not a reference to the local variable.
        TFakeSefaz *s = sefaz;
        TNFComLoader::SetAjusteConexao(
            [s](TNFComConexao &c) { c.endereco = [s](const QString &v) { return s->Url(v); }; });
        // Printing and the message box are replaced by recorders, so the tests can check whether
        // each happened and how often. Both capture this, so they must be removed before the
        // fixture object is destroyed.
        TNotaFiscalDM::SetImpressao([this](TNotaFiscalDM &, bool todas) { impressoes << todas; });
        TNotaFiscalDM::SetAviso([this](const QString &t) { avisos << t; });
        // The fake is shared by the suite and an earlier test may have left it refusing or silent,
        // so the mode is set again for each test. The count of receptions is not reset, so it is
        // saved as the starting point.
        sefaz->modo = TFakeSefaz::TModo::Autorizar;
        recepcoes = sefaz->recepcoes;
        LiberarDmEmpresa();
        // The invoice of the contract, saved: 1000.00 of airtime less the agency's 150.00.
        TNotaFiscalDM nf;
        TNotaFiscalEmissor().Executar(QStringLiteral("{CON}"), &nf);
        nf.cdsNF->Post();
        // Post just keeps the record in the dataset; ApplyUpdates sends it to the server and
        // returns the number of errors. Anything but 0 means there is no invoice to print, so the
        // test stops here with the server's message.
        ASSERT_EQ(nf.ApplyUpdates(0), 0) << nf.cdsNF->ReconcileMessage.toStdString();
    }
    void TearDown() override
    {
        // The recorders hold a pointer to this fixture and the hooks outlive it, so they are
        // cleared first. The parameter manager outlives it too: NFCom mode is turned off and the
        // user emptied so that tests of other suites do not inherit them.
        TNFComLoader::SetAjusteConexao({});
        TNotaFiscalDM::SetImpressao({});
        TNotaFiscalDM::SetAviso({});
        GetParamManager().SetParamValue(QStringLiteral("NFCOM"), false);
        GetParamManager().SetUserID(QString());
        LiberarDmEmpresa();
        FinanceiroFixture::TearDown();
    }
    // Inserts one register, using the same text for the trade name and the legal name. The address
    // is the same for all of them; 'Rua XV' is the street a later test expects to find unchanged
    // on the invoice. An empty ie stands for a register without an IE.
    void pessoa(const char *codigo, int numero, const char *nome, const char *cnpj, const char *ie)
    {
        servidor->Executar(
            QStringLiteral("INSERT INTO CLIENTES (CODIGO, CODIGO2, NOMEFANTASIA, RAZAOSOCIAL, CLIENTE, CADASTRADO_EM,"
                           " ENDERECO, ENDERECO_NUMERO, BAIRRO, CIDADE, CEP, CGC_CPF, INSCEST_RG, FONE, EMAIL)"
                           " VALUES (?, ?, ?, ?, '1', ?, 'Rua XV', '100', 'Centro', '{CID}', '80020000',"
                           " ?, ?, '(41) 3333-4444', 'nf@sol.example')"),
            {QString::fromLatin1(codigo), numero, QString::fromUtf8(nome), QString::fromUtf8(nome),
             QDateTime::currentDateTime(), QString::fromLatin1(cnpj), QString::fromLatin1(ie)});
    }
    // Prints the saved invoice as the edit form does; the error's text, empty when none.
    QString imprimir()
    {
        // A new data module for each print reads the invoice again from the server, so the second
        // print sees the status, key and protocol the first one stored and not values left in
        // memory.
        TNotaFiscalDM nf;
        nf.cdsNF->Open();
        nf.cdsNF->FetchDetails();
        const QString erro = finMensagem([&] { nf.ImprimirNF(); });
        // The text also goes to stderr, so a test that compares just the start of the message, or
        // expects none, still shows the full error in its log.
        if (!erro.isEmpty())
            std::fprintf(stderr, "ImprimirNF: %s\n", qPrintable(erro));
        return erro;
    }
    QVariant nfCampo(const char *campo)
    {
        // There is no WHERE clause: this relies on the test having exactly one invoice. The column
        // name is put into the text because SQL does not take a column as a bound parameter.
        return servidor->Escalar(QStringLiteral("SELECT %1 FROM NF").arg(QString::fromLatin1(campo)));
    }

    static NFComTeste::TCertificados *certificados;
    static TFakeSefaz *sefaz;
    // A member and not a local of SetUp, because QTemporaryFile deletes its file when destroyed
    // and the certificate is read during the test body.
    QTemporaryFile pfx;
    QList<bool> impressoes;
    QStringList avisos;
    // The fake's count of receptions at the end of SetUp; tests expect this value plus the sends
    // they cause.
    int recepcoes = 0;
};

NFComTeste::TCertificados *NFComEmissaoTest::certificados = nullptr;
TFakeSefaz *NFComEmissaoTest::sefaz = nullptr;

TEST_F(NFComEmissaoTest, PrintingSendsItAndStoresTheAuthorisationOnce)
{
    EXPECT_EQ(imprimir(), QString());
    EXPECT_EQ(sefaz->recepcoes, recepcoes + 1);
    EXPECT_EQ(sefaz->Erros(), QStringList());
    EXPECT_EQ(impressoes, QList<bool>{false});
    EXPECT_EQ(avisos, QStringList{QStringLiteral("Nota fiscal enviada com sucesso")});
    const QString chave = nfCampo("NFCOM_CHAVE").toString();
    EXPECT_EQ(chave.size(), 44);
    // Positions count from zero in the 44 digits: 0 and 1 hold the state (41), 6 to 19 the
    // issuer's CNPJ without punctuation, and 20 and 21 the model, 62.
    EXPECT_TRUE(chave.startsWith(QStringLiteral("41")) && chave.mid(6, 14) == QStringLiteral("11222333000181"))
        << chave.toStdString();
    EXPECT_EQ(chave.mid(20, 2), QStringLiteral("62"));
    // The last digit is calculated from the 43 before it, so a key put together with a wrong field
    // order or length would be caught here as well.
    EXPECT_EQ(TNFComChave::DigitoVerificador(chave.left(43)), chave.right(1).toInt());
    EXPECT_EQ(nfCampo("NFCOM_PROTOCOLO").toString().trimmed(), QStringLiteral("3432600000012345"));
    EXPECT_EQ(nfCampo("NFCOM_STATUS_CODIGO").toInt(), 100);
    EXPECT_EQ(nfCampo("NFCOM_STATUS_DESCRICAO").toString(), QStringLiteral("Autorizado o uso da NFCom"));
    EXPECT_EQ(nfCampo("NFCOM_AMBIENTE").toString(), QStringLiteral("H"));
    EXPECT_TRUE(nfCampo("NFCOM_DATA_AUTORIZACAO").toDateTime().isValid());
    EXPECT_EQ(nfCampo("NFCOM_QRCODE").toString(),
              QStringLiteral("http://dfe-portal.svrs.rs.gov.br/NFCom/QRCode?chNFCom=") + chave
                  + QStringLiteral("&tpAmb=2"));
    // The document as signed: valid, with the Part's values.
    const QByteArray xml = nfCampo("NFCOM_XML").toString().toUtf8();
    EXPECT_EQ(TNFComSchema::Validar(xml), QStringList());
    // Worked from 1000.00: ICMS at 18% is 180.00, PIS at 0.65% is 6.50 and COFINS at 3% is 30.00.
    // The totals stay at the gross value, with the agency's 150,00 as text. "Agencia" has lost the
    // accent the parameter has, since the text is reduced to plain letters for the document.
    for (const char *trecho :
         {"<vItem>1000.00</vItem>", "<vProd>1000.00</vProd>", "<infAdProd>Desconto da Agencia: R$ 150,00</infAdProd>",
          "<ICMS00><CST>00</CST><vBC>1000.00</vBC><pICMS>18.00</pICMS><vICMS>180.00</vICMS></ICMS00>",
          "<pPIS>0.65</pPIS><vPIS>6.50</vPIS>", "<pCOFINS>3.00</pCOFINS><vCOFINS>30.00</vCOFINS>",
          "<indIEDest>1</indIEDest><IE>9012345678</IE>", "<nContrato>2026/015</nContrato>", "<vNF>1000.00</vNF>",
          "<cMunFG>4106902</cMunFG>"})
        EXPECT_TRUE(xml.contains(trecho)) << trecho;
    // The fake received the same document that was stored, less the XML declaration: the
    // comparison starts two characters after the position of "?>", just past it. A difference
    // would mean that the stored copy is not the one the authority signed off.
    EXPECT_EQ(sefaz->Documentos().last().toUtf8(), xml.mid(xml.indexOf("?>") + 2).trimmed());

    // Printed again: not sent again, no success box, still printed.
    EXPECT_EQ(imprimir(), QString());
    // The reception count has not moved and there is still one message, while the print recorder
    // has two entries: an authorised invoice skips the send but not the printing.
    EXPECT_EQ(sefaz->recepcoes, recepcoes + 1);
    EXPECT_EQ(avisos.size(), 1);
    EXPECT_EQ(impressoes.size(), 2);

    // The authorised invoice is not changed any more: the server refuses it.
    TNotaFiscalDM nf;
    nf.cdsNF->Open();
    nf.cdsNF->FetchDetails();
    nf.cdsNF->Edit();
    f(*nf.cdsNF, "ENDERECO").SetAsString(QStringLiteral("Outra rua"));
    nf.cdsNF->Post();
    // The edit and the Post are accepted locally; the refusal comes from ApplyUpdates, so the rule
    // holds whatever client makes the change.
    EXPECT_EQ(finMensagem([&] { nf.cdsNF->ApplyUpdates(0); }),
              QStringLiteral("Uma nota fiscal autorizada como NFCom não pode ser alterada."));
    // Drops the refused change from the dataset; the next line then reads the street from the
    // database to show that nothing was written.
    nf.cdsNF->CancelUpdates();
    EXPECT_EQ(nfCampo("ENDERECO").toString(), QStringLiteral("Rua XV"));
}

TEST_F(NFComEmissaoTest, ARefusalIsStoredWithItsReasonAndTheNextPrintSendsAgain)
{
    sefaz->modo = TFakeSefaz::TModo::Recusar;
    EXPECT_EQ(imprimir(), QStringLiteral("NFCom não autorizada: 539 - Rejeição: Duplicidade de NFCom, com diferença "
                                         "na Chave de Acesso"));
    // A refused invoice must not reach the printer, and the success message must not appear.
    EXPECT_TRUE(impressoes.isEmpty());
    EXPECT_TRUE(avisos.isEmpty());
    EXPECT_EQ(nfCampo("NFCOM_STATUS_CODIGO").toInt(), 539);
    EXPECT_TRUE(nfCampo("NFCOM_STATUS_DESCRICAO").toString().startsWith(QStringLiteral("Rejeição")));
    // A refused invoice has a status and a key but no protocol, which is how its state differs
    // from that of an authorised one.
    EXPECT_TRUE(nfCampo("NFCOM_PROTOCOLO").toString().trimmed().isEmpty());
    EXPECT_EQ(nfCampo("NFCOM_CHAVE").toString().size(), 44);

    sefaz->modo = TFakeSefaz::TModo::Autorizar;
    EXPECT_EQ(imprimir(), QString());
    // Two receptions, the refused one and the authorised one: a stored refusal does not block a
    // new send, unlike a stored authorisation.
    EXPECT_EQ(sefaz->recepcoes, recepcoes + 2);
    EXPECT_EQ(nfCampo("NFCOM_STATUS_CODIGO").toInt(), 100);
    EXPECT_EQ(impressoes.size(), 1);
}

TEST_F(NFComEmissaoTest, ATimeOutLeavesItUnsentAndTheNextPrintAsksForTheKeyFirst)
{
    sefaz->modo = TFakeSefaz::TModo::Calar;
    // The fake stays silent for 1500 ms and the client gives up after 300, so the request has
    // arrived but its answer is lost to the client.
    sefaz->silencioMs = 1500;
    GetParamManager().SetParamValue(QStringLiteral("NFCOM_TIMEOUT"), 300);
    const QString erro = imprimir();
    EXPECT_TRUE(erro.startsWith(QStringLiteral("A NFCom não foi enviada: A SEFAZ não respondeu em 300 ms")))
        << erro.toStdString();
    EXPECT_TRUE(impressoes.isEmpty());
    EXPECT_TRUE(nfCampo("NFCOM_PROTOCOLO").toString().trimmed().isEmpty());
    // No answer means no status: the column reads as 0, not as a refusal code. The key checked
    // below is stored all the same, and it is what lets the next print ask about this very
    // document.
    EXPECT_EQ(nfCampo("NFCOM_STATUS_CODIGO").toInt(), 0);
    const QString chave = nfCampo("NFCOM_CHAVE").toString();
    EXPECT_EQ(chave.size(), 44);

    // The authority did get it (the fake authorised it after its silence): the next print finds
    // the authorisation by key and sends nothing.
    std::this_thread::sleep_for(std::chrono::milliseconds(1400));
    // By now about 1700 ms have passed since the request (300 of time-out and 1400 of sleep), more
    // than the 1500 of silence, so the fake has finished with the first request. The normal
    // time-out is put back too, or the query could expire in its turn.
    sefaz->modo = TFakeSefaz::TModo::Autorizar;
    GetParamManager().SetParamValue(QStringLiteral("NFCOM_TIMEOUT"), 3000);
    const int consultas = sefaz->consultas;
    EXPECT_EQ(imprimir(), QString());
    EXPECT_EQ(sefaz->consultas, consultas + 1);
    // The one reception is the send that timed out. A second one would mean the invoice was sent
    // twice; the unchanged key below shows that no new document was made either.
    EXPECT_EQ(sefaz->recepcoes, recepcoes + 1);
    EXPECT_EQ(nfCampo("NFCOM_CHAVE").toString(), chave);
    EXPECT_EQ(nfCampo("NFCOM_PROTOCOLO").toString().trimmed(), QStringLiteral("3432600000012345"));
    EXPECT_EQ(impressoes.size(), 1);
}

TEST_F(NFComEmissaoTest, WithoutCertificateOrWithAWrongPasswordNothingIsSent)
{
    // The file is good and the password wrong, so the failure comes while the XML is being built.
    // With the path emptied next, a different message tells the user to choose a certificate, and
    // in neither case does the authority receive anything.
    GetParamManager().SetParamValue(QStringLiteral("NFCOM_CERTIFICADO_SENHA"), QStringLiteral("errada"));
    EXPECT_TRUE(imprimir().startsWith(QStringLiteral("Erro ao montar o XML: Não foi possível ler o certificado")));
    GetParamManager().SetParamValue(QStringLiteral("NFCOM_CERTIFICADO_ARQUIVO"), QString());
    EXPECT_EQ(imprimir(), QStringLiteral("Selecione o certificado digital da empresa (Empresas, Faturamento) antes "
                                         "de enviar a NFCom."));
    EXPECT_EQ(sefaz->recepcoes, recepcoes);
    EXPECT_TRUE(impressoes.isEmpty());
}

// The consult's cancellation of the saved invoice; the error's text, empty when none.
static QString cancelar(const QString &justificativa)
{
    // Opens the invoice afresh, so each attempt starts from what the server has stored and not
    // from what an earlier attempt left in memory.
    TNotaFiscalDM nf;
    nf.cdsNF->Open();
    return finMensagem([&] { nf.CancelarNF(justificativa); });
}

TEST_F(NFComEmissaoTest, AnAuthorisedNFComIsCancelledOnlyOnceTheAuthorityRegistersIt)
{
    ASSERT_EQ(imprimir(), QString());
    const QString chave = nfCampo("NFCOM_CHAVE").toString();
    const int eventos = sefaz->eventos;
    // After a failed attempt the invoice must have no cancellation date and no event protocol, and
    // the one financial entry must still be tied to it. The step's name is printed so a failure
    // shows which attempt broke the rule.
    const auto naoCancelada = [&](const char *passo) {
        EXPECT_TRUE(nfCampo("CANCELADA_EM").isNull()) << passo;
        EXPECT_TRUE(nfCampo("NFCOM_CANCELAMENTO_PROTOCOLO").isNull()) << passo;
        EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT COUNT(*) FROM FINANCEIRO WHERE NF_ID IS NOT NULL")).toInt(),
                  1)
            << passo;
    };

    // A reason the authority would refuse is not sent.
    EXPECT_EQ(cancelar(QStringLiteral("  desistiu  ")),
              QStringLiteral("Informe a justificativa do cancelamento da NFCom, de 15 a 255 caracteres."));
    // The reason has 12 characters with its blanks and 8 without, under the minimum of 15 either
    // way, so it is rejected before any event goes out.
    EXPECT_EQ(sefaz->eventos, eventos);
    naoCancelada("justificativa curta");

    // Refused: the invoice stays authorised and invoiced, the reason reaches the user.
    sefaz->modo = TFakeSefaz::TModo::Recusar;
    EXPECT_EQ(cancelar(QStringLiteral("Cliente desistiu da veiculação")),
              QStringLiteral("Cancelamento da NFCom não homologado: 220 - Rejeição: Prazo de cancelamento superior ao "
                             "previsto na Legislação"));
    naoCancelada("recusado");

    // Registered: cancelled, with the event's protocol, time and document kept.
    sefaz->modo = TFakeSefaz::TModo::Autorizar;
    EXPECT_EQ(cancelar(QStringLiteral("Cliente desistiu da veiculação")), QString());
    // Two events since the start: the refused one and the registered one. The short reason added
    // none.
    EXPECT_EQ(sefaz->eventos, eventos + 2);
    EXPECT_EQ(sefaz->Erros(), QStringList());
    EXPECT_FALSE(nfCampo("CANCELADA_EM").isNull());
    EXPECT_EQ(nfCampo("NFCOM_CANCELAMENTO_PROTOCOLO").toString().trimmed(), TFakeSefaz::ProtocoloCancelamento());
    // The expected time is given with an offset of zero from UTC. QDateTime compares instants, so
    // the check does not depend on the time zone of the machine.
    EXPECT_EQ(nfCampo("NFCOM_CANCELAMENTO_DATA").toDateTime(),
              QDateTime(QDate(2026, 12, 11), QTime(12, 15), QTimeZone(0)));
    const QByteArray processo = nfCampo("NFCOM_CANCELAMENTO_XML").toString().toUtf8();
    EXPECT_EQ(TNFComSchema::Validar(processo, QStringLiteral("procEventoNFCom_v1.00.xsd")), QStringList());
    // The nProt here is the protocol of the authorisation being cancelled, not that of the
    // cancellation. The reason has lost its accents, "veiculação" becoming "veiculacao", as the
    // agency text did in the invoice.
    for (const QByteArray trecho :
         {"<chNFCom>" + chave.toLatin1() + "</chNFCom>", QByteArray("<nProt>3432600000012345</nProt>"),
          QByteArray("<xJust>Cliente desistiu da veiculacao</xJust>"), QByteArray("<tpEvento>110111</tpEvento>"),
          QByteArray("<Signature")})
        EXPECT_TRUE(processo.contains(trecho)) << trecho.constData();
    // The cancellation releases the financial entry: it no longer points to the invoice.
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT COUNT(*) FROM FINANCEIRO WHERE NF_ID IS NOT NULL")).toInt(), 0);
    // Cancelled once: nothing more is sent.
    EXPECT_EQ(cancelar(QStringLiteral("Cliente desistiu da veiculação")), QString());
    EXPECT_EQ(sefaz->eventos, eventos + 2);
}

TEST_F(NFComEmissaoTest, AnUnansweredCancellationIsFoundByTheStatusQueryOnTheNextTry)
{
    ASSERT_EQ(imprimir(), QString());
    // Same setting as the lost send: 1500 ms of silence against a time-out of 300, so the event
    // arrives but the client never sees its registration.
    sefaz->modo = TFakeSefaz::TModo::Calar;
    sefaz->silencioMs = 1500;
    GetParamManager().SetParamValue(QStringLiteral("NFCOM_TIMEOUT"), 300);
    const QString erro = cancelar(QStringLiteral("Cliente desistiu da veiculação"));
    EXPECT_TRUE(erro.startsWith(QStringLiteral("A NFCom não foi cancelada: A SEFAZ não respondeu em 300 ms")))
        << erro.toStdString();
    EXPECT_TRUE(nfCampo("CANCELADA_EM").isNull());

    // The authority did register it: the next try is a duplicate, and the status query gives the
    // registration that was lost.
    std::this_thread::sleep_for(std::chrono::milliseconds(1400));
    sefaz->modo = TFakeSefaz::TModo::Autorizar;
    GetParamManager().SetParamValue(QStringLiteral("NFCOM_TIMEOUT"), 3000);
    const int consultas = sefaz->consultas;
    EXPECT_EQ(cancelar(QStringLiteral("Cliente desistiu da veiculação")), QString());
    // One status query is made, and the user gets no error although the event was already
    // registered. The protocol and the document stored below come from that query, and the
    // document must still be valid against the event's schema.
    EXPECT_EQ(sefaz->consultas, consultas + 1);
    EXPECT_FALSE(nfCampo("CANCELADA_EM").isNull());
    EXPECT_EQ(nfCampo("NFCOM_CANCELAMENTO_PROTOCOLO").toString().trimmed(), TFakeSefaz::ProtocoloCancelamento());
    EXPECT_EQ(TNFComSchema::Validar(nfCampo("NFCOM_CANCELAMENTO_XML").toString().toUtf8(),
                                    QStringLiteral("procEventoNFCom_v1.00.xsd")),
              QStringList());
}

TEST_F(NFComEmissaoTest, TheServerCancelsAnAuthorisedNFComOnlyWithTheAuthoritysRegistration)
{
    ASSERT_EQ(imprimir(), QString());
    const QString chave = nfCampo("NFCOM_CHAVE").toString();
    // A reduced registration with places for the status and the key; the protocol is fixed, so a
    // case can make the stored column disagree with it.
    const QString registro = QStringLiteral(
        "<procEventoNFCom xmlns=\"http://www.portalfiscal.inf.br/nfcom\" versao=\"1.00\"><retEventoNFCom "
        "versao=\"1.00\"><infEvento><cStat>%1</cStat><chNFCom>%2</chNFCom><tpEvento>110111</tpEvento>"
        "<nProt>3432600000098765</nProt></infEvento></retEventoNFCom></procEventoNFCom>");
    const QString recusa = QStringLiteral("Uma NFCom autorizada só é cancelada depois que a SEFAZ homologa o seu "
                                          "cancelamento.");
    // A client that skips the authority, or stores an answer of another key or a refusal.
    const struct
    {
        QString xml, protocolo, erro;
    } casos[] = {
        {QString(), QString(), recusa},
        {registro.arg(QStringLiteral("135"), QString(44, u'1')), QStringLiteral("3432600000098765"), recusa},
        {registro.arg(QStringLiteral("220"), chave), QStringLiteral("3432600000098765"), recusa},
        {registro.arg(QStringLiteral("135"), chave), QStringLiteral("3432600000098766"), recusa},
    };
    for (const auto &c : casos) {
        // Takes the place of the step that talks to the authority, so the server's own check is
        // what decides. Returning without touching the fields acts as a client that skipped the
        // authority.
        TNotaFiscalDM::SetCancelamentoNFCom([&c](TNotaFiscalDM &nf, const QString &) {
            if (c.xml.isEmpty())
                return;
            f(*nf.cdsNF, "NFCOM_CANCELAMENTO_PROTOCOLO").SetAsString(c.protocolo);
            f(*nf.cdsNF, "NFCOM_CANCELAMENTO_XML").SetAsString(c.xml);
        });
        EXPECT_EQ(cancelar(QStringLiteral("Cliente desistiu da veiculação")), c.erro) << c.xml.toStdString();
        EXPECT_TRUE(nfCampo("CANCELADA_EM").isNull());
    }
    // Nor are the event's columns written apart from the cancellation.
    {
        TNotaFiscalDM nf;
        nf.cdsNF->Open();
        // An ordinary edit, without CancelarNF: the protocol alone must be refused even though it
        // is the right one for the registration accepted below.
        nf.cdsNF->Edit();
        f(*nf.cdsNF, "NFCOM_CANCELAMENTO_PROTOCOLO").SetAsString(QStringLiteral("3432600000098765"));
        nf.cdsNF->Post();
        EXPECT_EQ(finMensagem([&] { nf.cdsNF->ApplyUpdates(0); }),
                  QStringLiteral("O cancelamento da NFCom só é gravado com o cancelamento da nota fiscal."));
        nf.cdsNF->CancelUpdates();
    }
    // The registration of this key with its protocol is taken.
    TNotaFiscalDM::SetCancelamentoNFCom([&](TNotaFiscalDM &nf, const QString &) {
        // Status 135, the invoice's own key and the same protocol in column and document: with the
        // three in agreement the server accepts what it refused in each of the cases above.
        f(*nf.cdsNF, "NFCOM_CANCELAMENTO_PROTOCOLO").SetAsString(QStringLiteral("3432600000098765"));
        f(*nf.cdsNF, "NFCOM_CANCELAMENTO_XML").SetAsString(registro.arg(QStringLiteral("135"), chave));
    });
    EXPECT_EQ(cancelar(QStringLiteral("Cliente desistiu da veiculação")), QString());
    EXPECT_FALSE(nfCampo("CANCELADA_EM").isNull());
}
