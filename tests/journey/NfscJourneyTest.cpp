// A finance user of a station on models 21/22 exports a month's invoices as NFSC through the
// program's own start-up: orbenta-server runs as its own process; the client's register is
// complete (documents, address, phone and, on "Cobrança", "Tipo de Cliente"), the company is on
// NFSC, and in "orbenta -financeiro" she registers the CFOP, makes the invoice of a contract's
// entries ("Emitir NF"), prints it from "Notas Fiscais" (its preview), searches the month's "Não Exportada"
// invoices and runs "Exportar NFSC". The three files appear in "NFSC-e/CNPJ <digits>/<yyyy-MM>"
// beside the installation, each record closed by the MD5 of its text, and the invoice is listed
// under "Exportada" with its batch. Every step's window is saved as
// <build>/screenshots/nfsc/NN-step.png.

#include "JornadaApoio.h"
#include "JornadaCadastros.h"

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
#include "ui/consulta/BaseConsultaCadastro.h"
#include "ui/controles/EditData.h"
#include "ui/controles/PeriodoFrame.h"
#include "ui/forms/AutoEdit.h"
#include "ui/grid/GridView.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>

using namespace jornada;

// The steps form one chain in one test: the register data feeds the invoice, the invoice feeds the
// print and the export, and the last step reads back what the export wrote. An ASSERT stops the
// chain because the next step has nothing to work on; an EXPECT records a failure and goes on.
TEST(NfscJourney, AMonthsInvoiceOfACompleteClientIsExportedAsNFSC)
{
    // Set before the first salvarTela, because the windows saved from here on go into this folder.
    definirPastaTelas(QStringLiteral("nfsc"));
    TEstacaoJornada estacao;
    ASSERT_TRUE(estacao.iniciar()) << estacao.saida.toStdString();
    TOperador &operador = estacao.operador;
    TPrograma programa(*estacao.app);
    prepararPrograma(programa, estacao.ini);
    // The login data must be with the operator before Iniciar, since the start-up asks for it
    // while that call runs.
    operador.novoInicio(QStringLiteral("admin"), SenhaAdmin, QStringLiteral("admin@radionova.com.br"));
    ASSERT_TRUE(programa.Iniciar(modulo("-financeiro"))) << operador.mensagens.join(u'|').toStdString();
    auto *janela = qobject_cast<TFormPrincFinanceiro *>(programa.Startup().MainWindow());
    ASSERT_NE(janela, nullptr);
    // The start-up also offers a password change, which the operator turns down. Waiting for that
    // single refusal keeps the prompt from getting in the way of the steps below.
    ASSERT_TRUE(processarAte([&] { return operador.trocasSenhaRecusadas == 1; }));
    // The files go beside the installation: the parent of the program's folder.
    const QString raiz = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../NFSC-e")).absolutePath();
    // Files left by an earlier run would break step 5, which compares the whole listing of the
    // month's folder with exactly three names.
    QDir(raiz).removeRecursively();
    // The guard holds its own copy of the path and runs on every way out of the test, including
    // the early return of a failed ASSERT.
    const auto limpar = qScopeGuard([raiz] { QDir(raiz).removeRecursively(); });
    // The company invoices on models 21/22 (the company form's "Usar NFSC-e").
    GetParamManager().SetParamValue(QStringLiteral("NFSC"), true);

    // Read once, so the due dates, the searched period, the month's folder and the file names all
    // follow from the same day. For 10 March 2025 the folder is "2025-03" and the file names carry
    // "2503".
    const QDate hoje = QDate::currentDate();
    QString contaId;
    {
        // The helper fills this struct with the keys of the records it creates. Cliente, Contato,
        // Tabela and Produto are used further down to build the contract.
        TCadastrosContrato c;
        criarCadastrosContrato(c, QStringLiteral("Manhã Nova"), QTime(6, 0), QTime(9, 0));
        // The client's address and documents, as the persons register keeps them (Curitiba of the
        // cities the server ships).
        {
            TClienteDM pessoas;
            pessoas.OpenLookups();
            // The client already exists, so its record is fetched by key and edited. Without a
            // current record the Edit below would have nothing to change.
            ASSERT_TRUE(pessoas.cdsClientes->TryGetRecordByPK(TVariant(c.Cliente)));
            TQueryDataSet &cli = *pessoas.cdsClientes;
            cli.Edit();
            const auto definir = [&cli](const char *campo, const QString &valor) {
                cli.FieldByName(QString::fromLatin1(campo)).SetAsString(valor);
            };
            // Entered with punctuation, while the folder, the file names and the M record are
            // expected to hold the fourteen digits alone: 11222333000181.
            definir("CGC_CPF", QStringLiteral("11.222.333/0001-81"));
            definir("ENDERECO", QStringLiteral("Rua XV de Novembro"));
            definir("ENDERECO_NUMERO", QStringLiteral("100"));
            definir("BAIRRO", QStringLiteral("Centro"));
            definir("CEP", QStringLiteral("80020000"));
            // The last seven digits of this key, 4106902, are the city code that step 5 looks for
            // in the D record.
            definir("CIDADE", QStringLiteral("{00000000-0000-0000-0000-000004106902}"));
            definir("FONE", QStringLiteral("(41) 3333-4444"));
            definir("INSCEST_RG", QStringLiteral("123.456.789"));
            // "Tipo de Cliente:" on the "Cobrança" page: "Comercial" of the kinds the server ships.
            definir("TIPO_CLIENTE_ID", QStringLiteral("{00000000-0000-0000-0001-000000000001}"));
            // The billing address is a second set of fields. It holds the same values as the main
            // address, so the checks on the files do not tell which of the two was read.
            definir("ENDERECO_COBRANCA", QStringLiteral("Rua XV de Novembro"));
            definir("ENDERECO_COBRANCA_NUMERO", QStringLiteral("100"));
            definir("BAIRRO_COBRANCA", QStringLiteral("Centro"));
            definir("CEP_COBRANCA", QStringLiteral("80020000"));
            definir("CIDADE_COBRANCA", QStringLiteral("{00000000-0000-0000-0000-000004106902}"));
            // Post closes the edit of the record and ApplyUpdates sends it on. A result other than
            // 0 ends the test with the dataset's reconcile message.
            cli.Post();
            ASSERT_EQ(pessoas.ApplyUpdates(0), 0) << cli.ReconcileMessage.toStdString();
        }
        // The station itself, the company's person: the CNPJ and state its NFSC files carry.
        {
            TClienteDM pessoas;
            pessoas.OpenLookups();
            TQueryDataSet &p = *pessoas.cdsClientes;
            p.Append();
            const auto definir = [&p](const char *campo, const QString &valor) {
                p.FieldByName(QString::fromLatin1(campo)).SetAsString(valor);
            };
            definir("NOMEFANTASIA", QStringLiteral("Rádio Nova"));
            definir("RAZAOSOCIAL", QStringLiteral("Rádio Nova Ltda"));
            // The same CNPJ as the client's. In the M record the two can therefore be told apart
            // only by their position, 0 for the client and 238 for the station.
            definir("CGC_CPF", QStringLiteral("11.222.333/0001-81"));
            definir("CIDADE", QStringLiteral("{00000000-0000-0000-0000-000004106902}"));
            p.Post();
            // The person is saved before the company is touched, because the company's PESSOA_ID
            // is about to refer to it.
            ASSERT_EQ(pessoas.ApplyUpdates(0), 0) << p.ReconcileMessage.toStdString();
            TQueryDataSet &e = *GetDmEmpresa().cdsEmpresas;
            // Moves the shared company dataset to the company the program is working in; the edit
            // that follows applies to whichever record is current.
            ASSERT_TRUE(e.Locate(QStringLiteral("CODIGO"), {TVariant(GetParamManager().CompanyID())}));
            e.Edit();
            // CODIGO was not set by the test, so the new person's key is read back from the record
            // just saved.
            e.FieldByName(QStringLiteral("PESSOA_ID")).SetAsString(p.FieldByName(QStringLiteral("CODIGO")).AsString());
            e.Post();
            ASSERT_EQ(e.ApplyUpdates(0), 0) << e.ReconcileMessage.toStdString();
        }
        // The bank account the entries are drawn on, available to the company.
        TDmConta contas;
        contas.OpenLookups();
        TQueryDataSet &cb = *contas.cdsContas;
        cb.Append();
        const auto conta = [&cb](const char *campo, const QString &valor) {
            cb.FieldByName(QString::fromLatin1(campo)).SetAsString(valor);
        };
        conta("DESCRICAO", QStringLiteral("Bradesco"));
        conta("CODIGOBANCO", QStringLiteral("237"));
        conta("AGENCIA", QStringLiteral("1234"));
        conta("CONTA", QStringLiteral("12345"));
        conta("DIGITOCONTA", QStringLiteral("6"));
        conta("CARTEIRA", QStringLiteral("09"));
        conta("CEDENTE_CODIGO", QStringLiteral("1234567"));
        conta("NOMECEDENTE", QStringLiteral("Rádio Nova Ltda"));
        conta("CEDENTE_CNPJ", QStringLiteral("11.222.333/0001-81"));
        conta("TIPO_COBRANCA", QStringLiteral("S"));
        cb.Post();
        ASSERT_EQ(contas.ApplyUpdates(0), 0) << cb.ReconcileMessage.toStdString();
        // The account's key is needed twice: to open its list of companies here, and as the CONTA
        // of both contract entries.
        contaId = cb.FieldByName(QStringLiteral("CODIGO")).AsString();
        contas.AbrirContasPorEmpresa(contaId);
        TQueryDataSet &ce = *contas.cdsContaPorEmpresa;
        // Marks the account as available in each row of the list, so it does not matter how many
        // companies there are. Each row is posted before the cursor moves on, and a single
        // ApplyUpdates after the loop sends them together.
        for (ce.First(); !ce.Eof(); ce.Next()) {
            ce.Edit();
            ce.FieldByName(QStringLiteral("DISPONIVEL")).SetAsString(QStringLiteral("1"));
            ce.Post();
        }
        ASSERT_EQ(ce.ApplyUpdates(0), 0) << ce.ReconcileMessage.toStdString();
        TDmEmpresaCategoria faturamento;
        faturamento.OpenLookups();
        TQueryDataSet &f = *faturamento.cdsEmpresaCategoria;
        f.Append();
        // Both company fields take the current company, so it is at once the owner of the category
        // row and the company the category is available to.
        for (const char *campo : {"EMPRESA_ID", "EMPRESA_DISPONIVEL_ID"})
            f.FieldByName(QString::fromLatin1(campo)).SetAsString(GetParamManager().CompanyID());
        f.FieldByName(QStringLiteral("CATEGORIA_ID")).SetAsString(QStringLiteral("{CATEGORIA-PUBLICIDADE}"));
        f.Post();
        ASSERT_EQ(faturamento.ApplyUpdates(0), 0);
        TContratoDM contrato;
        contrato.cdsContratos->Open();
        contrato.cdsContratos->Append();
        contrato.cdsContratos->FieldByName(QStringLiteral("CLIENTE")).SetAsString(c.Cliente);
        // The contact created with the client's register data also serves as the contract's
        // seller.
        contrato.cdsContratos->FieldByName(QStringLiteral("VENDEDOR")).SetAsString(c.Contato);
        contrato.cdsContratos->FieldByName(QStringLiteral("DATA")).SetAsDateTime(TDateTime::fromDate(hoje));
        contrato.cdsContratos->FieldByName(QStringLiteral("DATAI")).SetAsDateTime(TDateTime::fromDate(hoje));
        // The contract ends one month from today, so the second entry, due in 40 days, falls after
        // its end.
        contrato.cdsContratos->FieldByName(QStringLiteral("DATAF"))
            .SetAsDateTime(TDateTime::fromDate(hoje.addMonths(1)));
        // The details and the due dates are loaded while the new contract is still being edited;
        // the product and entry rows are appended to those datasets afterwards.
        contrato.cdsContratos->FetchDetails();
        contrato.CarregarVencimentos();
        TQueryDataSet &p = *contrato.cdsContratosProdutos;
        p.Append();
        p.FieldByName(QStringLiteral("TABELA_PRECO_ID")).SetAsString(c.Tabela);
        p.FieldByName(QStringLiteral("PRODUTO_ID")).SetAsString(c.Produto);
        p.FieldByName(QStringLiteral("PRECO_TABELA")).SetAsCurrency(TCurrency::parse(QStringLiteral("100")));
        // Two units at 100 make 200, the same sum as the two entries of 100 below. Step 3 expects
        // that 200 as the total of the invoice list.
        p.FieldByName(QStringLiteral("QUANTIDADE_VENDIDA")).SetAsInteger(2);
        p.FieldByName(QStringLiteral("PRECO_UNITARIO")).SetAsCurrency(TCurrency::parse(QStringLiteral("100")));
        p.Post();
        TQueryDataSet &v = contrato.cdsLanc();
        for (int i = 0; i < 2; ++i) {
            v.Append();
            // Gives due dates 10 and 40 days from today. For 10 March they are 20 March and 19
            // April, both inside the three months searched in step 2.
            v.FieldByName(QStringLiteral("VENCIMENTO")).SetAsDateTime(TDateTime::fromDate(hoje.addDays(10 + 30 * i)));
            v.FieldByName(QStringLiteral("VALORBRUTO")).SetAsCurrency(TCurrency::parse(QStringLiteral("100")));
            v.FieldByName(QStringLiteral("EMPRESA")).SetAsString(GetParamManager().CompanyID());
            v.FieldByName(QStringLiteral("CONTA")).SetAsString(contaId);
            v.Post();
        }
        // The contract is posted after its products and entries, and Gravar then saves them
        // together. The failure text joins the messages of the contract and of the entries, as
        // either may be the one refused.
        contrato.cdsContratos->Post();
        ASSERT_EQ(contrato.Gravar(), 0) << contrato.cdsContratos->ReconcileMessage.toStdString()
                                        << v.ReconcileMessage.toStdString();
    }

    // 1. The CFOP, through "Cadastros" > "CFOP" > "Novo"; the invoices take it from the setting.
    auto *acaoCFOP = janela->findChild<QAction *>(QStringLiteral("ActionCFOP"));
    ASSERT_NE(acaoCFOP, nullptr);
    ASSERT_TRUE(acaoCFOP->isVisible());
    acaoCFOP->trigger();
    // Gives the screen now open in the main window as the type asked for; the check for null
    // catches an action that opened nothing or some other form.
    auto *cfops = telaAtual<TFormBaseConsultaCadastro>(*janela);
    ASSERT_NE(cfops, nullptr);
    // The trigger does not return while the dialog is open, so the work on the dialog is passed as
    // a second function that receives its window.
    comModal([&] { cfops->ActionNovo->trigger(); },
             [&](QWidget *w) {
                 auto *form = qobject_cast<TFormAutoEdit *>(w);
                 // A failed ASSERT in here leaves only this lambda. The failure is recorded, but
                 // the test function itself carries on after comModal.
                 ASSERT_NE(form, nullptr) << w->metaObject()->className();
                 // Editors are looked up by field name. The cast gives null when the field is
                 // missing or is edited by something other than a line edit, and the check below
                 // covers both.
                 auto *numero = qobject_cast<QLineEdit *>(form->Editor(QStringLiteral("NUMERO")));
                 auto *descricao = qobject_cast<QLineEdit *>(form->Editor(QStringLiteral("DESCRICAO")));
                 ASSERT_TRUE(numero && descricao);
                 digitar(numero, QStringLiteral("5307"));
                 digitar(descricao, QStringLiteral("Prestação de serviço de comunicação"));
                 salvarTela(*form, QStringLiteral("cfop"));
                 form->ButtonOk->click();
             });
    // The operator collects the messages the program shows, so an empty list means that saving
    // raised no complaint. The list's content is printed when it is not empty.
    ASSERT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
    cfops->ActionPesquisar->trigger();
    TQueryDataSet *cdsCFOP = cfops->DataSet();
    // Exactly one record is required because the next statement reads the key of the current one,
    // which must be the CFOP just registered.
    ASSERT_TRUE(processarAte([&] { return cdsCFOP->Active() && cdsCFOP->RecordCount() == 1; }));
    // The setting takes the record's key, CFOP_ID, and not the number 5307. It has to be in place
    // before the invoice form opens in step 2.
    GetParamManager().SetParamValue(QStringLiteral("NF_CFOP"),
                                    cdsCFOP->FieldByName(QStringLiteral("CFOP_ID")).AsString());

    // 2. "Emitir NF" on an entry of the contract: the invoice form with the open entries.
    janela->ActionLancamentos->trigger();
    auto *lancamentos = telaAtual<TFormLancamentosCon>(*janela);
    ASSERT_NE(lancamentos, nullptr);
    TQueryDataSet *cdsLanc = lancamentos->DataSet();
    // The form fills in the first day of the month by itself. The test waits for that value before
    // entering its own dates, so that the default cannot arrive later and replace them.
    ASSERT_TRUE(processarAte([&] { return lancamentos->EditInicio->Data() == QDate(hoje.year(), hoje.month(), 1); }));
    lancamentos->EditInicio->setDate(hoje);
    lancamentos->EditFim->setDate(hoje.addMonths(3));
    lancamentos->ActionPesquisar->trigger();
    ASSERT_TRUE(processarAte([&] { return cdsLanc->Active() && cdsLanc->RecordCount() == 2; }))
        << cdsLanc->RecordCount() << operador.mensagens.join(u'|').toStdString();
    // The invoice action works from the current entry, so the cursor is placed first and the
    // actions are then refreshed for it.
    cdsLanc->First();
    lancamentos->AtualizarAcoesLancamento();
    ASSERT_TRUE(lancamentos->ActionEmitirNF->isVisible());
    ASSERT_TRUE(lancamentos->ActionEmitirNF->isEnabled());
    // Filled in by the dialog's function and compared with the invoice list in step 3. It stays 0
    // if the form never appears.
    int numero = 0;
    comModal([&] { lancamentos->ActionEmitirNF->trigger(); },
             [&](QWidget *w) {
                 auto *form = qobject_cast<TFormNotaFiscalMan *>(w);
                 ASSERT_NE(form, nullptr)
                     << w->metaObject()->className() << operador.mensagens.join(u'|').toStdString();
                 // One line for the contract's single product and two due dates, although the
                 // action was started from only one of the entries.
                 EXPECT_EQ(form->GridItens->model()->rowCount(), 1);
                 EXPECT_EQ(form->GridVencimentos->model()->rowCount(), 2);
                 // toInt gives 0 for an empty or non-numeric text, so the check for a positive
                 // number also catches a form that proposed no number.
                 numero = form->EditNumero->text().toInt();
                 EXPECT_GT(numero, 0);
                 salvarTela(*form, QStringLiteral("nota-fiscal"));
                 form->ButtonOk->click();
             });
    ASSERT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
    // Searched again because the invoice was written from another form; both entries must now
    // point to it, not just the one it was started from.
    lancamentos->ActionPesquisar->trigger();
    ASSERT_TRUE(processarAte([&] { return cdsLanc->Active() && cdsLanc->RecordCount() == 2; }));
    for (cdsLanc->First(); !cdsLanc->Eof(); cdsLanc->Next())
        EXPECT_FALSE(cdsLanc->FieldByName(QStringLiteral("NF_ID")).IsNull());
    lancamentos->AtualizarAcoesLancamento();
    EXPECT_FALSE(lancamentos->ActionEmitirNF->isEnabled()) << "the entries are invoiced";

    // 3. The consult of the month lists it; printed, to a PDF.
    auto *acaoNF = janela->findChild<QAction *>(QStringLiteral("ActionNotaFiscal"));
    ASSERT_NE(acaoNF, nullptr);
    acaoNF->trigger();
    auto *notas = telaAtual<TFormNotaFiscalCon>(*janela);
    ASSERT_NE(notas, nullptr);
    TQueryDataSet *cdsNF = notas->DataSet();
    // No period or status is set here, so the invoice has to appear with the filters the form
    // opens with.
    notas->ActionPesquisar->trigger();
    ASSERT_TRUE(processarAte([&] { return cdsNF->Active() && cdsNF->RecordCount() == 1; }))
        << operador.mensagens.join(u'|').toStdString();
    EXPECT_EQ(cdsNF->FieldByName(QStringLiteral("NUMERO")).AsInteger(), numero);
    EXPECT_EQ(notas->TotalRodape(), TCurrency::parse(QStringLiteral("200")));
    salvarTela(*janela, QStringLiteral("notas-fiscais"));
    // An NFSC company's invoices print through the preview, where the user picks the printer.
    notas->Grid->SelecionarRegistros({0});
    // The preview is closed without choosing a printer. The invoice must still come back with
    // IMPRESSA_GERADA_EM filled in, as checked below.
    comModal([&] { notas->ActionImprimir->trigger(); },
             [&](QWidget *w) {
                 salvarTela(*w, QStringLiteral("impressao"));
                 w->close();
             });
    EXPECT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
    ASSERT_TRUE(processarAte([&] { return cdsNF->Active() && cdsNF->RecordCount() == 1; }));
    EXPECT_FALSE(cdsNF->FieldByName(QStringLiteral("IMPRESSA_GERADA_EM")).IsNull());

    // 4. The month's invoices not yet exported, and "Exportar NFSC" (asked, then told).
    EXPECT_TRUE(notas->findChild<QAction *>(QStringLiteral("ActionExportarNFSC"))->isVisible());
    // The enum value is used directly as the combo's index, so the order of its items must match
    // the order of the enum.
    notas->ComboSituacao->setCurrentIndex(TFormNotaFiscalCon::nsNaoExportada);
    // The period covers the whole calendar month, matching the one month named in the folder and
    // the files. In February 2024 it would run from the 1st to the 29th.
    notas->Periodo->SetDataInicio(QDate(hoje.year(), hoje.month(), 1));
    notas->Periodo->SetDataFim(QDate(hoje.year(), hoje.month(), hoje.daysInMonth()));
    notas->ActionPesquisar->trigger();
    ASSERT_TRUE(processarAte([&] { return cdsNF->Active() && cdsNF->RecordCount() == 1; }))
        << operador.mensagens.join(u'|').toStdString();
    // The kind chosen in the client's register reaches the invoice list as "1"; the M record
    // carries it in two digits, "01".
    EXPECT_EQ(cdsNF->FieldByName(QStringLiteral("TIPO_CLIENTE_INTEGRACAO")).AsString(), QStringLiteral("1"));
    salvarTela(*janela, QStringLiteral("nao-exportadas"));
    // Emptied so that the comparison after the export sees only the messages the export itself
    // shows.
    operador.mensagens.clear();
    // The answer must be registered before the trigger, because the question comes up while the
    // action is running. The later check on perguntasRespondidasSim proves that it was really
    // asked.
    operador.respostasSim << QStringLiteral("Confirma exportação das notas fiscais?");
    auto *exportar = notas->findChild<QAction *>(QStringLiteral("ActionExportarNFSC"));
    ASSERT_TRUE(exportar->isEnabled());
    exportar->trigger();
    EXPECT_TRUE(operador.perguntasRespondidasSim.contains(QStringLiteral("Confirma exportação das notas fiscais?")));
    ASSERT_EQ(operador.mensagens, QStringList{QStringLiteral("Exportação realizada com sucesso na pasta padrão do "
                                                             "sistema.\n\nUtilize os aplicativos mais recentes da "
                                                             "SEFAZ para validar o lote.")});
    operador.mensagens.clear();

    // 5. The three files of the month, each record as long as its layout and closed by its MD5.
    const QString mes = raiz + QStringLiteral("/CNPJ 11222333000181/") + hoje.toString(QStringLiteral("yyyy-MM"));
    const QString prefixo = QStringLiteral("PR11222333000181") + QStringLiteral("21001")
                            + hoje.toString(QStringLiteral("yyMM")) + QStringLiteral("N01");
    // Sorted by name, which gives D, I, M. Comparing the complete list also fails if the export
    // leaves an extra file in the folder.
    const QStringList arquivos = QDir(mes).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(arquivos, (QStringList{prefixo + QStringLiteral("D.001"), prefixo + QStringLiteral("I.001"),
                                     prefixo + QStringLiteral("M.001")}))
        << mes.toStdString();
    // The sizes count the record with its 32 characters of MD5 but without the line end. A D
    // record is thus 255 characters of text plus 32 of hash, 287 in all, and its file is 289 bytes
    // long.
    for (const auto &[letra, tamanho] : {std::pair{"D", 287}, {"I", 331}, {"M", 425}}) {
        QFile f(mes + u'/' + prefixo + QString::fromLatin1(letra) + QStringLiteral(".001"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray tudo = f.readAll();
        ASSERT_TRUE(tudo.endsWith("\r\n")) << letra;
        // The last line end is cut off before splitting, as it would otherwise add an empty line
        // after the record. One invoice with one item leaves a single record in each file.
        const QList<QByteArray> linhas = tudo.chopped(2).split('\n');
        ASSERT_EQ(linhas.size(), 1) << letra;
        const QByteArray l = linhas[0];
        // The length is settled first because the checks below read the record by fixed positions.
        ASSERT_EQ(l.size(), tamanho) << letra;
        // The hash covers everything before the last 32 characters and is written as upper-case
        // hexadecimal. For an M record that is the first 393 of 425 characters.
        EXPECT_EQ(l.right(32),
                  QCryptographicHash::hash(l.left(tamanho - 32), QCryptographicHash::Md5).toHex().toUpper())
            << letra;
        // Positions count from 0, so mid(222, 2) reads the 223rd and 224th characters of the
        // record.
        if (*letra == 'M') {
            EXPECT_EQ(l.mid(0, 14), QByteArray("11222333000181")) << "the client's CNPJ";
            EXPECT_EQ(l.mid(222, 2), QByteArray("01")) << "the client's kind";
            EXPECT_EQ(l.mid(238, 14), QByteArray("11222333000181")) << "the station's CNPJ";
        }
        if (*letra == 'D')
            EXPECT_EQ(l.mid(243, 7), QByteArray("4106902")) << "Curitiba's IBGE code";
    }

    // 6. Listed under "Exportada" with its batch; nothing is left to export in the month.
    notas->ComboSituacao->setCurrentIndex(TFormNotaFiscalCon::nsExportada);
    notas->ActionPesquisar->trigger();
    ASSERT_TRUE(processarAte([&] { return cdsNF->Active() && cdsNF->RecordCount() == 1; }))
        << operador.mensagens.join(u'|').toStdString();
    // The batch names the files in the order D, M, I, separated by "; ", which differs from the
    // alphabetical order of the folder listing above.
    EXPECT_EQ(cdsNF->FieldByName(QStringLiteral("NFSC_LOTE")).AsString(), prefixo + QStringLiteral("D.001; ") + prefixo
                                                                              + QStringLiteral("M.001; ") + prefixo
                                                                              + QStringLiteral("I.001"));
    EXPECT_FALSE(cdsNF->FieldByName(QStringLiteral("NFSC_GERADA_EM")).IsNull());
    salvarTela(*janela, QStringLiteral("exportadas"));
    notas->ComboSituacao->setCurrentIndex(TFormNotaFiscalCon::nsNaoExportada);
    notas->ActionPesquisar->trigger();
    // An empty result counts only with the dataset open, so a search that has not yet delivered is
    // not taken for an empty month.
    ASSERT_TRUE(processarAte([&] { return cdsNF->Active() && cdsNF->RecordCount() == 0; }));

    GetParamManager().SetParamValue(QStringLiteral("NFSC"), false);
    janela->close();
}
