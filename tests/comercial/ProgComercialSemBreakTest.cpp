// The editor of a station without breaks over an in-memory day store: a title missing three
// insertions gives three draggable entries and dragging one in removes exactly that entry and
// saves; the list of entries is made anew at every delivery; sorting by "Cliente" and then
// dragging moves the insertion the row shows; three selected rows go at once; a past day
// refuses drags and offers no drag source; a reload saves first, so a deletion is never lost.

#include "comercial/BreakCom.h"
#include "comercial/Insercao.h"
#include "comercial/ProgCom.h"
#include "comercial/ProgComercialSemBreak.h"

#include "comercial/ProgComercialGrade.h"

#include "core/ParamManager.h"
#include "core/TimeFormat.h"
#include "report/GridReport.h"
#include "report/PrintControlWrapper.h"
#include "ui/forms/TratamentoExcecao.h"

#include "base/Exceptions.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>
#include <QTableView>
#include <QTreeWidget>

#include <map>

namespace progComSemBreakTeste {

const QDate kHoje(2027, 1, 11);

struct TGravada
{
    QString ID, TituloID, Cliente, Ramo;
};

struct TLojaDia
{
    std::map<QDate, std::vector<TGravada>> dias;
    int salvos = 0;
    int proximo = 1;

    void Carregar(TProgCom &p)
    {
        for (const TGravada &g : dias[p.Data()]) {
            auto *i = new TInsercao;
            i->ID = g.ID;
            i->TituloID = g.TituloID;
            i->Titulo = QStringLiteral("Título ") + g.TituloID;
            i->ClienteNome = g.Cliente;
            i->RamoID = g.Ramo;
            i->Tempo = 30;
            p.Break(0).AdicionarInsercao(i, -1);
        }
    }
    void Salvar(TProgCom &p)
    {
        ++salvos;
        std::vector<TGravada> &d = dias[p.Data()];
        d.clear();
        for (TInsercao *i : p.Break(0).Insercoes()) {
            if (i->ID.isEmpty())
                i->ID = QStringLiteral("{N%1}").arg(proximo++);
            d.push_back({i->ID, i->TituloID, i->ClienteNome, i->RamoID});
        }
        p.Excluidas().Clear();
    }
};

struct TEditorSemBreak : ::testing::Test
{
    void SetUp() override
    {
        TTimeFormat::DefinirUnidadesPorSegundo(1);
        // The grid layouts the editors write go to a folder of this test.
        GetParamManager().SetAppDataRoot(pastaConfiguracao.path(), QStringLiteral("teste"));
        anterior = SetTratadorExcecaoDaTela([this](const std::exception &e) {
            const auto *err = dynamic_cast<const EError *>(&e);
            erros << (err ? err->message() : QString::fromUtf8(e.what()));
        });
    }
    void TearDown() override
    {
        SetTratadorExcecaoDaTela(anterior);
        TTimeFormat::DefinirUnidadesPorSegundo(30);
        GetParamManager().SetAppDataRoot({}, {});
    }

    QTemporaryDir pastaConfiguracao;

    TTratadorExcecaoDaTela anterior;
    QStringList erros;
    TLojaDia loja;
    std::vector<TLinhaNaoProgramado> naoProgramados;

    TAmbienteEditorSemBreak ambiente()
    {
        TAmbienteEditorSemBreak a;
        a.ProgCom.ProgramacaoSemBreaks = true;
        a.ProgCom.Agora = [] { return QDateTime(kHoje, QTime(9, 0)); };
        a.Carregar = [this](TProgCom &p) { loja.Carregar(p); };
        a.Salvar = [this](TProgCom &p) { loja.Salvar(p); };
        auto linhas = std::make_shared<std::vector<TLinhaNaoProgramado> *>(&naoProgramados);
        a.NaoProgramados = [linhas](const QDate &) { return **linhas; };
        return a;
    }

    void dia(const QDate &d, const QStringList &clientes)
    {
        std::vector<TGravada> &v = loja.dias[d];
        for (int i = 0; i < clientes.size(); ++i)
            v.push_back({QStringLiteral("{%1}").arg(i), QStringLiteral("T%1").arg(i), clientes[i],
                         QStringLiteral("R%1").arg(i)});
    }

    // Shows the editor and waits for the first delivery of its worker.
    std::unique_ptr<TFormProgComercialSemBreak> abrir(const QDate &d)
    {
        auto f = std::make_unique<TFormProgComercialSemBreak>(ambiente());
        f->resize(1000, 600);
        f->SetData(d);
        f->show();
        esperarAlertas(*f);
        return f;
    }

    static void esperarAlertas(TFormProgComercialSemBreak &f)
    {
        for (int k = 0; k < 400 && (f.ThreadChoque() || f.PanelAlerta->title().contains(u"carregando")); ++k) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
        QApplication::processEvents();
    }

    static QStringList clientes(TFormProgComercialSemBreak &f)
    {
        QStringList c;
        for (const TInsercao *i : f.Programacao().Break(0).Insercoes())
            c << i->ClienteNome;
        return c;
    }
};

TEST_F(TEditorSemBreak, ATitleMissingThreeGivesThreeEntriesAndDraggingOneInRemovesExactlyThatOne)
{
    dia(kHoje, {QStringLiteral("Alfa"), QStringLiteral("Beta")});
    TLinhaNaoProgramado l;
    l.TituloID = QStringLiteral("TX");
    l.Titulo = QStringLiteral("Promoção");
    l.Cliente = QStringLiteral("Gama");
    l.Tempo = 30;
    l.Diferenca = 3;
    naoProgramados = {l};
    auto f = abrir(kHoje);
    EXPECT_EQ(f->PanelAlerta->title(), QStringLiteral("Alertas (0)"));
    ASSERT_NE(f->TreeNodeNaoProgramados, nullptr);
    EXPECT_EQ(f->TreeNodeNaoProgramados->text(0), QStringLiteral("Titulos não programados (3)"));
    ASSERT_EQ(f->TreeNodeNaoProgramados->childCount(), 3);
    EXPECT_EQ(f->InsercoesNaoProgramadas().Count(), 3);
    QTreeWidgetItem *segundo = f->TreeNodeNaoProgramados->child(1);
    TInsercao *item = f->InsercoesNaoProgramadas().Items(1);

    // The drop as the grid's model receives it from the tree, onto the first row.
    QMimeData dados;
    dados.setData(TInsercoesSemBreakModel::MimeNaoProgramado, QByteArray::number(quintptr(segundo)));
    const int salvos = loja.salvos;
    ASSERT_TRUE(f->Ordenacao->dropMimeData(&dados, Qt::CopyAction, -1, -1, f->Ordenacao->index(0, 0)));
    EXPECT_EQ(f->TreeNodeNaoProgramados->childCount(), 2);
    EXPECT_EQ(f->InsercoesNaoProgramadas().Count(), 2);
    EXPECT_EQ(f->InsercoesNaoProgramadas().IndexOf(item), -1);
    EXPECT_EQ(f->Programacao().Break(0).Insercoes()[0], item);
    EXPECT_GT(loja.salvos, salvos);
    ASSERT_EQ(loja.dias[kHoje].size(), 3u);
    EXPECT_EQ(loja.dias[kHoje][0].TituloID, QStringLiteral("TX"));

    // The next delivery makes the list anew: the server now misses two.
    naoProgramados[0].Diferenca = 2;
    f->IniciarThreadChoques();
    esperarAlertas(*f);
    EXPECT_EQ(f->InsercoesNaoProgramadas().Count(), 2);
    EXPECT_EQ(f->TreeNodeNaoProgramados->text(0), QStringLiteral("Titulos não programados (2)"));
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'|').toStdString();
}

TEST_F(TEditorSemBreak, ClashesFillTheTreeSortingThenDraggingMovesTheRowShownAndThreeRowsGoAtOnce)
{
    dia(kHoje, {QStringLiteral("Delta"), QStringLiteral("Alfa"), QStringLiteral("Charlie"), QStringLiteral("Bravo"),
                QStringLiteral("Eco")});
    // Two of one branch side by side.
    loja.dias[kHoje][1].Ramo = loja.dias[kHoje][0].Ramo;
    auto f = abrir(kHoje);
    EXPECT_EQ(f->PanelAlerta->title(), QStringLiteral("Alertas (1)"));
    ASSERT_GE(f->tvChoques->topLevelItemCount(), 1);
    EXPECT_EQ(f->tvChoques->topLevelItem(0)->text(0), QStringLiteral("Ramo de Atividade (1)"));
    const QString alerta = f->tvChoques->topLevelItem(0)->child(0)->text(0);
    EXPECT_TRUE(alerta.contains(QStringLiteral("Delta")) && alerta.contains(QStringLiteral("Alfa")))
        << alerta.toStdString();

    f->Grid->sortByColumn(TInsercoesSemBreakModel::colCliente, Qt::AscendingOrder);
    // Shown: Alfa, Bravo, Charlie, Delta, Eco; the day: Delta, Alfa, Charlie, Bravo, Eco.
    ASSERT_EQ(f->InsercaoDaLinha(0)->ClienteNome, QStringLiteral("Alfa"));
    // "Eco" (row 4) dropped on "Bravo" (row 1): it goes where Bravo is in the day.
    f->MoverInsercaoNaGrade(4, 1);
    EXPECT_EQ(clientes(*f), (QStringList{QStringLiteral("Delta"), QStringLiteral("Alfa"), QStringLiteral("Charlie"),
                                         QStringLiteral("Eco"), QStringLiteral("Bravo")}));
    EXPECT_EQ(loja.dias[kHoje][3].Cliente, QStringLiteral("Eco"));

    // Three selected rows, one confirmation (here given), three insertions gone.
    f->Grid->clearSelection();
    for (int r : {0, 2, 4})
        f->Grid->selectionModel()->select(f->Ordenacao->index(r, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    f->ExcluirSelecionadas(false);
    EXPECT_EQ(f->Programacao().Break(0).Insercoes().Count(), 2);
    EXPECT_EQ(f->Programacao().Excluidas().Count(), 3);
    // A reload saves first: the deletion reaches the store.
    f->RecarregarDia();
    EXPECT_EQ(loja.dias[kHoje].size(), 2u);
    EXPECT_EQ(f->Programacao().Break(0).Insercoes().Count(), 2);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'|').toStdString();
}

TEST_F(TEditorSemBreak, APastDayOffersNoDragSourceRefusesDragsAndCannotBeRetimed)
{
    const QDate ontem = kHoje.addDays(-1);
    dia(ontem, {QStringLiteral("Alfa"), QStringLiteral("Beta")});
    auto f = abrir(ontem);
    EXPECT_FALSE(f->ActionAdicionarMaterial->isEnabled());
    EXPECT_EQ(f->tvChoques->dragDropMode(), QAbstractItemView::NoDragDrop);
    EXPECT_FALSE(f->ActionReajustarHorarios->isEnabled());
    try {
        f->MoverInsercaoNaGrade(0, 1);
        ADD_FAILURE();
    } catch (const EError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Breaks no passado não podem ser alterados!"));
    }
    EXPECT_EQ(clientes(*f), (QStringList{QStringLiteral("Alfa"), QStringLiteral("Beta")}));

    auto hoje = abrir(kHoje);
    EXPECT_FALSE(hoje->ActionReajustarHorarios->isEnabled()); // no insertions
    dia(kHoje.addDays(1), {QStringLiteral("Alfa")});
    auto amanha = abrir(kHoje.addDays(1));
    EXPECT_TRUE(amanha->ActionReajustarHorarios->isEnabled());
    EXPECT_TRUE(amanha->ActionAdicionarMaterial->isEnabled());
}

// "Adicionar Material" hands the dialog the day break with the focused insertion and its time
// (none and 0 without a focused row); only a material added saves the day.
TEST_F(TEditorSemBreak, AddingAMaterialGivesTheDialogTheDayBreakAndTheFocusedInsertionAndSavesWhenAdded)
{
    dia(kHoje, {QStringLiteral("Alfa"), QStringLiteral("Beta")});
    auto f = abrir(kHoje);
    ASSERT_TRUE(f->ActionAdicionarMaterial->isEnabled());
    TBreakCom *recebido = nullptr;
    TInsercao *insercao = nullptr;
    std::int64_t horario = -1;
    bool adicionar = false;
    f->SelecionarMaterial = [&](TBreakCom &bk, TInsercao *ins, std::int64_t h) {
        recebido = &bk;
        insercao = ins;
        horario = h;
        return adicionar;
    };
    TInsercao *segunda = f->InsercaoDaLinha(1);
    ASSERT_NE(segunda, nullptr);
    segunda->Horario = 3600;
    struct TCaso
    {
        int linha;
        bool adicionar;
        TInsercao *insercao;
        std::int64_t horario;
        bool salva;
    };
    for (const TCaso &c : {TCaso{-1, false, nullptr, 0, false}, TCaso{1, true, segunda, 3600, true}}) {
        f->Grid->setCurrentIndex(c.linha < 0 ? QModelIndex() : f->Ordenacao->index(c.linha, 0));
        adicionar = c.adicionar;
        const int salvos = loja.salvos;
        f->ActionAdicionarMaterial->trigger();
        EXPECT_EQ(recebido, &f->Programacao().Break(0));
        EXPECT_EQ(insercao, c.insercao);
        EXPECT_EQ(horario, c.horario);
        EXPECT_EQ(loja.salvos > salvos, c.salva);
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'|').toStdString();
}

// "Editar Título", "Horários do Título" and "Abrir Contrato" save the day, open the other form
// on the focused insertion's ids and read the day again (what the other form changed shows).
TEST_F(TEditorSemBreak, TheTitleAndContractActionsSaveOpenTheFocusedInsertionsFormAndReload)
{
    dia(kHoje, {QStringLiteral("Alfa"), QStringLiteral("Beta")});
    auto f = abrir(kHoje);
    QStringList abertos;
    f->AbrirTitulo = [&](const QString &contrato, const QString &titulo, bool horarios) {
        abertos << QStringLiteral("%1 %2 %3")
                       .arg(contrato, titulo, horarios ? QStringLiteral("horarios") : QStringLiteral("titulo"));
        loja.dias[kHoje].push_back(
            {QStringLiteral("{%1}").arg(abertos.size() + 10), QStringLiteral("TN"), QStringLiteral("Novo"), {}});
        return true;
    };
    f->AbrirContrato = [&](const QString &contrato) { abertos << contrato; };
    f->Grid->setCurrentIndex(QModelIndex());
    for (QAction *a : {f->ActionEditarTitulo, f->ActionHorariosTitulo, f->ActionAbrirContrato})
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    f->Grid->setCurrentIndex(f->Ordenacao->index(1, 0));
    EXPECT_FALSE(f->ActionAbrirContrato->isEnabled()); // no contract on the row
    f->InsercaoDaLinha(1)->ContratoID = QStringLiteral("{C9}");
    f->Grid->setCurrentIndex(f->Ordenacao->index(0, 0));
    f->Grid->setCurrentIndex(f->Ordenacao->index(1, 0));
    ASSERT_TRUE(f->ActionAbrirContrato->isEnabled());
    const QString titulo = f->InsercaoDaLinha(1)->TituloID;
    const int salvos = loja.salvos;
    f->ActionEditarTitulo->trigger();
    EXPECT_GT(loja.salvos, salvos);
    EXPECT_EQ(clientes(*f).size(), 3); // reloaded: the title form's change is there
    f->Grid->setCurrentIndex(f->Ordenacao->index(1, 0));
    f->InsercaoDaLinha(1)->ContratoID = QStringLiteral("{C9}");
    f->ActionHorariosTitulo->trigger();
    EXPECT_EQ(clientes(*f).size(), 4);
    f->Grid->setCurrentIndex(f->Ordenacao->index(1, 0));
    f->InsercaoDaLinha(1)->ContratoID = QStringLiteral("{C9}");
    f->Grid->setCurrentIndex(f->Ordenacao->index(0, 0));
    f->Grid->setCurrentIndex(f->Ordenacao->index(1, 0));
    f->ActionAbrirContrato->trigger();
    EXPECT_EQ(abertos, (QStringList{QStringLiteral("{C9} %1 titulo").arg(titulo),
                                    QStringLiteral("{C9} %1 horarios").arg(titulo), QStringLiteral("{C9}")}));
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'|').toStdString();
}

// The hidden breaks grid holds the day break as its row (the grid shows the break of its current
// row), its time column follows the hidden "Tempo Ocupado" / "Tempo Disponível" pair, and the
// printout is the grid as shown (columns in their order, rows as sorted, check boxes as texts)
// under "Programação Comercial - " and the form's caption.
TEST_F(TEditorSemBreak, TheHiddenBreaksGridHoldsTheDayBreakAndThePrintoutIsTheGridAsShown)
{
    dia(kHoje, {QStringLiteral("Delta"), QStringLiteral("Alfa"), QStringLiteral("Charlie")});
    auto f = abrir(kHoje);
    EXPECT_FALSE(f->PanelBreaks->isVisible());
    ASSERT_EQ(f->sgBreaks->rowCount(), 1);
    EXPECT_EQ(f->BreakAtual(), &f->Programacao().Break(0));
    EXPECT_EQ(f->Modelo->Break(), f->BreakAtual());
    EXPECT_EQ(f->sgBreaks->horizontalHeaderItem(1)->text(), QStringLiteral("Ocup."));
    EXPECT_EQ(f->sgBreaks->item(0, 1)->text(), TTimeFormat::FramesToStringMMSS(90));
    f->ActionMostrarTempoDisponivelBreak->trigger();
    EXPECT_EQ(f->sgBreaks->horizontalHeaderItem(1)->text(), QStringLiteral("Disp."));
    EXPECT_EQ(f->sgBreaks->item(0, 1)->text(),
              TTimeFormat::FramesToStringMMSS(f->Programacao().Break(0).TempoDisponivel()));
    // A deletion reaches the time column.
    f->ActionMostrarTempoOcupadoBreak->trigger();
    f->Grid->selectRow(0);
    f->ExcluirSelecionadas(false);
    EXPECT_EQ(f->sgBreaks->item(0, 1)->text(), TTimeFormat::FramesToStringMMSS(60));

    f->Grid->setColumnHidden(TInsercoesSemBreakModel::colCalhau, false);
    f->Grid->horizontalHeader()->moveSection(
        f->Grid->horizontalHeader()->visualIndex(TInsercoesSemBreakModel::colCliente), 0);
    f->Grid->sortByColumn(TInsercoesSemBreakModel::colCliente, Qt::DescendingOrder);
    const TTabelaImpressa t = TGridReport::Tabela(*f->Grid);
    ASSERT_EQ(t.cabecalho.size(), 1);
    ASSERT_GE(t.cabecalho[0].celulas.size(), 3);
    EXPECT_EQ(t.cabecalho[0].celulas[0].texto, QStringLiteral("Cliente"));
    EXPECT_EQ(t.cabecalho[0].celulas[1].texto, QStringLiteral("Programa"));
    for (const TTabelaCelula &c : t.cabecalho[0].celulas)
        EXPECT_NE(c.texto, QStringLiteral("ID")); // hidden columns do not print
    ASSERT_EQ(t.linhas.size(), 2);
    EXPECT_EQ(t.linhas[0].celulas[0].texto, QStringLiteral("Charlie"));
    EXPECT_EQ(t.linhas[1].celulas[0].texto, QStringLiteral("Alfa"));
    int calhau = -1;
    for (int c = 0; c < t.cabecalho[0].celulas.size(); ++c)
        if (t.cabecalho[0].celulas[c].texto == QStringLiteral("Calhau"))
            calhau = c;
    ASSERT_GE(calhau, 0);
    EXPECT_EQ(t.linhas[0].celulas[calhau].texto, QStringLiteral("Não"));

    QString nome;
    f->FPrintControl->Visualizar = [&](const TPreparedReport &r) {
        nome = r.name;
        ASSERT_FALSE(r.pages.isEmpty());
        QStringList textos;
        for (const TPreparedItem &i : r.pages[0].items)
            textos << i.text;
        EXPECT_TRUE(textos.contains(QStringLiteral("Programação Comercial - ") + f->windowTitle()))
            << textos.join(u'|').toStdString();
        EXPECT_TRUE(textos.contains(QStringLiteral("Charlie")));
    };
    ASSERT_TRUE(f->ActionImprimir->isEnabled());
    f->ActionImprimir->trigger();
    EXPECT_FALSE(nome.isEmpty());
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'|').toStdString();
}

// The grid's layout (visible columns, order, widths, sort) is written when the editor goes and
// read when the next one is shown; the record ids stay hidden whatever the file says.
TEST_F(TEditorSemBreak, TheGridLayoutIsKeptFromOneEditorToTheNext)
{
    dia(kHoje, {QStringLiteral("Bravo"), QStringLiteral("Alfa")});
    {
        auto f = abrir(kHoje);
        QHeaderView *h = f->Grid->horizontalHeader();
        f->Grid->setColumnHidden(TInsercoesSemBreakModel::colRamo, true);
        f->Grid->setColumnHidden(TInsercoesSemBreakModel::colMaterial, false);
        f->Grid->setColumnHidden(TInsercoesSemBreakModel::colID, false);
        h->moveSection(h->visualIndex(TInsercoesSemBreakModel::colTitulo), 0);
        f->Grid->setColumnWidth(TInsercoesSemBreakModel::colCliente, 211);
        f->Grid->sortByColumn(TInsercoesSemBreakModel::colCliente, Qt::AscendingOrder);
    }
    auto g = abrir(kHoje);
    QHeaderView *h = g->Grid->horizontalHeader();
    EXPECT_TRUE(g->Grid->isColumnHidden(TInsercoesSemBreakModel::colRamo));
    EXPECT_FALSE(g->Grid->isColumnHidden(TInsercoesSemBreakModel::colMaterial));
    EXPECT_TRUE(g->Grid->isColumnHidden(TInsercoesSemBreakModel::colID));
    EXPECT_EQ(h->logicalIndex(0), int(TInsercoesSemBreakModel::colTitulo));
    EXPECT_EQ(g->Grid->columnWidth(TInsercoesSemBreakModel::colCliente), 211);
    EXPECT_EQ(h->sortIndicatorSection(), int(TInsercoesSemBreakModel::colCliente));
    EXPECT_EQ(g->InsercaoDaLinha(0)->ClienteNome, QStringLiteral("Alfa"));

    // "Expandir Todos" shows a long text whole in a narrow column; "Recolher Todos" one line again.
    g->Programacao().Break(0).Insercoes()[0]->ClienteNome = QStringLiteral("Cliente de nome muito longo que não cabe");
    g->MostrarInsercoesBreak(true);
    g->Grid->setColumnWidth(TInsercoesSemBreakModel::colCliente, 60);
    const int altura = g->Grid->rowHeight(0);
    g->ActionExpandirTodos->trigger();
    EXPECT_GT(g->Grid->rowHeight(1), altura);
    g->ActionRecolherTodos->trigger();
    EXPECT_EQ(g->Grid->rowHeight(1), altura);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'|').toStdString();
}

// "Material" saves the day, opens the title form on its materials page for the focused
// insertion's title and reads the day again.
TEST_F(TEditorSemBreak, TheMaterialActionSavesOpensTheTitlesMaterialsAndReloads)
{
    dia(kHoje, {QStringLiteral("Alfa"), QStringLiteral("Beta")});
    auto f = abrir(kHoje);
    QStringList abertos;
    f->AbrirMateriaisTitulo = [&](const QString &contrato, const QString &titulo) {
        abertos << contrato + u' ' + titulo;
        loja.dias[kHoje].push_back({QStringLiteral("{20}"), QStringLiteral("TN"), QStringLiteral("Novo"), {}});
        return true;
    };
    f->Grid->setCurrentIndex(QModelIndex());
    EXPECT_FALSE(f->ActionMaterial->isEnabled());
    f->Grid->setCurrentIndex(f->Ordenacao->index(1, 0));
    ASSERT_TRUE(f->ActionMaterial->isEnabled());
    EXPECT_EQ(f->ActionMaterial->text(), QStringLiteral("Material"));
    const QList<QAction *> menu = f->Grid->actions();
    EXPECT_EQ(menu.indexOf(f->ActionMaterial), menu.indexOf(f->ActionHorariosTitulo) + 1);
    const QString esperado = f->InsercaoDaLinha(1)->ContratoID + u' ' + f->InsercaoDaLinha(1)->TituloID;
    const int salvos = loja.salvos;
    f->ActionMaterial->trigger();
    EXPECT_GT(loja.salvos, salvos);
    EXPECT_EQ(clientes(*f).size(), 3); // read again: the title form's change shows
    EXPECT_EQ(abertos, QStringList{esperado});
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'|').toStdString();
}

} // namespace progComSemBreakTeste
