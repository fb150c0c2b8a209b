// The music department's first morning: the administrator starts "orbenta -musical" against
// orbenta-server run as its own process, registers a style through the generic registry, a
// performer in a performer group, and a song with that style and performer, and finds the song
// again in the songs consult by its performer; then a CD, the empty ECAD report of last month
// and the CD number labels. Every step only types and clicks.

#include "JornadaApoio.h"

#include "app/Programa.h"
#include "musical/CDForms.h"
#include "musical/CadastrosMusicaForms.h"
#include "musical/ECADForm.h"
#include "musical/MusicaForms.h"
#include "musical/MusicalModulos.h"
#include "musical/MusicalTelasModulos.h"
#include "ui/controles/PeriodoFrame.h"
#include "musical/DmCadastrosMusica.h"
#include "musical/ModeloData.h"
#include "musical/MusicaDM.h"
#include "musical/ProgMusData.h"
#include "musical/ProgMusGerarForm.h"
#include "musical/ItemProgramaArquivoCon.h"
#include "musical/ModeloForm.h"
#include "musical/MusicaisConsultas.h"
#include "musical/ProgMusJanela.h"
#include "musical/ProgMusicalForm.h"
#include "ui/PequenosDialogos.h"
#include "ui/main/PrincModulos.h"
#include "core/ParamManager.h"
#include "ui/consulta/BaseConsultaCadastro.h"
#include "ui/controles/LookupComboBox.h"
#include "ui/controles/LookupFrameV2.h"
#include "ui/forms/AutoEdit.h"
#include "ui/forms/InputForm.h"
#include "ui/grid/GridView.h"
#include "ui/main/AnotaFlutua.h"
#include "ui/main/BaseMain.h"

#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMessageBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QMenu>
#include <QTimer>
#include <QToolBar>
#include <QListWidget>

using namespace jornada;

namespace {

QAction *musicaAcao(TBaseMainForm &janela, const QString &id)
{
    return janela.findChild<QAction *>(QStringLiteral("ActionModulo") + id);
}

// The station's profile "Pop" and a model of `espacos` slots of it in every hour, named the
// model of every weekday; returns the model's id.
QString jornadaModeloPop(const QString &nome, int espacos)
{
    TDMPerfilMusical perfis;
    perfis.cdsPerfilMusica->Open();
    perfis.cdsPerfilMusica->Append();
    perfis.cdsPerfilMusica->FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QStringLiteral("Pop"));
    perfis.cdsPerfilMusica->Post();
    EXPECT_EQ(perfis.ApplyUpdates(0), 0);
    const QString perfil = perfis.cdsPerfilMusica->FieldByName(QStringLiteral("CODIGO")).AsString();
    TDmModelo modelos;
    modelos.OpenLookups();
    modelos.cdsModelo->Append();
    modelos.cdsModelo->FieldByName(QStringLiteral("DESCRICAO")).SetAsString(nome);
    modelos.cdsModelo->Post();
    EXPECT_EQ(modelos.ApplyUpdates(0), 0);
    const QString modelo = modelos.cdsModelo->FieldByName(QStringLiteral("CODIGO")).AsString();
    modelos.CarregarItensModelo(modelo);
    for (int h = 0; h < 24; ++h)
        for (int p = 1; p <= espacos; ++p) {
            modelos.cdsItenModelo->Append();
            modelos.cdsItenModelo->FieldByName(QStringLiteral("HORA")).SetAsInteger(h);
            modelos.cdsItenModelo->FieldByName(QStringLiteral("POSICAO")).SetAsInteger(p);
            modelos.cdsItenModelo->FieldByName(QStringLiteral("CODIGO")).SetAsString(QStringLiteral("U"));
            modelos.cdsItenModelo->FieldByName(QStringLiteral("PERFIL_ID")).SetAsString(perfil);
            modelos.cdsItenModelo->Post();
        }
    EXPECT_EQ(modelos.ApplyUpdates(0), 0);
    for (const char *dia : {"Domingo", "Segunda", "Terca", "Quarta", "Quinta", "Sexta", "Sabado"})
        GetParamManager().SetParamValue(QStringLiteral("ModeloMusical") + QLatin1String(dia), modelo);
    return modelo;
}

// The administrator, signing in for the first time, enters the music module and turns down the
// password change; the module's main window, or null (with a failure) when it did not open.
TBaseMainForm *jornadaEntrarMusical(TEstacaoJornada &estacao, TPrograma &programa)
{
    TOperador &operador = estacao.operador;
    prepararPrograma(programa, estacao.ini);
    operador.novoInicio(QStringLiteral("admin"), SenhaAdmin, QStringLiteral("musical@radionova.com.br"));
    const bool iniciou = programa.Iniciar(modulo("-musical"));
    EXPECT_TRUE(iniciou) << operador.mensagens.join(u'|').toStdString();
    auto *janela = qobject_cast<TBaseMainForm *>(programa.Startup().MainWindow());
    if (!iniciou || janela == nullptr || !processarAte([&] { return operador.trocasSenhaRecusadas == 1; })) {
        ADD_FAILURE() << "the music module did not open";
        return nullptr;
    }
    return janela;
}

// A station that keeps its CDs: "ExibirCD" on for all companies, written into the server's
// database before anyone signs in.
void jornadaExibirCD(TEstacaoJornada &estacao)
{
    const QString nome = QStringLiteral("jornada-exibir-cd");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
        db.setDatabaseName(estacao.servidor.dir.filePath(QStringLiteral("orbenta.db")));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral(
            "INSERT INTO PARAMETROS (NOME, EMPRESA_ID, USUARIO_ID, VALOR) VALUES ('ExibirCD', '', '', 'true')")))
            << q.lastError().text().toStdString();
    }
    QSqlDatabase::removeDatabase(nome);
}

} // namespace

TEST(MusicaJourney, TheMusicDepartmentRegistersAStyleAPerformerAndASongAndFindsIt)
{
    definirPastaTelas(QStringLiteral("journey-musica"));
    TEstacaoJornada estacao;
    ASSERT_TRUE(estacao.iniciar()) << estacao.saida.toStdString();
    jornadaExibirCD(estacao);
    ASSERT_FALSE(HasFatalFailure());
    QApplication *app = estacao.app;
    TOperador &operador = estacao.operador;
    TPrograma programa(*app);
    auto *janela = jornadaEntrarMusical(estacao, programa);
    ASSERT_NE(janela, nullptr);
    EXPECT_TRUE(janela->windowTitle().startsWith(QStringLiteral("Orbenta Musical")))
        << janela->windowTitle().toStdString();
    salvarTela(*janela, QStringLiteral("musical"));

    // The registries are in the menus; the execution hours only behind the song form's frame.
    for (const QString &id :
         {MusicalModuloIDs::Musicas, MusicalModuloIDs::Estilos, MusicalModuloIDs::Origens, MusicalModuloIDs::Gravadoras,
          MusicalModuloIDs::GruposMusicais, MusicalModuloIDs::PerfisMusicais, MusicalModuloIDs::GruposInterprete})
        ASSERT_NE(musicaAcao(*janela, id), nullptr) << id.toStdString();
    EXPECT_EQ(musicaAcao(*janela, MusicalModuloIDs::HorasExecucao), nullptr);

    // 1. A style, through "Cadastros" > "Estilos" > "Novo".
    musicaAcao(*janela, MusicalModuloIDs::Estilos)->trigger();
    auto *estilos = telaAtual<TFormBaseConsultaCadastro>(*janela);
    ASSERT_NE(estilos, nullptr);
    // The user waits for the list the screen shows when it opens.
    ASSERT_TRUE(processarAte([&] { return estilos->DataSet() && estilos->DataSet()->Active(); }));
    comModal([&] { estilos->ActionNovo->trigger(); },
             [&](QWidget *w) {
                 auto *form = qobject_cast<TFormBaseEdit *>(w);
                 ASSERT_NE(form, nullptr);
                 const auto edits = form->findChildren<QLineEdit *>();
                 ASSERT_FALSE(edits.isEmpty());
                 digitar(edits.first(), QStringLiteral("Samba"));
                 salvarTela(*form, QStringLiteral("estilo"));
                 form->ButtonOk->click();
             });
    ASSERT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
    ASSERT_TRUE(processarAte([&] { return estilos->Grid->RowCount() == 1; }));
    salvarTela(*estilos, QStringLiteral("estilos"));

    // 2. A performer, in a group of performers ("Musical" > "Grupos de Intérprete" > "Novo").
    musicaAcao(*janela, MusicalModuloIDs::GruposInterprete)->trigger();
    auto *grupos = telaAtual<TFormGrupoInterpreteCon>(*janela);
    ASSERT_NE(grupos, nullptr);
    ASSERT_TRUE(processarAte([&] { return grupos->DataSet()->Active(); }));
    comModal([&] { grupos->ActionNovo->trigger(); },
             [&](QWidget *w) {
                 auto *form = qobject_cast<TFormGrupoInterpreteMan *>(w);
                 ASSERT_NE(form, nullptr);
                 digitar(form->EditInterprete, QStringLiteral("Beth Carvalho"));
                 form->findChild<QPushButton *>(QStringLiteral("ButtonAdicionar"))->click();
                 EXPECT_EQ(form->Grid->model()->rowCount(), 1) << form->EditInterprete->text().toStdString();
                 salvarTela(*form, QStringLiteral("grupo-interprete"));
                 form->ButtonOK->click();
             });
    ASSERT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
    ASSERT_TRUE(processarAte([&] { return grupos->Grid->RowCount() == 1; }))
        << grupos->Grid->RowCount() << " " << grupos->DataSet()->RecordCount() << " " << grupos->DataSet()->Active()
        << " " << grupos->DataSet()->Filtered() << " " << operador.mensagens.join(u'|').toStdString();

    // 3. The song, with its style and performer ("Cadastros" > "Músicas" > "Novo").
    musicaAcao(*janela, MusicalModuloIDs::Musicas)->trigger();
    auto *musicas = telaAtual<TFormMusicaCon>(*janela);
    ASSERT_NE(musicas, nullptr);
    // The catalogue waits for a search; "Novo" works on an empty list.
    EXPECT_FALSE(musicas->DataSet()->Active());
    comModal([&] { musicas->ActionNovo->trigger(); },
             [&](QWidget *w) {
                 auto *form = qobject_cast<TFormMusicaMan *>(w);
                 ASSERT_NE(form, nullptr)
                     << w->metaObject()->className() << " " << w->windowTitle().toStdString() << " " << [w] {
                            QStringList t;
                            for (auto *l : w->findChildren<QLabel *>())
                                t << l->text();
                            for (auto *e : w->findChildren<QPlainTextEdit *>())
                                t << e->toPlainText().left(2500);
                            return t.join(u'|').toStdString();
                        }();
                 digitar(form->EditInterprete->lineEdit(), QStringLiteral("Beth Carvalho"));
                 digitar(form->EditNome, QStringLiteral("Coisinha do Pai"));
                 TLookupComboBox *estilo = form->FrameEstilo->Combo;
                 const int samba = indiceDe(estilo, QStringLiteral("Samba"));
                 ASSERT_GE(samba, 0) << estilo->TextosDaLista().join(u'|').toStdString();
                 estilo->setCurrentIndex(samba);
                 emit estilo->activated(samba);
                 digitar(form->EditTempo, QStringLiteral("00:03:12"));
                 salvarTela(*form, QStringLiteral("musica"));
                 form->ButtonOk->click();
             });
    ASSERT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();

    // 4. Found again by its performer.
    digitar(musicas->EditPesquisar, QStringLiteral("beth"));
    musicas->ActionPesquisar->trigger();
    ASSERT_TRUE(processarAte([&] { return musicas->Grid->RowCount() == 1; })) << musicas->Grid->RowCount();
    TDataSet *ds = musicas->Grid->DataSet();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("NOME")).AsString(), QStringLiteral("Coisinha do Pai"));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("ESTILO_DESCRICAO")).AsString(), QStringLiteral("Samba"));
    EXPECT_GT(ds->FieldByName(QStringLiteral("TEMPO")).AsInteger(), 0);
    salvarTela(*musicas, QStringLiteral("musicas"));
    EXPECT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();

    // 5. A CD ("Cadastros" > "CDs" > "Novo"): numbered by the server; no disc in the drive, so
    // the CD database is not offered.
    ASSERT_NE(musicaAcao(*janela, MusicalModuloIDs::CDs), nullptr);
    musicaAcao(*janela, MusicalModuloIDs::CDs)->trigger();
    auto *cds = telaAtual<TFormCDCon>(*janela);
    ASSERT_NE(cds, nullptr);
    ASSERT_TRUE(processarAte([&] { return cds->DataSet() && cds->DataSet()->Active(); }));
    comModal([&] { cds->ActionNovo->trigger(); },
             [&](QWidget *w) {
                 auto *form = qobject_cast<TFormCDEdit *>(w);
                 ASSERT_NE(form, nullptr) << w->metaObject()->className();
                 EXPECT_EQ(form->EditCodigo->text(), QStringLiteral("00001"));
                 EXPECT_FALSE(form->ButtonFreeDB->isEnabled());
                 digitar(form->EditInterprete, QStringLiteral("Beth Carvalho"));
                 digitar(form->EditTitulo, QStringLiteral("De Pé no Chão"));
                 salvarTela(*form, QStringLiteral("cd"));
                 form->ButtonOk->click();
             });
    ASSERT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
    ASSERT_TRUE(processarAte([&] { return cds->Grid->RowCount() == 1; }));
    salvarTela(*cds, QStringLiteral("cds"));

    // 6. The ECAD report of last month ("Programação" > "ECAD"): nothing scheduled yet, nothing
    // to export.
    ASSERT_NE(musicaAcao(*janela, MusicalModuloIDs::ECAD), nullptr);
    musicaAcao(*janela, MusicalModuloIDs::ECAD)->trigger();
    auto *ecad = telaAtual<TFormECADCon>(*janela);
    ASSERT_NE(ecad, nullptr);
    const QDate inicioMes = QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1);
    // The screen puts last month in the period once it is up.
    ASSERT_TRUE(processarAte([&] { return ecad->FramePeriodo->DataInicio().isValid(); }));
    EXPECT_EQ(ecad->FramePeriodo->DataInicio(), inicioMes.addMonths(-1));
    EXPECT_EQ(ecad->FramePeriodo->DataFim(), inicioMes.addDays(-1));
    ecad->ActionPesquisar->trigger();
    ASSERT_TRUE(processarAte([&] { return ecad->DataSet()->Active(); }));
    EXPECT_FALSE(ecad->ActionExportar->isEnabled());
    salvarTela(*ecad, QStringLiteral("ecad"));

    // 7. The CD number labels ("Ferramentas" > "Numeração de CDs").
    ASSERT_NE(musicaAcao(*janela, MusicalModuloIDs::EtiquetaCD), nullptr);
    comModal([&] { musicaAcao(*janela, MusicalModuloIDs::EtiquetaCD)->trigger(); },
             [&](QWidget *w) {
                 auto *form = qobject_cast<TFormEtiquetaCD *>(w);
                 ASSERT_NE(form, nullptr) << w->metaObject()->className();
                 digitar(form->EditFormato, QStringLiteral("CD %n%"));
                 digitar(form->SpinEditTamanho, QStringLiteral("3"));
                 EXPECT_EQ(form->LabelExemploNumero->text(), QStringLiteral("CD 0 0 1"));
                 salvarTela(*form, QStringLiteral("etiqueta-cd"));
                 form->close();
             });
    EXPECT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
    janela->close();
}

// The music schedule's month: the station has a model of 24 hours of song slots of one profile
// (written through the program's data road, as the model editor will) for every weekday and a
// catalogue of songs; the administrator opens "Musical" > "Gerar Programação", generates the
// next 30 days, and later regenerates the last one, after deleting its generated songs, with
// the same seed: the day comes out the same.
TEST(MusicaJourney, AMonthIsCreatedFromTheModelAndGeneratedAndASeededDayRepeats)
{
    definirPastaTelas(QStringLiteral("journey-musica-programacao"));
    TEstacaoJornada estacao;
    ASSERT_TRUE(estacao.iniciar()) << estacao.saida.toStdString();
    TOperador &operador = estacao.operador;
    TPrograma programa(*estacao.app);
    auto *janela = jornadaEntrarMusical(estacao, programa);
    ASSERT_NE(janela, nullptr);
    // A station that does not keep its CDs ("ExibirCD" off, as it comes) has no "CDs".
    ASSERT_NE(musicaAcao(*janela, MusicalModuloIDs::CDs), nullptr);
    EXPECT_FALSE(musicaAcao(*janela, MusicalModuloIDs::CDs)->isVisible());
    EXPECT_FALSE(musicaAcao(*janela, MusicalModuloIDs::CDs)->isEnabled());

    // The station's catalogue, profile and model.
    TMusicaDM catalogo;
    catalogo.cdsMusica->OpenEmpty();
    for (int i = 0; i < 150; ++i) {
        catalogo.cdsMusica->Append();
        catalogo.cdsMusica->FieldByName(QStringLiteral("INTERPRETE"))
            .SetAsString(QStringLiteral("Intérprete %1").arg(i % 50));
        catalogo.cdsMusica->FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("Música %1").arg(i));
        catalogo.cdsMusica->Post();
    }
    ASSERT_EQ(catalogo.ApplyUpdates(0), 0) << operador.mensagens.join(u'|').toStdString();
    jornadaModeloPop(QStringLiteral("Dia útil"), 4);

    const QDate inicio = QDate::currentDate().addDays(1), fim = inicio.addDays(29);
    QAction *gerar = musicaAcao(*janela, IdGerarProgMusical);
    ASSERT_NE(gerar, nullptr);
    const auto rodar = [&](const QDate &de, const QDate &ate) {
        TProgMusResultadoGeracao resultado;
        // "Gerar" opens in a tab of the work area.
        [&] {
            gerar->trigger();
            auto *aba = qobject_cast<TFormTabSheet *>(abaAtual(*janela));
            ASSERT_NE(aba, nullptr);
            auto *form = qobject_cast<TFormProgMusGerar *>(aba->Form());
            ASSERT_NE(form, nullptr);
            form->DefinirSemente(11);
            form->EditDataInicio->setDate(de);
            form->EditDataFim->setDate(ate);
            form->ButtonGerar->click();
            ASSERT_TRUE(processarAte([&] { return !form->Programando(); }));
            resultado = form->Resultado();
            salvarTela(*form, QStringLiteral("gerar-%1").arg(de.daysTo(ate) + 1));
            ASSERT_TRUE(janela->FecharAba(janela->PageControl->currentIndex()));
        }();
        return resultado;
    };
    const auto diaDe = [](const QDate &d) {
        TProgMusData dm;
        dm.Abrir(d);
        QStringList out;
        for (const TProgMusLinha &l : dm.Linhas())
            out << QStringLiteral("%1:%2:%3:%4").arg(l.hora).arg(l.posicao).arg(QLatin1Char(l.codigo)).arg(l.musicaId);
        return out;
    };

    const TProgMusResultadoGeracao mes = rodar(inicio, fim);
    ASSERT_TRUE(mes.erro.isEmpty()) << mes.erro.toStdString();
    EXPECT_EQ(mes.dias, 30);
    EXPECT_EQ(mes.programadas + mes.naoProgramadas, 30 * 96);
    const QStringList ultimo = diaDe(fim);
    ASSERT_EQ(ultimo.size(), 24 + 96);
    EXPECT_EQ(ultimo.filter(QStringLiteral(":U:")).size(), 0);

    TProgMusData dm;
    dm.ExcluirProgramacao(fim, true, 0, 23);
    EXPECT_EQ(diaDe(fim).filter(QStringLiteral(":U:")).size(), 96);
    ASSERT_TRUE(rodar(fim, fim).erro.isEmpty());
    EXPECT_EQ(diaDe(fim), ultimo);
    EXPECT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
    // The program ends when its main window closes, though the floating note is still open.
    TFormAnotaFlutua::Mostrar();
    janela->close();
    // A limit of its own, gone with this test: a stray exit would end the next tests' dialogs.
    QTimer limite;
    limite.setSingleShot(true);
    QObject::connect(&limite, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    limite.start(10000);
    EXPECT_EQ(QCoreApplication::exec(), 0) << "the message loop went on without the main window";
}

namespace {

// Works the next modal window that is not yet seen with `agir`, without blocking: the window
// that opens from inside another one's step.
void jornadaProximaJanela(const std::function<void(QWidget *)> &agir)
{
    auto *t = new QTimer(qApp);
    auto tentativas = std::make_shared<int>(0);
    QObject::connect(t, &QTimer::timeout, t, [t, tentativas, agir] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || !w->isVisible() || w->property("jornadaProxima").toBool()) {
            if (++*tentativas > 1000)
                t->deleteLater();
            return;
        }
        w->setProperty("jornadaProxima", true);
        t->stop();
        t->deleteLater();
        agir(w);
    });
    t->start(5);
}

} // namespace

TEST(MusicaJourney, TheProgrammerOpensAMissingDayFromItsModelFillsASlotCopiesTheDayAndOpensTheModel)
{
    definirPastaTelas(QStringLiteral("journey-musica-editor"));
    TEstacaoJornada estacao;
    ASSERT_TRUE(estacao.iniciar()) << estacao.saida.toStdString();
    TOperador &operador = estacao.operador;
    TPrograma programa(*estacao.app);
    auto *janela = qobject_cast<TFormPrincMusical *>(jornadaEntrarMusical(estacao, programa));
    ASSERT_NE(janela, nullptr);
    // The panel of days opens by itself.
    ASSERT_TRUE(processarAte([&] { return telaAtual<TFormMusicalGradeDias>(*janela) != nullptr; }));

    // The station's profile, songs and model, each hour with two slots.
    TMusicaDM catalogo;
    catalogo.cdsMusica->OpenEmpty();
    QStringList musicas;
    for (int i = 0; i < 3; ++i) {
        catalogo.cdsMusica->Append();
        catalogo.cdsMusica->FieldByName(QStringLiteral("INTERPRETE"))
            .SetAsString(QStringLiteral("Intérprete %1").arg(i));
        catalogo.cdsMusica->FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("Música %1").arg(i));
        catalogo.cdsMusica->Post();
        musicas << catalogo.cdsMusica->FieldByName(QStringLiteral("CODIGO")).AsString();
    }
    ASSERT_EQ(catalogo.ApplyUpdates(0), 0);
    const QString modelo = jornadaModeloPop(QStringLiteral("Semana"), 2);
    operador.timer.stop(); // the questions below are answered by this journey

    // "Programação" > "Abrir" on a day that does not exist: the day is offered, with the weekday's
    // model preselected in the chooser.
    const QDate dia = QDate::currentDate().addDays(2);
    QString pergunta, modeloOferecido;
    comModal([&] { janela->ActionAbrirProgramacao->trigger(); },
             [&](QWidget *w) {
                 auto *d = qobject_cast<TFormDialogData *>(w);
                 ASSERT_NE(d, nullptr) << w->metaObject()->className();
                 d->setData(TDateTime::fromDate(dia));
                 jornadaProximaJanela([&](QWidget *q) {
                     auto *box = qobject_cast<QMessageBox *>(q);
                     ASSERT_NE(box, nullptr);
                     pergunta = box->text();
                     jornadaProximaJanela([&](QWidget *m) {
                         auto *escolha = qobject_cast<TFormAbrirModelo *>(m);
                         ASSERT_NE(escolha, nullptr) << m->metaObject()->className();
                         ASSERT_NE(escolha->Lista->currentItem(), nullptr);
                         modeloOferecido = escolha->Lista->currentItem()->text();
                         salvarTela(*escolha, QStringLiteral("modelo-oferecido"));
                         escolha->accept();
                     });
                     box->button(QMessageBox::Yes)->click();
                 });
                 d->accept();
             });
    EXPECT_TRUE(pergunta.endsWith(QStringLiteral(" não existe. Deseja criar?"))) << pergunta.toStdString();
    EXPECT_EQ(modeloOferecido, QStringLiteral("Semana"));
    ASSERT_TRUE(processarAte([&] { return telaAtual<TFormProgMusical>(*janela) != nullptr; }));
    TFormProgMusical *editor = telaAtual<TFormProgMusical>(*janela);
    ASSERT_EQ(editor->Data(), dia);
    ASSERT_EQ(editor->Linhas().size(), 24u * 3u);

    // A song into the first slot of hour 9.
    editor->IrParaHora(9);
    editor->Focar(editor->Focado() + 1);
    editor->InserirMusica(musicas[0]);
    EXPECT_EQ(editor->Linhas()[std::size_t(editor->Focado())].musicaId, musicas[0]);
    salvarTela(*janela, QStringLiteral("programacao"));

    // Opening the same day from the panel activates that tab again.
    ASSERT_TRUE(janela->ActionPainel->isVisible());
    janela->ActionPainel->trigger();
    auto *painel = telaAtual<TFormMusicalGradeDias>(*janela);
    ASSERT_NE(painel, nullptr);
    painel->Carregar();
    EXPECT_EQ(painel->Grid->item(2, 10)->text(), QStringLiteral("1"));
    salvarTela(*janela, QStringLiteral("painel"));
    painel->AbrirCelula(2, 10);
    EXPECT_EQ(telaAtual<TFormProgMusical>(*janela), editor);

    // "Copiar" the day's hour 9 onto the next day, song by song.
    const QDate outro = dia.addDays(1);
    ASSERT_TRUE(janela->ActionCopiarProgramacao->isVisible());
    QStringList avisos;
    comModal([&] { janela->ActionCopiarProgramacao->trigger(); },
             [&](QWidget *w) {
                 auto *copia = qobject_cast<TFormProgMusCopiar *>(w);
                 ASSERT_NE(copia, nullptr) << w->metaObject()->className();
                 copia->DateEditOrigem->setDate(dia);
                 copia->DateEditDestino->setDate(outro);
                 copia->EditHoraIniOrigem->setCurrentIndex(9);
                 copia->EditHoraFimOrigem->setCurrentIndex(9);
                 copia->cbSobrescreverModelo->setChecked(false);
                 salvarTela(*copia, QStringLiteral("copiar"));
                 jornadaProximaJanela([&](QWidget *q) {
                     auto *box = qobject_cast<QMessageBox *>(q);
                     avisos << box->text();
                     jornadaProximaJanela([&](QWidget *i) {
                         avisos << qobject_cast<QMessageBox *>(i)->text();
                         qobject_cast<QMessageBox *>(i)->accept();
                     });
                     box->button(QMessageBox::Yes)->click();
                 });
                 copia->ButtonCopiar->click();
                 copia->reject();
             });
    EXPECT_EQ(avisos.value(1), QStringLiteral("Cópia realizada com sucesso!")) << avisos.join(u'|').toStdString();
    TProgMusData copiado;
    copiado.Abrir(outro);
    QStringList musicasCopiadas;
    for (const TProgMusLinha &l : copiado.Linhas())
        if (l.codigo == 'M')
            musicasCopiadas << QStringLiteral("%1:%2").arg(l.hora).arg(l.musicaId);
    EXPECT_EQ(musicasCopiadas, QStringList{QStringLiteral("9:") + musicas[0]});

    // "Cadastros" > "Modelos": the chooser, then the model's editor in a tab.
    comModal([&] { janela->ActionModelos->trigger(); },
             [&](QWidget *w) {
                 auto *escolha = qobject_cast<TFormAbrirModelo *>(w);
                 ASSERT_NE(escolha, nullptr) << w->metaObject()->className();
                 escolha->accept();
             });
    ASSERT_TRUE(processarAte([&] { return telaAtual<TFormModeloMan>(*janela) != nullptr; }));
    TFormModeloMan *editorModelo = telaAtual<TFormModeloMan>(*janela);
    EXPECT_EQ(editorModelo->CodigoModelo(), modelo);
    // Its 24 hours, each with its header and two slots (the header added when the model opened).
    EXPECT_EQ(editorModelo->Linhas(), 72);
    salvarTela(*janela, QStringLiteral("modelo"));

    // The model's "Imprimir": the preview under the model's name.
    QString tituloImpressao;
    comModal([&] { editorModelo->ActionImprimir->trigger(); },
             [&](QWidget *w) {
                 tituloImpressao = w->windowTitle();
                 salvarTela(*w, QStringLiteral("modelo-impressao"));
                 w->close();
             });
    EXPECT_TRUE(tituloImpressao.contains(QStringLiteral("Semana"))) << tituloImpressao.toStdString();

    // "Cadastros" > "Programas": the program items' audio files of the station, by program and
    // item (none yet).
    ASSERT_NE(musicaAcao(*janela, TItemDeProgramaArquivoModule::IdModulo), nullptr);
    musicaAcao(*janela, TItemDeProgramaArquivoModule::IdModulo)->trigger();
    ASSERT_TRUE(processarAte([&] { return telaAtual<TFormItemDeProgramaArquivoCon>(*janela) != nullptr; }));
    auto *programas = telaAtual<TFormItemDeProgramaArquivoCon>(*janela);
    ASSERT_TRUE(processarAte([&] { return programas->DataSet()->Active(); }));
    EXPECT_TRUE(programas->DataSet()->IsEmpty());
    salvarTela(*janela, QStringLiteral("programas"));

    // "Consultas" > "Músicas Rejeitadas": today, the whole day; no listener has rejected a song.
    ASSERT_NE(musicaAcao(*janela, MusicaisConsultasIDs::MusicasRejeitadas), nullptr);
    musicaAcao(*janela, MusicaisConsultasIDs::MusicasRejeitadas)->trigger();
    ASSERT_TRUE(processarAte([&] { return telaAtual<TFormMusicasRejeitadas>(*janela) != nullptr; }));
    auto *rejeitadas = telaAtual<TFormMusicasRejeitadas>(*janela);
    operador.timer.start();
    // The screen puts today in the period once it is up.
    ASSERT_TRUE(processarAte([&] { return rejeitadas->Periodo->DataInicio().isValid(); }));
    rejeitadas->ActionPesquisar->trigger();
    ASSERT_TRUE(processarAte([&] { return rejeitadas->DataSet()->Active(); }))
        << operador.mensagens.join(u'|').toStdString();
    EXPECT_EQ(rejeitadas->Periodo->DataInicio(), QDate::currentDate());
    EXPECT_TRUE(rejeitadas->DataSet()->IsEmpty());
    salvarTela(*janela, QStringLiteral("musicas-rejeitadas"));
    janela->close();
}

namespace {

// "id@hora:posição" of every row, in order.
QStringList jornadaLayout(const TProgMusDia &dia)
{
    QStringList out;
    for (const TProgMusLinha &l : dia)
        out << QStringLiteral("%1@%2:%3").arg(l.id).arg(l.hora).arg(l.posicao);
    return out;
}

// Answers the next input box with `texto`.
void jornadaResponderTexto(const QString &texto)
{
    jornadaProximaJanela([texto](QWidget *w) {
        auto *f = qobject_cast<TFormInput *>(w);
        ASSERT_NE(f, nullptr) << w->metaObject()->className();
        f->Edit->setText(texto);
        f->accept();
    });
}

} // namespace

TEST(MusicaJourney, TheProgrammerGeneratesAWeekMovesItemsOfADayBuildsANewModelAndCancelsAGeneration)
{
    definirPastaTelas(QStringLiteral("journey-musica-mover"));
    TEstacaoJornada estacao;
    ASSERT_TRUE(estacao.iniciar()) << estacao.saida.toStdString();
    TOperador &operador = estacao.operador;
    TPrograma programa(*estacao.app);
    auto *janela = qobject_cast<TFormPrincMusical *>(jornadaEntrarMusical(estacao, programa));
    ASSERT_NE(janela, nullptr);
    TMusicaDM catalogo;
    catalogo.cdsMusica->OpenEmpty();
    for (int i = 0; i < 120; ++i) {
        catalogo.cdsMusica->Append();
        catalogo.cdsMusica->FieldByName(QStringLiteral("INTERPRETE"))
            .SetAsString(QStringLiteral("Intérprete %1").arg(i % 40));
        catalogo.cdsMusica->FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("Música %1").arg(i));
        catalogo.cdsMusica->Post();
    }
    ASSERT_EQ(catalogo.ApplyUpdates(0), 0);
    jornadaModeloPop(QStringLiteral("Semana"), 3);
    operador.timer.stop(); // the questions below are answered by this journey

    // A week generated with the window answering meanwhile; a second run cancelled at once
    // creates no day.
    const QDate inicio = QDate::currentDate().addDays(1);
    QAction *gerar = musicaAcao(*janela, IdGerarProgMusical);
    ASSERT_NE(gerar, nullptr);
    // "Gerar" and "Imprimir" are in "Programação", with their keys; the tool bar starts with
    // "Abrir" and "Gerar".
    {
        QStringList programacao, barra;
        for (QAction *a : janela->MenuCategoria(QStringLiteral("Programação"))->actions())
            if (a->isVisible() && !a->isSeparator())
                programacao << a->text();
        EXPECT_EQ(programacao,
                  (QStringList{QStringLiteral("Gerar"), QStringLiteral("Abrir"), QStringLiteral("Copiar"),
                               QStringLiteral("Excluir"), QStringLiteral("Imprimir"), QStringLiteral("ECAD"),
                               QStringLiteral("Exportar..."), QStringLiteral("Painel")}));
        EXPECT_EQ(gerar->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_G));
        EXPECT_EQ(gerar->toolTip(), QStringLiteral("Gerar programação automática"));
        for (QAction *a : janela->MenuCategoria(QStringLiteral("Programação"))->actions())
            if (a->text() == QStringLiteral("Imprimir")) {
                EXPECT_EQ(a->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
            }
        for (QAction *a : janela->dxBarManagerToolbar->actions())
            if (a->isVisible() && !a->isSeparator())
                barra << a->text();
        EXPECT_EQ(barra.mid(0, 2), (QStringList{QStringLiteral("Abrir"), QStringLiteral("Gerar")}));
        EXPECT_EQ(barra.mid(0, 6), (QStringList{QStringLiteral("Abrir"), QStringLiteral("Gerar"),
                                                QStringLiteral("Músicas"), QStringLiteral("Listas de Trabalho"),
                                                QStringLiteral("Perfis Musicais"), QStringLiteral("Modelos")}));
    }
    TProgMusResultadoGeracao semana, cancelada;
    int batidas = 0;
    // In a tab of the work area: the main window's menus stay usable during a run, and a second
    // "Gerar" meets the one-at-a-time message.
    [&] {
        gerar->trigger();
        auto *aba = qobject_cast<TFormTabSheet *>(abaAtual(*janela));
        ASSERT_NE(aba, nullptr);
        auto *form = qobject_cast<TFormProgMusGerar *>(aba->Form());
        ASSERT_NE(form, nullptr);
        const int abaGerar = janela->PageControl->currentIndex();
        QTimer relogio;
        QObject::connect(&relogio, &QTimer::timeout, form, [&] { batidas += form->Programando() ? 1 : 0; });
        relogio.start(5);
        form->DefinirSemente(3);
        form->EditDataInicio->setDate(inicio);
        form->EditDataFim->setDate(inicio.addDays(6));
        form->ButtonGerar->click();
        // Nothing modal while it runs: the main window's menus open, and a second "Gerar" opens a
        // tab of its own (its "Gerar" meets the one-at-a-time message, as the generation tests
        // show); the running one's tab does not close.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        gerar->trigger();
        {
            auto *outra = qobject_cast<TFormTabSheet *>(abaAtual(*janela));
            ASSERT_NE(outra, nullptr);
            EXPECT_NE(outra->Form(), form);
            EXPECT_NE(qobject_cast<TFormProgMusGerar *>(outra->Form()), nullptr);
            ASSERT_TRUE(janela->FecharAba(janela->PageControl->currentIndex()));
        }
        if (form->Programando())
            EXPECT_FALSE(aba->CanClose());
        ASSERT_TRUE(processarAte([&] { return !form->Programando(); }));
        semana = form->Resultado();
        form->EditDataInicio->setDate(inicio.addDays(7));
        form->EditDataFim->setDate(inicio.addDays(13));
        form->ButtonGerar->click();
        // "Cancelar" is a button of its own: "Gerar" is off while the run goes on, and
        // "Cancelar" from its click to the run's end, so a second click starts nothing.
        ASSERT_TRUE(form->Programando());
        EXPECT_FALSE(form->ButtonGerar->isEnabled());
        EXPECT_TRUE(form->ButtonCancelar->isEnabled());
        form->ButtonCancelar->click();
        EXPECT_FALSE(form->ButtonCancelar->isEnabled());
        EXPECT_FALSE(form->ButtonGerar->isEnabled());
        form->ButtonCancelar->click();
        ASSERT_TRUE(processarAte([&] { return !form->Programando(); }));
        EXPECT_TRUE(form->ButtonGerar->isEnabled());
        EXPECT_FALSE(form->ButtonCancelar->isEnabled());
        cancelada = form->Resultado();
        ASSERT_TRUE(janela->FecharAba(abaGerar));
    }();
    ASSERT_TRUE(semana.erro.isEmpty()) << semana.erro.toStdString();
    EXPECT_EQ(semana.dias, 7);
    EXPECT_GT(batidas, 0);
    EXPECT_TRUE(cancelada.cancelado);
    EXPECT_EQ(cancelada.dias, 0);
    {
        TProgMusData seguinte;
        seguinte.Abrir(inicio.addDays(7));
        EXPECT_TRUE(seguinte.Linhas().empty());
    }

    // The first day in its editor: items moved up and down, inside an hour and across hours,
    // saved and reopened in the same order.
    comModal([&] { janela->ActionAbrirProgramacao->trigger(); },
             [&](QWidget *w) {
                 auto *d = qobject_cast<TFormDialogData *>(w);
                 ASSERT_NE(d, nullptr) << w->metaObject()->className();
                 d->setData(TDateTime::fromDate(inicio));
                 d->accept();
             });
    ASSERT_TRUE(processarAte([&] { return telaAtual<TFormProgMusical>(*janela) != nullptr; }));
    TFormProgMusical *editor = telaAtual<TFormProgMusical>(*janela);
    ASSERT_EQ(editor->Linhas().size(), 24u * 4u);
    TProgMusDia esperado = editor->Linhas();
    const struct
    {
        int hora, posicao;
        bool paraCima;
    } passos[] = {{5, 3, true}, {5, 2, true}, {6, 1, true}, {4, 3, false}, {7, 3, false}, {8, 2, false}, {0, 1, false}};
    for (const auto &p : passos) {
        int i = TProgMusPosicoes::Localizar(esperado, p.hora, p.posicao);
        ASSERT_GE(i, 0);
        ASSERT_TRUE(TProgMusPosicoes::MoverItem(esperado, i, p.paraCima));
        editor->Focar(TProgMusPosicoes::Localizar(editor->Linhas(), p.hora, p.posicao));
        (p.paraCima ? editor->ActionMoverCima : editor->ActionMoverBaixo)->trigger();
    }
    EXPECT_EQ(jornadaLayout(editor->Linhas()), jornadaLayout(esperado));
    editor->SalvarProgramacao();
    {
        TProgMusData reaberto;
        reaberto.Abrir(inicio);
        EXPECT_EQ(jornadaLayout(reaberto.Linhas()), jornadaLayout(esperado));
    }
    salvarTela(*janela, QStringLiteral("dia-movido"));

    // "&Novo" in the model chooser: the new model opens with its 24 hours; comments go into
    // three hours, one moves up into the hour before, and the model reopens as left.
    comModal([&] { janela->ActionModelos->trigger(); },
             [&](QWidget *w) {
                 auto *escolha = qobject_cast<TFormAbrirModelo *>(w);
                 ASSERT_NE(escolha, nullptr) << w->metaObject()->className();
                 jornadaResponderTexto(QStringLiteral("Madrugada"));
                 escolha->ButtonNovo->click();
             });
    ASSERT_TRUE(processarAte([&] {
        auto *m = telaAtual<TFormModeloMan>(*janela);
        return m != nullptr && m->Linhas() == 24;
    }));
    TFormModeloMan *modelo = telaAtual<TFormModeloMan>(*janela);
    const QString codigo = modelo->CodigoModelo();
    // With the header of hour N selected a comment goes to the end of hour N - 1.
    for (const auto &[hora, texto] : {std::pair{3, "Abertura"}, std::pair{8, "Manhã"}, std::pair{13, "Tarde"}}) {
        TDmModelo leitura;
        leitura.OpenLookups();
        leitura.CarregarItensModelo(codigo);
        modelo->Focar(TProgMusPosicoes::Localizar(leitura.Itens(), hora, 0));
        jornadaResponderTexto(QString::fromUtf8(texto));
        modelo->ActionComentario->trigger();
        modelo->Salvar();
    }
    ASSERT_EQ(modelo->Linhas(), 27);
    TDmModelo lido;
    lido.OpenLookups();
    lido.CarregarItensModelo(codigo);
    const int tarde = TProgMusPosicoes::Localizar(lido.Itens(), 12, 1);
    ASSERT_GE(tarde, 0);
    modelo->Focar(tarde);
    modelo->ActionMoverCima->trigger(); // the first of hour 12 goes to the end of hour 11
    modelo->Salvar();
    TDmModelo reaberto;
    reaberto.OpenLookups();
    reaberto.CarregarItensModelo(codigo);
    EXPECT_FALSE(reaberto.TemAlteracoes());
    QStringList comentarios;
    for (const TProgMusLinha &l : reaberto.Itens())
        if (l.codigo == 'C')
            comentarios << QStringLiteral("%1:%2 %3").arg(l.hora).arg(l.posicao).arg(l.descricao);
    EXPECT_EQ(comentarios,
              (QStringList{QStringLiteral("2:1 Abertura"), QStringLiteral("7:1 Manhã"), QStringLiteral("11:1 Tarde")}));
    salvarTela(*janela, QStringLiteral("modelo-novo"));
    EXPECT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
    janela->close();
}
