// A finance user invoices a contract through the program's own start-up: orbenta-server runs as
// its own process; in "orbenta -financeiro" she registers the CFOP in "Cadastros" > "CFOP", makes
// the invoice of the contract's open entries from "Lançamentos" > "Emitir NF" (the item from the
// template, the CFOP of the setting), finds it in "Faturamento" > "Notas Fiscais", prints it to a
// PDF, mails it with its slips to the client (a loopback SMTP fake), cancels it and finds it again under "Cancelada" in its month. The client and the contract
// are kept through their data modules as the commercial screens keep them.
// Every step's window is saved as <build>/screenshots/notas-fiscais/NN-step.png.

#include "JornadaApoio.h"
#include "JornadaCadastros.h"
#include "../mail/FakeSmtpServer.h"

#include "app/Programa.h"
#include "cobranca/NotaFiscalData.h"
#include "cobranca/NotaFiscalForms.h"
#include "comercial/ContratoData.h"
#include "comercial/DmClientes.h"
#include "comercial/EmpresaCategoriaData.h"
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
#include "ui/mail/EnviarEmail.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTableView>
#include <QTemporaryDir>

using namespace jornada;

// Prepares a client, a bank account and a contract through data modules, then drives the finance
// window, where each numbered step builds on the one before. The CFOP key must be in the setting
// before the invoice is made, and the invoice must exist before it is printed, mailed and
// cancelled. Two consult screens are kept by pointer for the rest of the test, one of entries and
// one of invoices, and a new search on them shows what a step stored. The operator object collects
// the program's messages and answers its questions, so an empty message list is the sign that a
// form was saved.
TEST(NotaFiscalJourney, AContractIsInvoicedFromItsEntriesPrintedAndCancelled)
{
    definirPastaTelas(QStringLiteral("notas-fiscais"));
    TEstacaoJornada estacao;
    ASSERT_TRUE(estacao.iniciar()) << estacao.saida.toStdString();
    TOperador &operador = estacao.operador;
    TPrograma programa(*estacao.app);
    // The program is prepared with the station's ini file before Iniciar runs, and the login data
    // is given to the operator before it too, since the start-up asks for them.
    prepararPrograma(programa, estacao.ini);
    operador.novoInicio(QStringLiteral("admin"), SenhaAdmin, QStringLiteral("admin@radionova.com.br"));
    ASSERT_TRUE(programa.Iniciar(modulo("-financeiro"))) << operador.mensagens.join(u'|').toStdString();
    auto *janela = qobject_cast<TFormPrincFinanceiro *>(programa.Startup().MainWindow());
    ASSERT_NE(janela, nullptr);
    // Waits until the operator has turned down one password change, so that the start-up's own
    // dialog is out of the way before the menus are used.
    ASSERT_TRUE(processarAte([&] { return operador.trocasSenhaRecusadas == 1; }));

    // Read once, so that the contract's dates, the due dates, the searched periods and the month
    // of the cancelled invoice are derived from the same day.
    const QDate hoje = QDate::currentDate();
    QString contaId;
    {
        // The register records the contract refers to: their keys come back in this struct and are
        // used below as client, seller, price table and product. The data modules of this block
        // are destroyed at its end, before the window's screens are used.
        TCadastrosContrato c;
        criarCadastrosContrato(c, QStringLiteral("Manhã Nova"), QTime(6, 0), QTime(9, 0));
        // The client's address and documents, as the persons register keeps them (Curitiba of the
        // cities the server ships).
        {
            TClienteDM pessoas;
            pessoas.OpenLookups();
            // Brings the client just created into the dataset by its key; Edit below needs it as
            // the current record.
            ASSERT_TRUE(pessoas.cdsClientes->TryGetRecordByPK(TVariant(c.Cliente)));
            TQueryDataSet &cli = *pessoas.cdsClientes;
            cli.Edit();
            const auto definir = [&cli](const char *campo, const QString &valor) {
                cli.FieldByName(QString::fromLatin1(campo)).SetAsString(valor);
            };
            definir("CGC_CPF", QStringLiteral("11.222.333/0001-81"));
            definir("ENDERECO", QStringLiteral("Rua XV de Novembro"));
            definir("ENDERECO_NUMERO", QStringLiteral("100"));
            definir("BAIRRO", QStringLiteral("Centro"));
            definir("CEP", QStringLiteral("80020000"));
            definir("CIDADE", QStringLiteral("{00000000-0000-0000-0000-000004106902}"));
            definir("FONE", QStringLiteral("(41) 3333-4444"));
            // The invoice mail must reach this address: step 4 looks for it among the recipients
            // the SMTP fake received.
            definir("EMAIL", QStringLiteral("financeiro@padaria.example"));
            definir("ENDERECO_COBRANCA", QStringLiteral("Rua XV de Novembro"));
            definir("ENDERECO_COBRANCA_NUMERO", QStringLiteral("100"));
            definir("BAIRRO_COBRANCA", QStringLiteral("Centro"));
            definir("CEP_COBRANCA", QStringLiteral("80020000"));
            definir("CIDADE_COBRANCA", QStringLiteral("{00000000-0000-0000-0000-000004106902}"));
            cli.Post();
            // Post leaves the change in the dataset and ApplyUpdates sends it on. A result other
            // than 0 stops the test and shows the dataset's reconcile message.
            ASSERT_EQ(pessoas.ApplyUpdates(0), 0) << cli.ReconcileMessage.toStdString();
        }
        // The bank account the slips are drawn on, available to the company.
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
        // The account's key is needed twice: to open its rows per company just below, and as the
        // account of both contract entries.
        contaId = cb.FieldByName(QStringLiteral("CODIGO")).AsString();
        contas.AbrirContasPorEmpresa(contaId);
        TQueryDataSet &ce = *contas.cdsContaPorEmpresa;
        // Marks the account as available in each row opened for it. The rows are posted one by one
        // and sent together by the single ApplyUpdates after the loop.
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
        // Both columns receive the same ID, the current company's, so for this category the
        // company is paired with itself.
        for (const char *campo : {"EMPRESA_ID", "EMPRESA_DISPONIVEL_ID"})
            f.FieldByName(QString::fromLatin1(campo)).SetAsString(GetParamManager().CompanyID());
        f.FieldByName(QStringLiteral("CATEGORIA_ID")).SetAsString(QStringLiteral("{CATEGORIA-PUBLICIDADE}"));
        f.Post();
        ASSERT_EQ(faturamento.ApplyUpdates(0), 0);
        TContratoDM contrato;
        contrato.cdsContratos->Open();
        contrato.cdsContratos->Append();
        contrato.cdsContratos->FieldByName(QStringLiteral("CLIENTE")).SetAsString(c.Cliente);
        contrato.cdsContratos->FieldByName(QStringLiteral("VENDEDOR")).SetAsString(c.Contato);
        contrato.cdsContratos->FieldByName(QStringLiteral("DATA")).SetAsDateTime(TDateTime::fromDate(hoje));
        contrato.cdsContratos->FieldByName(QStringLiteral("DATAI")).SetAsDateTime(TDateTime::fromDate(hoje));
        contrato.cdsContratos->FieldByName(QStringLiteral("DATAF"))
            .SetAsDateTime(TDateTime::fromDate(hoje.addMonths(1)));
        // The contract is still being inserted here. The details are fetched and the due dates
        // loaded before the product and the entries are appended below, as nothing else in this
        // test opens those two datasets.
        contrato.cdsContratos->FetchDetails();
        contrato.CarregarVencimentos();
        TQueryDataSet &p = *contrato.cdsContratosProdutos;
        p.Append();
        p.FieldByName(QStringLiteral("TABELA_PRECO_ID")).SetAsString(c.Tabela);
        p.FieldByName(QStringLiteral("PRODUTO_ID")).SetAsString(c.Produto);
        p.FieldByName(QStringLiteral("PRECO_TABELA")).SetAsCurrency(TCurrency::parse(QStringLiteral("100")));
        // Two units at 100 make 200, the same sum as the two entries of 100 below and the total
        // the invoice consult must show in step 3.
        p.FieldByName(QStringLiteral("QUANTIDADE_VENDIDA")).SetAsInteger(2);
        p.FieldByName(QStringLiteral("PRECO_UNITARIO")).SetAsCurrency(TCurrency::parse(QStringLiteral("100")));
        p.Post();
        TQueryDataSet &v = contrato.cdsLanc();
        for (int i = 0; i < 2; ++i) {
            v.Append();
            // The due dates fall 10 and 40 days from today: i = 0 gives 10 + 0 and i = 1 gives 10
            // + 30. Both lie inside the three months searched in step 2, which span at least 89
            // days.
            v.FieldByName(QStringLiteral("VENCIMENTO")).SetAsDateTime(TDateTime::fromDate(hoje.addDays(10 + 30 * i)));
            v.FieldByName(QStringLiteral("VALORBRUTO")).SetAsCurrency(TCurrency::parse(QStringLiteral("100")));
            v.FieldByName(QStringLiteral("EMPRESA")).SetAsString(GetParamManager().CompanyID());
            v.FieldByName(QStringLiteral("CONTA")).SetAsString(contaId);
            v.Post();
        }
        // The contract itself is posted after its details. Gravar then stores the whole set, and
        // on failure the messages of both the contract and its entries are printed, as either may
        // have been refused.
        contrato.cdsContratos->Post();
        ASSERT_EQ(contrato.Gravar(), 0) << contrato.cdsContratos->ReconcileMessage.toStdString()
                                        << v.ReconcileMessage.toStdString();
    }

    // 1. The CFOP, through "Cadastros" > "CFOP" > "Novo"; the invoices take it from the setting.
    auto *acaoCFOP = janela->findChild<QAction *>(QStringLiteral("ActionCFOP"));
    ASSERT_NE(acaoCFOP, nullptr);
    // findChild also returns a hidden action, so finding it does not prove that the user can see
    // it in the menu.
    ASSERT_TRUE(acaoCFOP->isVisible());
    acaoCFOP->trigger();
    auto *cfops = telaAtual<TFormBaseConsultaCadastro>(*janela);
    ASSERT_NE(cfops, nullptr);
    // The first lambda opens the dialog and the second works on it while it is open, so the second
    // has to end by closing it, here with OK. An ASSERT that fails inside a lambda leaves that
    // lambda and not the test, which goes on after comModal.
    comModal([&] { cfops->ActionNovo->trigger(); },
             [&](QWidget *w) {
                 auto *form = qobject_cast<TFormAutoEdit *>(w);
                 ASSERT_NE(form, nullptr) << w->metaObject()->className();
                 auto *numero = qobject_cast<QLineEdit *>(form->Editor(QStringLiteral("NUMERO")));
                 auto *descricao = qobject_cast<QLineEdit *>(form->Editor(QStringLiteral("DESCRICAO")));
                 ASSERT_TRUE(numero && descricao);
                 digitar(numero, QStringLiteral("5307"));
                 digitar(descricao, QStringLiteral("Prestação de serviço de comunicação"));
                 salvarTela(*form, QStringLiteral("cfop"));
                 form->ButtonOk->click();
             });
    ASSERT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
    // The consult is searched again to read the new record back; with a single CFOP registered,
    // the current record is the one just typed.
    cfops->ActionPesquisar->trigger();
    TQueryDataSet *cdsCFOP = cfops->DataSet();
    ASSERT_TRUE(processarAte([&] { return cdsCFOP->Active() && cdsCFOP->RecordCount() == 1; }));
    // The setting takes the record's key, CFOP_ID, and not the number 5307 that was typed. It must
    // be set before the invoice form opens in step 2.
    GetParamManager().SetParamValue(QStringLiteral("NF_CFOP"),
                                    cdsCFOP->FieldByName(QStringLiteral("CFOP_ID")).AsString());

    // 2. "Emitir NF" on an entry of the contract: the invoice form with the open entries.
    janela->ActionLancamentos->trigger();
    auto *lancamentos = telaAtual<TFormLancamentosCon>(*janela);
    ASSERT_NE(lancamentos, nullptr);
    TQueryDataSet *cdsLanc = lancamentos->DataSet();
    // The screen puts the first day of the month in the start date by itself, for example 1 May on
    // 17 May. The test waits for that value before setting its own period, so that the default
    // cannot replace it afterwards.
    ASSERT_TRUE(processarAte([&] { return lancamentos->EditInicio->Data() == QDate(hoje.year(), hoje.month(), 1); }));
    lancamentos->EditInicio->setDate(hoje);
    lancamentos->EditFim->setDate(hoje.addMonths(3));
    lancamentos->ActionPesquisar->trigger();
    ASSERT_TRUE(processarAte([&] { return cdsLanc->Active() && cdsLanc->RecordCount() == 2; }))
        << cdsLanc->RecordCount() << operador.mensagens.join(u'|').toStdString();
    cdsLanc->First();
    // The state of the actions depends on the current entry, so it is worked out again after the
    // cursor moves and before it is read.
    lancamentos->AtualizarAcoesLancamento();
    ASSERT_TRUE(lancamentos->ActionEmitirNF->isVisible());
    ASSERT_TRUE(lancamentos->ActionEmitirNF->isEnabled());
    // Filled inside the dialog's lambda and compared in steps 3 and 5, after the form is gone. It
    // starts at 0, the value toInt also gives for text that is no number, so the check for more
    // than 0 covers an empty or unreadable field as well.
    int numero = 0;
    comModal([&] { lancamentos->ActionEmitirNF->trigger(); },
             [&](QWidget *w) {
                 auto *form = qobject_cast<TFormNotaFiscalMan *>(w);
                 ASSERT_NE(form, nullptr)
                     << w->metaObject()->className() << operador.mensagens.join(u'|').toStdString();
                 EXPECT_EQ(form->GridItens->model()->rowCount(), 1);
                 // The action was started on one entry, yet the form lists both open entries of
                 // the contract, while the contract's one product gives the one item.
                 EXPECT_EQ(form->GridVencimentos->model()->rowCount(), 2);
                 numero = form->EditNumero->text().toInt();
                 EXPECT_GT(numero, 0);
                 salvarTela(*form, QStringLiteral("nota-fiscal"));
                 form->ButtonOk->click();
             });
    ASSERT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
    lancamentos->ActionPesquisar->trigger();
    ASSERT_TRUE(processarAte([&] { return cdsLanc->Active() && cdsLanc->RecordCount() == 2; }));
    // Both entries must now carry the invoice's key, including the one that was not current when
    // the action was started.
    for (cdsLanc->First(); !cdsLanc->Eof(); cdsLanc->Next())
        EXPECT_FALSE(cdsLanc->FieldByName(QStringLiteral("NF_ID")).IsNull());
    // The loop has moved the cursor, so the actions are worked out again before the test checks
    // that an invoiced entry can't be invoiced twice.
    lancamentos->AtualizarAcoesLancamento();
    EXPECT_FALSE(lancamentos->ActionEmitirNF->isEnabled()) << "the entries are invoiced";

    // 3. The consult of the month lists it; printed, to a PDF.
    auto *acaoNF = janela->findChild<QAction *>(QStringLiteral("ActionNotaFiscal"));
    ASSERT_NE(acaoNF, nullptr);
    acaoNF->trigger();
    auto *notas = telaAtual<TFormNotaFiscalCon>(*janela);
    ASSERT_NE(notas, nullptr);
    TQueryDataSet *cdsNF = notas->DataSet();
    notas->ActionPesquisar->trigger();
    ASSERT_TRUE(processarAte([&] { return cdsNF->Active() && cdsNF->RecordCount() == 1; }))
        << operador.mensagens.join(u'|').toStdString();
    EXPECT_EQ(cdsNF->FieldByName(QStringLiteral("NUMERO")).AsInteger(), numero);
    // The footer adds up the listed invoices: one invoice of 2 × 100 gives 200.
    EXPECT_EQ(notas->TotalRodape(), TCurrency::parse(QStringLiteral("200")));
    salvarTela(*janela, QStringLiteral("notas-fiscais"));
    // The folder is deleted with this object at the end of the test, so the PDF has to be checked
    // before then.
    QTemporaryDir pasta;
    const QString pdf = pasta.filePath(QStringLiteral("nota.pdf"));
    // Marks the first row, index 0, as the selection that the print action works on.
    notas->Grid->SelecionarRegistros({0});
    comModal([&] { notas->ActionImprimir->trigger(); },
             [&](QWidget *w) {
                 auto *dialogo = qobject_cast<QPrintDialog *>(w);
                 ASSERT_NE(dialogo, nullptr) << w->metaObject()->className();
                 // To a file instead of the station's printer (set once the dialog applied its own
                 // choices to the printer).
                 QObject::connect(dialogo, qOverload<QPrinter *>(&QPrintDialog::accepted), dialogo,
                                  [&pdf](QPrinter *impressora) {
                                      impressora->setOutputFormat(QPrinter::PdfFormat);
                                      impressora->setOutputFileName(pdf);
                                  });
                 // Accepting emits the signal connected above, so the connection has to be made
                 // first.
                 dialogo->accept();
             });
    EXPECT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
    // QFileInfo gives size 0 for a file that does not exist, so this one check covers both a
    // missing and an empty PDF.
    EXPECT_GT(QFileInfo(pdf).size(), 0);
    ASSERT_TRUE(processarAte([&] { return cdsNF->Active() && cdsNF->RecordCount() == 1; }));
    // Printing also stamps the invoice, which is read here from the consult's dataset once it is
    // open again with its one record.
    EXPECT_FALSE(cdsNF->FieldByName(QStringLiteral("IMPRESSA_GERADA_EM")).IsNull());

    // 4. Mailed to the client with the invoice and its slips, to the loopback SMTP fake.
    FakeSmtpOptions opcoes;
    // The fake offers neither STARTTLS nor a login, in line with the settings below that turn SSL
    // and authentication off.
    opcoes.offerStartTls = false;
    opcoes.authMechanisms.clear();
    FakeSmtpServer smtp(opcoes);
    QVariantMap smtpValores{{QStringLiteral("SMTP_HOST"), QStringLiteral("127.0.0.1")},
                            {QStringLiteral("SMTP_PORTA"), smtp.port()},
                            {QStringLiteral("SMTP_SSL"), false},
                            {QStringLiteral("SMTP_AUT"), false},
                            {QStringLiteral("SMTP_REMETENTE"), QStringLiteral("radio@radionova.com.br")},
                            {QStringLiteral("SMTP_REMETENTE_NOME"), QStringLiteral("Rádio Nova")}};
    // The mail form reads and writes its settings through these two functions, so the test's map
    // stands in for the station's settings. Both lambdas hold the map by reference and must not be
    // called after it is gone.
    TFormEnviarEmail::SetSettings([&](const QString &k) { return smtpValores.value(k); },
                                  [&](const QString &k, const QVariant &v) { smtpValores.insert(k, v); });
    // Puts in functions that refer to nothing of this test. The guard is declared after the map
    // and is therefore destroyed before it, also when an ASSERT leaves the test early.
    const auto restaurar = qScopeGuard([] {
        TFormEnviarEmail::SetSettings([](const QString &) { return QVariant(); },
                                      [](const QString &, const QVariant &) {});
    });
    // The expected question and its yes must be known to the operator before the action is
    // triggered, because the question comes up while the mail is being sent.
    operador.respostasSim << QStringLiteral("A mensagem será enviada");
    QString pastaAnexos;
    comModal([&] { notas->ActionEnviarEmail->trigger(); },
             [&](QWidget *w) {
                 auto *dlg = qobject_cast<TFormEnviarEmail *>(w);
                 ASSERT_NE(dlg, nullptr) << w->metaObject()->className() << operador.mensagens.join(u'|').toStdString();
                 ASSERT_EQ(dlg->GridAnexos->rowCount(), 2);
                 EXPECT_EQ(dlg->GridAnexos->item(1, 0)->text(), QStringLiteral("Boletos.pdf"));
                 // Column 2 holds the attachment's full path. Its folder is noted now, while the
                 // dialog is open, to check later that it was removed.
                 pastaAnexos = QFileInfo(dlg->GridAnexos->item(0, 2)->text()).absolutePath();
                 salvarTela(*dlg, QStringLiteral("email"));
                 dlg->ActionEnviar->trigger();
                 // Sending goes on after the trigger returns, so events are processed until the
                 // form is no longer sending and reports the mail as sent.
                 EXPECT_TRUE(processarAte([&] { return !dlg->Enviando() && dlg->Enviado(); }))
                     << operador.mensagens.join(u'|').toStdString();
                 // The form may already have closed itself after sending; it is closed here just
                 // when it is still showing.
                 if (dlg->isVisible())
                     dlg->close();
             });
    EXPECT_EQ(operador.mensagens, QStringList{QStringLiteral("Envio de e-mail(s) finalizado.")});
    // The closing notice was expected; it is cleared so that the failure texts of the next step
    // show new messages alone.
    operador.mensagens.clear();
    ASSERT_FALSE(smtp.messages().isEmpty());
    EXPECT_TRUE(smtp.messages().front().rcpt.contains(QStringLiteral("financeiro@padaria.example")));
    // Passes when a path was noted and its folder no longer exists. An empty path fails too, which
    // happens if the dialog's lambda ended early.
    EXPECT_FALSE(pastaAnexos.isEmpty() || QFileInfo::exists(pastaAnexos)) << pastaAnexos.toStdString();
    notas->ActionPesquisar->trigger();
    ASSERT_TRUE(processarAte([&] { return cdsNF->Active() && cdsNF->RecordCount() == 1; }));
    EXPECT_FALSE(cdsNF->FieldByName(QStringLiteral("EMAIL_ENVIADO_EM")).IsNull());

    // 5. Cancelled: its entries are free again, and "Cancelada" of the month finds it.
    operador.respostasSim << QStringLiteral("Confirma o cancelamento");
    notas->ActionCancelar->trigger();
    // Two questions have been answered with yes by now: the one before mailing and this one. The
    // count is read right after the trigger, with no waiting in between.
    ASSERT_EQ(operador.perguntasRespondidasSim.size(), 2) << operador.mensagens.join(u'|').toStdString();
    EXPECT_TRUE(operador.perguntasRespondidasSim.last().startsWith(QStringLiteral("Confirma o cancelamento")));
    EXPECT_FALSE(cdsNF->FieldByName(QStringLiteral("CANCELADA_EM")).IsNull());
    // The enum value serves directly as the row of the list box, so the order of the two has to
    // stay the same.
    notas->ComboSituacao->setCurrentIndex(TFormNotaFiscalCon::nsCancelada);
    notas->Periodo->SetDataInicio(QDate(hoje.year(), hoje.month(), 1));
    // The period runs from the first to the last day of the current month; daysInMonth gives 30 in
    // April, for example, and takes leap years into account.
    notas->Periodo->SetDataFim(QDate(hoje.year(), hoje.month(), hoje.daysInMonth()));
    notas->ActionPesquisar->trigger();
    ASSERT_TRUE(processarAte([&] { return cdsNF->Active() && cdsNF->RecordCount() == 1; }))
        << operador.mensagens.join(u'|').toStdString();
    // The display text puts "(C)" before the number of a cancelled invoice: number 7 would show as
    // "(C) 7". The field's integer value was compared without it in step 3.
    EXPECT_EQ(cdsNF->FieldByName(QStringLiteral("NUMERO")).DisplayText(), QStringLiteral("(C) %1").arg(numero));
    salvarTela(*janela, QStringLiteral("canceladas"));
    lancamentos->ActionPesquisar->trigger();
    ASSERT_TRUE(processarAte([&] { return cdsLanc->Active() && cdsLanc->RecordCount() == 2; }));
    // Cancelling must have emptied the invoice key in both entries, the reverse of the check after
    // issuing.
    for (cdsLanc->First(); !cdsLanc->Eof(); cdsLanc->Next())
        EXPECT_TRUE(cdsLanc->FieldByName(QStringLiteral("NF_ID")).IsNull());

    janela->close();
}
