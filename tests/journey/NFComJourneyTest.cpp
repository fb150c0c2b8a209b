// A station that issues its invoices as NFCom, through the program's own start-up: orbenta-server
// runs as its own process, the tax authority is a fake of our own on loopback (HTTPS with a test
// CA, the company's certificate as the client's). In "orbenta -financeiro" the finance user makes
// the invoice of the contract's entries ("Lançamentos" > "Emitir NF") and prints it from its form:
// the authority first refuses it (the form shows its reason in red), then authorises it (the key
// and status in the form, the DANFE-COM previewed with its QR code); in "Faturamento" > "Notas
// Fiscais" she cancels it with a justification, which the authority registers before the invoice
// is cancelled. The settings an administrator keeps (NFCom on, the certificate, the web service's
// address for a homologation proxy) are written as the company form and settings write them.
// Every step's window is saved as <build>/screenshots/nfcom/NN-step.png.

#include "JornadaApoio.h"
#include "JornadaCadastros.h"
#include "../nfcom/FakeSefaz.h"
#include "../nfcom/NFComTestUtil.h"

#include "app/Programa.h"
#include "cobranca/NotaFiscalData.h"
#include "cobranca/NotaFiscalForms.h"
#include "comercial/ContratoData.h"
#include "comercial/DmClientes.h"
#include "comercial/EmpresaCategoriaData.h"
#include "core/DmEmpresa.h"
#include "core/ParamManager.h"
#include "data/QueryDataSet.h"
#include "financeiro/ContaData.h"
#include "financeiro/LancCon.h"
#include "financeiro/PrincFinanceiro.h"
#include "report/ReportPreview.h"
#include "ui/consulta/BaseConsultaCadastro.h"
#include "ui/controles/EditData.h"
#include "ui/controles/LookupFrameV2.h"
#include "ui/forms/AutoEdit.h"
#include "ui/forms/InputForm.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>

using namespace jornada;

namespace {

// The texts of the QR codes on a PDF's first page (zbarimg over pdftoppm's image).
QString lerQrCode(const QString &pdf)
{
    // pdftoppm adds ".png" to the output name it is given, and that name is the PDF's own path, so
    // "danfe-com.pdf" becomes "danfe-com.pdf.png". With -singlefile it draws one page and adds no
    // page number.
    const QString png = pdf + QStringLiteral(".png");
    // execute() gives a negative value when the program cannot start or crashes, and its exit code
    // otherwise, so anything but 0 ends in an empty text.
    if (QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("200"),
                                                       QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, pdf})
        != 0)
        return {};
    QProcess z;
    // --raw leaves out the symbol type zbarimg would print before the content, so the output can
    // be compared directly with the expected address.
    z.start(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), QStringLiteral("--raw"), png});
    // The result of the wait is not looked at: when zbarimg fails or finds no code the output is
    // empty, and the caller's comparison fails on that.
    z.waitForFinished(30000);
    return QString::fromUtf8(z.readAllStandardOutput()).trimmed();
}

// The text of the QR code of a picture (zbarimg).
QString lerQrCodeImagem(const QString &png)
{
    // The same reading without the PDF step, for the picture taken from the invoice form.
    QProcess z;
    z.start(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), QStringLiteral("--raw"), png});
    z.waitForFinished(30000);
    return QString::fromUtf8(z.readAllStandardOutput()).trimmed();
}

} // namespace

// The fake authority lives through the whole journey, and its counters add up over the steps: two
// receptions, one authorised key, one event. The access key read from the form in step 2 is what
// the fake's list and both QR codes are compared with.
TEST(NFComJourney, AnInvoiceIsSentAsNFComAuthorisedPrintedAndCancelledAtTheAuthority)
{
    definirPastaTelas(QStringLiteral("nfcom"));
    NFComTeste::TCertificados certificados;
    ASSERT_TRUE(certificados.ok);
    // The fake presents the server certificate with its key and is also given the test CA, the
    // same CA file the program is told to trust further down.
    TFakeSefaz sefaz(certificados.servidorPem, certificados.servidorKey, certificados.caPem);
    const QString pfx = certificados.pasta.filePath(QStringLiteral("empresa.pfx"));

    TEstacaoJornada estacao;
    ASSERT_TRUE(estacao.iniciar()) << estacao.saida.toStdString();
    TOperador &operador = estacao.operador;
    // Built on estacao's application and declared after it, so it is destroyed first.
    TPrograma programa(*estacao.app);
    prepararPrograma(programa, estacao.ini);
    operador.novoInicio(QStringLiteral("admin"), SenhaAdmin, QStringLiteral("admin@radionova.com.br"));
    ASSERT_TRUE(programa.Iniciar(modulo("-financeiro"))) << operador.mensagens.join(u'|').toStdString();
    auto *janela = qobject_cast<TFormPrincFinanceiro *>(programa.Startup().MainWindow());
    ASSERT_NE(janela, nullptr);
    // The operator goes on answering message boxes for the whole journey and keeps their texts in
    // mensagens. The checks that this list is empty show that a step raised no unexpected message.
    ASSERT_TRUE(processarAte([&] { return operador.trocasSenhaRecusadas == 1; }));

    const QDate hoje = QDate::currentDate();
    const QString curitiba = QStringLiteral("{00000000-0000-0000-0000-000004106902}");
    {
        // The data modules of the setup live in this block and are gone before the screens are
        // used, so what the screens show was read from the server.
        TCadastrosContrato c;
        criarCadastrosContrato(c, QStringLiteral("Manhã Nova"), QTime(6, 0), QTime(9, 0));
        TClienteDM pessoas;
        pessoas.OpenLookups();
        // Writes a text into a field of the current record; the data set must already be in Edit
        // or Append when it is called.
        const auto definir = [](TQueryDataSet &d, const char *campo, const QString &valor) {
            d.FieldByName(QString::fromLatin1(campo)).SetAsString(valor);
        };
        // The client's address and documents (a contributor: CNPJ and IE).
        ASSERT_TRUE(pessoas.cdsClientes->TryGetRecordByPK(TVariant(c.Cliente)));
        // TryGetRecordByPK has made the contract's client the current record, so the Edit below
        // changes that client.
        TQueryDataSet &cli = *pessoas.cdsClientes;
        cli.Edit();
        definir(cli, "CGC_CPF", QStringLiteral("11.444.777/0001-61"));
        definir(cli, "INSCEST_RG", QStringLiteral("9012345678"));
        definir(cli, "ENDERECO", QStringLiteral("Rua XV de Novembro"));
        definir(cli, "ENDERECO_NUMERO", QStringLiteral("100"));
        definir(cli, "BAIRRO", QStringLiteral("Centro"));
        definir(cli, "CEP", QStringLiteral("80020000"));
        definir(cli, "CIDADE", curitiba);
        definir(cli, "FONE", QStringLiteral("(41) 3333-4444"));
        definir(cli, "EMAIL", QStringLiteral("financeiro@padaria.example"));
        cli.Post();
        // Post keeps the change in the data set and ApplyUpdates sends it; 0 is the number of
        // records refused, and the reconcile message says why if there are some.
        ASSERT_EQ(pessoas.ApplyUpdates(0), 0) << cli.ReconcileMessage.toStdString();
        // The station itself, the issuer: its person record, tied to the company.
        cli.Append();
        // The issuer is kept in the same register as the clients, as one more record with a CNPJ
        // of its own.
        definir(cli, "NOMEFANTASIA", QStringLiteral("Rádio Nova"));
        definir(cli, "RAZAOSOCIAL", QStringLiteral("Rádio Nova Ltda"));
        definir(cli, "CLIENTE", QStringLiteral("1"));
        definir(cli, "CGC_CPF", QStringLiteral("11.222.333/0001-81"));
        definir(cli, "INSCEST_RG", QStringLiteral("9087654321"));
        definir(cli, "ENDERECO", QStringLiteral("Av. Sete de Setembro"));
        definir(cli, "ENDERECO_NUMERO", QStringLiteral("2000"));
        definir(cli, "BAIRRO", QStringLiteral("Centro"));
        definir(cli, "CEP", QStringLiteral("80060070"));
        definir(cli, "CIDADE", curitiba);
        definir(cli, "FONE", QStringLiteral("(41) 3030-1000"));
        definir(cli, "EMAIL", QStringLiteral("fiscal@radionova.com.br"));
        // The code is read before Post, while the new record is surely the current one; it is
        // needed below to tie the company to this person.
        const QString estacaoId = cli.FieldByName(QStringLiteral("CODIGO")).AsString();
        cli.Post();
        ASSERT_EQ(pessoas.ApplyUpdates(0), 0) << cli.ReconcileMessage.toStdString();
        TQueryDataSet &empresas = *GetDmEmpresa().cdsEmpresas;
        ASSERT_TRUE(empresas.LocateRecordByPk(GetParamManager().CompanyID()));
        empresas.Edit();
        // The company points to the person record, which therefore had to be applied first.
        definir(empresas, "PESSOA_ID", estacaoId);
        empresas.Post();
        ASSERT_EQ(empresas.ApplyUpdates(0), 0) << empresas.ReconcileMessage.toStdString();

        TDmConta contas;
        contas.OpenLookups();
        TQueryDataSet &cb = *contas.cdsContas;
        cb.Append();
        definir(cb, "DESCRICAO", QStringLiteral("Bradesco"));
        definir(cb, "CODIGOBANCO", QStringLiteral("237"));
        definir(cb, "AGENCIA", QStringLiteral("1234"));
        definir(cb, "CONTA", QStringLiteral("12345"));
        definir(cb, "DIGITOCONTA", QStringLiteral("6"));
        definir(cb, "CARTEIRA", QStringLiteral("09"));
        definir(cb, "CEDENTE_CODIGO", QStringLiteral("1234567"));
        definir(cb, "NOMECEDENTE", QStringLiteral("Rádio Nova Ltda"));
        definir(cb, "CEDENTE_CNPJ", QStringLiteral("11.222.333/0001-81"));
        cb.Post();
        ASSERT_EQ(contas.ApplyUpdates(0), 0) << cb.ReconcileMessage.toStdString();
        const QString contaId = cb.FieldByName(QStringLiteral("CODIGO")).AsString();
        // The rows that tie the account to companies are loaded by the account's code, so the
        // account is saved before this call.
        contas.AbrirContasPorEmpresa(contaId);
        TQueryDataSet &ce = *contas.cdsContaPorEmpresa;
        // The rows are already there after loading, so they are edited, not added; each one is
        // marked as available.
        for (ce.First(); !ce.Eof(); ce.Next()) {
            ce.Edit();
            definir(ce, "DISPONIVEL", QStringLiteral("1"));
            ce.Post();
        }
        ASSERT_EQ(ce.ApplyUpdates(0), 0) << ce.ReconcileMessage.toStdString();
        TDmEmpresaCategoria faturamento;
        faturamento.OpenLookups();
        TQueryDataSet &f = *faturamento.cdsEmpresaCategoria;
        f.Append();
        // Both company fields get the current company: the category is billed by the same company
        // that has it.
        for (const char *campo : {"EMPRESA_ID", "EMPRESA_DISPONIVEL_ID"})
            definir(f, campo, GetParamManager().CompanyID());
        definir(f, "CATEGORIA_ID", QStringLiteral("{CATEGORIA-PUBLICIDADE}"));
        f.Post();
        ASSERT_EQ(faturamento.ApplyUpdates(0), 0);
        TContratoDM contrato;
        contrato.cdsContratos->Open();
        contrato.cdsContratos->Append();
        definir(*contrato.cdsContratos, "CLIENTE", c.Cliente);
        definir(*contrato.cdsContratos, "VENDEDOR", c.Contato);
        contrato.cdsContratos->FieldByName(QStringLiteral("DATA")).SetAsDateTime(TDateTime::fromDate(hoje));
        contrato.cdsContratos->FieldByName(QStringLiteral("DATAI")).SetAsDateTime(TDateTime::fromDate(hoje));
        contrato.cdsContratos->FieldByName(QStringLiteral("DATAF"))
            .SetAsDateTime(TDateTime::fromDate(hoje.addMonths(1)));
        // The details are opened while the new contract is still being inserted, because the
        // product and the due entries below are added to it before it is posted.
        contrato.cdsContratos->FetchDetails();
        contrato.CarregarVencimentos();
        TQueryDataSet &p = *contrato.cdsContratosProdutos;
        p.Append();
        definir(p, "TABELA_PRECO_ID", c.Tabela);
        definir(p, "PRODUTO_ID", c.Produto);
        p.FieldByName(QStringLiteral("PRECO_TABELA")).SetAsCurrency(TCurrency::parse(QStringLiteral("500")));
        // 2 units at 500 make 1000, which the two entries of 500 below add up to.
        p.FieldByName(QStringLiteral("QUANTIDADE_VENDIDA")).SetAsInteger(2);
        p.FieldByName(QStringLiteral("PRECO_UNITARIO")).SetAsCurrency(TCurrency::parse(QStringLiteral("500")));
        p.Post();
        TQueryDataSet &v = contrato.cdsLanc();
        // The due dates are 10 and 40 days from today. Both lie inside the three months that the
        // search in step 2 covers.
        for (int i = 0; i < 2; ++i) {
            v.Append();
            v.FieldByName(QStringLiteral("VENCIMENTO")).SetAsDateTime(TDateTime::fromDate(hoje.addDays(10 + 30 * i)));
            v.FieldByName(QStringLiteral("VALORBRUTO")).SetAsCurrency(TCurrency::parse(QStringLiteral("500")));
            definir(v, "EMPRESA", GetParamManager().CompanyID());
            definir(v, "CONTA", contaId);
            v.Post();
        }
        // The contract is posted after its product and entries, and Gravar then saves them
        // together.
        contrato.cdsContratos->Post();
        ASSERT_EQ(contrato.Gravar(), 0) << contrato.cdsContratos->ReconcileMessage.toStdString()
                                        << v.ReconcileMessage.toStdString();
    }
    // What the administrator keeps for the company: NFCom on, in homologation, its certificate
    // and password, and the authority's services at the homologation proxy (here the fake).
    TParamManager &parametros = GetParamManager();
    // These settings have to be in place before the first print in step 2, which sends the
    // invoice.
    parametros.SetParamValue(QStringLiteral("NFCOM"), true);
    parametros.SetParamValue(QStringLiteral("NFCOM_AMBIENTE"), QStringLiteral("H"));
    parametros.SetParamValue(QStringLiteral("NFCOM_CERTIFICADO_ARQUIVO"), pfx);
    parametros.SetParamValue(QStringLiteral("NFCOM_CERTIFICADO_SENHA"), QString::fromUtf8(certificados.senha));
    // The setting takes the address without the service's name: a service called X is asked for,
    // and what stands before "/X/" is kept.
    parametros.SetParamValue(QStringLiteral("NFCOM_URL_WEBSERVICE"),
                             sefaz.Url(QStringLiteral("X")).section(QStringLiteral("/X/"), 0, 0));
    // The fake's certificate is signed by a CA made for the test, which the system does not know,
    // so the program needs the CA's file to accept the connection.
    parametros.SetParamValue(QStringLiteral("NFCOM_CA_ARQUIVO"), certificados.caPem);
    parametros.SetParamValue(QStringLiteral("IMPOSTOS_ICMS_CST"), QStringLiteral("00"));
    parametros.SetParamValue(QStringLiteral("IMPOSTOS_ALIQUOTA_ICMS"), 18.0);
    parametros.SetParamValue(QStringLiteral("IMPOSTOS_BASE_ICMS"), 100.0);

    // 1. The CFOP, through "Cadastros" > "CFOP" > "Novo"; the invoices take it from the setting.
    auto *acaoCFOP = janela->findChild<QAction *>(QStringLiteral("ActionCFOP"));
    ASSERT_NE(acaoCFOP, nullptr);
    acaoCFOP->trigger();
    auto *cfops = telaAtual<TFormBaseConsultaCadastro>(*janela);
    ASSERT_NE(cfops, nullptr);
    // The form is built from the data set's fields, so its editors are found by field name; the
    // cast gives null for an editor that is not a line edit.
    comModal([&] { cfops->ActionNovo->trigger(); },
             [&](QWidget *w) {
                 auto *form = qobject_cast<TFormAutoEdit *>(w);
                 ASSERT_NE(form, nullptr) << w->metaObject()->className();
                 digitar(qobject_cast<QLineEdit *>(form->Editor(QStringLiteral("NUMERO"))), QStringLiteral("5307"));
                 digitar(qobject_cast<QLineEdit *>(form->Editor(QStringLiteral("DESCRICAO"))),
                         QStringLiteral("Prestação de serviço de comunicação"));
                 form->ButtonOk->click();
             });
    ASSERT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
    cfops->ActionPesquisar->trigger();
    TQueryDataSet *cdsCFOP = cfops->DataSet();
    // The register began empty, so the one record found is the CFOP just entered, and it is the
    // current one when its id is read.
    ASSERT_TRUE(processarAte([&] { return cdsCFOP->Active() && cdsCFOP->RecordCount() == 1; }));
    // The setting keeps the record's id and not the number 5307, so it can be written only after
    // the CFOP has been saved and read back.
    parametros.SetParamValue(QStringLiteral("NF_CFOP"), cdsCFOP->FieldByName(QStringLiteral("CFOP_ID")).AsString());

    // 2. "Emitir NF" on an entry of the contract; in its form "&Imprimir" sends it as NFCom.
    // The authority refuses it first: its reason shows in the form, in red, and nothing prints.
    janela->ActionLancamentos->trigger();
    auto *lancamentos = telaAtual<TFormLancamentosCon>(*janela);
    ASSERT_NE(lancamentos, nullptr);
    TQueryDataSet *cdsLanc = lancamentos->DataSet();
    // The screen sets its own start date, the first of the month, some time after opening. Waiting
    // for it keeps that default from overwriting the dates entered next.
    ASSERT_TRUE(processarAte([&] { return lancamentos->EditInicio->Data() == QDate(hoje.year(), hoje.month(), 1); }));
    // From today to three months ahead takes in the entries at 10 and 40 days and gives exactly
    // the two expected rows.
    lancamentos->EditInicio->setDate(hoje);
    lancamentos->EditFim->setDate(hoje.addMonths(3));
    lancamentos->ActionPesquisar->trigger();
    ASSERT_TRUE(processarAte([&] { return cdsLanc->Active() && cdsLanc->RecordCount() == 2; }))
        << operador.mensagens.join(u'|').toStdString();
    cdsLanc->First();
    // The actions depend on the current entry, so they are brought up to date by hand after
    // First() instead of waiting for the screen to do it.
    lancamentos->AtualizarAcoesLancamento();
    ASSERT_TRUE(lancamentos->ActionEmitirNF->isEnabled());
    // The folder is declared outside the form's handler because the PDF exported there is read
    // again after the form has closed.
    QTemporaryDir pasta;
    const QString pdf = pasta.filePath(QStringLiteral("danfe-com.pdf"));
    QString chave;
    // The mode is set before the form opens, because the request goes out from inside it.
    sefaz.modo = TFakeSefaz::TModo::Recusar;
    // Both prints happen in one opening of the form: the handler runs while trigger() is still
    // waiting for the form to close. The same unsaved screen therefore goes from refused to
    // authorised.
    comModal([&] { lancamentos->ActionEmitirNF->trigger(); },
             [&](QWidget *w) {
                 auto *form = qobject_cast<TFormNotaFiscalMan *>(w);
                 ASSERT_NE(form, nullptr)
                     << w->metaObject()->className() << operador.mensagens.join(u'|').toStdString();
                 salvarTela(*form, QStringLiteral("nota-fiscal"));
                 // The print runs to its end inside this call, including the operator's answer to
                 // the message, so the result can be checked on the next line without waiting.
                 form->ActionImprimir->trigger();
                 // The whole list is compared, so a second message, such as one of success, would
                 // fail here too.
                 EXPECT_EQ(operador.mensagens,
                           QStringList{QStringLiteral("NFCom não autorizada: 539 - Rejeição: Duplicidade de NFCom, "
                                                      "com diferença na Chave de Acesso")});
                 // Emptied so that the comparison after the second print sees that print's
                 // messages alone.
                 operador.mensagens.clear();
                 EXPECT_TRUE(form->LabelStatusNFCom->isVisible());
                 EXPECT_TRUE(form->LabelStatusNFCom->text().startsWith(QStringLiteral("Rejeição")))
                     << form->LabelStatusNFCom->text().toStdString();
                 salvarTela(*form, QStringLiteral("nfcom-recusada"));
                 // What the print stored is applied: nothing to discard.
                 EXPECT_FALSE(form->HaAlteracoes());

                 // Authorised on the next print: the success box, the DANFE-COM previewed.
                 sefaz.modo = TFakeSefaz::TModo::Autorizar;
                 // A modal window inside another: this handler gets the preview, while the success
                 // message goes to the operator and is found in mensagens afterwards.
                 comModal([&] { form->ActionImprimir->trigger(); },
                          [&](QWidget *previa) {
                              auto *p = previa->findChild<TReportPreview *>();
                              ASSERT_NE(p, nullptr) << previa->metaObject()->className() << " "
                                                    << operador.mensagens.join(u'|').toStdString();
                              salvarTela(*previa, QStringLiteral("danfe-com"));
                              QString erro;
                              // The preview is exported to a file so that the QR code can be read
                              // from the document itself and not just from the form.
                              EXPECT_TRUE(p->exportTo(pdf, &erro)) << erro.toStdString();
                              // Without this the inner trigger() would not return and the checks
                              // below would not be reached.
                              previa->close();
                          });
                 EXPECT_EQ(operador.mensagens, QStringList{QStringLiteral("Nota fiscal enviada com sucesso")});
                 operador.mensagens.clear();
                 // The form shows the key in groups parted by spaces; without them it must have 44
                 // characters, and in that form it is compared with the fake's list and the QR
                 // codes.
                 chave = form->EditChave->text().remove(u' ');
                 EXPECT_EQ(chave.size(), 44) << chave.toStdString();
                 EXPECT_EQ(form->LabelStatusNFCom->text(), QStringLiteral("Autorizado o uso da NFCom"));
                 // The protocol number is the fake's fixed answer, and the list in step 3 must
                 // show the same one. The text after the dash is left out of the comparison.
                 EXPECT_TRUE(form->LabelProtocoloNFCom->text().startsWith(
                     QStringLiteral("Protocolo de autorização: 3432600000012345 - ")))
                     << form->LabelProtocoloNFCom->text().toStdString();
                 salvarTela(*form, QStringLiteral("nfcom-autorizada"));
                 // The form shows the QR code the authority's answer carries.
                 ASSERT_TRUE(form->LabelQRCodeNFCom->isVisible());
                 // Saved as "danfe-com.pdf.form.png", which does not clash with the
                 // "danfe-com.pdf.png" that lerQrCode writes for the same PDF.
                 ASSERT_TRUE(form->LabelQRCodeNFCom->pixmap().save(pdf + QStringLiteral(".form.png")));
                 // On a machine without zbarimg the content is not compared, and the journey goes
                 // on. The expected tpAmb=2 is the homologation environment, matching the "H" set
                 // for NFCOM_AMBIENTE.
                 if (!QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
                     EXPECT_EQ(lerQrCodeImagem(pdf + QStringLiteral(".form.png")),
                               QStringLiteral("http://dfe-portal.svrs.rs.gov.br/NFCom/QRCode?chNFCom=") + chave
                                   + QStringLiteral("&tpAmb=2"));
                 // Authorised: nothing to discard, and nothing left to change.
                 EXPECT_FALSE(form->HaAlteracoes());
                 // Four samples of the locked form: adding an item, removing a due date, changing
                 // the CFOP and typing in the items grid.
                 EXPECT_FALSE(form->ActionAdicionarItem->isEnabled());
                 EXPECT_FALSE(form->ActionExcluirVencimento->isEnabled());
                 EXPECT_FALSE(form->FrameCFOP->isEnabled());
                 EXPECT_EQ(form->GridItens->editTriggers(), QAbstractItemView::NoEditTriggers);
                 form->ButtonOk->click();
             });
    EXPECT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
    // One reception was refused and one authorised, so the count is 2 while the list of authorised
    // invoices holds a single key, the one the form showed.
    EXPECT_EQ(sefaz.recepcoes, 2);
    EXPECT_EQ(sefaz.Erros(), QStringList());
    EXPECT_EQ(sefaz.Autorizadas(), QStringList{chave});
    // QFileInfo gives size 0 for a file that does not exist, so this catches a missing PDF as well
    // as an empty one.
    ASSERT_GT(QFileInfo(pdf).size(), 0);
    // Both programs are needed here: pdftoppm draws the page and zbarimg reads it. The text must
    // be the same as that of the form's picture.
    if (!QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        EXPECT_EQ(lerQrCode(pdf), QStringLiteral("http://dfe-portal.svrs.rs.gov.br/NFCom/QRCode?chNFCom=") + chave
                                      + QStringLiteral("&tpAmb=2"));

    // 3. "Faturamento" > "Notas Fiscais": the authorised invoice; "Cancelar Nota Fiscal" asks for
    // the reason and the authority registers the cancellation before the invoice is cancelled.
    auto *acaoNF = janela->findChild<QAction *>(QStringLiteral("ActionNotaFiscal"));
    ASSERT_NE(acaoNF, nullptr);
    acaoNF->trigger();
    auto *notas = telaAtual<TFormNotaFiscalCon>(*janela);
    ASSERT_NE(notas, nullptr);
    TQueryDataSet *cdsNF = notas->DataSet();
    notas->ActionPesquisar->trigger();
    // Exactly one invoice: the refused attempt and the authorised one belong to the same record.
    ASSERT_TRUE(processarAte([&] { return cdsNF->Active() && cdsNF->RecordCount() == 1; }))
        << operador.mensagens.join(u'|').toStdString();
    // Trimmed so that blanks filling up the field do not count as a difference.
    EXPECT_EQ(cdsNF->FieldByName(QStringLiteral("NFCOM_PROTOCOLO")).AsString().trimmed(),
              QStringLiteral("3432600000012345"));
    salvarTela(*janela, QStringLiteral("notas-fiscais"));
    // The question is put while trigger() is running, so the text the operator is to answer with
    // yes must be registered beforehand.
    operador.respostasSim << QStringLiteral("Confirma o cancelamento");
    comModal([&] { notas->ActionCancelar->trigger(); },
             [&](QWidget *w) {
                 // The reason is asked for in a small input window of its own, which this handler
                 // works, while the confirmation is left to the operator.
                 auto *pergunta = qobject_cast<TFormInput *>(w);
                 ASSERT_NE(pergunta, nullptr)
                     << w->metaObject()->className() << operador.mensagens.join(u'|').toStdString();
                 EXPECT_EQ(pergunta->windowTitle(), QStringLiteral("Cancelamento da NFCom"));
                 digitar(pergunta->Edit, QStringLiteral("Cliente desistiu da veiculação contratada"));
                 salvarTela(*pergunta, QStringLiteral("justificativa"));
                 pergunta->ButtonOK->click();
             });
    EXPECT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
    // One event means that the authority was asked for the cancellation once, and the empty error
    // list that the fake had nothing against it.
    EXPECT_EQ(sefaz.eventos, 1);
    EXPECT_EQ(sefaz.Erros(), QStringList());
    // The list is loaded again after the cancellation, so the fields are read once it is open and
    // has its single record.
    ASSERT_TRUE(processarAte([&] { return cdsNF->Active() && cdsNF->RecordCount() == 1; }));
    EXPECT_FALSE(cdsNF->FieldByName(QStringLiteral("CANCELADA_EM")).IsNull());
    // The cancellation has its own protocol in its own field, beside that of the authorisation.
    EXPECT_EQ(cdsNF->FieldByName(QStringLiteral("NFCOM_CANCELAMENTO_PROTOCOLO")).AsString().trimmed(),
              TFakeSefaz::ProtocoloCancelamento());
    // The "(C) " mark is looked for in the field's display text, the form in which the list shows
    // the number.
    EXPECT_TRUE(cdsNF->FieldByName(QStringLiteral("NUMERO")).DisplayText().startsWith(QStringLiteral("(C) ")));
    // An invoice already cancelled offers no second cancellation.
    EXPECT_FALSE(notas->ActionCancelar->isEnabled());
    salvarTela(*janela, QStringLiteral("cancelada"));
    // The cancelled invoice's status is its cancellation, its protocol under it.
    comModal([&] { notas->ActionEditar->trigger(); },
             [&](QWidget *w) {
                 // The cancelled invoice can still be opened, but its fields stay locked, as the
                 // CFOP below shows.
                 auto *form = qobject_cast<TFormNotaFiscalMan *>(w);
                 ASSERT_NE(form, nullptr)
                     << w->metaObject()->className() << operador.mensagens.join(u'|').toStdString();
                 EXPECT_EQ(form->LabelStatusNFCom->text(), QStringLiteral("Cancelamento de NFCom homologado"));
                 EXPECT_TRUE(form->LabelProtocoloNFCom->text().contains(TFakeSefaz::ProtocoloCancelamento()))
                     << form->LabelProtocoloNFCom->text().toStdString();
                 EXPECT_FALSE(form->FrameCFOP->isEnabled());
                 salvarTela(*form, QStringLiteral("nfcom-cancelada"));
                 // This button leaves the form without saving; it has nothing to do with
                 // cancelling the invoice.
                 form->ButtonCancelar->click();
             });
    EXPECT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
    // The rows in this list were read before the invoice existed, so the search is repeated to see
    // what the cancellation left.
    lancamentos->ActionPesquisar->trigger();
    ASSERT_TRUE(processarAte([&] { return cdsLanc->Active() && cdsLanc->RecordCount() == 2; }));
    // Both entries are checked, the one that was invoiced and the one that was not: neither may
    // point to an invoice any more.
    for (cdsLanc->First(); !cdsLanc->Eof(); cdsLanc->Next())
        EXPECT_TRUE(cdsLanc->FieldByName(QStringLiteral("NF_ID")).IsNull()) << "its entries are free again";

    // The window is closed while the program and the station still exist; they are destroyed when
    // the test returns.
    janela->close();
}
