// A call answered at the call desk, through the program's own start-up against orbenta-server
// run as its own process. In `orbenta -ouvintes` the station has a city with a neighbourhood, a
// song scheduled today at 10, two promotions (one asking the listener's team) and a poll; the
// attendant opens "Atendimento" from the window, searches a caller nobody knows, registers her by
// the typed name, ticks both promotions, notes the song (told it is already scheduled today),
// types a message and registers the call; the poll is asked. The request then shows in the
// "Pedidos Musicais por Música" consult (<build>/screenshots/atendimento/NN-name.png).

#include "JornadaApoio.h"

#include "app/Programa.h"

#include "musical/MusicaDM.h"
#include "musical/ProgMusData.h"
#include "ouvintes/AtendimentoForm.h"
#include "ouvintes/EnqueteData.h"
#include "ouvintes/EnqueteForms.h"
#include "ouvintes/GeografiaData.h"
#include "ouvintes/OuvinteData.h"
#include "ouvintes/PedidoMusicalCon.h"
#include "ouvintes/PromocaoData.h"
#include "ouvintes/PromocoesModulos.h"

#include "data/CamposDataSet.h"
#include "data/QueryDataSet.h"
#include "ui/controles/LookupComboBox.h"
#include "ui/main/BaseMain.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

using namespace jornada;

// Sets up its data through the data modules, works the desk through its widgets and replaceable
// callbacks, and then reads the results back through data sets opened or reopened after the call.
// The order matters: the city's code is needed for the neighbourhood, the song's code for the
// day's schedule, and all of them must be stored before the desk opens.
TEST(AtendimentoJourney, ACallIsAnsweredFromSearchToPoll)
{
    definirPastaTelas(QStringLiteral("atendimento"));
    TEstacaoJornada estacao;
    ASSERT_TRUE(estacao.iniciar()) << estacao.saida.toStdString();
    TOperador &operador = estacao.operador;
    TPrograma programa(*estacao.app);
    prepararPrograma(programa, estacao.ini);
    operador.novoInicio(QStringLiteral("admin"), SenhaAdmin, QStringLiteral("admin@radio.com.br"));
    ASSERT_TRUE(programa.Iniciar(modulo("-ouvintes"))) << operador.mensagens.join(u'|').toStdString();
    auto *janela = qobject_cast<TBaseMainForm *>(programa.Startup().MainWindow());
    ASSERT_NE(janela, nullptr);
    ASSERT_TRUE(processarAte([&] { return operador.trocasSenhaRecusadas == 1; }));
    // Messages from the start-up are dropped, so the later checks see only what the steps of this
    // test cause.
    operador.mensagens.clear();
    const QDate hoje = QDate::currentDate();

    // The station's registers, kept as their screens keep them.
    TCidadeDM cidades;
    cidades.cds->Open();
    cidades.cds->Append();
    CampoDe(*cidades.cds, "NOME").SetAsString(QStringLiteral("Vila Nova"));
    CampoDe(*cidades.cds, "UF").SetAsString(QStringLiteral("SC"));
    cidades.cds->Post();
    ASSERT_EQ(cidades.ApplyUpdates(0), 0);
    // The code is read once the update has gone through. It links the neighbourhood to the city
    // here and selects the city at the desk later.
    const QString cidade = CampoDe(*cidades.cds, "CODIGO").AsString();
    TDmOuvinte geografia;
    // Opens the neighbourhoods of this one city, so the record appended next is made in the city's
    // own list.
    geografia.AbrirBairrosPorCidade(cidade);
    geografia.cdsBairros->Append();
    CampoDe(*geografia.cdsBairros, "NOME").SetAsString(QStringLiteral("Centro"));
    geografia.cdsBairros->Post();
    ASSERT_EQ(geografia.cdsBairros->ApplyUpdates(0), 0);
    const QString bairro = CampoDe(*geografia.cdsBairros, "CODIGO").AsString();

    TMusicaDM catalogo;
    catalogo.cdsMusica->OpenEmpty();
    catalogo.cdsMusica->Append();
    catalogo.cdsMusica->FieldByName(QStringLiteral("INTERPRETE")).SetAsString(QStringLiteral("Beth Carvalho"));
    catalogo.cdsMusica->FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("Coisinha do Pai"));
    catalogo.cdsMusica->Post();
    ASSERT_EQ(catalogo.ApplyUpdates(0), 0) << operador.mensagens.join(u'|').toStdString();
    // Kept for two uses: the schedule line below and the answer of the desk's song search.
    const QString musica = catalogo.cdsMusica->FieldByName(QStringLiteral("CODIGO")).AsString();
    {
        TProgMusData dia;
        dia.Abrir(hoje);
        // The new lines are added to a local list, and nothing is stored until that list is handed
        // to Gravar.
        TProgMusDia linhas = dia.Linhas();
        // The hour needs two entries: a heading for 10 and, at position 1 under the same hour, the
        // song itself. Both are marked as changed before saving.
        TProgMusLinha cabecalho;
        cabecalho.hora = 10;
        cabecalho.codigo = ProgMusCodigo::Hora;
        cabecalho.alterada = true;
        TProgMusLinha linha;
        linha.hora = 10;
        linha.posicao = 1;
        linha.codigo = ProgMusCodigo::Musica;
        linha.musicaId = musica;
        linha.alterada = true;
        linhas.push_back(cabecalho);
        linhas.push_back(linha);
        ASSERT_EQ(dia.Gravar(linhas), 0) << dia.Erros().join(u'|').toStdString();
    }

    TDmPromocao promocoes;
    promocoes.cdsPromocoes->Open();
    // Adds one promotion and posts it only to the data set. Both promotions go to the server
    // together in the single ApplyUpdates after the two calls.
    const auto promocao = [&](const char *nome, const char *pergunta) {
        TDataSet &p = *promocoes.cdsPromocoes;
        p.Append();
        CampoDe(p, "NOME").SetAsString(QString::fromUtf8(nome));
        // The period runs from yesterday to ten days ahead, so today lies well inside it: on the
        // 15th it would be the 14th to the 25th.
        CampoDe(p, "INICIO").SetAsDateTime(TDateTime::fromDate(hoje.addDays(-1)));
        CampoDe(p, "FIM").SetAsDateTime(TDateTime::fromDate(hoje.addDays(10)));
        CampoDe(p, "TELEFONE_DISPONIVEL").SetAsString(QStringLiteral("1"));
        // With a null question both fields stay untouched, and that makes the second promotion one
        // that asks nothing.
        if (pergunta) {
            CampoDe(p, "SOLICITARINFORMACOES").SetAsString(QStringLiteral("1"));
            CampoDe(p, "INFORMACOESADICIONAIS").SetAsString(QString::fromUtf8(pergunta));
        }
        p.Post();
    };
    promocao("Show da Virada", "Qual o seu time?");
    promocao("Viagem a Floripa", nullptr);
    ASSERT_EQ(promocoes.ApplyUpdates(0), 0) << operador.mensagens.join(u'|').toStdString();

    {
        TDmEnquete enquetes;
        enquetes.cdsEnquete->Open();
        TDataSet &e = *enquetes.cdsEnquete;
        e.Append();
        CampoDe(e, "DESCRICAO").SetAsString(QStringLiteral("Melhor horário"));
        CampoDe(e, "DATAINICIO").SetAsDateTime(TDateTime::fromDate(hoje));
        CampoDe(e, "DATAFIM").SetAsDateTime(TDateTime::fromDate(hoje.addDays(7)));
        CampoDe(e, "HABILITADO").SetAsString(QStringLiteral("1"));
        CampoDe(e, "PERGUNTA").SetAsString(QStringLiteral("Quando você ouve a rádio?"));
        // The answers are one comma-separated text. "Manhã", its first entry, is the one chosen
        // when the poll is shown later.
        CampoDe(e, "RESPOSTAPERGUNTA").SetAsString(QStringLiteral("Manhã,Tarde,Noite"));
        CampoDe(e, "OUTRAS_RESPOSTAS").SetAsString(QStringLiteral("0"));
        e.Post();
        // The poll's own data set, as its edit form saves it.
        ASSERT_EQ(enquetes.cdsEnquete->ApplyUpdates(0), 0) << operador.mensagens.join(u'|').toStdString();
    }

    // "Atendimento" from the window.
    QAction *acao = janela->AcaoModulo(OuvintesModuloIDs::Atendimento);
    ASSERT_NE(acao, nullptr);
    EXPECT_EQ(acao->shortcut(), QKeySequence(QStringLiteral("Ctrl+L")));
    acao->trigger();
    TFormAtendimento *desk = nullptr;
    ASSERT_TRUE(processarAte([&] { return (desk = telaAtual<TFormAtendimento>(*janela)) != nullptr; }));
    // Waiting for both promotions also guarantees that the indexes 0 and 1 used further down
    // exist.
    ASSERT_TRUE(processarAte([&] { return desk->isVisible() && desk->ListaPromocoes->count() == 2; }));
    // The listener's answers to the desk's own dialogs.
    desk->PerguntarInformacao = [](const QString &, const QString &pergunta, QString &resposta) {
        // Only the promotion with a question may get here: a call made for the other one would
        // bring a different text and fail this check.
        EXPECT_EQ(pergunta, QStringLiteral("Qual o seu time?"));
        resposta = QStringLiteral("Avaí");
        return true;
    };
    // Replaces the song search window and hands over the scheduled song. The code is captured by
    // reference, so the variable must outlive each search the desk makes.
    desk->SelecionarMusica = [&musica](TTipoPesquisa, QString &codigo, QString &descricao) {
        codigo = musica;
        descricao = QStringLiteral("Beth Carvalho / Coisinha do Pai");
        return true;
    };
    // The function object behind Exibir is shared by the whole process, so this replacement stays
    // in force until it is set again below. It fills in the answer and runs the OK action without
    // ever opening a modal window.
    TFormEnquetePergunta::Exibir() = [](TFormEnquetePergunta &f) {
        f.ComboResposta->setCurrentText(QStringLiteral("Manhã"));
        f.ActionOKExecute();
        return int(mrOk);
    };

    // Nobody answers to her name: she is registered by it.
    digitar(desk->EditPesquisar, QStringLiteral("Zuleica"));
    // Emitting the signal directly starts the search without depending on keyboard focus.
    emit desk->EditPesquisar->returnPressed();
    // The name field becoming enabled is the sign that the search is over and the call can be
    // filled in.
    ASSERT_TRUE(processarAte([&] { return desk->ComboNome->isEnabled(); }));
    EXPECT_NE(desk->LabelTempoAtendimento->text(), QString());
    desk->ComboNome->setEditText(QStringLiteral("zuleica prado"));
    // The text was set by code and not typed, so the handler for a typed name is called by hand.
    // The name is given in lower case on purpose: "zuleica prado" must be stored as "Zuleica
    // Prado", as checked near the end.
    desk->NomeDigitado(desk->ComboNome->currentText());
    digitar(desk->EditTelefone, QStringLiteral("4832221100"));
    desk->ComboSexo->setCurrentIndex(0);
    desk->ComboCidade->SetValor(TVariant(cidade));
    // The neighbourhood depends on the city, so it is set only after the desk has reacted to the
    // city's choice.
    ASSERT_TRUE(processarAte([&] { return desk->EditPraca->isEnabled(); }));
    desk->ComboBairro->SetValor(TVariant(bairro));
    // Neighbourhood and sex are also written into the desk's own listener record, so the stored
    // values do not hang on the combo boxes passing on a choice made by code.
    CampoDe(*desk->Ouvintes()->cdsOuvintes, "BAIRRO").SetAsString(bairro);
    CampoDe(*desk->Ouvintes()->cdsOuvintes, "SEXO").SetAsString(QStringLiteral("F"));
    // Ticks both entries of the list. The one that has a question gets its answer from the
    // callback set above.
    desk->AlternarSelecaoPromocao(0);
    desk->AlternarSelecaoPromocao(1);
    desk->ActionPedidoMusical->trigger();
    ASSERT_TRUE(processarAte([&] { return !operador.mensagens.isEmpty(); }));
    EXPECT_TRUE(operador.mensagens.join(u'|').contains(QStringLiteral("Música programada hoje!")))
        << operador.mensagens.join(u'|').toStdString();
    // The warning must also name the hour, which is the 10 given to the schedule line at the
    // start.
    EXPECT_TRUE(operador.mensagens.join(u'|').contains(QStringLiteral("10")))
        << operador.mensagens.join(u'|').toStdString();
    // Emptied after the expected warning, so that the check after the registration fails on any
    // new message.
    operador.mensagens.clear();
    desk->memMensagem->setPlainText(QStringLiteral("Um abraço para a turma do Centro!"));
    // The warning does not refuse the request: the song is still listed on the call.
    EXPECT_EQ(desk->tvPedido->topLevelItemCount(), 1);
    salvarTela(*janela, QStringLiteral("atendimento"));

    desk->ButtonRegistrarAtendimento->click();
    // The search field is enabled again only when the desk is ready for the next caller, so this
    // wait covers the whole registration.
    ASSERT_TRUE(processarAte([&] { return desk->EditPesquisar->isEnabled(); }))
        << operador.mensagens.join(u'|').toStdString();
    EXPECT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
    // The clock had some text during the call and must be back at zero here, and the song list
    // must be empty as well.
    EXPECT_EQ(desk->LabelTempoAtendimento->text(), QStringLiteral("00:00"));
    EXPECT_EQ(desk->tvPedido->topLevelItemCount(), 0);
    salvarTela(*janela, QStringLiteral("atendimento-registrado"));
    // Puts back a function that really runs the dialog, because the replacement would otherwise
    // reach later users of the poll window.
    TFormEnquetePergunta::Exibir() = [](TFormEnquetePergunta &f) { return f.exec(); };

    // What the call stored: the listener with her call, both entries, her answer.
    TDmOuvinte ouvintes;
    // A new data module looks the listener up by the typed telephone number, so the result does
    // not come from the records the desk holds in memory.
    ouvintes.cdsOuvintes->AddCondition(QStringLiteral("TELEFONE"), qcEqual, TVariant(QStringLiteral("4832221100")));
    ouvintes.cdsOuvintes->Open();
    ASSERT_EQ(ouvintes.cdsOuvintes->RecordCount(), 1);
    EXPECT_EQ(CampoDe(*ouvintes.cdsOuvintes, "NOME").AsString(), QStringLiteral("Zuleica Prado"));
    // One call counts as one participation, although two promotions were ticked in it.
    EXPECT_EQ(CampoDe(*ouvintes.cdsOuvintes, "PARTICIPACOES").AsInteger(), 1);
    // This data set was opened before the call, so it is closed and opened again to read the
    // present state.
    promocoes.cdsPromocoes->Close();
    promocoes.cdsPromocoes->Open();
    for (const char *nome : {"Show da Virada", "Viagem a Floripa"}) {
        ASSERT_TRUE(promocoes.cdsPromocoes->Locate(QStringLiteral("NOME"), TVariant(QString::fromUtf8(nome))));
        // The participants belong to the current promotion, so Locate has to come before this
        // fetch.
        promocoes.cdsPromocoes->FetchDetail(*promocoes.cdsParticipantes);
        ASSERT_EQ(promocoes.cdsParticipantes->RecordCount(), 1) << nome;
        EXPECT_EQ(CampoDe(*promocoes.cdsParticipantes, "NOME").AsString(), QStringLiteral("Zuleica Prado"));
        // The first letter tells the two names apart: "Show da Virada" expects the answer given to
        // its question, and "Viagem a Floripa" expects an empty text.
        EXPECT_EQ(CampoDe(*promocoes.cdsParticipantes, "INFORMACOES").AsString(),
                  QString::fromUtf8(nome).startsWith(u'S') ? QStringLiteral("Avaí") : QString());
    }

    // The request in the desk's consult.
    QAction *porMusica = janela->AcaoModulo(PedidoMusicalModuloIDs::PorMusica);
    ASSERT_NE(porMusica, nullptr);
    porMusica->trigger();
    TFormPedidoMusicalPorMusicaCon *consulta = nullptr;
    // The condition also assigns the pointer, so once the wait succeeds it holds the screen that
    // was found.
    ASSERT_TRUE(
        processarAte([&] { return (consulta = telaAtual<TFormPedidoMusicalPorMusicaCon>(*janela)) != nullptr; }));
    // Its default filter comes once the window is up: the search is made after it.
    QElapsedTimer espera;
    espera.start();
    // A plain pause of a little over 300 ms once the window is visible. The result is not checked
    // because no single state marks the end of this step.
    processarAte([&] { return consulta->isVisible() && espera.elapsed() > 300; });
    consulta->ActionPesquisar->trigger();
    TQueryDataSet &linhas = *consulta->Dm()->cdsPedidoMusicalPorMusica;
    // The row count means something only after the search has opened the data set.
    ASSERT_TRUE(processarAte([&] { return linhas.Active(); }));
    ASSERT_EQ(linhas.RecordCount(), 1);
    EXPECT_EQ(CampoDe(linhas, "NOME").AsString(), QStringLiteral("Coisinha do Pai"));
    salvarTela(*janela, QStringLiteral("pedidos-por-musica"));
    EXPECT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
    janela->close();
}
