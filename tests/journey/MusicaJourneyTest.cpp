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
#include "ui/consulta/BaseConsultaCadastro.h"
#include "ui/controles/LookupComboBox.h"
#include "ui/controles/LookupFrameV2.h"
#include "ui/forms/AutoEdit.h"
#include "ui/grid/GridView.h"
#include "ui/main/BaseMain.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

using namespace jornada;

namespace {

QAction *musicaAcao(TBaseMainForm &janela, const QString &id)
{
    return janela.findChild<QAction *>(QStringLiteral("ActionModulo") + id);
}

} // namespace

TEST(MusicaJourney, TheMusicDepartmentRegistersAStyleAPerformerAndASongAndFindsIt)
{
    definirPastaTelas(QStringLiteral("journey-musica"));
    TEstacaoJornada estacao;
    ASSERT_TRUE(estacao.iniciar()) << estacao.saida.toStdString();
    const QString &ini = estacao.ini;
    QApplication *app = estacao.app;
    TOperador &operador = estacao.operador;
    TPrograma programa(*app);
    prepararPrograma(programa, ini);
    operador.novoInicio(QStringLiteral("admin"), SenhaAdmin, QStringLiteral("musical@radionova.com.br"));
    ASSERT_TRUE(programa.Iniciar(modulo("-musical"))) << operador.mensagens.join(u'|').toStdString();
    auto *janela = qobject_cast<TBaseMainForm *>(programa.Startup().MainWindow());
    ASSERT_NE(janela, nullptr);
    ASSERT_TRUE(processarAte([&] { return operador.trocasSenhaRecusadas == 1; }));
    EXPECT_TRUE(janela->windowTitle().startsWith(QStringLiteral("Orbenta Musical"))) << janela->windowTitle().toStdString();
    salvarTela(*janela, QStringLiteral("musical"));

    // The registries are in the menus; the execution hours only behind the song form's frame.
    for (const QString &id : {MusicalModuloIDs::Musicas, MusicalModuloIDs::Estilos, MusicalModuloIDs::Origens,
                              MusicalModuloIDs::Gravadoras, MusicalModuloIDs::GruposMusicais, MusicalModuloIDs::PerfisMusicais,
                              MusicalModuloIDs::GruposInterprete})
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
        << grupos->Grid->RowCount() << " " << grupos->DataSet()->RecordCount() << " " << grupos->DataSet()->Active() << " "
        << grupos->DataSet()->Filtered() << " " << operador.mensagens.join(u'|').toStdString();

    // 3. The song, with its style and performer ("Cadastros" > "Músicas" > "Novo").
    musicaAcao(*janela, MusicalModuloIDs::Musicas)->trigger();
    auto *musicas = telaAtual<TFormMusicaCon>(*janela);
    ASSERT_NE(musicas, nullptr);
    // The catalogue waits for a search; "Novo" works on an empty list.
    EXPECT_FALSE(musicas->DataSet()->Active());
    comModal([&] { musicas->ActionNovo->trigger(); },
             [&](QWidget *w) {
                 auto *form = qobject_cast<TFormMusicaMan *>(w);
                 ASSERT_NE(form, nullptr) << w->metaObject()->className() << " " << w->windowTitle().toStdString() << " "
                                          << [w] {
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
