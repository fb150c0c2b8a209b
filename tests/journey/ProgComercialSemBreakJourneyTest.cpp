// A station without breaks through the program's own start-up against orbenta-server run as its
// own process: with "ProgramacaoComercialSemBreaks" on, the registers and a contract with a
// title of the rotating programme are kept through their data modules and the title form; then
// "Gerar Programação" generates tomorrow, the editor without breaks opens the day, an insertion
// is deleted and comes back as a missing one in the alert tree, is dragged in again, and the day
// is re-timed and saved.

#include "JornadaApoio.h"
#include "JornadaCadastros.h"

#include "app/Programa.h"

#include "comercial/ContratoData.h"
#include "comercial/DmCadastrosCliente.h"
#include "comercial/DmClientes.h"
#include "comercial/DmFormato.h"
#include "comercial/DmPrograma.h"
#include "comercial/ProgCom.h"
#include "comercial/ProgComData.h"
#include "comercial/ProgComGerar.h"
#include "comercial/ProgComercialSemBreak.h"
#include "comercial/ProgComercialTelas.h"
#include "comercial/ProgTituloForms.h"
#include "comercial/TituloGrade.h"

#include "core/ParamManager.h"
#include "core/TimeFormat.h"
#include "ui/controles/EditData.h"
#include "ui/main/BaseMain.h"
#include "ui/main/PrincModulos.h"

#include "base/Currency.h"
#include "base/Exceptions.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>

namespace {

using namespace jornada;

void psbEscolher(QComboBox *combo, const QString &texto)
{
    const int i = indiceDe(combo, texto);
    ASSERT_GE(i, 0) << texto.toStdString();
    combo->setCurrentIndex(i);
    emit combo->activated(i);
}

int psbInsercoes(const QDate &dia)
{
    TProgComData store;
    TProgCom d(dia, TProgComAmbiente::DoPrograma());
    store.Carregar(d);
    return d.BreakCount() > 0 ? d.Break(0).Insercoes().Count() : -1;
}

bool psbAlertasProntos(TFormProgComercialSemBreak &e)
{
    return !e.ThreadChoque() && !e.PanelAlerta->title().contains(u"carregando");
}

} // namespace

TEST(ProgComercialSemBreakJourney, ADayIsGeneratedAndEditedAtAStationWithoutBreaks)
{
    definirPastaTelas(QStringLiteral("progcomsembreak"));
    TEstacaoJornada estacao;
    ASSERT_TRUE(estacao.iniciar()) << estacao.saida.toStdString();
    TPrograma programa(*estacao.app);
    prepararPrograma(programa, estacao.ini);
    TOperador &operador = estacao.operador;
    operador.novoInicio(QStringLiteral("admin"), SenhaAdmin, QStringLiteral("admin@radio.com.br"));
    ASSERT_TRUE(programa.Iniciar(modulo("-comercial"))) << operador.mensagens.join(u'|').toStdString();
    auto *janela = qobject_cast<TBaseMainForm *>(programa.Startup().MainWindow());
    ASSERT_NE(janela, nullptr);
    // The start-up's own questions (the password change, the playout system's notice) first.
    processarAte([&] { return operador.trocasSenhaRecusadas == 1 && !QApplication::activeModalWidget(); });
    operador.mensagens.clear();
    GetParamManager().SetParamValue(QStringLiteral("ProgramacaoComercialSemBreaks"), true);

    // The registers, as their screens keep them, with the rotating programme all day.
    TCadastrosContrato cad;
    criarCadastrosContrato(cad, QStringLiteral("Rotativo"), QTime(0, 0), QTime(23, 59), true);
    if (HasFatalFailure())
        return;
    const QString &programaId = cad.ProgramaId;
    // The contract: tomorrow and the day after.
    const QDate amanha = QDate::currentDate().addDays(1);
    TContratoDM contrato;
    criarContrato(contrato, cad, amanha, amanha.addDays(1), 6);
    if (HasFatalFailure())
        return;

    // The title: five insertions tomorrow in the rotating programme.
    QString titulo;
    comModal([&] { AbrirFormTitulo(janela, contrato, QString()); },
             [&](QWidget *w) {
                 auto *form = qobject_cast<TFormTituloMan *>(w);
                 ASSERT_NE(form, nullptr) << w->metaObject()->className();
                 digitar(form->EditDescricao, QStringLiteral("Pão quente"));
                 psbEscolher(form->ComboFormato, QStringLiteral("Spot 30"));
                 psbEscolher(form->ComboRamo, QStringLiteral("Alimentos"));
                 // Not a filler title: the day holds its five insertions only.
                 ASSERT_TRUE(form->CheckCalhau->isVisible());
                 form->CheckCalhau->setChecked(true);
                 form->CheckCalhau->click();
                 EXPECT_EQ(contrato.cdsTitulos->FieldByName(QStringLiteral("CALHAU")).AsString(), QStringLiteral("0"));
                 form->PageControlProgramacao->setCurrentWidget(form->TabDistribuicao);
                 ASSERT_NE(form->Grade(), nullptr);
                 const int mes = form->TabsMeses->currentIndex();
                 TTituloGradeMes &grade = form->Grade()->Mes(mes);
                 grade.AdicionarLinha();
                 grade.setData(grade.index(0, TTituloGradeMes::ColunaPrograma), programaId);
                 if (amanha.month() == grade.Mes()) {
                     grade.setData(grade.index(0, TTituloGradeMes::ColunaDia(amanha.day())), 5);
                 } else {
                     form->TabsMeses->setCurrentIndex(mes + 1);
                     TTituloGradeMes &g2 = form->Grade()->Mes(mes + 1);
                     g2.AdicionarLinha();
                     g2.setData(g2.index(0, TTituloGradeMes::ColunaPrograma), programaId);
                     g2.setData(g2.index(0, TTituloGradeMes::ColunaDia(amanha.day())), 5);
                 }
                 form->ButtonOk->click();
                 titulo = contrato.cdsTitulos->FieldByName(QStringLiteral("CODIGO")).AsString();
             });
    ASSERT_FALSE(titulo.isEmpty());
    EXPECT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();

    // "Gerar Programação" for tomorrow, from the main window's menu.
    auto *principal = qobject_cast<TFormPrincipal *>(janela);
    ASSERT_NE(principal, nullptr);
    // The menu shows it from the next start in this mode (its visibility is set at start and at a
    // company switch); the screen it opens is registered now.
    ASSERT_TRUE(TBaseMainForm::TelaRegistrada(TFormPrincipal::TelaGerarProgramacao));
    comModal([&] { principal->AbrirTela(TFormPrincipal::TelaGerarProgramacao); },
             [&](QWidget *w) {
                 auto *gerar = qobject_cast<TFormProgComGerar *>(w);
                 ASSERT_NE(gerar, nullptr) << w->metaObject()->className();
                 bool terminou = false, sucesso = false;
                 QObject::connect(&gerar->Geracao(), &TGeracaoSemBreak::Terminou, [&](bool ok) {
                     terminou = true;
                     sucesso = ok;
                 });
                 gerar->EditData->SetData(amanha);
                 gerar->ButtonIniciar->click();
                 ASSERT_TRUE(processarAte([&] { return terminou; })) << gerar->MemoSaida->toPlainText().toStdString();
                 const QString memo = gerar->MemoSaida->toPlainText();
                 EXPECT_TRUE(sucesso) << memo.toStdString();
                 EXPECT_TRUE(memo.contains(QStringLiteral("Executando rodízio dos materiais...")))
                     << memo.toStdString();
                 EXPECT_TRUE(memo.endsWith(QStringLiteral("Fim da programação."))) << memo.toStdString();
                 salvarTela(*gerar, QStringLiteral("gerar"));
                 // A second run for the same day is refused before anything runs.
                 gerar->ButtonIniciar->click();
                 EXPECT_TRUE(processarAte([&] { return !operador.mensagens.isEmpty(); }));
                 EXPECT_TRUE(operador.mensagens.join(u'|').contains(QStringLiteral("já existe")))
                     << operador.mensagens.join(u'|').toStdString();
                 operador.mensagens.clear();
                 gerar->close();
             });
    EXPECT_EQ(psbInsercoes(amanha), 5);

    // The editor without breaks on that day.
    // "Abrir..." of the main window opens the editor of a station without breaks in a tab.
    auto *aberto = qobject_cast<TFormProgComercialSemBreak *>(ProgComercialTelas::AbrirProgramacao(*janela, amanha));
    ASSERT_NE(aberto, nullptr);
    TFormProgComercialSemBreak &editor = *aberto;
    janela->resize(1200, 800);
    ASSERT_TRUE(processarAte([&] { return psbAlertasProntos(editor); }));
    ASSERT_EQ(editor.Ordenacao->rowCount(), 5);
    EXPECT_TRUE(editor.PanelAlerta->title().startsWith(QStringLiteral("Alertas (")))
        << editor.PanelAlerta->title().toStdString();
    EXPECT_EQ(editor.TreeNodeNaoProgramados, nullptr);
    salvarTela(*janela, QStringLiteral("editor"));

    // One deleted; a reload saves first, and the next check lists it as missing.
    editor.Grid->selectionModel()->select(editor.Ordenacao->index(0, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    editor.ExcluirSelecionadas(false);
    editor.RecarregarDia();
    EXPECT_EQ(psbInsercoes(amanha), 4);
    editor.IniciarThreadChoques();
    ASSERT_TRUE(processarAte([&] { return psbAlertasProntos(editor) && editor.TreeNodeNaoProgramados; }));
    EXPECT_EQ(editor.TreeNodeNaoProgramados->text(0), QStringLiteral("Titulos não programados (1)"));
    salvarTela(*janela, QStringLiteral("nao-programado"));

    // Dragged back in, then the day re-timed and saved.
    editor.ProgramarNaoProgramado(editor.TreeNodeNaoProgramados->child(0), 1);
    EXPECT_EQ(psbInsercoes(amanha), 5);
    ASSERT_TRUE(editor.ActionReajustarHorarios->isEnabled());
    editor.ActionReajustarHorarios->trigger();
    EXPECT_TRUE(editor.MemoLog->toPlainText().endsWith(QStringLiteral("Fim do reajuste.")))
        << editor.MemoLog->toPlainText().toStdString();
    EXPECT_TRUE(editor.MemoLog->toPlainText().contains(
        QStringLiteral("Ajustando inserções: 5 rotativas, 0 determinadas e 0 associadas...")));
    ASSERT_TRUE(processarAte([&] { return psbAlertasProntos(editor); }));
    salvarTela(*janela, QStringLiteral("reajuste"));
    EXPECT_EQ(psbInsercoes(amanha), 5);

    // "Imprimir" from the tool bar: the print preview of the grid as shown.
    ASSERT_TRUE(editor.ActionImprimir->isEnabled());
    comModal([&] { editor.ActionImprimir->trigger(); },
             [&](QWidget *w) {
                 salvarTela(*w, QStringLiteral("imprimir"));
                 w->close();
             });
    EXPECT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
    janela->close();
}
