// The commercial consults over a month, through the program's own start-up against
// orbenta-server run as its own process. The registers, a contract of the coming thirty days
// with its title and spot, a break list for every weekday, one insertion of the spot a day put
// into the day's schedule as the schedule editor saves it, and the spot's broadcasts sent as
// the aired-log import sends them. Then each consult is opened from the main window's menu,
// searched over the month, looked at (<build>/screenshots/consultas/NN-name.png) and printed:
// the print is written as PDF and read back as text.

#include "JornadaApoio.h"

#include "app/FormRelatorioErro.h"
#include "app/Programa.h"

#include "comercial/ContratoData.h"
#include "comercial/DmCadastrosCliente.h"
#include "comercial/DmClientes.h"
#include "comercial/DmFormato.h"
#include "comercial/ListaBreakData.h"
#include "comercial/MaterialData.h"
#include "comercial/MaterialForms.h"
#include "comercial/OcupacaoData.h"
#include "comercial/OcupacaoTelas.h"
#include "comercial/ProgCom.h"
#include "comercial/ProgComData.h"
#include "integracao/ImportaIrradiacao.h"

#include "core/ParamManager.h"
#include "core/TimeFormat.h"
#include "data/QueryDataSet.h"
#include "pivot/PivotGrid.h"
#include "report/PrintControlWrapper.h"
#include "report/ReportRenderer.h"
#include "ui/controles/PeriodoFrame.h"
#include "ui/grid/GridView.h"
#include "ui/main/BaseMain.h"
#include "ui/main/PrincModulos.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QAbstractItemView>
#include <QTableView>
#include <QPushButton>
#include <QTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTabWidget>

namespace {

using namespace jornada;

// Stores one person, marked as a client, in a data module of its own and returns its CODIGO. A
// refused write is reported with EXPECT because ASSERT needs a void function, so the key is
// returned even then and the test goes on. The client and the seller are both made here.
QString consPessoa(const QString &nome)
{
    TClienteDM dm;
    dm.OpenLookups();
    dm.cdsClientes->Open();
    dm.cdsClientes->Append();
    dm.cdsClientes->FieldByName(QStringLiteral("NOMEFANTASIA")).SetAsString(nome);
    dm.cdsClientes->FieldByName(QStringLiteral("RAZAOSOCIAL")).SetAsString(nome + QStringLiteral(" Ltda"));
    dm.cdsClientes->FieldByName(QStringLiteral("CLIENTE")).SetAsString(QStringLiteral("1"));
    dm.cdsClientes->Post();
    const QString id = dm.cdsClientes->FieldByName(QStringLiteral("CODIGO")).AsString();
    EXPECT_EQ(dm.ApplyUpdates(0), 0);
    return id;
}

// The aired log as the import sends it, from records handed to it instead of files.
struct TConsImportacao : TImportaIrradiacao
{
    // The spot's file name and the moment it aired. The caller fills this before Executar.
    std::vector<std::pair<QString, QDateTime>> registros;
    void CarregarRegistros() override
    {
        for (const auto &[arquivo, quando] : registros)
            AdicionarRegistro(arquivo, quando);
    }
    // Left empty because the records come from memory and no log file has to be moved away after
    // the import.
    void MoverArquivosProcessados() override {}
};

// Writes the print to <nome>.pdf among the step images and has pdftotext turn it back into text,
// with "-" sending the result to standard output. Each failure comes back as a short text in angle
// brackets instead of an exception, so the caller's contains() check fails and its message shows
// the reason. A null print, or one that is not a TPrintControlWrapper, ends at the first of them.
// A machine without pdftotext therefore fails the step and does not skip it.
QString consPdfTexto(IPrintControl *print, const QString &titulo, const QString &nome)
{
    auto *wrapper = dynamic_cast<TPrintControlWrapper *>(print);
    if (!wrapper)
        return QStringLiteral("<no print control>");
    const QString pdf =
        QDir(QStringLiteral(ORBENTA_BUILD_DIR "/screenshots/consultas")).filePath(nome + QStringLiteral(".pdf"));
    QString erro;
    if (!TReportRenderer::exportPdf(wrapper->Preparar(titulo), pdf, &erro))
        return QStringLiteral("<pdf: %1>").arg(erro);
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        return QStringLiteral("<no pdftotext>");
    QProcess p;
    p.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // waitForFinished also returns false when the program could not be started, so one test covers
    // a failed start, thirty seconds without an end and an error exit.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<pdftotext failed>");
    return QString::fromUtf8(p.readAllStandardOutput());
}

// An unexpected failure's report window: its text kept, the window closed, so the step fails
// instead of waiting.
struct TConsRelatoriosErro
{
    // One entry for each report closed, in the order they appeared. The steps add them to their
    // failure messages. Declared before the timer, so the list is still there until the timer has
    // been destroyed.
    QStringList textos;
    QTimer timer;
    TConsRelatoriosErro()
    {
        // The timer also fires inside the event loop of a modal window, so a report is closed even
        // while the step that raised it is blocked waiting for it. All top-level windows are
        // looked at, not just the active one.
        QObject::connect(&timer, &QTimer::timeout, [this] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *f = qobject_cast<TFormRelatorioErro *>(w); f && f->isVisible()) {
                    // The text is taken before the click, since the window may no longer be usable
                    // after it, and cut to 1500 characters to keep the failure message readable.
                    textos << f->TextoRelatorio().left(1500);
                    f->ButtonOk->click();
                }
        });
        timer.start(50);
    }
};

} // namespace

// The stages depend on each other: the registers give the ids for the contract and title, these go
// into the insertions, and the aired log finds the spot by its file name. So the preparation
// mostly uses ASSERT, which ends the test at the first gap. The expected numbers follow from the
// data: thirty days with one insertion each give 30 scheduled, and ten log records give 10 aired.
TEST(ConsultasJourney, TheCommercialConsultsOpenOverAMonthOfSchedulesAndAiredLogsAndPrint)
{
    definirPastaTelas(QStringLiteral("consultas"));
    TEstacaoJornada estacao;
    ASSERT_TRUE(estacao.iniciar()) << estacao.saida.toStdString();
    TOperador &operador = estacao.operador;
    // Declared before the program, so it already watches during the start-up and is destroyed only
    // after the program has gone.
    TConsRelatoriosErro erros;
    TPrograma programa(*estacao.app);
    prepararPrograma(programa, estacao.ini);
    operador.novoInicio(QStringLiteral("admin"), SenhaAdmin, QStringLiteral("admin@radio.com.br"));
    ASSERT_TRUE(programa.Iniciar(modulo("-comercial"))) << operador.mensagens.join(u'|').toStdString();
    auto *janela = qobject_cast<TBaseMainForm *>(programa.Startup().MainWindow());
    ASSERT_NE(janela, nullptr);
    ASSERT_TRUE(processarAte([&] { return operador.trocasSenhaRecusadas == 1; }));
    // Each consult is an entry of the window's own "Consultas" menu, under the screen it opens.
    auto *principal = qobject_cast<TFormPrincipal *>(janela);
    ASSERT_NE(principal, nullptr);
    // Finds a menu entry by its "tela" property, which holds the class name of the screen it
    // opens, not by its caption. Returns null when no entry has that name, so callers check before
    // triggering it.
    const auto acaoConsulta = [principal](const QString &tela) -> QAction * {
        for (QAction *a : principal->AcoesConsultas)
            if (a->property("tela").toString() == tela)
                return a;
        return nullptr;
    };
    for (const char *tela : {"TFormTitulosProgramados", "TFormTempoVendido", "TFormOcupacaoComercial",
                             "TFormOcupacaoRamo", "TFormOcupacaoTituloCon", "TFormOcupacaoPorCliente",
                             "TFormClienteSituacaoCon", "TFormRessarcimentoHorarioPolitico"}) {
        QAction *a = acaoConsulta(QString::fromLatin1(tela));
        ASSERT_NE(a, nullptr) << tela;
        EXPECT_TRUE(a->isVisible()) << tela;
    }
    EXPECT_TRUE(principal->ActionConferir->isVisible());
    EXPECT_TRUE(principal->ActionImprimir->isVisible());
    // The features behind them are not listed a second time in menus of their own.
    EXPECT_EQ(janela->AcaoModulo(OcupacaoTelasIDs::OcupacaoComercial), nullptr);

    // The registers, the contract of the coming thirty days, its title and spot.
    GetParamManager().SetParamValue(QStringLiteral("UtilizarGravacao"), false);
    // Both ends count: tomorrow plus 29 days is thirty days. A start on 2 June ends on 1 July. The
    // fixed length, unlike a calendar month, lets the steps below expect exactly 30.
    const QDate inicio = QDate::currentDate().addDays(1);
    const QDate fim = inicio.addDays(29);
    const QString cliente = consPessoa(QStringLiteral("Padaria Central"));
    const QString vendedora = consPessoa(QStringLiteral("Rita Vendas"));
    // These ids are kept outside the block because the data modules they are read from are
    // destroyed at its end, while the schedule and the aired log still need them.
    QString arquivo, contratoId, tituloId, materialId, formato, ramo;
    {
        TContatoDM contatos;
        contatos.cdsContatos->Open();
        contatos.cdsContatos->Append();
        contatos.cdsContatos->FieldByName(QStringLiteral("PESSOA_ID")).SetAsString(vendedora);
        contatos.cdsContatos->Post();
        ASSERT_EQ(contatos.ApplyUpdates(0), 0);
        TDMFormato formatos;
        formatos.cdsFormato->Open();
        formatos.cdsFormato->Append();
        formatos.cdsFormato->FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QStringLiteral("Spot 30"));
        // TEMPO is counted in frames, not seconds: at 30 frames a second, for example, a spot of
        // 30 seconds is stored as 900. The insertion's Tempo further down uses the same
        // conversion, so the two agree.
        formatos.cdsFormato->FieldByName(QStringLiteral("TEMPO"))
            .SetAsInteger(int(30 * TTimeFormat::FramesPorSegundo()));
        formatos.cdsFormato->Post();
        ASSERT_EQ(formatos.ApplyUpdates(0), 0);
        formato = formatos.cdsFormato->FieldByName(QStringLiteral("ID")).AsString();
        TRamoDM ramos;
        ramos.DataSet()->Open();
        ramos.DataSet()->Append();
        ramos.DataSet()->FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QStringLiteral("Alimentos"));
        ramos.DataSet()->Post();
        ASSERT_EQ(ramos.ApplyUpdates(0), 0);
        ramo = ramos.DataSet()->FieldByName(QStringLiteral("RAMO_ID")).AsString();

        TContratoDM dm;
        dm.cdsContratos->Open();
        dm.cdsContratos->Append();
        dm.cdsContratos->FieldByName(QStringLiteral("CLIENTE")).SetAsString(cliente);
        // VENDEDOR takes the key of the contact record, not the id of the person. The person's id
        // went into the contact's PESSOA_ID above, so the contact has to be stored first.
        dm.cdsContratos->FieldByName(QStringLiteral("VENDEDOR"))
            .SetAsString(contatos.cdsContatos->FieldByName(QStringLiteral("CODIGO")).AsString());
        dm.cdsContratos->FieldByName(QStringLiteral("DATAI")).SetAsDateTime(TDateTime::fromDate(inicio));
        dm.cdsContratos->FieldByName(QStringLiteral("DATAF")).SetAsDateTime(TDateTime::fromDate(fim));
        dm.cdsContratos->Post();
        ASSERT_EQ(dm.Gravar(), 0) << dm.cdsContratos->ReconcileMessage.toStdString();
        contratoId = dm.cdsContratos->FieldByName(QStringLiteral("ID")).AsString();

        TDmMaterial material;
        material.cdsTextos->Open();
        material.cdsTextos->Append();
        material.cdsTextos->FieldByName(QStringLiteral("CLIENTE_ID")).SetAsString(cliente);
        material.cdsTextos->FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QStringLiteral("Pão quente"));
        material.cdsTextos->FieldByName(QStringLiteral("FORMATO_ID")).SetAsString(formato);
        material.cdsTextos->Post();
        ASSERT_EQ(material.Gravar(), 0);
        // ARQUIVO is not set by this test, so it is read back after saving. It is the only thing
        // that ties a record of the aired log to this spot, which is why an empty name stops the
        // journey here.
        arquivo = material.cdsTextos->FieldByName(QStringLiteral("ARQUIVO")).AsString();
        materialId = material.cdsTextos->FieldByName(QStringLiteral("CODIGO")).AsString();
        ASSERT_FALSE(arquivo.isEmpty());

        // The contract is already stored, so it is put back into edit and its titles are fetched
        // before the new one is appended. The second Gravar then sends the title.
        dm.cdsContratos->Edit();
        dm.cdsContratos->FetchDetail(*dm.cdsTitulos);
        dm.cdsTitulos->Append();
        dm.cdsTitulos->FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QStringLiteral("Padaria Central manhã"));
        dm.cdsTitulos->FieldByName(QStringLiteral("FORMATO_ID")).SetAsString(formato);
        dm.cdsTitulos->FieldByName(QStringLiteral("RAMO_ID")).SetAsString(ramo);
        dm.cdsTitulos->Post();
        ASSERT_EQ(dm.Gravar(), 0) << dm.cdsContratos->ReconcileMessage.toStdString();
        tituloId = dm.cdsTitulos->FieldByName(QStringLiteral("CODIGO")).AsString();
        dm.AdicionarUnicoMaterialAoTitulo(*material.cdsTextos, 1);
    }
    QString lista;
    {
        TDmListaBreak listas;
        listas.cdsListasBreaks->Open();
        listas.cdsListasBreaks->Append();
        listas.cdsListasBreaks->FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QStringLiteral("Semana"));
        listas.cdsListasBreaks->Post();
        lista = listas.cdsListasBreaks->FieldByName(QStringLiteral("CODIGO")).AsString();
        // The list is new and has no breaks to fetch, so the detail is opened empty and filled by
        // the loop.
        listas.cdsBreaksLista->OpenEmpty();
        // Three breaks of 120 seconds, with start and length both given in frames. The spot of 30
        // seconds fills a quarter of one.
        for (int h : {7, 8, 9})
            listas.InserirBreak(TTimeFormat::DateTimeToFrames(QTime(h, 0)), 120 * TTimeFormat::FramesPorSegundo(),
                                false);
        ASSERT_EQ(listas.ApplyUpdates(0), 0);
    }
    // The same list serves all the weekdays, so the thirty days have the same three breaks
    // whatever weekday the test happens to run on.
    for (const QString &dia : TDmListaBreak::ParametrosDiasSemana())
        GetParamManager().SetParamValue(dia, lista);

    // One insertion of the spot a day in the 7:00 break, saved as the schedule editor saves it.
    for (QDate d = inicio; d <= fim; d = d.addDays(1)) {
        TProgComData store;
        TProgCom dia(d, TProgComAmbiente::DoPrograma());
        store.Carregar(dia);
        // Proves that the weekday parameters reached the schedule. It also guards Break(0) below,
        // which would have nothing to refer to on a day without breaks.
        ASSERT_EQ(dia.BreakCount(), 3) << d.toString(Qt::ISODate).toStdString();
        // The ids all come from the records saved above, so the insertion points to the same
        // client, contract, title, spot, format and branch that the consults are later expected to
        // show.
        auto *i = new TInsercao;
        i->Titulo = QStringLiteral("Padaria Central manhã");
        i->TituloID = tituloId;
        i->ContratoID = contratoId;
        i->ClienteID = cliente;
        i->MaterialID = materialId;
        i->FormatoID = formato;
        i->RamoID = ramo;
        i->Tempo = 30 * TTimeFormat::FramesPorSegundo();
        // Break 0 is the one at 7:00, the first of the three inserted in the list.
        dia.Break(0).AdicionarNovaInsercao(i, -1);
        store.Salvar(dia);
    }
    // The automation aired the spot on the first ten days of them.
    {
        TConsImportacao importacao;
        // Each record falls at 07:00:05, five seconds into the 7:00 break that holds the
        // insertion. With a start on 2 June, the days from 2 to 11 June count as aired and the
        // other twenty stay scheduled only.
        for (int d = 0; d < 10; ++d)
            importacao.registros.emplace_back(arquivo, QDateTime(inicio.addDays(d), QTime(7, 0, 5)));
        importacao.Executar();
    }

    // The screen in its tab, after its first showing (the default filter, the search on show).
    const auto abrir = [&](const QString &tela) {
        // "Verificar Irradiação" has an action of its own and is not looked up among the consults.
        // An unknown screen is reported as a failure, and the tab already open is returned instead
        // of triggering a null action.
        QAction *a = tela == TFormPrincipal::TelaConferir ? principal->ActionConferir : acaoConsulta(tela);
        if (!a) {
            ADD_FAILURE() << tela.toStdString();
            return abaAtual(*janela);
        }
        a->trigger();
        QElapsedTimer relogio;
        relogio.start();
        // Used as a plain wait: events are processed for a little over 400 ms, so the search made
        // on show gets its turn before the caller changes the period and searches again.
        processarAte([&] { return relogio.elapsed() > 400; });
        return abaAtual(*janela);
    };

    // "Verificar Irradiação": thirty scheduled, ten aired, for the client.
    {
        abrir(TFormPrincipal::TelaConferir);
        auto *form = telaAtual<TFormVerificarIrradiacao>(*janela);
        ASSERT_NE(form, nullptr);
        form->Periodo->SetDataInicio(inicio);
        form->Periodo->SetDataFim(fim);
        form->ActionPesquisar->trigger();
        TQueryDataSet &ds = *form->DataSet();
        // One row for each scheduled day. Active is asked first, so the count is read only from an
        // open dataset.
        ASSERT_TRUE(processarAte([&] { return ds.Active() && ds.RecordCount() == 30; }))
            << ds.RecordCount() << " " << operador.mensagens.join(u'|').toStdString()
            << erros.textos.join(u'|').toStdString();
        // The row count alone does not tell scheduled from aired, so both columns are summed: 30
        // rows of 1 give 30, and 10 rows of 1 with 20 of 0 give 10.
        int programados = 0, irradiados = 0;
        for (ds.First(); !ds.Eof(); ds.Next()) {
            programados += int(ds.FieldByName(QStringLiteral("TOTAL")).AsInteger());
            irradiados += int(ds.FieldByName(QStringLiteral("IRRADIADO")).AsInteger());
        }
        EXPECT_EQ(programados, 30);
        EXPECT_EQ(irradiados, 10);
        salvarTela(*janela, QStringLiteral("verificar-irradiacao"));
        const QString texto =
            consPdfTexto(form->GetPrintControl(), form->GetTituloRelatorio(), QStringLiteral("verificar-irradiacao"));
        EXPECT_TRUE(texto.contains(QStringLiteral("Padaria Central"))) << texto.toStdString();
        // A cell picked: its scheduled spots below; "Abrir Material" opens the spot's material.
        QAbstractItemModel &pivo = *form->PivotGrid->view()->model();
        // Cells without source rows are passed over until one has some. The break leaves only the
        // inner loop; the outer one stops because making the cell current also selects it, so
        // selectedSourceRows is no longer empty.
        for (int r = 0; r < pivo.rowCount() && form->PivotGrid->selectedSourceRows().isEmpty(); ++r)
            for (int c = 0; c < pivo.columnCount(); ++c)
                if (!form->PivotGrid->sourceRowsAt(pivo.index(r, c)).isEmpty()) {
                    form->PivotGrid->view()->setCurrentIndex(pivo.index(r, c));
                    break;
                }
        form->SelecaoAlterada();
        ASSERT_GT(form->Dm()->cdsProgramado->RecordCount(), 0);
        ASSERT_TRUE(form->ActionAbrirMaterial->isEnabled());
        // Set only inside the window's handler, so the check after it also fails if no window was
        // handled at all.
        bool materialAberto = false;
        comModal([&] { form->ActionAbrirMaterial->trigger(); },
                 [&](QWidget *d) {
                     auto *material = qobject_cast<TFormMaterialMan *>(d);
                     materialAberto = material != nullptr;
                     if (material) {
                         salvarTela(*material, QStringLiteral("verificar-irradiacao-material"));
                         material->ButtonCancelar->click();
                     } else {
                         // Any other window must be closed too, or the trigger that opened it
                         // would not return.
                         d->close();
                     }
                 });
        EXPECT_TRUE(materialAberto);
    }

    // "Ocupação Comercial": seven days in the break tabs, thirty in the hours.
    {
        abrir(QStringLiteral("TFormOcupacaoComercial"));
        auto *form = telaAtual<TFormOcupacaoComercial>(*janela);
        ASSERT_NE(form, nullptr);
        form->Periodo->SetDataInicio(inicio);
        form->Periodo->SetDataFim(fim);
        form->ActionPesquisar->trigger();
        ASSERT_TRUE(processarAte([&] { return form->Progs().size() == 30; }))
            << operador.mensagens.join(u'|').toStdString() << erros.textos.join(u'|').toStdString();
        ASSERT_NE(form->GridDisponiveis->DataSet(), nullptr);
        EXPECT_EQ(form->GridDisponiveis->DataSet()->FieldCount(), 21);
        // Three rows for the three breaks of a day, and below it thirty for the days of the
        // period.
        EXPECT_EQ(form->GridDisponiveis->DataSet()->RecordCount(), 3);
        EXPECT_EQ(form->GridHorarios->DataSet()->RecordCount(), 30);
        salvarTela(*janela, QStringLiteral("ocupacao-comercial"));
        // The tab is changed before printing because the print is expected to carry the heading of
        // the hours tab.
        form->Abas->setCurrentIndex(2);
        salvarTela(*janela, QStringLiteral("ocupacao-horarios"));
        const QString texto =
            consPdfTexto(form->GetPrintControl(), form->GetTituloRelatorio(), QStringLiteral("ocupacao-horarios"));
        EXPECT_TRUE(texto.contains(QStringLiteral("Horários Disponíveis"))) << texto.toStdString();
    }

    // The grid consults: each lists the client, title or branch, and prints it.
    struct TCaso
    {
        // id is the class name that abrir looks for, nome names the image, the PDF and the trace
        // of a failure, and texto must be found in the printed text.
        QString id, nome, texto;
    };
    for (const TCaso &caso :
         {TCaso{QStringLiteral("TFormOcupacaoRamo"), QStringLiteral("ocupacao-ramo"), QStringLiteral("Alimentos")},
          TCaso{QStringLiteral("TFormTempoVendido"), QStringLiteral("tempo-vendido"), QStringLiteral("Pão quente")},
          TCaso{QStringLiteral("TFormOcupacaoPorCliente"), QStringLiteral("ocupacao-cliente"),
                QStringLiteral("Padaria Central")},
          TCaso{QStringLiteral("TFormClienteSituacaoCon"), QStringLiteral("situacao-cliente"),
                QStringLiteral("Padaria Central")}}) {
        SCOPED_TRACE(caso.nome.toStdString());
        abrir(caso.id);
        auto *form = telaAtual<TFormBaseConsulta>(*janela);
        ASSERT_NE(form, nullptr);
        // Not every consult needs to have a period. One without the frame is searched with the
        // filter it opened with.
        if (auto *periodo = form->findChild<TPeriodoFrame *>()) {
            periodo->SetDataInicio(inicio);
            periodo->SetDataFim(fim);
        }
        form->ActionPesquisar->trigger();
        TQueryDataSet *ds = form->DataSet();
        ASSERT_NE(ds, nullptr);
        // EXPECT lets the image and the print still be made when no row comes, and the remaining
        // consults still run.
        EXPECT_TRUE(processarAte([&] { return ds->Active() && ds->RecordCount() > 0; }))
            << operador.mensagens.join(u'|').toStdString() << erros.textos.join(u'|').toStdString();
        salvarTela(*janela, caso.nome);
        const QString texto = consPdfTexto(form->GetPrintControl(), form->GetTituloRelatorio(), caso.nome);
        EXPECT_TRUE(texto.contains(caso.texto)) << texto.toStdString();
    }
    // The timer closes reports so that the steps can go on, which could leave a failure unnoticed.
    // This check brings up those collected since the start-up.
    EXPECT_TRUE(erros.textos.isEmpty()) << erros.textos.join(QStringLiteral("\n----\n")).toStdString();
    // "Ocupação por Título" reads the titles' contracted month grid, which this journey does not
    // fill (the schedule's insertions were placed directly): it opens over the month, empty, and
    // prints its period.
    {
        abrir(QStringLiteral("TFormOcupacaoTituloCon"));
        auto *form = telaAtual<TFormOcupacaoTituloCon>(*janela);
        ASSERT_NE(form, nullptr);
        form->Periodo->SetDataInicio(inicio);
        form->Periodo->SetDataFim(fim);
        form->ActionPesquisar->trigger();
        // No rows are expected, so the wait can only look for the dataset being open; the count is
        // checked afterwards.
        EXPECT_TRUE(processarAte([&] { return form->DataSet()->Active(); }));
        EXPECT_EQ(form->DataSet()->RecordCount(), 0);
        salvarTela(*janela, QStringLiteral("ocupacao-titulo"));
        const QString texto =
            consPdfTexto(form->GetPrintControl(), form->GetTituloRelatorio(), QStringLiteral("ocupacao-titulo"));
        // The period may be printed in the short format of the locale or with a four-digit year,
        // such as 02/06/25 or 02/06/2025, and either is accepted.
        EXPECT_TRUE(texto.contains(QLocale().toString(inicio, QLocale::ShortFormat))
                    || texto.contains(inicio.toString(QStringLiteral("dd/MM/yyyy"))))
            << texto.toStdString();
    }
    janela->close();
}
