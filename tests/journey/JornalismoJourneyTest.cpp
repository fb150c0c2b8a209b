// The newsroom through the program's own start-up against orbenta-server run as its own
// process: the window opens on today's texts, a text is written through "Novo", reviewed by the
// administrator (who holds every right) and printed one per page; the screens are kept in
// <build>/screenshots/jornalismo/NN-name.png.

#include "JornadaApoio.h"

#include "app/FormRelatorioErro.h"
#include "app/Programa.h"

#include "jornalismo/JornalismoData.h"
#include "jornalismo/JornalismoForms.h"

#include "data/QueryDataSet.h"
#include "report/RichEditFrame.h"
#include "ui/main/BaseMain.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

using namespace jornada;

TEST(JornalismoJourney, ATextIsWrittenReviewedAndPrintedOnePerPage)
{
    definirPastaTelas(QStringLiteral("jornalismo"));
    TEstacaoJornada estacao;
    ASSERT_TRUE(estacao.iniciar()) << estacao.saida.toStdString();
    TOperador &operador = estacao.operador;
    TPrograma programa(*estacao.app);
    prepararPrograma(programa, estacao.ini);
    operador.novoInicio(QStringLiteral("admin"), SenhaAdmin, QStringLiteral("admin@radio.com.br"));
    ASSERT_TRUE(programa.Iniciar(modulo("-jornalismo"))) << operador.mensagens.join(u'|').toStdString();
    auto *janela = qobject_cast<TBaseMainForm *>(programa.Startup().MainWindow());
    ASSERT_NE(janela, nullptr);
    ASSERT_TRUE(processarAte([&] { return operador.trocasSenhaRecusadas == 1; }));

    // 1. The window opens on the texts of today of the logged user.
    ASSERT_TRUE(processarAte([&] { return telaAtual<TFormJornalismoCon>(*janela) != nullptr; }));
    auto *textos = telaAtual<TFormJornalismoCon>(*janela);
    ASSERT_TRUE(processarAte([&] { return textos->DataSet() && textos->DataSet()->Active(); }));
    EXPECT_TRUE(textos->DataSet()->IsEmpty());
    salvarTela(*janela, QStringLiteral("textos-vazio"));

    // 2. A text written and reviewed in "Manutenção de Texto".
    comModal([&] { textos->ActionNovo->trigger(); },
             [&](QWidget *w) {
                 auto *form = qobject_cast<TFormJornalismoMan *>(w);
                 ASSERT_NE(form, nullptr) << w->metaObject()->className();
                 EXPECT_EQ(form->windowTitle(), QStringLiteral("Manutenção de Texto"));
                 EXPECT_FALSE(form->EditLidoEm->isVisible());
                 digitar(form->EditAssunto, QStringLiteral("Trânsito na ponte"));
                 QTextEdit *corpo = form->FrameTexto->MemoTexto();
                 corpo->setFocus();
                 corpo->insertPlainText(QStringLiteral("A ponte do centro está fechada até as 18h. "
                                                       "Mais em https://radio.example/transito"));
                 form->CheckRevisado->click();
                 salvarTela(*form, QStringLiteral("texto"));
                 form->ButtonOk->click();
             });
    ASSERT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
    // The saved text shows beside the grid at once, without a search or a scroll.
    EXPECT_TRUE(processarAte([&] {
        return textos->DataSet()->RecordCount() == 1
               && textos->MemoTexto->toPlainText().contains(QStringLiteral("ponte do centro"));
    }));
    textos->ActionPesquisar->trigger();
    TQueryDataSet &ds = *textos->DataSet();
    ASSERT_TRUE(processarAte([&] { return ds.Active() && ds.RecordCount() == 1; }));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("REVISADO")).AsString(), QStringLiteral("1"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("AUTOR_NOME")).AsString(), QStringLiteral("admin"));
    EXPECT_TRUE(textos->MemoTexto->toPlainText().contains(QStringLiteral("ponte do centro")));
    salvarTela(*janela, QStringLiteral("textos"));

    // 3. The announcer's day holds it, reviewed.
    TdmJornalismo dia;
    dia.Abrir(QDate::currentDate());
    EXPECT_EQ(dia.cdsJornalismo->RecordCount(), 1);

    // 4. Printed one text per page: the question answered "Sim", the preview looked at.
    operador.respostasSim << QStringLiteral("Deseja imprimir um texto por página?");
    textos->Grid->SelecionarRegistros({0});
    comModal([&] { textos->ActionImprimir->trigger(); },
             [&](QWidget *w) {
                 salvarTela(*w, QStringLiteral("impressao"));
                 w->close();
             });
    EXPECT_EQ(operador.perguntasRespondidasSim, QStringList{QStringLiteral("Deseja imprimir um texto por página?")});
}
