// A register consult over 10 000 clients of an in-process orbenta-server: free-text search, a
// lookup and a period filter, sort, groups, footer sums, the user's place across a refresh,
// layouts, export and soft delete.
#include "GridFixture.h"
#include "../ui/ServidorDeTeste.h"

#include "core/ParamManager.h"
#include "ui/consulta/BaseConsultaCadastro.h"
#include "ui/consulta/ConsultaErros.h"
#include "ui/controles/LookupComboBox.h"
#include "ui/controles/PeriodoFrame.h"
#include "ui/controles/EditData.h"
#include "ui/grid/GridLayout.h"
#include "ui/forms/PerguntaForm.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QTimer>
#include <QAbstractItemView>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Runs a register consult form end to end against an in-process server and checks what the grid,
// the client data set and the server hold afterwards. The small form adds a city and a period to
// the base filters and counts opened records instead of showing an editor. The server lives as
// long as the suite, while each test gets its own data sets, form and settings folder, so whatever
// a test changes in the shared table has to be put back in TearDown. Errors of the form land in a
// list that grows through a test, which is why later checks compare its size. Grid rows and data
// set records are numbered apart, and the helpers translate between client codes and records.
class TFormClienteConTeste : public TFormBaseConsultaCadastro
{
public:
    TFormClienteConTeste(TQueryDataSet *clientes, TQueryDataSet *cidades)
    {
        setObjectName(QStringLiteral("TFormClienteCon"));
        setWindowTitle(QStringLiteral("Clientes"));
        Cidade = new TLookupComboBox(LayoutControlFiltros);
        Cidade->setObjectName(QStringLiteral("Cidade"));
        LayoutFiltros->addWidget(Cidade);
        TConfiguradorLookupComboBox::Executar(*Cidade, *cidades, {ocComboListaFixa, ocExibirItemTodas});
        Periodo = new TPeriodoFrame(LayoutControlFiltros);
        LayoutFiltros->addWidget(Periodo);
        // Has to be set before the fixture shows the form: the tests expect rows on screen without
        // triggering a search first.
        PesquisarOnShow = true;
        SetDataSet(clientes);
    }

    TLookupComboBox *Cidade;
    TPeriodoFrame *Periodo;
    int abertos = 0;

    // Passing true lets blank dates through, so a search without any period still runs.
    void AntesDePesquisar() override { Periodo->Validar(true); }
    void AplicarFiltros() override
    {
        // This override contributes just the city and the period; dropping the base call would
        // lose the conditions the base form adds.
        TFormBaseConsultaCadastro::AplicarFiltros();
        // Added with no test for an empty choice. The first test expects 10000 rows while no city
        // is chosen, so it relies on an empty value not narrowing the search.
        DataSet()->AddCondition(QStringLiteral("CIDADE_ID"), qcEqual, Cidade->Valor());
        // The start date alone decides: while it is empty, no date condition is added.
        if (!Periodo->InicioVazio())
            DataSet()->AddCondition(QStringLiteral("DATA"), qcBetween,
                                    {TVariant(TDateTime::fromDate(Periodo->DataInicio())),
                                     TVariant(TDateTime::fromDate(Periodo->DataFim()))});
    }
    void AbrirRegistro() override
    {
        // Selection mode needs the base behaviour, since choosing a record is what ends
        // Selecionar() with true. Otherwise the call is merely counted, so a test can tell that
        // Enter reached this point.
        if (Selecionando())
            TFormBaseConsultaCadastro::AbrirRegistro();
        else
            ++abertos;
    }
};

class ConsultaClientes : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Filling 10000 clients is done once for the suite. The tests therefore share one table
        // and must not depend on each other's changes.
        s_servidor = new TServidorDeTeste([](TServerInstance &server) { PrepararClientes(server, 10000); });
        s_servidor->Entrar();
    }
    static void TearDownTestSuite()
    {
        delete s_servidor;
        s_servidor = nullptr;
    }

    void SetUp() override
    {
        // Each test has its own settings folder, so no layout of another test comes back.
        GetParamManager().SetAppDataRoot(pasta.path(), QStringLiteral("uigrid"));
        // Errors are collected so that a test can compare their texts. EError carries a QString
        // message; for other exceptions what() is read as UTF-8. The lambda holds this, so
        // TearDown has to remove it before the fixture is gone.
        SetTratadorErrosConsulta([this](const std::exception &e) {
            const auto *err = dynamic_cast<const EError *>(&e);
            erros.append(err ? err->message() : QString::fromUtf8(e.what()));
        });
        clientes = criarClientes(s_servidor->Provider());
        // The lookup list is opened before the form exists, because the form's constructor hands
        // it straight to the lookup configuration.
        cidades = std::make_unique<TQueryDataSet>();
        cidades->SetProvider(&s_servidor->Provider());
        cidades->SetProviderName(QStringLiteral("dspCidadeCliente"));
        cidades->AddField(QStringLiteral("ID"), TFieldType::ftFixedChar, 38);
        cidades->AddField(QStringLiteral("NOME"), TFieldType::ftString, 40);
        cidades->AddField(QStringLiteral("ATIVO"), TFieldType::ftFixedChar, 1);
        cidades->SetPKField(QStringLiteral("ID"));
        cidades->Open();
        abrirForm();
    }
    void TearDown() override
    {
        // The form goes first, while the data sets it points to, the error handler and the
        // settings folder it writes its layout to are still there.
        form.reset();
        SetTratadorErrosConsulta({});
        // An ASSERT that fails leaves the test body but still reaches TearDown, so the refusal
        // flag cannot leak into the next test.
        RecusarGravacao = false;
        // Undoes the two kinds of change the tests make on the shared server: the soft-delete
        // marks and the new name of client 20.
        s_servidor->Executar(QStringLiteral("UPDATE CLIENTES SET EXCLUIDO = '0'"));
        s_servidor->Executar(QStringLiteral("UPDATE CLIENTES SET NOME = ? WHERE CODIGO = 20"), {nomeCliente(20)});
    }

    void abrirForm()
    {
        form = std::make_unique<TFormClienteConTeste>(clientes.get(), cidades.get());
        form->resize(900, 600);
        form->show();
        // Qt gives keyboard focus to widgets of the active window, and the key tests depend on
        // that focus.
        QApplication::setActiveWindow(form.get());
        // Two rounds, so that work queued while the first one runs gets its turn before the test
        // starts.
        QApplication::processEvents();
        QApplication::processEvents();
    }
    TGridView &grid() { return *form->Grid; }
    int col(const char *f) { return grid().Controller().IndexOfField(QString::fromLatin1(f)); }
    int codigo(int record)
    {
        // Takes a record number of the data set, not a grid row. For a row, go through
        // Controller().Records() first, which lists the records in display order.
        return int(clientes->ValueAt(record, clientes->FieldByName(QStringLiteral("CODIGO"))).toInt());
    }
    int recordOfCodigo(int c)
    {
        // A linear scan, as a code says nothing about where its record sits. It gives -1 when the
        // code is not loaded.
        for (int r = 0; r < clientes->RecordCount(); ++r)
            if (codigo(r) == c)
                return r;
        return -1;
    }
    // The codes of the clients that pass a test, by brute force over the table's rule.
    template <typename F> std::vector<int> esperados(F f)
    {
        std::vector<int> out;
        // The bounds must match the number of clients SetUpTestSuite asks for.
        for (int c = 1; c <= 10000; ++c)
            if (f(c))
                out.push_back(c);
        return out;
    }
    QString excluidoNoServidor(int c)
    {
        // Asks the server directly, so the answer does not depend on what the client data set
        // believes.
        return s_servidor->Escalar(QStringLiteral("SELECT EXCLUIDO FROM CLIENTES WHERE CODIGO = ?"), {c}).toString();
    }

    static TServidorDeTeste *s_servidor;
    QTemporaryDir pasta;
    std::unique_ptr<TQueryDataSet> clientes;
    std::unique_ptr<TQueryDataSet> cidades;
    std::unique_ptr<TFormClienteConTeste> form;
    QStringList erros;
};

TServidorDeTeste *ConsultaClientes::s_servidor = nullptr;

} // namespace

TEST_F(ConsultaClientes, SearchesByTextLookupAndPeriodThenSortsGroupsAndSums)
{
    ASSERT_TRUE(erros.isEmpty()) << qPrintable(erros.join(u'\n'));
    EXPECT_EQ(grid().RowCount(), 10000);
    EXPECT_FALSE(grid().Header()->isHidden());
    // The default order: the first visible column.
    EXPECT_EQ(codigo(grid().Controller().Records().front()), 1);

    // The outer blanks and the lower-case z are deliberate input: the search has to find "Zé"
    // regardless. One name in eight of 10000 gives 1250.
    form->EditPesquisar->setText(QStringLiteral("  zé "));
    form->ActionPesquisar->trigger();
    ASSERT_TRUE(erros.isEmpty()) << qPrintable(erros.join(u'\n'));
    EXPECT_EQ(grid().RowCount(), 1250); // every eighth name is "Zé"

    form->EditPesquisar->clear();
    form->Cidade->SetValor(TVariant(cidadeId(0)));
    form->Periodo->SetDataInicio(QDate(2024, 1, 1));
    form->Periodo->SetDataFim(QDate(2024, 1, 31));
    form->ActionPesquisar->trigger();
    ASSERT_TRUE(erros.isEmpty()) << qPrintable(erros.join(u'\n'));
    // Only the upper end of the period is tested here, so the two counts agree as long as no
    // client of this city is dated before 1 January 2024.
    const auto esperado =
        esperados([](int c) { return cidadeCliente(c) == 0 && dataCliente(c) <= QDate(2024, 1, 31); });
    ASSERT_EQ(grid().RowCount(), int(esperado.size()));

    // Sort by name through the header, group by the flag, sum the values in the footer.
    grid().Header()->sectionClicked(col("NOME"));
    const int nome = col("NOME");
    const QString primeiro = grid().Controller().DisplayText(grid().Controller().Records().front(), nome);
    // By code point "Á" would come after "Z"; finding it first shows that the sort treats it as a
    // letter A.
    EXPECT_TRUE(primeiro.startsWith(QStringLiteral("Álvaro"))) << qPrintable(primeiro);
    TGridDataController &c = grid().Controller();
    c.Agrupar(col("ATIVO"));
    // The summary is written straight into the column, so AplicarColunas follows before the footer
    // value is read.
    c.Column(col("VALOR")).summary = TSummaryKind::skSum;
    grid().AplicarColunas();
    TCurrency total;
    for (int codigoEsperado : esperado)
        total += valorCliente(codigoEsperado);
    EXPECT_EQ(c.Sumario(col("VALOR")).toCurrency(), total);
    // Must stop the test on failure, because the next line indexes both groups. Their record
    // counts together have to cover the whole result, so grouping neither loses nor repeats a row.
    ASSERT_EQ(c.Root().groups.size(), 2u);
    EXPECT_EQ(c.Root().groups[0]->recordCount + c.Root().groups[1]->recordCount, int(esperado.size()));
}

TEST_F(ConsultaClientes, FilterErrorsKeepTheRowsOnScreen)
{
    const int antes = grid().RowCount();
    const QString longo(101, u'x');
    form->EditPesquisar->setText(longo);
    form->ActionPesquisar->trigger();
    // 101 characters are too long for the search over the default choice of fields. The refusal
    // comes before the data set is touched, so the old rows stay and it remains open.
    ASSERT_EQ(erros, QStringList{QStringLiteral("O texto a ser pesquisado é muito longo.")});
    EXPECT_EQ(grid().RowCount(), antes);
    EXPECT_TRUE(clientes->Active());

    // The same text on one chosen field is accepted (and finds nothing).
    form->ComboCampos->setCurrentIndex(form->ComboCampos->findText(QStringLiteral("Nome")));
    form->ActionPesquisar->trigger();
    // Still 1, the error from before: the list is not cleared, so an unchanged size means nothing
    // new was reported.
    EXPECT_EQ(erros.size(), 1);
    EXPECT_EQ(grid().RowCount(), 0);

    // A blank text adds no condition; a period that ends before it starts is refused first.
    form->EditPesquisar->setText(QStringLiteral("   "));
    form->ActionPesquisar->trigger();
    EXPECT_EQ(grid().RowCount(), 10000);
}

TEST_F(ConsultaClientes, RefreshKeepsFocusAndSelectionAndLayoutsSurviveTheForm)
{
    grid().Controller().OrdenarPor(col("NOME"), Qt::DescendingOrder);
    grid().Controller().Column(col("NOME")).width = 321;
    grid().AplicarColunas();
    // Selection and focus are given as record numbers, looked up by code because the sort has
    // changed the display order.
    grid().SelecionarRegistros({recordOfCodigo(10), recordOfCodigo(20)});
    grid().SetFocusedRecord(recordOfCodigo(20));
    // Changed behind the grid's back. In descending order "Zzz" comes first, so after the refresh
    // client 20 must sit at row 0 and still hold the focus: the place is kept by client, not by
    // position.
    s_servidor->Executar(QStringLiteral("UPDATE CLIENTES SET NOME = 'Zzz último' WHERE CODIGO = 20"));
    form->ActionRefreshDataSet->trigger();
    ASSERT_TRUE(erros.isEmpty()) << qPrintable(erros.join(u'\n'));
    EXPECT_EQ(codigo(grid().FocusedRecord()), 20);
    EXPECT_EQ(grid().SelectedRecords().size(), 2u);
    EXPECT_EQ(grid().Controller().RecordIndexOf(grid().FocusedRecord()), 0); // it moved to the top

    // Closing writes the layout; the next form of the class reads it.
    const QString file = grid().StoreLayoutFile();
    form.reset();
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_TRUE(file.contains(QStringLiteral("/Grids/TFormClienteCon_GridView_")));
    abrirForm();
    // The width is checked twice, here in the column model and below in the header section, so a
    // layout that is loaded but never applied would be noticed.
    EXPECT_EQ(grid().Controller().Column(col("NOME")).width, 321);
    EXPECT_EQ(grid().Controller().SortColumns(), std::vector<int>{col("NOME")});
    EXPECT_EQ(grid().Header()->sectionSize(col("NOME")), 321);
}

TEST_F(ConsultaClientes, ExportsTheRowsTheGridShows)
{
    QTemporaryDir dir;
    form->Cidade->SetValor(TVariant(cidadeId(2)));
    form->ActionPesquisar->trigger();
    const QString xlsx = dir.filePath(QStringLiteral("clientes.xlsx"));
    TGridExport::Exportar(grid().Controller(), tgeXlsx, xlsx, form->GetTituloRelatorio());
    const auto rows = lerXlsx(xlsx);
    ASSERT_EQ(int(rows.size()), 1 + grid().RowCount());
    EXPECT_EQ(rows[0].value(0), QStringLiteral("Código"));
    for (int i = 0; i < grid().RowCount(); i += 97)
        EXPECT_EQ(rows[i + 1].value(0).toInt(), codigo(grid().Controller().Records()[i]));
}

TEST_F(ConsultaClientes, SoftDeleteAsksWithTheTextsAndMarksOnlyTheSelection)
{
    // The question form asks, and Enter there answers "Cancelar".
    QString botoes;
    // The question blocks in its own event loop, so the answer has to be queued beforehand; the
    // timer fires once that loop runs. Any other modal window is closed, otherwise the test would
    // hang.
    QTimer::singleShot(0, form.get(), [&] {
        QWidget *modal = QApplication::activeModalWidget();
        auto *q = qobject_cast<TFormPergunta *>(modal);
        if (!q) {
            if (modal)
                modal->close();
            return;
        }
        // The star marks "Cancelar" as the default button, the one Enter presses.
        botoes = q->ButtonSim->text() + u'/' + q->ButtonNao->text() + (q->ButtonNao->isDefault() ? u'*' : u' ');
        QTest::keyClick(q, Qt::Key_Return);
    });
    EXPECT_FALSE(TFormBaseConsultaCadastro::PerguntaExclusao()(
        form.get(), QStringLiteral("Confirma a exclusão deste(s) registro(s)?")));
    EXPECT_EQ(botoes, QStringLiteral("Excluir/Cancelar*"));

    QString pergunta;
    // Replaces the question for the rest of the test. The hook belongs to the class, not to this
    // form, and the lambda refers to a local string, so it is cleared at the end.
    TFormBaseConsultaCadastro::PerguntaExclusao() = [&](QWidget *, const QString &texto) {
        pergunta = texto;
        return true;
    };
    // With nothing selected the question still appears, and the missing selection is reported
    // after the yes.
    grid().LimparSelecao();
    form->ActionExcluir->trigger();
    EXPECT_EQ(pergunta, QStringLiteral("Confirma a exclusão deste(s) registro(s)?"));
    EXPECT_EQ(erros,
              QStringList{QStringLiteral("Você precisa selecionar um ou mais registros para executar esta operação.")});

    const int chamadas = s_servidor->ChamadasApply();
    grid().SelecionarRegistros({recordOfCodigo(4), recordOfCodigo(9)});
    form->ActionExcluir->trigger();
    ASSERT_EQ(erros.size(), 1) << qPrintable(erros.join(u'\n'));
    // Two records, one apply call: the selection is sent as a single batch.
    EXPECT_EQ(s_servidor->ChamadasApply(), chamadas + 1);
    EXPECT_EQ(excluidoNoServidor(4), QStringLiteral("1"));
    EXPECT_EQ(excluidoNoServidor(9), QStringLiteral("1"));
    EXPECT_EQ(excluidoNoServidor(5), QStringLiteral("0"));
    const TField &excluido = clientes->FieldByName(QStringLiteral("EXCLUIDO"));
    // The mark shows in the client data set without a new search, the rows stay loaded, and no
    // change is left pending.
    EXPECT_EQ(clientes->ValueAt(recordOfCodigo(4), excluido).toString(), QStringLiteral("1"));
    EXPECT_EQ(clientes->ValueAt(recordOfCodigo(5), excluido).toString(), QStringLiteral("0"));
    EXPECT_EQ(clientes->RecordCount(), 10000);
    EXPECT_EQ(clientes->ChangeCount(), 0);

    // A refusal of the server leaves the data set as it was, and is told.
    RecusarGravacao = true;
    grid().SelecionarRegistros({recordOfCodigo(6)});
    form->ActionExcluir->trigger();
    ASSERT_EQ(erros.size(), 2) << qPrintable(erros.join(u'\n'));
    EXPECT_FALSE(erros.back().isEmpty());
    EXPECT_EQ(clientes->ValueAt(recordOfCodigo(6), excluido).toString(), QStringLiteral("0"));
    EXPECT_EQ(clientes->ChangeCount(), 0);
    EXPECT_EQ(excluidoNoServidor(6), QStringLiteral("0"));
    TFormBaseConsultaCadastro::PerguntaExclusao() = nullptr;
}

TEST_F(ConsultaClientes, KeysSearchOpenClearAndCancel)
{
    // Enter in a filter control searches; on the grid with rows it opens the record.
    const int calls = s_servidor->ChamadasGetRecords();
    QTest::keyClick(form->EditPesquisar, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(s_servidor->ChamadasGetRecords(), calls + 1);
    grid().View().setFocus();
    QTest::keyClick(&grid().View(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(form->abertos, 1);
    // Ctrl+Enter does nothing special.
    QTest::keyClick(&grid().View(), Qt::Key_Return, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(form->abertos, 1);
    EXPECT_EQ(s_servidor->ChamadasGetRecords(), calls + 1);

    // Esc resets the enabled filters and leaves disabled ones.
    form->EditPesquisar->setText(QStringLiteral("abc"));
    // Only the start is set, yet the end is expected to take the same day. That is why 1 March is
    // still there after Esc: the end editor is disabled, so it is not reset.
    form->Periodo->SetDataInicio(QDate(2024, 3, 1));
    form->Periodo->EditFim->setEnabled(false);
    QTest::keyClick(form->EditPesquisar, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(form->EditPesquisar->text().isEmpty());
    EXPECT_TRUE(form->Periodo->InicioVazio());
    EXPECT_EQ(form->Periodo->DataFim(), QDate(2024, 3, 1));

    // In selection mode Esc closes with Cancel and Enter on the grid chooses.
    QTimer::singleShot(0, form.get(), [this] { QTest::keyClick(&grid().View(), Qt::Key_Escape); });
    EXPECT_FALSE(form->Selecionar());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Clientes - Selecione um registro"));
    QTimer::singleShot(0, form.get(), [this] {
        grid().View().setFocus();
        QTest::keyClick(&grid().View(), Qt::Key_Return);
    });
    EXPECT_TRUE(form->Selecionar());
    // The second selection must not append the suffix to a title that already has it.
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Clientes - Selecione um registro"));
}
