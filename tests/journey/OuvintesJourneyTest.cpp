// The listener desk through the program's own start-up: orbenta-server runs as its own process
// and the administrator starts "orbenta -ouvintes". Through the window's menus she registers a
// praça, a zone, a city of the praça with its neighbourhood in the zone, a listener, a banned
// phone, a promotion open to phone entries and a poll; from the listener consult the listener
// joins the promotion, answers the poll and leaves a message for the announcer; the promotion's
// "Ouvintes" tab lists her, the poll's results count her answer and the messages screen shows
// her card.
// Every step's window is saved as <build>/screenshots/ouvintes/NN-step.png.

#include "JornadaApoio.h"

#include "app/Programa.h"
#include "ouvintes/EnqueteData.h"
#include "ouvintes/EnqueteForms.h"
#include "ouvintes/GeografiaData.h"
#include "ouvintes/MensagemOuvinte.h"
#include "ouvintes/OuvinteCon.h"
#include "ouvintes/OuvinteData.h"
#include "ouvintes/OuvinteMan.h"
#include "ouvintes/OuvintesModulos.h"
#include "ouvintes/PromocaoData.h"
#include "ouvintes/PromocaoForms.h"
#include "ouvintes/PromocoesModulos.h"

#include "data/CamposDataSet.h"
#include "ui/consulta/BaseConsultaCadastro.h"
#include "ui/controles/EditData.h"
#include "ui/controles/LookupComboBox.h"
#include "ui/forms/AutoEdit.h"
#include "ui/grid/GridView.h"
#include "ui/main/BaseMain.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

using namespace jornada;

namespace {

// Picks the entry of a list box whose text starts with `texto`.
bool escolher(QComboBox *combo, const QString &texto)
{
    // Takes the first entry that matches, so a short text can stand for a longer entry, but two
    // entries with the same beginning would give the upper one.
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i).startsWith(texto)) {
            combo->setCurrentIndex(i);
            // Qt emits activated for a choice made by the user and not for setCurrentIndex, so it
            // is emitted here for the code that listens to it.
            emit combo->activated(i);
            return true;
        }
    // False means that the entry is not in the list yet or not at all. Callers whose list may fill
    // later repeat the call through processarAte until it succeeds.
    return false;
}

} // namespace

// Goes through the listener desk in the order its records depend on one another: areas before the
// city and neighbourhood that choose them, those before the listener, and the promotion and poll
// before she takes part in them. Screens are opened by module ID and their forms are filled in
// through comModal. After a form is confirmed, the operator's message list must be empty, as a
// refused record would leave a message there. The last step reads the results from other screens
// than the ones that entered them.
TEST(OuvintesJourney, AListenerJoinsAPromotionAnswersAPollAndLeavesAMessageForTheAnnouncer)
{
    definirPastaTelas(QStringLiteral("ouvintes"));
    TEstacaoJornada estacao;
    ASSERT_TRUE(estacao.iniciar()) << estacao.saida.toStdString();
    TOperador &operador = estacao.operador;
    TPrograma programa(*estacao.app);
    prepararPrograma(programa, estacao.ini);
    operador.novoInicio(QStringLiteral("admin"), SenhaAdmin, QStringLiteral("admin@radionova.com.br"));
    ASSERT_TRUE(programa.Iniciar(modulo("-ouvintes"))) << operador.mensagens.join(u'|').toStdString();
    auto *janela = qobject_cast<TBaseMainForm *>(programa.Startup().MainWindow());
    ASSERT_NE(janela, nullptr);
    ASSERT_TRUE(processarAte([&] { return operador.trocasSenhaRecusadas == 1; }));
    salvarTela(*janela, QStringLiteral("janela"));
    // Opens a module by its ID. An unknown ID is recorded as a failure without stopping the test,
    // and the caller's check of the current screen then decides whether to go on.
    const auto abrir = [&](const QString &id) {
        QAction *acao = janela->AcaoModulo(id);
        EXPECT_NE(acao, nullptr) << id.toStdString();
        if (acao)
            acao->trigger();
    };
    // Checks nothing by itself: it joins the collected messages into one text for the output of a
    // failed assertion.
    const auto semMensagens = [&] { return operador.mensagens.join(u'|').toStdString(); };

    // 1. A praça and a zone, then a city of the praça with its neighbourhood in the zone.
    const auto cadastrar = [&](const QString &id, const char *campo, const QString &nome, const QString &tela) {
        // Registers a record that needs a single field: opens the module, presses "Novo", types
        // the name into the editor of the given field and confirms. A failed ASSERT in here ends
        // this helper and not the test. The module's screen stays current afterwards, which step
        // 2b makes use of.
        abrir(id);
        auto *consulta = telaAtual<TFormBaseConsultaCadastro>(*janela);
        ASSERT_NE(consulta, nullptr);
        comModal([&] { consulta->ActionNovo->trigger(); },
                 [&](QWidget *w) {
                     auto *form = qobject_cast<TFormAutoEdit *>(w);
                     ASSERT_NE(form, nullptr) << w->metaObject()->className();
                     digitar(qobject_cast<QLineEdit *>(form->Editor(QString::fromLatin1(campo))), nome);
                     salvarTela(*form, tela);
                     form->ButtonOk->click();
                 });
        ASSERT_TRUE(operador.mensagens.isEmpty()) << semMensagens();
    };
    cadastrar(OuvintesModuloIDs::Pracas, "PRACA_NOME", QStringLiteral("Litoral Norte"), QStringLiteral("praca"));
    // The area and the zone have to be stored before the city and the neighbourhood, whose forms
    // offer them in list boxes.
    cadastrar(OuvintesModuloIDs::Zonas, "NOME", QStringLiteral("Central"), QStringLiteral("zona"));
    abrir(OuvintesModuloIDs::Cidades);
    auto *cidades = telaAtual<TFormBaseConsultaCadastro>(*janela);
    ASSERT_NE(cidades, nullptr);
    comModal([&] { cidades->ActionNovo->trigger(); },
             [&](QWidget *w) {
                 auto *form = qobject_cast<TFormCidadeMan *>(w);
                 ASSERT_NE(form, nullptr) << w->metaObject()->className();
                 digitar(qobject_cast<QLineEdit *>(form->Editor(QStringLiteral("NOME"))),
                         QStringLiteral("Vila Serena"));
                 digitar(qobject_cast<QLineEdit *>(form->Editor(QStringLiteral("UF"))), QStringLiteral("SC"));
                 ASSERT_NE(form->ComboPraca, nullptr);
                 // The list box may get its entries after the form has opened, so the choice is
                 // tried again until the new record is there.
                 ASSERT_TRUE(processarAte([&] { return escolher(form->ComboPraca, QStringLiteral("Litoral Norte")); }));
                 salvarTela(*form, QStringLiteral("cidade"));
                 form->ButtonOk->click();
             });
    ASSERT_TRUE(operador.mensagens.isEmpty()) << semMensagens();
    abrir(OuvintesModuloIDs::Bairros);
    auto *bairros = telaAtual<TFormBairroCon>(*janela);
    ASSERT_NE(bairros, nullptr);
    // The city is chosen on the consult and not on the form, and "Novo" is waited for afterwards,
    // as it may become enabled with a delay.
    ASSERT_TRUE(processarAte([&] { return escolher(bairros->ComboCidade, QStringLiteral("Vila Serena")); }));
    ASSERT_TRUE(processarAte([&] { return bairros->ActionNovo->isEnabled(); }));
    comModal([&] { bairros->ActionNovo->trigger(); },
             [&](QWidget *w) {
                 auto *form = qobject_cast<TFormBairroMan *>(w);
                 ASSERT_NE(form, nullptr) << w->metaObject()->className();
                 digitar(qobject_cast<QLineEdit *>(form->Editor(QStringLiteral("NOME"))), QStringLiteral("Centro"));
                 ASSERT_NE(form->ComboZona, nullptr);
                 ASSERT_TRUE(processarAte([&] { return escolher(form->ComboZona, QStringLiteral("Central")); }));
                 salvarTela(*form, QStringLiteral("bairro"));
                 form->ButtonOk->click();
             });
    ASSERT_TRUE(operador.mensagens.isEmpty()) << semMensagens();

    // 2. The listener, on the desk's form.
    abrir(OuvintesModuloIDs::Ouvintes);
    auto *ouvintes = telaAtual<TFormOuvinteCon>(*janela);
    ASSERT_NE(ouvintes, nullptr);
    comModal([&] { ouvintes->ActionNovo->trigger(); },
             [&](QWidget *w) {
                 auto *form = qobject_cast<TFormOuvinteMan *>(w);
                 ASSERT_NE(form, nullptr) << w->metaObject()->className();
                 // Typed in small letters on purpose: step 5 expects the stored name with capital
                 // initials.
                 digitar(form->EditNome, QStringLiteral("ana souza"));
                 // Typed with punctuation, while step 5 expects just the digits, 48999887766.
                 digitar(form->EditTelefone, QStringLiteral("(48) 99988-7766"));
                 ASSERT_TRUE(escolher(form->ComboSexo, QStringLiteral("Feminino")));
                 // No age or sign before a birth date, and no filter's "[ Todos ]" for the city.
                 EXPECT_EQ(form->LabelSigno->text(), QString());
                 EXPECT_EQ(form->ComboCidade->placeholderText().trimmed(), QString());
                 // The sign's label was empty before this date and must be filled in after it,
                 // with nothing else to trigger it but the form's own fields.
                 form->EditNascimento->SetData(QDate(1990, 3, 15));
                 ASSERT_TRUE(escolher(form->ComboCidade, QStringLiteral("Vila Serena")));
                 // The neighbourhood is chosen after the city and with repeated tries, since its
                 // list is filled for the city chosen just before.
                 ASSERT_TRUE(processarAte([&] { return escolher(form->ComboBairro, QStringLiteral("Centro")); }));
                 EXPECT_FALSE(form->LabelSigno->text().isEmpty());
                 // The grid must have its columns even though the new listener has no entries yet.
                 EXPECT_GT(form->GridParticipacoes->Model().columnCount(), 0);
                 salvarTela(*form, QStringLiteral("ouvinte"));
                 form->ButtonOk->click();
             });
    ASSERT_TRUE(operador.mensagens.isEmpty()) << semMensagens();

    // 2b. A prank caller's phone is banned, typed with its punctuation.
    cadastrar(OuvintesModuloIDs::Banidos, "TELEFONE", QStringLiteral("(48) 3222-1100"), QStringLiteral("banido"));
    // The helper left the module's screen open, so it is taken from the window without opening it
    // again.
    auto *banidos = telaAtual<TFormBaseConsultaCadastro>(*janela);
    ASSERT_NE(banidos, nullptr);
    banidos->ActionPesquisar->trigger();
    ASSERT_TRUE(processarAte([&] { return banidos->DataSet()->Active() && banidos->DataSet()->RecordCount() == 1; }));
    salvarTela(*janela, QStringLiteral("banidos"));

    // 3. A promotion open to phone entries from today.
    abrir(OuvintesModuloIDs::Promocoes);
    auto *promocoes = telaAtual<TFormPromocaoCon>(*janela);
    ASSERT_NE(promocoes, nullptr);
    comModal([&] { promocoes->ActionNovo->trigger(); },
             [&](QWidget *w) {
                 auto *form = qobject_cast<TFormPromocaoMan *>(w);
                 ASSERT_NE(form, nullptr) << w->metaObject()->className();
                 digitar(form->EditNome, QStringLiteral("Show de Verão"));
                 // The period starts today, so that the promotion is already running when the
                 // listener is entered in step 5.
                 form->EditInicio->SetData(QDate::currentDate());
                 form->EditFim->SetData(QDate::currentDate().addDays(30));
                 // Opens the promotion to entries by phone; step 5 expects to find it in the list
                 // offered to the listener.
                 form->CheckAtendimento->click();
                 salvarTela(*form, QStringLiteral("promocao"));
                 form->ButtonOk->click();
             });
    ASSERT_TRUE(operador.mensagens.isEmpty()) << semMensagens();

    // 4. A poll of three options, the last of two words.
    abrir(OuvintesModuloIDs::Enquetes);
    auto *enquetes = telaAtual<TFormEnqueteCon>(*janela);
    ASSERT_NE(enquetes, nullptr);
    comModal([&] { enquetes->ActionNovo->trigger(); },
             [&](QWidget *w) {
                 auto *form = qobject_cast<TFormEnqueteMan *>(w);
                 ASSERT_NE(form, nullptr) << w->metaObject()->className();
                 digitar(form->EditDescricao, QStringLiteral("Verão"));
                 form->EditDataInicio->SetData(QDate::currentDate());
                 form->EditDataFim->SetData(QDate::currentDate().addDays(7));
                 // The focus is moved to each memo before its text is set, as it would be when
                 // typing by hand.
                 form->MemoPergunta->setFocus();
                 form->MemoPergunta->setPlainText(QStringLiteral("Vai ao show?"));
                 form->MemoRespostas->setFocus();
                 // One option per line: the three lines give three options, and the space in the
                 // last one does not split it. The poll's dialog must offer exactly three in step
                 // 5.
                 form->MemoRespostas->setPlainText(QStringLiteral("Sim\nNão\nTalvez sim"));
                 // Moves the focus away, so that the answers memo has lost it before the form is
                 // confirmed.
                 form->EditDescricao->setFocus();
                 salvarTela(*form, QStringLiteral("enquete"));
                 form->ButtonOk->click();
             });
    ASSERT_TRUE(operador.mensagens.isEmpty()) << semMensagens();

    // 5. From the listener consult: she joins the promotion, answers the poll, leaves a message.
    abrir(OuvintesModuloIDs::Ouvintes);
    // The module is opened a second time, so the pointer is taken again from the window instead of
    // relying on the one from step 2.
    ouvintes = telaAtual<TFormOuvinteCon>(*janela);
    ASSERT_NE(ouvintes, nullptr);
    ouvintes->ActionPesquisar->trigger();
    TQueryDataSet *cdsOuvintes = ouvintes->DmOuvinte()->cdsOuvintes;
    // A single listener is registered, so she is the current record on which the three actions
    // below work.
    ASSERT_TRUE(processarAte([&] { return cdsOuvintes->Active() && cdsOuvintes->RecordCount() == 1; }));
    EXPECT_EQ(CampoDe(*cdsOuvintes, "NOME").AsString(), QStringLiteral("Ana Souza"));
    EXPECT_EQ(CampoDe(*cdsOuvintes, "TELEFONE").AsString(), QStringLiteral("48999887766"));
    salvarTela(*janela, QStringLiteral("ouvintes"));
    // Looks the action up by its object name in the consult.
    const auto acao = [&](const char *nome) { return ouvintes->findChild<QAction *>(QString::fromLatin1(nome)); };
    comModal([&] { acao("ActionInscreverPromocoes")->trigger(); },
             [&](QWidget *w) {
                 auto *dlg = qobject_cast<TFormOuvintePromocoes *>(w);
                 ASSERT_NE(dlg, nullptr) << w->metaObject()->className();
                 // The promotion from step 3 is the one entry offered, which shows that its period
                 // and its phone mark were taken into account.
                 ASSERT_EQ(dlg->ListaPromocoes->count(), 1);
                 dlg->ListaPromocoes->item(0)->setCheckState(Qt::Checked);
                 salvarTela(*dlg, QStringLiteral("inscricao"));
                 dlg->ButtonOK->click();
             });
    ASSERT_TRUE(operador.mensagens.isEmpty()) << semMensagens();
    // The one poll of today is asked at once.
    comModal([&] { acao("ActionResponderEnquete")->trigger(); },
             [&](QWidget *p) {
                 auto *pergunta = qobject_cast<TFormEnquetePergunta *>(p);
                 ASSERT_NE(pergunta, nullptr) << p->metaObject()->className();
                 EXPECT_EQ(pergunta->ComboResposta->count(), 3);
                 // Typed as free text, in small letters, instead of being chosen from the list;
                 // the results must still count it under the poll's own option.
                 pergunta->ComboResposta->setEditText(QStringLiteral("talvez sim"));
                 salvarTela(*pergunta, QStringLiteral("pergunta"));
                 pergunta->ButtonOK->click();
             });
    ASSERT_TRUE(operador.mensagens.isEmpty()) << semMensagens();
    comModal([&] { acao("ActionMensagemLocutor")->trigger(); },
             [&](QWidget *w) {
                 auto *texto = qobject_cast<QInputDialog *>(w);
                 ASSERT_NE(texto, nullptr) << w->metaObject()->className();
                 texto->setTextValue(QStringLiteral("Manda um abraço para a turma do Centro!"));
                 salvarTela(*texto, QStringLiteral("mensagem"));
                 texto->accept();
             });
    ASSERT_TRUE(operador.mensagens.isEmpty()) << semMensagens();

    // 6. What the desk stored: the promotion lists her, the poll counts her answer, the
    // announcer's card shows her message.
    abrir(OuvintesModuloIDs::Promocoes);
    promocoes = telaAtual<TFormPromocaoCon>(*janela);
    ASSERT_NE(promocoes, nullptr);
    promocoes->ActionPesquisar->trigger();
    // The promotion has to be listed before "Editar" is triggered, as the action needs a record to
    // open.
    ASSERT_TRUE(
        processarAte([&] { return promocoes->DataSet()->Active() && promocoes->DataSet()->RecordCount() == 1; }));
    comModal([&] { promocoes->ActionEditar->trigger(); },
             [&](QWidget *w) {
                 auto *form = qobject_cast<TFormPromocaoMan *>(w);
                 ASSERT_NE(form, nullptr) << w->metaObject()->className();
                 form->PageControl->setCurrentWidget(form->TabOuvintes);
                 auto *dm = qobject_cast<TDmPromocao *>(form->DataModule());
                 ASSERT_NE(dm, nullptr);
                 // The entries are waited for after the tab is shown, since they may still be
                 // loading.
                 ASSERT_TRUE(processarAte([&] { return dm->cdsProximoSorteio->Active(); }));
                 EXPECT_EQ(dm->cdsProximoSorteio->RecordCount(), 1);
                 EXPECT_EQ(CampoDe(*dm->cdsProximoSorteio, "NOME").AsString(), QStringLiteral("Ana Souza"));
                 // And the tab's grid shows her.
                 EXPECT_EQ(form->GridOuvintes->RowCount(), 1);
                 EXPECT_GT(form->GridOuvintes->Model().columnCount(), 0);
                 salvarTela(*form, QStringLiteral("promocao-ouvintes"));
                 // Reading the tab's entries changed nothing of the promotion.
                 EXPECT_FALSE(form->HaAlteracoes());
                 // Closed with Cancel: the form was opened to look at the entries.
                 form->ButtonCancelar->click();
             });
    abrir(OuvintesModuloIDs::ResultadoEnquetes);
    auto *resultados = telaAtual<TFormEnqueteResultados>(*janela);
    ASSERT_NE(resultados, nullptr);
    ASSERT_TRUE(processarAte([&] { return escolher(resultados->ComboEnquete, QStringLiteral("Verão")); }));
    resultados->ActionPesquisar->trigger();
    TQueryDataSet *cdsResultado = resultados->DmEnquete()->cdsEnqueteResultado;
    // One row is expected although the poll has three options: the two without an answer give no
    // row.
    ASSERT_TRUE(processarAte([&] { return cdsResultado->Active() && cdsResultado->RecordCount() == 1; }))
        << semMensagens();
    // The answer typed as "talvez sim" comes back in capitals, counted once.
    EXPECT_EQ(CampoDe(*cdsResultado, "RESPOSTA").AsString(), QStringLiteral("TALVEZ SIM"));
    EXPECT_EQ(CampoDe(*cdsResultado, "QUANTIDADE").AsInteger(), 1);
    salvarTela(*janela, QStringLiteral("resultado-enquete"));
    abrir(OuvintesModuloIDs::MensagensOuvintes);
    auto *mensagens = telaAtual<TFrameMensagemOuvinteCon>(*janela);
    ASSERT_NE(mensagens, nullptr);
    // No search is started here: the screen loads the messages by itself, and the test waits for
    // the one card.
    ASSERT_TRUE(processarAte([&] { return mensagens->CartoesMensagem().size() == 1; }));
    TQueryDataSet &m = *GetDmMensagemOuvinte().cdsMensagens;
    EXPECT_EQ(CampoDe(m, "NOME").AsString(), QStringLiteral("Ana Souza"));
    // Joins city, neighbourhood and zone, in the form "city - neighbourhood (zone)", and so
    // confirms that the records linked in steps 1 and 2 are followed from the listener up to the
    // zone.
    EXPECT_EQ(CampoDe(m, "LOCAL").AsString(), QStringLiteral("Vila Serena - Centro (Central)"));
    salvarTela(*janela, QStringLiteral("mensagens"));
    ASSERT_TRUE(operador.mensagens.isEmpty()) << semMensagens();
    janela->close();
}
