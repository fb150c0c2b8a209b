// The contract screens as their user works them, offscreen against the in-process server: the
// contract form's pages (the period check of the proof and its rows, the pages by module and
// right), the contracts consult's copy to another company and to the current one, the
// consolidated sales of a week with the balance colours, and the scheduled titles with their
// filter. Each screen is saved as a screenshot under the build folder.

#include "../ui/ModalDriver.h"
#include "../ui/ServidorDeTeste.h"
#include "ComercialTelasFixture.h"

#include "comercial/ClienteEmAtrasoForm.h"
#include "comercial/ClienteModulos.h"
#include "comercial/ComercialArea.h"
#include "comercial/ContratoConsultas.h"
#include "comercial/ContratoData.h"
#include "comercial/ContratoMan.h"
#include "comercial/ContratoProdutoForms.h"
#include "comercial/IncluirMateriaisNoTitulo.h"
#include "comercial/IrradiacaoReportData.h"
#include "comercial/LancManContrato.h"
#include "comercial/MaterialData.h"
#include "comercial/TituloDialogos.h"
#include "comercial/ContratoTelasModulos.h"
#include "comercial/ServicoComercial.h"
#include "comercial/TitulosProgramadosData.h"
#include "comercial/ContratoRegras.h"
#include "comercial/VendasConsolidadasData.h"

#include "ui/controles/EditData.h"
#include "ui/controles/PeriodoFrame.h"
#include "ui/grid/GridModel.h"
#include "ui/grid/GridView.h"

#include "data/DataSetModel.h"
#include "data/Field.h"

#include "core/CoreSettings.h"
#include "core/DataSetParams.h"
#include "core/DmEmpresa.h"
#include "core/DmUsuario.h"
#include "core/LookupData.h"
#include "core/ModuloAtual.h"
#include "core/ParamManager.h"
#include "core/TimeFormat.h"
#include "ui/MessageBoxes.h"
#include "ui/forms/TratamentoExcecao.h"

#include "remote/NevraLibraryProxies.h"

#include "financeiro/FinanceiroData.h"
#include "comercial/EmpresaCategoriaData.h"
#include "financeiro/CategContaData.h"
#include "financeiro/RenegociacaoMan.h"

#include "base/Exceptions.h"
#include "base/Guid.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include "core/NotificationService.h"

#include <QItemSelectionModel>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>

namespace {

// The widget paints itself into the image, so no visible desktop is needed. The result of the save
// is not checked: a missing picture does not make a test fail.
void telasFormsScreenshot(QWidget &w, const QString &nome)
{
    QDir().mkpath(QStringLiteral(ORBENTA_BUILD_DIR "/screenshots"));
    w.grab().save(QStringLiteral(ORBENTA_BUILD_DIR "/screenshots/%1.png").arg(nome));
}

// Gives the text of the refusal, or an empty string when the call went through, so both outcomes
// can be compared in one expectation. An exception of another type is not caught here and makes
// the running test fail.
QString telasFormsMensagem(const std::function<void()> &f)
{
    try {
        f();
        return QString();
    } catch (const EError &e) {
        return e.message();
    }
}

} // namespace

// Gives each test its own server holding one small story: client {CLI}, contract {C1} for March
// 2026 with one product row, one title {T1} with material {M1}, its programming, its insertions
// and two airings. The tests rely on these numbers, so a changed row here shifts the expected
// counts, balances and totals further down. The forms reach the server through process-wide
// settings that SetUp makes and TearDown takes away.
class ContratoTelasForms : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { registerComercialArea(); }
    void SetUp() override
    {
        // The module is chosen from a command line, as at program start. It has to be set before a
        // form is built, because the pages of the contract form depend on it.
        DefinirModuloAtual(*EscolherModulo({QStringLiteral("orbenta"), QStringLiteral("-comercial")}));
        // The lookups outlive a single test, so what an earlier one left is dropped before they
        // are registered for this server.
        GetLookup().Clear();
        RegistrarLookupsClientes();
        servidor = std::make_unique<TServidorDeTeste>();
        const QVariantList agora = {QDateTime::currentDateTime()};
        // The statements hold accented text such as 'Manhã' and 'Pão quente', hence the conversion
        // from UTF-8. Ids are written into the text, while dates and the company travel as bound
        // values.
        const auto sql = [&](const char *texto, const QVariantList &v = {}) {
            servidor->Executar(QString::fromUtf8(texto), v);
        };
        sql("INSERT INTO CLIENTES (CODIGO, CODIGO2, NOMEFANTASIA, RAZAOSOCIAL, CLIENTE, CADASTRADO_EM)"
            " VALUES ('{CLI}', 1, 'Padaria Sol', 'Padaria Sol Ltda', '1', ?)",
            agora);
        // The seller sits in the same table as the client, without the CLIENTE mark. The contract
        // does not point at this row but at the contact {CT} below, which leads here through
        // PESSOA_ID.
        sql("INSERT INTO CLIENTES (CODIGO, CODIGO2, NOMEFANTASIA, RAZAOSOCIAL, CADASTRADO_EM) VALUES ('{VEND}', 3, "
            "'Rita Vendas', 'Rita', ?)",
            agora);
        sql("INSERT INTO CONTATOS (CODIGO, PESSOA_ID, COMISSAO) VALUES ('{CT}', '{VEND}', 5)");
        // TEMPO is counted in frames: at the 30 units a second set at the end of SetUp, 900 is a
        // spot of 30 s.
        sql("INSERT INTO FORMATOS (ID, DESCRICAO, TEMPO) VALUES ('{F30}', 'Spot 30', 900)");
        sql("INSERT INTO RAMO (RAMO_ID, DESCRICAO) VALUES ('{R}', 'Alimentos')");
        sql("INSERT INTO PROGRAMAS (PROGRAMA_ID, DESCRICAO, EMPRESA_ID) VALUES ('{PG}', 'Manhã', ?)",
            {servidor->Empresa});
        sql("INSERT INTO PRODUTO (PRODUTO_ID, NOME, EMPRESA, TEMPO) VALUES ('{PR}', 'Pacote', ?, 900)",
            {servidor->Empresa});
        sql("INSERT INTO TABELA_PRECO (TABELA_PRECO_ID, NOME, EMPRESA) VALUES ('{TB}', 'Tabela', ?)",
            {servidor->Empresa});
        // A second company, needed as the destination when a contract is copied away from the
        // current one.
        sql("INSERT INTO EMPRESAS (CODIGO, NOME) VALUES ('{OUTRA}', 'Outra FM')");
        // The contract runs from 1 to 31 March 2026. The proof test steps one day outside this
        // range, and the airings and insertions below lie inside it.
        sql("INSERT INTO CONTRATOS (ID, NUMERO, CLIENTE, VENDEDOR, DATA, DATAI, DATAF, EMPRESA, VALOR, CADASTRADO_EM)"
            " VALUES ('{C1}', '17', '{CLI}', '{CT}', ?, ?, ?, ?, 1000, ?)",
            {QDateTime(QDate(2026, 1, 5), QTime()), QDateTime(QDate(2026, 3, 1), QTime()),
             QDateTime(QDate(2026, 3, 31), QTime()), servidor->Empresa, QDateTime::currentDateTime()});
        // 18 sold and 2 bonus spots make 20 for week 1088, and 50 x 20 gives the stored total of
        // 1000. The list price of 100 differs from the unit price on purpose of the discount test,
        // where 100 x 18 less 10 % has to give 1620.
        sql("INSERT INTO CONTRATOS_PRODUTOS (CONTRATOS_PRODUTOS_ID, CONTRATO_ID, TABELA_PRECO_ID, PRODUTO_ID, "
            "PRECO_UNITARIO,"
            " PRECO_TABELA, PRECO_TOTAL, QUANTIDADE_VENDIDA, QUANTIDADE_BONIFICADA, SEMANA_INICIO, SEMANA_FIM)"
            " VALUES ('{P1}', '{C1}', '{TB}', '{PR}', 50, 100, 1000, 18, 2, 1088, 1088)");
        sql("INSERT INTO TITULO (CODIGO, DESCRICAO, FORMATO_ID, EMPRESA, CONTRATO, RAMO_ID) VALUES ('{T1}', 'Sol "
            "manhã', '{F30}', ?, '{C1}', '{R}')",
            {servidor->Empresa});
        sql("INSERT INTO TEXTOS (CODIGO, CLIENTE_ID, DESCRICAO, FORMATO_ID, ARQUIVO) VALUES ('{M1}', '{CLI}', 'Pão "
            "quente', '{F30}', 'PAO01')");
        sql("INSERT INTO TITULO_MATERIAL (TITULO_MATERIAL_ID, MATERIAL_ID, TITULO_ID) VALUES ('{TM1}', '{M1}', "
            "'{T1}')");
        // Three spots a day from 6 to 12 March make 21, one more than the 20 of the product row,
        // which is where the balance of -1 in the consolidated sales comes from. The hours are
        // stored on 30 December 1899, day zero of a TDateTime, so that the value holds nothing but
        // a time of day.
        for (int d = 0; d < 7; ++d)
            sql("INSERT INTO TITULO_PROGRAMACAO (TITULO_PROGRAMACAO_ID, TITULO_ID, PROGRAMA_ID, DATA, HORA_INICIO, "
                "HORA_FIM, QUANTIDADE)"
                " VALUES (?, '{T1}', '{PG}', ?, ?, ?, 3)",
                {Guid::create(), QDateTime(QDate(2026, 3, 6).addDays(d), QTime()),
                 QDateTime(QDate(1899, 12, 30), QTime(6, 0)), QDateTime(QDate(1899, 12, 30), QTime(9, 0))});
        // Three insertions on 6 March, two of them at the same time. {I2} has no material: its
        // empty text is turned into a null string so that TEXTO_ID is stored as NULL and not as an
        // empty id, which the counts of insertions without material depend on.
        for (const auto &[id, hora, texto] :
             {std::tuple{"{I1}", QTime(7, 0), "{M1}"}, std::tuple{"{I2}", QTime(7, 0), ""},
              std::tuple{"{I3}", QTime(8, 30), "{M1}"}})
            sql("INSERT INTO PROG_COMERCIAL (ID, EMPRESA, DATA, HORARIO, POSICAO, TITULO_ID, TEXTO_ID) VALUES (?, ?, "
                "?, ?, 0, '{T1}', ?)",
                {QString::fromLatin1(id), servidor->Empresa, QDateTime(QDate(2026, 3, 6), QTime()),
                 QDateTime(QDate(2026, 3, 6), hora),
                 *texto ? QVariant(QString::fromLatin1(texto)) : QVariant(QMetaType(QMetaType::QString))});
        // What really went on air: one spot on the contract's first day and one on 6 March. The
        // seconds are there because the proof shows hours and minutes alone.
        for (const auto &[id, quando] : {std::pair{"{B1}", QDateTime(QDate(2026, 3, 1), QTime(7, 0, 12))},
                                         std::pair{"{B2}", QDateTime(QDate(2026, 3, 6), QTime(8, 30, 40))}})
            sql("INSERT INTO CML_IRRADIADOS (ID, DATAHORA, TEXTO_ID, EMPRESA_ID) VALUES (?, ?, '{M1}', ?)",
                {QString::fromLatin1(id), quando, servidor->Empresa});
        servidor->Entrar();
        // Data modules that are created without a provider of their own take this one, so it must
        // be in place before a test builds its first data module or form.
        TCustomDM::SetDefaultProvider(&servidor->Provider());
        // The settings as the program registers and keeps them.
        ComercialRegistrarParametros(*servidor);
        // The factory keeps a plain pointer to the server and makes a new service on each call.
        // That pointer holds because TearDown removes the factory while the server, a member of
        // the fixture, still exists.
        TServidorDeTeste *s = servidor.get();
        DefinirFonteServicoComercial([s] { return CoComercialService::Create(s->Mensagem(), s->Canal()); });
        TTimeFormat::DefinirUnidadesPorSegundo(30);
    }
    void TearDown() override
    {
        // Objects waiting for deleteLater are destroyed now, while the provider, the settings and
        // the server are still there for their destructors. Ordinary event processing does not
        // promise to deliver these deletions, so they are asked for by type. Keep this step first.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DefinirFonteServicoComercial({});
        LiberarDmEmpresa();
        LiberarDmUsuario();
        ComercialLiberarParametros();
        TCustomDM::SetDefaultProvider(nullptr);
        // The settings manager is shared by the process; without this the next test would start
        // with the company of a server that is gone.
        GetParamManager().SetCompanyID(QString());
    }
    std::unique_ptr<TServidorDeTeste> servidor;
};

TEST_F(ContratoTelasForms, TheContractFormShowsItsPagesAndSearchesTheProofOnlyInsideTheContract)
{
    // The data module is declared before the form's owner, so the form is destroyed first and can
    // still reach its datasets while it closes. The other tests that own both keep the same order.
    TContratoDM dm;
    dm.cdsContratos->AddCondition(QStringLiteral("ID"), qcEqual, TVariant(QStringLiteral("{C1}")), false);
    dm.cdsContratos->Open();
    ASSERT_EQ(dm.cdsContratos->RecordCount(), 1);
    auto *form = new TFormContratoMan(nullptr, false);
    std::unique_ptr<TFormContratoMan> dono(form);
    form->SetDataModule(&dm);
    dm.cdsContratos->Edit();
    form->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Contrato de Veiculação"));
    EXPECT_EQ(form->EditNumero->text(), QStringLiteral("17"));
    // Without the consolidated sales (the setting's default) the products show no week and no
    // première.
    {
        // A hidden column is still part of the model, so looking at the headers alone would find
        // the week even when the user cannot see it. The view is asked about each column first.
        const QAbstractItemModel &g = *form->GridProdutos->model();
        QStringList vistas;
        for (int c = 0; c < g.columnCount(); ++c)
            if (!form->GridProdutos->isColumnHidden(c))
                vistas << g.headerData(c, Qt::Horizontal).toString();
        EXPECT_FALSE(vistas.contains(QStringLiteral("Semana"))) << vistas.join(u'|').toStdString();
        EXPECT_FALSE(vistas.contains(QStringLiteral("Premiere"))) << vistas.join(u'|').toStdString();
        EXPECT_TRUE(vistas.contains(QStringLiteral("Produto"))) << vistas.join(u'|').toStdString();
    }
    // The commercial module with the administrator's full access: every page.
    EXPECT_TRUE(form->PageControl->isTabVisible(form->PageControl->indexOf(form->TabDistribuicao)));
    EXPECT_TRUE(form->PageControl->isTabVisible(form->PageControl->indexOf(form->TabVencimentos)));
    EXPECT_FALSE(form->LabelEmpresa->isVisible());
    telasFormsScreenshot(*form, QStringLiteral("TFormContratoMan-Detalhes"));

    form->PageControl->setCurrentWidget(form->TabProdutos);
    QCoreApplication::processEvents();
    EXPECT_EQ(form->GridProdutos->model()->rowCount(), 1);
    telasFormsScreenshot(*form, QStringLiteral("TFormContratoMan-Produtos"));

    // "Distribuição" saves the contract first: products without instalments refuse the save,
    // the message is shown and the user stays where he was.
    QString erro;
    // The handler has to be waiting before the page changes: the message box is modal and runs
    // inside setCurrentWidget, which does not return until somebody closes it.
    QuandoModal([&](QWidget *w) {
        if (auto *box = qobject_cast<QMessageBox *>(w))
            erro = box->text();
        w->close();
    });
    form->PageControl->setCurrentWidget(form->TabDistribuicao);
    QCoreApplication::processEvents();
    EXPECT_TRUE(erro.startsWith(QStringLiteral("O valor total dos vencimentos"))) << erro.toStdString();
    EXPECT_EQ(form->PageControl->currentWidget(), form->TabProdutos);
    // Then, saved, it lists the titles and the balance.
    GetParamManager().SetParamValue(QStringLiteral("ContratoValidarVrProdVencto"), false);
    // The same step as before, now with the check of products against instalments switched off, so
    // the save passes and the page is allowed to change.
    form->PageControl->setCurrentWidget(form->TabDistribuicao);
    QCoreApplication::processEvents();
    EXPECT_EQ(form->PageControl->currentWidget(), form->TabDistribuicao);
    EXPECT_EQ(form->GridTitulos->model()->rowCount(), 1);
    telasFormsScreenshot(*form, QStringLiteral("TFormContratoMan-Distribuicao"));

    form->PageControl->setCurrentWidget(form->TabIrradiacao);
    QCoreApplication::processEvents();
    EXPECT_EQ(form->PeriodoComprovante->DataInicio(), QDate(2026, 3, 1));
    // One day before the contract starts is enough for the refusal. The start is then put back on
    // 1 March, the limit itself, which is accepted.
    form->PeriodoComprovante->SetDataInicio(QDate(2026, 2, 28));
    EXPECT_EQ(telasFormsMensagem([&] { form->PesquisarComprovante(); }), QStringLiteral("Período fora do contrato!"));
    form->PeriodoComprovante->SetDataInicio(QDate(2026, 3, 1));
    // An assertion and not an expectation, since the cells read below exist only if the search has
    // run.
    ASSERT_EQ(telasFormsMensagem([&] { form->PesquisarComprovante(); }), QString());
    ASSERT_EQ(form->GridComprovante->model()->rowCount(), 2);
    EXPECT_TRUE(form->ActionComprovante->isEnabled());
    const QAbstractItemModel &m = *form->GridComprovante->model();
    // The airing was stored at 07:00:12; the grid leaves out the seconds. For the date only the
    // beginning is compared, up to the blank after the year.
    EXPECT_EQ(m.data(m.index(0, 1)).toString(), QStringLiteral("07:00"));
    EXPECT_TRUE(m.data(m.index(0, 0)).toString().startsWith(QStringLiteral("01/03/2026 ")))
        << m.data(m.index(0, 0)).toString().toStdString();
    telasFormsScreenshot(*form, QStringLiteral("TFormContratoMan-Irradiacao"));
    // The proof prints the selected rows, every row when none is selected.
    EXPECT_TRUE(form->LinhasParaImprimir(false).isEmpty());
    form->GridComprovante->selectionModel()->select(m.index(1, 0),
                                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The selection is reported as record numbers, which count from 1: grid row 1 becomes record
    // 2. Passing view rows to the summary instead would be off by one.
    EXPECT_EQ(form->LinhasParaImprimir(false), QSet<int>{2});
    const QList<TResumoMaterial> resumo =
        TDmIrradiacaoReport::ResumirMateriais(*dm.cdsComprovanteDeIrradiacao, tcpComprovante, {2});
    // Both airings are of {M1}, so the result has one material either way; the count of 1
    // insertion shows that record 1 was left out.
    ASSERT_EQ(resumo.size(), 1);
    EXPECT_EQ(resumo[0].insercoes, 1);
    form->GridComprovante->clearSelection();
    // Duplicated materials allowed: no notice here (the setting's default blocks them).
    EXPECT_EQ(form->LabelAvisoDuplicado, nullptr);
    // "Abrir Material" on the second aired row opens its material; a save searches again.
    QString aberto;
    // Stands in for the material form, which would otherwise open and wait for a user. Returning
    // true reports a save and makes the contract form search again. The hook belongs to the class
    // and refers to a local variable here, so it is removed right after the action.
    TFormContratoMan::SetAbrirMaterial([&](QWidget *, const QString &id) {
        aberto = id;
        return true;
    });
    form->GridComprovante->setCurrentIndex(m.index(1, 0));
    EXPECT_TRUE(form->ActionAbrirMaterial->isEnabled());
    form->ActionAbrirMaterial->trigger();
    TFormContratoMan::SetAbrirMaterial({});
    EXPECT_EQ(aberto, QStringLiteral("{M1}"));
    // Still two rows: the second search replaces the earlier result and does not add to it.
    EXPECT_EQ(form->GridComprovante->model()->rowCount(), 2);

    form->PageControl->setCurrentWidget(form->TabHorarios);
    QCoreApplication::processEvents();
    ASSERT_EQ(telasFormsMensagem([&] { form->PesquisarPrevisao(); }), QString());
    // The forecast lists all three insertions of 6 March, including the one without material; the
    // proof above had only the two airings.
    EXPECT_EQ(form->GridPrevisao->model()->rowCount(), 3);
    telasFormsScreenshot(*form, QStringLiteral("TFormContratoMan-Horarios"));

    form->PageControl->setCurrentWidget(form->TabAnexos);
    QCoreApplication::processEvents();
    telasFormsScreenshot(*form, QStringLiteral("TFormContratoMan-Anexos"));
    form->Cancelar();
    // Settings are shared by the process, so the check is switched on again for the code that runs
    // later.
    GetParamManager().SetParamValue(QStringLiteral("ContratoValidarVrProdVencto"), true);
}

TEST_F(ContratoTelasForms, TheProofPageWarnsWhileDuplicatedMaterialsAreAllowed)
{
    // The setting is read while the form is being built. It is put back on the next line but one,
    // and the label stays, so a change of the setting does not touch a form already open.
    GetParamManager().SetParamValue(QStringLiteral("BloquearMaterialDuplicado"), false);
    TFormContratoMan form(nullptr, false);
    GetParamManager().SetParamValue(QStringLiteral("BloquearMaterialDuplicado"), true);
    ASSERT_NE(form.LabelAvisoDuplicado, nullptr);
    EXPECT_TRUE(form.TabIrradiacao->isAncestorOf(form.LabelAvisoDuplicado));
    EXPECT_EQ(form.LabelAvisoDuplicado->text(),
              QStringLiteral("O bloqueio de material duplicado está desativado, isso compromete o "
                             "relatório de irradiação do material."));
}

TEST_F(ContratoTelasForms, DeletingTitlesRemovesEverySelectedRowAndTellsTheSchedule)
{
    servidor->Executar(QStringLiteral("INSERT INTO TITULO (CODIGO, DESCRICAO, FORMATO_ID, EMPRESA, CONTRATO, RAMO_ID)"
                                      " VALUES ('{T2}', 'Sol tarde', '{F30}', ?, '{C1}', '{R}')"),
                       {servidor->Empresa});
    servidor->Executar(QStringLiteral("INSERT INTO TITULO (CODIGO, DESCRICAO, FORMATO_ID, EMPRESA, CONTRATO, RAMO_ID)"
                                      " VALUES ('{T3}', 'Sol noite', '{F30}', ?, '{C1}', '{R}')"),
                       {servidor->Empresa});
    // Opening the distribution page saves the contract first, and this contract has products but
    // no instalments, so the check that would refuse it is switched off.
    GetParamManager().SetParamValue(QStringLiteral("ContratoValidarVrProdVencto"), false);
    TContratoDM dm;
    dm.cdsContratos->AddCondition(QStringLiteral("ID"), qcEqual, TVariant(QStringLiteral("{C1}")), false);
    dm.cdsContratos->Open();
    auto *form = new TFormContratoMan(nullptr, false);
    std::unique_ptr<TFormContratoMan> dono(form);
    form->SetDataModule(&dm);
    dm.cdsContratos->Edit();
    form->show();
    form->PageControl->setCurrentWidget(form->TabDistribuicao);
    QCoreApplication::processEvents();
    ASSERT_EQ(form->GridTitulos->model()->rowCount(), 3);

    int avisos = 0;
    // A local class cannot use the variables of the function around it, so the counter is reached
    // through a pointer. The method is subscribed as a member pointer and needs no signal or slot
    // declaration.
    struct TOuvinte : QObject
    {
        int *n = nullptr;
        void Alterada(QObject *) { ++*n; }
    } ouvinte;
    ouvinte.n = &avisos;
    TNotificationService::Instance().Subscribe(MsgProgramacaoTitulosAlterada, &ouvinte, &TOuvinte::Alterada);
    // The two new titles selected (the current row stays on the first one); the question
    // answered Yes.
    const QAbstractItemModel &m = *form->GridTitulos->model();
    const TField &codigo = dm.cdsTitulos->FieldByName(QStringLiteral("CODIGO"));
    // {T1} becomes the current record but is not selected. If the deletion went by the current
    // record instead of the selection, {T1} would be the one to vanish and the check of the
    // remaining code would fail.
    ASSERT_TRUE(dm.cdsTitulos->Locate(QStringLiteral("CODIGO"), TVariant(QStringLiteral("{T1}"))));
    // Row r of the grid is taken to be record r of the dataset, which holds as long as the view
    // shows the records in their own order.
    for (int r = 0; r < m.rowCount(); ++r)
        if (dm.cdsTitulos->ValueAt(r, codigo).toString() != QStringLiteral("{T1}"))
            form->GridTitulos->selectionModel()->select(m.index(r, 0),
                                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const QString restante = QStringLiteral("{T1}");
    QString pergunta;
    QuandoModal([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        ASSERT_NE(box, nullptr);
        pergunta = box->text();
        box->button(QMessageBox::Yes)->click();
    });
    form->ActionExcluirTitulo->trigger();
    // The listener lives on this function's stack, so it has to leave the notification service
    // before the test ends.
    TNotificationService::Instance().UnSubscribeAll(&ouvinte);
    EXPECT_EQ(pergunta, QStringLiteral("Confirma exclusão do título incluindo toda sua programação?"));
    EXPECT_EQ(form->GridTitulos->model()->rowCount(), 1);
    // The server is asked as well as the grid, because rows gone from the screen could still be
    // stored.
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT COUNT(*) FROM TITULO WHERE CONTRATO = '{C1}'")).toInt(), 1);
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT CODIGO FROM TITULO WHERE CONTRATO = '{C1}'")).toString(),
              restante);
    // Two titles were deleted in one go and the schedule is told once, not once for each title.
    EXPECT_EQ(avisos, 1);
    form->Cancelar();
    GetParamManager().SetParamValue(QStringLiteral("ContratoValidarVrProdVencto"), true);
}

TEST_F(ContratoTelasForms, CopyingToAnotherCompanyLeavesTheListAndToTheCurrentOneRefreshesIt)
{
    auto *consulta = new TFormContratoCon(nullptr);
    std::unique_ptr<TFormContratoCon> dono(consulta);
    consulta->show();
    QCoreApplication::processEvents();
    consulta->ComboSituacao->setCurrentIndex(scEmissao);
    // The contract is dated 5 January 2026 and runs in March, so the whole year is sure to take it
    // in.
    consulta->Periodo->SetDataInicio(QDate(2026, 1, 1));
    consulta->Periodo->SetDataFim(QDate(2026, 12, 31));
    consulta->Pesquisar();
    ASSERT_EQ(consulta->DataSet()->RecordCount(), 1);
    telasFormsScreenshot(*consulta, QStringLiteral("TFormContratoCon"));

    QString destino = QStringLiteral("{OUTRA}");
    // Takes the place of the question for a company. The variable is captured by reference, so
    // giving it another value below redirects the second copy without a new hook.
    consulta->EscolherEmpresaDestino = [&] { return destino; };
    QString mensagem;
    // Arms the answer to the closing message of one copy, so it is called again before the next
    // one.
    const auto fecharMensagem = [&] {
        QuandoModal([&](QWidget *w) {
            if (auto *box = qobject_cast<QMessageBox *>(w))
                mensagem = box->text();
            w->close();
        });
    };
    fecharMensagem();
    consulta->CopiarContrato();
    EXPECT_EQ(mensagem, TFormContratoCon::MensagemCopia);
    // The copy belongs to {OUTRA} and the list shows the current company, so the count stays at 1.
    // The copy below goes to the current company and brings it to 2.
    EXPECT_EQ(consulta->DataSet()->RecordCount(), 1);

    destino = servidor->Empresa;
    mensagem.clear();
    fecharMensagem();
    consulta->CopiarContrato();
    EXPECT_EQ(mensagem, TFormContratoCon::MensagemCopia);
    EXPECT_EQ(consulta->DataSet()->RecordCount(), 2);

    // Dates without a situation refuse the search.
    consulta->ComboSituacao->setEditText(QString());
    consulta->Periodo->SetDataInicio(QDate(2026, 1, 1));
    EXPECT_EQ(telasFormsMensagem([&] { consulta->AplicarFiltros(); }), QStringLiteral("Selecione uma situação."));
}

TEST_F(ContratoTelasForms, TheWeekOfConsolidatedSalesShowsTheBalanceInRed)
{
    TParamManager &p = GetParamManager();
    p.SetParamValue(QStringLiteral("VendasConsolidadasCustom"), true);
    // The company's seconds, not those another screen left behind.
    p.SetParamValue(QStringLiteral("SegundosParaPrecoMedio"), 30);
    // A wrong value is put in first on purpose: the data module has to replace it with the
    // setting's 30 when it is created. Without this line a value left by chance at 30 would let
    // the check pass.
    TPrecoMedio::DefinirSegundos(1);
    {
        TDmVendasConsolidadasData dm(nullptr);
        EXPECT_EQ(TPrecoMedio::Segundos(), 30);
        EXPECT_EQ(dm.cdsVendasConsolidadasCustom->FieldByName(QStringLiteral("PRECO_MEDIO_CALCULADO")).DisplayLabel(),
                  TPrecoMedio::ObterDisplayLabel());
        EXPECT_TRUE(TPrecoMedio::ObterDisplayLabel().contains(QStringLiteral("30s")));
    }
    // Back to averages per second before the form is built, since it is at creation that the
    // setting is taken over.
    p.SetParamValue(QStringLiteral("SegundosParaPrecoMedio"), 1);
    auto *consulta = new TFormVendasConsolidadas(nullptr);
    std::unique_ptr<TFormVendasConsolidadas> dono(consulta);
    consulta->show();
    QCoreApplication::processEvents();
    consulta->EditSemana->setValue(1088);
    // 6 March 2026 is a Friday, so these weeks run from Friday to Thursday. Week 1088 is 6 to 12
    // March, exactly the days that SetUp fills with programming.
    EXPECT_EQ(consulta->LabelInicioSemana->text(), QStringLiteral("06/03/2026"));
    consulta->Pesquisar();
    ASSERT_EQ(consulta->DataSet()->RecordCount(), 1);
    // 18 sold plus 2 bonus spots less 7 x 3 distributed ones: 20 - 21 = -1.
    EXPECT_EQ(consulta->DataSet()->FieldByName(QStringLiteral("SALDO_VENDAS_DISTRIBUICOES")).AsInteger(), -1);
    TGridDataController &c = consulta->Grid->Controller();
    const int coluna = c.IndexOfField(QStringLiteral("SALDO_VENDAS_DISTRIBUICOES"));
    ASSERT_GE(coluna, 0);
    // The colour is read from the model's style and not from the painted cell, so neither focus
    // nor selection can alter the answer.
    const QVariant cor = consulta->Grid->Model().EstiloCelula(0, coluna, Qt::ForegroundRole);
    EXPECT_EQ(cor.value<QBrush>().color(), QColor(Qt::red));
    EXPECT_EQ(consulta->GetTituloRelatorio(), QStringLiteral("Vendas Consolidadas - Semana 1088"));
    consulta->resize(1700, 500);
    // Selection and current cell are cleared because their highlight could cover the red in the
    // picture. The current index is cleared after the scroll, and an invalid index means no
    // current cell.
    consulta->Grid->View().clearSelection();
    consulta->Grid->View().scrollTo(consulta->Grid->View().model()->index(0, coluna));
    consulta->Grid->View().setCurrentIndex(QModelIndex());
    QCoreApplication::processEvents();
    telasFormsScreenshot(*consulta, QStringLiteral("TFormVendasConsolidadas"));
    p.SetParamValue(QStringLiteral("VendasConsolidadasCustom"), false);
}

TEST_F(ContratoTelasForms, TheClientsOverdueTitlesShowOnTheContractAndAClickListsThem)
{
    // Two receivables of the client: one 40 days overdue, one protested.
    const QDate hoje = QDate::currentDate();
    // {L1} is 40 days late and passes the limit of 30 set below; {L2} is only 10 days late and
    // counts solely because it is protested. The dates are reckoned from today, so the distances
    // stay the same whenever the test runs.
    for (const auto &[id, dias, protestado] : {std::tuple{"{L1}", 40, "0"}, std::tuple{"{L2}", 10, "1"}})
        servidor->Executar(
            QStringLiteral(
                "INSERT INTO FINANCEIRO (CODIGO, EMISSAO, VENCIMENTO, CLIENTE, MOVIMENTO, EMPRESA, PROTESTADO)"
                " VALUES (?, ?, ?, '{CLI}', 'C', ?, ?)"),
            {QString::fromLatin1(id), QDateTime(hoje.addDays(-60), QTime()), QDateTime(hoje.addDays(-dias), QTime()),
             servidor->Empresa, QString::fromLatin1(protestado)});
    // The days setting as the program keeps it: in the server's table.
    TParamManager &params = GetParamManager();
    // The settings may have been registered already by an earlier step in the same process, so
    // they are added only when missing.
    if (!params.HasParam(QStringLiteral("EmpresaID"))) {
        RegisterCoreSettings(params);
        RegisterSessionSettings(params);
    }
    // The order matters: the old connection is closed, the new backend is named, the company is
    // chosen and then the values are read. The days are written last, because a refresh after the
    // write would read the values again from the table.
    params.CloseRemote();
    params.SetRemoteBackendFactory([] { return std::make_unique<TDataSetParams>(); });
    params.SetCompanyID(servidor->Empresa);
    params.Refresh();
    params.SetParamValue(QStringLiteral("DiasNotificarClienteEmAtraso"), 30);

    TContratoDM dm;
    dm.cdsContratos->AddCondition(QStringLiteral("ID"), qcEqual, TVariant(QStringLiteral("{C1}")), false);
    dm.cdsContratos->Open();
    auto *form = new TFormContratoMan(nullptr, false);
    std::unique_ptr<TFormContratoMan> dono(form);
    form->SetDataModule(&dm);
    form->show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(form->LabelNotificacao->isVisible());
    EXPECT_EQ(form->LabelNotificacao->text(),
              QStringLiteral("Cliente possui 1 título em atraso e 1 título protestado"));
    telasFormsScreenshot(*form, QStringLiteral("TFormContratoMan-Atrasos"));

    // Starts at -1 so that a list that never opened cannot be mistaken for one that opened empty.
    int listados = -1;
    QuandoModal([&](QWidget *w) {
        if (auto *lista = qobject_cast<TFormClienteTituloAtrasado *>(w))
            listados = lista->Grid->model()->rowCount();
        w->close();
    });
    const QPointF ponto(2, 2);
    // The label reacts when the button is released, so a release alone is sent. The event needs
    // the position both within the label and on the screen.
    QMouseEvent solta(QEvent::MouseButtonRelease, ponto, form->LabelNotificacao->mapToGlobal(ponto), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form->LabelNotificacao, &solta);
    // The label counts two titles, one late and one protested, but the list holds a single row.
    EXPECT_EQ(listados, 1);
    form->Cancelar();
    // The setting goes back while its table can still be reached. The connection is then closed,
    // because the server behind it ends with this test.
    params.SetParamValue(QStringLiteral("DiasNotificarClienteEmAtraso"), 7);
    params.CloseRemote();
}

TEST_F(ContratoTelasForms, TheScheduledTitlesOfADayFilterAsTheTextIsTyped)
{
    auto *consulta = new TFormTitulosProgramados(nullptr);
    std::unique_ptr<TFormTitulosProgramados> dono(consulta);
    consulta->show();
    QCoreApplication::processEvents();
    // A null date stands for an empty editor; the check before the search turns it into a message.
    consulta->EditData->SetData(QDate());
    EXPECT_EQ(telasFormsMensagem([&] { consulta->AntesDePesquisar(); }), QStringLiteral("Data inválida."));
    // A second title of the contract, with one insertion that day and none contracted.
    servidor->Executar(QStringLiteral("INSERT INTO TITULO (CODIGO, DESCRICAO, FORMATO_ID, EMPRESA, CONTRATO, RAMO_ID)"
                                      " VALUES ('{T2}', 'Sol tarde', '{F30}', ?, '{C1}', '{R}')"),
                       {servidor->Empresa});
    // {T2} gets an insertion but no programming row, so it has one spot programmed against none
    // contracted: the wrong quantity that the red colour has to show.
    servidor->Executar(
        QStringLiteral("INSERT INTO PROG_COMERCIAL (ID, EMPRESA, DATA, HORARIO, POSICAO, TITULO_ID, TEXTO_ID)"
                       " VALUES ('{I4}', ?, ?, ?, 0, '{T2}', '{M1}')"),
        {servidor->Empresa, QDateTime(QDate(2026, 3, 6), QTime()), QDateTime(QDate(2026, 3, 6), QTime(15, 0))});
    consulta->EditData->SetData(QDate(2026, 3, 6));
    consulta->Pesquisar();
    TQueryDataSet &ds = *consulta->Dm()->cdsTitulosProgramados;
    ASSERT_EQ(ds.RecordCount(), 2);
    int tarde = -1;
    // The row is found by reading values and not by moving the cursor, so the dataset's current
    // record stays where it was. The -1 set before the loop remains if the title is missing, and
    // the assertion stops the test there.
    for (int r = 0; r < ds.RecordCount(); ++r)
        if (ds.ValueAt(r, ds.FieldByName(QStringLiteral("TITULO"))).toString() == QStringLiteral("Sol tarde"))
            tarde = r;
    ASSERT_GE(tarde, 0);
    TGridView *daTarde = consulta->InsercoesDoTitulo(tarde);
    ASSERT_NE(daTarde, nullptr);
    ASSERT_EQ(daTarde->RowCount(), 1);
    EXPECT_EQ(daTarde->Controller().DisplayText(0, daTarde->Controller().IndexOfField(QStringLiteral("HORARIO"))),
              QStringLiteral("15:00"));
    // Wrong quantity (one programmed, none contracted) in red, the other title not.
    const QModelIndex celulaTarde = consulta->Grid->Model().IndexOfRecord(
        tarde, consulta->Grid->Controller().IndexOfField(QStringLiteral("TITULO")));
    EXPECT_EQ(celulaTarde.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
    ASSERT_TRUE(ds.Locate(QStringLiteral("TITULO"), TVariant(QStringLiteral("Sol manhã"))));
    // RecNo counts from 1, while the grid and its detail level count records from 0.
    const int manha = ds.RecNo() - 1;
    // Three contracted come from the programming row of 6 March, three programmed from {I1} to
    // {I3}, and the one without material is {I2}. Quantities agree here, unlike those of the
    // afternoon title.
    EXPECT_EQ(ds.FieldByName(QStringLiteral("CONTRATADAS")).AsInteger(), 3);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("PROGRAMADAS")).AsInteger(), 3);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("SEM_MATERIAL")).AsInteger(), 1);
    // The insertions of both titles are held in one dataset: three of the morning and one of the
    // afternoon.
    EXPECT_EQ(consulta->Dm()->cdsInsercoesTitulosProgramados->RecordCount(), 4);
    // The title's row expands to its insertions; the one without material cannot be played,
    // and an insertion's title is the one the title actions open.
    EXPECT_TRUE(consulta->Grid->TemNivelDetalhe());
    EXPECT_EQ(consulta->Grid->Detalhe(manha), nullptr);
    // The detail view does not exist until it is asked for, as the null pointer just above shows.
    // The call creates it, expands the title's row and returns the view.
    TGridView *insercoes = consulta->InsercoesDoTitulo(manha);
    ASSERT_NE(insercoes, nullptr);
    EXPECT_TRUE(consulta->Grid->DetalheExpandido(manha));
    EXPECT_EQ(insercoes->RowCount(), 3);
    EXPECT_TRUE(insercoes->View().actions().contains(consulta->ActionReproduzir));
    EXPECT_TRUE(consulta->Grid->View().actions().contains(consulta->ActionAbrirTitulo));
    TDataSet &ins = *insercoes->DataSet();
    // {I2} has no material and thus no file, so its ARQUIVO is null. Focusing that record is what
    // a click on the row does, and it also moves the outer grid's focus to the title, as the
    // checks below confirm.
    for (int r = 0; r < ins.RecordCount(); ++r)
        if (ins.ValueAt(r, ins.FieldByName(QStringLiteral("ARQUIVO"))).isNullOrUnassigned())
            insercoes->SetFocusedRecord(r);
    EXPECT_EQ(consulta->GridInsercoesAtual(), insercoes);
    EXPECT_EQ(consulta->Grid->FocusedRecord(), manha);
    // The action stays enabled even for an insertion that cannot be played; the refusal comes as a
    // message when it is used.
    EXPECT_TRUE(consulta->ActionReproduzir->isEnabled());
    EXPECT_TRUE(consulta->ActionAbrirTitulo->isEnabled());
    EXPECT_TRUE(consulta->ActionAbrirContrato->isEnabled());
    EXPECT_EQ(telasFormsMensagem([&] { consulta->Reproduzir(); }),
              QStringLiteral("Essa inserção não tem nenhum material associado!"));
    QCoreApplication::processEvents();
    telasFormsScreenshot(*consulta, QStringLiteral("TFormTitulosProgramados"));
    consulta->EditFiltrar->setText(QStringLiteral("nada disso"));
    EXPECT_EQ(ds.RecordCount(), 0);
    // Part of the name is enough and capitals make no difference: "SOL M" finds "Sol manhã" and
    // leaves out "Sol tarde".
    consulta->EditFiltrar->setText(QStringLiteral("SOL M"));
    EXPECT_EQ(ds.RecordCount(), 1);
    consulta->CheckSemMaterial->setChecked(true);
    consulta->CheckQuantidadeErrada->setChecked(true);
    EXPECT_EQ(consulta->GetTituloRelatorio(),
              QStringLiteral("Títulos Programados - 06/03/2026 - Sem material - Quantidade errada"));
}

// Picked materials join the title: another client's only when confirmed (and then no repeat
// question for it), one already linked as many times as the quantity answered, kept for the
// next ones of the same pick.
TEST_F(ContratoTelasForms, PickedMaterialsAreLinkedAskingAboutAnotherClientAndRepeats)
{
    // {M2} and {M4} belong to the contract's client, {M3} to somebody else. None is linked to the
    // title yet; {M1} already is, from SetUp.
    for (const auto &[id, cliente, descricao] :
         {std::tuple{"{M2}", "{CLI}", "Pão doce"}, std::tuple{"{M3}", "{VEND}", "Outro cliente"},
          std::tuple{"{M4}", "{CLI}", "Bolo"}})
        servidor->Executar(
            QStringLiteral("INSERT INTO TEXTOS (CODIGO, CLIENTE_ID, DESCRICAO, FORMATO_ID) VALUES (?, ?, ?, '{F30}')"),
            {QString::fromLatin1(id), QString::fromLatin1(cliente), QString::fromUtf8(descricao)});
    TContratoDM dm;
    dm.cdsContratos->AddCondition(QStringLiteral("ID"), qcEqual, TVariant(QStringLiteral("{C1}")), false);
    dm.cdsContratos->Open();
    dm.cdsContratos->FetchDetails();
    // The materials go to the title that is current in the data module, so the record must be
    // found before anything is added.
    ASSERT_TRUE(dm.cdsTitulos->Locate(QStringLiteral("CODIGO"), TVariant(QStringLiteral("{T1}"))));
    TDmMaterial materiais;
    materiais.cdsTextos->Open();
    TIncluirMateriaisNoTitulo incluir(materiais, dm);
    // {M2} is of the same client and would need no question, yet the call is refused: the handlers
    // have to be assigned before the first use, not just when a question comes up.
    EXPECT_EQ(telasFormsMensagem([&] { incluir.Adicionar({QStringLiteral("{M2}")}); }),
              QStringLiteral("Não implementado o método OnConfirmarOutroCliente"));
    QStringList outros, repetidos;
    incluir.OnConfirmarOutroCliente = [&](const TMaterialEscolhido &m, bool &ok) {
        outros << m.codigo;
        ok = false;
    };
    // The quantity arrives as 1 and leaves as 2. It is both the suggestion and the answer, and the
    // class keeps it for the materials that follow in the same pick.
    incluir.OnAdicionaMaterialDuplicado = [&](const TMaterialEscolhido &m, bool &ok, int &quantidade) {
        repetidos << m.descricao;
        EXPECT_EQ(quantidade, 1);
        ok = true;
        quantidade = 2;
    };
    // The order of the ids decides the counts. {M2} comes before any answer and is linked once.
    // {M1} had one link and gets two more, making 3. {M3} is turned down. {M4} comes after the
    // answer and is linked twice without being asked about.
    incluir.Adicionar({QStringLiteral("{M2}"), QStringLiteral("{M1}"), QStringLiteral("{M3}"), QStringLiteral("{M4}")});
    EXPECT_EQ(outros, QStringList{QStringLiteral("{M3}")});
    EXPECT_EQ(repetidos, QStringList{QStringLiteral("Pão quente")});
    const auto ligados = [&](const char *m) {
        // Counted in the server's table, with no save in between: Adicionar has stored the links
        // by itself.
        return servidor
            ->Escalar(
                QStringLiteral("SELECT COUNT(*) FROM TITULO_MATERIAL WHERE TITULO_ID = '{T1}' AND MATERIAL_ID = ?"),
                {QString::fromLatin1(m)})
            .toInt();
    };
    EXPECT_EQ(ligados("{M2}"), 1);
    EXPECT_EQ(ligados("{M1}"), 3);
    EXPECT_EQ(ligados("{M3}"), 0);
    EXPECT_EQ(ligados("{M4}"), 2);
}

// The quantity question starts at the quantity given (its minimum) and gives back the typed
// one only on Yes.
TEST_F(ContratoTelasForms, TheQuantityQuestionGivesTheTypedQuantityOnlyWhenConfirmed)
{
    int quantidade = 2;
    bool ok = false;
    const QString texto =
        QStringLiteral("O material selecionado \"Pão quente\" já foi adicionado.\r\n\r\nDeseja adicioná-lo novamente?");
    // The first function opens the dialog and blocks until it closes; the second is handed the
    // open dialog and must end it, or the test would wait for ever.
    ComModal(
        [&] {
            ok = TFormPerguntaQuantidade::Perguntar(texto, QStringLiteral("Informe a quantidade:"),
                                                    QStringLiteral("&Adicionar"), quantidade);
        },
        [&](QWidget *w) {
            auto *form = qobject_cast<TFormPerguntaQuantidade *>(w);
            ASSERT_NE(form, nullptr);
            EXPECT_EQ(form->LabelQuantidade->text(), QStringLiteral("Informe a quantidade:"));
            EXPECT_EQ(form->ButtonSim->text(), QStringLiteral("&Adicionar"));
            EXPECT_EQ(form->ButtonNao->text(), QStringLiteral("Cancelar"));
            // The variable passed in gives both the first value and the lower limit, so a user
            // cannot go below 2 here.
            EXPECT_EQ(form->EditQuantidade->minimum(), 2);
            EXPECT_FALSE(form->CheckBoxNaoPerguntar->isVisible());
            form->EditQuantidade->setValue(5);
            telasFormsScreenshot(*form, QStringLiteral("TFormPerguntaQuantidade"));
            form->ButtonSim->click();
        });
    EXPECT_TRUE(ok);
    EXPECT_EQ(quantidade, 5);
    // The same question again, now with the quantity at 5. A 9 is typed and the answer is no, so
    // the variable has to stay at 5.
    ComModal(
        [&] {
            ok = TFormPerguntaQuantidade::Perguntar(texto, QStringLiteral("Informe a quantidade:"), QString(),
                                                    quantidade);
        },
        [&](QWidget *w) {
            qobject_cast<TFormPerguntaQuantidade *>(w)->EditQuantidade->setValue(9);
            qobject_cast<TFormPerguntaQuantidade *>(w)->ButtonNao->click();
        });
    EXPECT_FALSE(ok);
    EXPECT_EQ(quantidade, 5);
    // The time prompt gives the typed time, nothing on cancel.
    QString hora;
    ComModal([&] { hora = TFormSelecHorario::Executar(QStringLiteral("07:30")); },
             [&](QWidget *w) {
                 auto *form = qobject_cast<TFormSelecHorario *>(w);
                 ASSERT_NE(form, nullptr);
                 EXPECT_EQ(form->windowTitle(), QStringLiteral("Horário"));
                 form->ButtonOK->click();
             });
    EXPECT_EQ(hora, QStringLiteral("07:30"));
    // Closing the window counts as cancelling. The caller gets an empty text and not the 07:30 it
    // passed in.
    ComModal([&] { hora = TFormSelecHorario::Executar(QStringLiteral("07:30")); }, [&](QWidget *w) { w->close(); });
    EXPECT_TRUE(hora.isEmpty());
}

// The discount dialog: 40 of a list value of 50 reads 20 %; an empty percent is refused; 10 %
// takes every product row to 90 % of its list price.
TEST_F(ContratoTelasForms, AProductFormOpenedAgainDoesNotReachTheOneAlreadyClosed)
{
    TContratoDM dm;
    dm.cdsContratos->AddCondition(QStringLiteral("ID"), qcEqual, TVariant(QStringLiteral("{C1}")), false);
    dm.cdsContratos->Open();
    dm.cdsContratos->FetchDetails();
    {
        // The first form lives only inside this block. It ties itself to the fields of the data
        // module, which goes on living, so whatever it put there has to be gone when the block
        // ends.
        TFormContratoProdutoMan primeiro(nullptr, false);
        primeiro.SetDataModule(&dm);
    }
    TFormContratoProdutoMan segundo(nullptr, false);
    segundo.SetDataModule(&dm);
    TQueryDataSet &p = *dm.cdsContratosProdutos;
    p.Append();
    // Choosing a price list and a product ran the closed form's handlers too (a crash).
    p.FieldByName(QStringLiteral("TABELA_PRECO_ID")).SetAsString(QStringLiteral("{T1}"));
    // Neither id belongs to a stored price list or product. That does not matter here: assigning a
    // field is enough to run its change handlers, which is the step under test.
    p.FieldByName(QStringLiteral("PRODUTO_ID")).SetAsString(QStringLiteral("{P1}"));
    EXPECT_EQ(p.FieldByName(QStringLiteral("TABELA_PRECO_ID")).AsString(), QStringLiteral("{T1}"));
    p.Cancel();
}

// A list made through the list's frame after the product form opened (with its one product):
// the products offered are that list's at once, and its product is chosen with its price.
TEST_F(ContratoTelasForms, AListMadeInlineOffersItsProductAtOnce)
{
    TContratoDM dm;
    dm.cdsContratos->AddCondition(QStringLiteral("ID"), qcEqual, TVariant(QStringLiteral("{C1}")), false);
    dm.cdsContratos->Open();
    dm.cdsContratos->FetchDetails();
    dm.cdsContratos->Edit();
    TFormContratoProdutoMan form(nullptr, false);
    form.SetDataModule(&dm);
    TQueryDataSet &p = *dm.cdsContratosProdutos;
    // The new row and the open form come before the price list exists on the server, so what the
    // form loaded when it opened cannot contain the new product.
    p.Append();
    form.show();
    QCoreApplication::processEvents();
    // What the price-list form stores when "Novo" of the frame is confirmed.
    servidor->Executar(
        QStringLiteral("INSERT INTO TABELA_PRECO (TABELA_PRECO_ID, NOME, EMPRESA) VALUES ('{TN}', 'Nova', ?)"),
        {servidor->Empresa});
    servidor->Executar(
        QStringLiteral("INSERT INTO PRODUTO (PRODUTO_ID, NOME, EMPRESA, TEMPO) VALUES ('{PN}', 'Novo Pacote', ?, 30)"),
        {servidor->Empresa});
    servidor->Executar(QStringLiteral("INSERT INTO TABELA_PRECO_ITEM (TABELA_PRECO_ITEM_ID, TABELA_PRECO_ID, "
                                      "PRODUTO_ID, PRECO, ATIVO) VALUES ('{IN}', '{TN}', '{PN}', 80, '1')"));
    // The frame then chooses the new list.
    p.FieldByName(QStringLiteral("TABELA_PRECO_ID")).SetAsString(QStringLiteral("{TN}"));
    QCoreApplication::processEvents();
    EXPECT_GE(form.ComboProduto->findText(QStringLiteral("Novo Pacote")), 0);
    EXPECT_EQ(p.FieldByName(QStringLiteral("PRODUTO_ID")).AsString().trimmed(), QStringLiteral("{PN}"));
    EXPECT_EQ(p.FieldByName(QStringLiteral("PRECO_TABELA")).AsCurrency(), TCurrency::parse(QStringLiteral("80")));
    // Closed from the inside out: the form, then the product row, then the contract. The row
    // belongs to the contract and has to leave its editing state first.
    form.done(mrCancel);
    p.Cancel();
    dm.cdsContratos->Cancel();
}

TEST_F(ContratoTelasForms, TheDiscountDialogCouplesItsEditorsAndDiscountsFromTheListPrice)
{
    TContratoDM dm;
    dm.cdsContratos->AddCondition(QStringLiteral("ID"), qcEqual, TVariant(QStringLiteral("{C1}")), false);
    dm.cdsContratos->Open();
    dm.cdsContratos->FetchDetails();
    dm.cdsContratos->Edit();
    // A list value of 50 makes the dialog's sums easy to follow. It serves the two editors only;
    // the discount itself is worked out from the 100 in the product row.
    dm.cdsContratos->FieldByName(QStringLiteral("VALOR_TABELA")).SetAsCurrency(TCurrency::parse(QStringLiteral("50")));
    QString informado;
    // Catches the closing message, which would otherwise open a box and block. The function is
    // shared by the class and refers to a local variable, so the usual message box is put back
    // after the dialog.
    TFormContratoProdutoDescontoDialog::Informar() = [&](const QString &t) { informado = t; };
    bool aplicado = false;
    ComModal([&] { aplicado = TFormContratoProdutoDescontoDialog::Abrir(dm); },
             [&](QWidget *w) {
                 auto *d = qobject_cast<TFormContratoProdutoDescontoDialog *>(w);
                 ASSERT_NE(d, nullptr);
                 d->EditValorFinal->setText(QStringLiteral("40"));
                 // Setting the text from code does not raise textEdited, which Qt keeps for
                 // typing. It is emitted by hand so that the other editor is recalculated.
                 emit d->EditValorFinal->textEdited(d->EditValorFinal->text());
                 EXPECT_EQ(d->EditDesconto->text(), QStringLiteral("20,00%"));
                 // An empty percent keeps the dialog open (the message is shown on its editor).
                 d->EditDesconto->clear();
                 d->ButtonOK->click();
                 QCoreApplication::processEvents();
                 EXPECT_TRUE(d->isVisible());
                 // The refused OK must leave the rows alone: the total is still the 1000 from
                 // SetUp.
                 EXPECT_EQ(dm.cdsContratosProdutos->FieldByName(QStringLiteral("PRECO_TOTAL")).AsCurrency(),
                           TCurrency::parse(QStringLiteral("1000")));
                 d->EditDesconto->setText(QStringLiteral("10"));
                 emit d->EditDesconto->textEdited(d->EditDesconto->text());
                 // 50 less 10 % is 45. The percent typed last drives the final value, the opposite
                 // of the first step.
                 EXPECT_EQ(d->EditValorFinal->text(), QStringLiteral("45,00"));
                 telasFormsScreenshot(*d, QStringLiteral("TFormContratoProdutoDescontoDialog"));
                 d->ButtonOK->click();
             });
    TFormContratoProdutoDescontoDialog::Informar() = [](const QString &t) { MostrarInformacao(t); };
    EXPECT_TRUE(aplicado);
    EXPECT_EQ(informado, QStringLiteral("Desconto aplicado com sucesso!"));
    // 100 x 18 = 1800, less 10 % = 1620; the two bonus spots are not charged. The unit price
    // follows as 1620 / 18 = 90. The earlier total of 1000 plays no part.
    EXPECT_EQ(dm.cdsContratosProdutos->FieldByName(QStringLiteral("PRECO_TOTAL")).AsCurrency(),
              TCurrency::parse(QStringLiteral("1620")));
    EXPECT_EQ(dm.cdsContratosProdutos->FieldByName(QStringLiteral("PRECO_UNITARIO")).AsCurrency(),
              TCurrency::parse(QStringLiteral("90")));
    dm.cdsContratos->Cancel();
}

// The instalments page as the commercial user works it: a new instalment with two more a month
// apart, the three renegotiated into two, one of those deleted, and the contract saved: the
// server holds the five entries, four of them deleted with their notes.
// A new station's first priced contract, saved through its form alone: the income category is
// made in the finance register, the company bills in itself under it, the products' total is
// met by the instalment, and the saved contract leaves its entry in the finance ledger.
TEST_F(ContratoTelasForms, APricedContractIsSavedWithItsInstalmentAsAFinanceEntry)
{
    TCategContaDM categorias;
    categorias.OpenLookups();
    TQueryDataSet &cat = *categorias.cdsCategorias;
    // The group comes first, with SUBGRUPO 0. NovoSubGrupo then starts a row under it, and that
    // child is the category the billing link uses; both names together make the "Receitas -
    // Publicidade" expected later.
    cat.Append();
    cat.FieldByName(QStringLiteral("GRUPO")).SetAsInteger(1);
    cat.FieldByName(QStringLiteral("SUBGRUPO")).SetAsInteger(0);
    cat.FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QStringLiteral("Receitas"));
    cat.FieldByName(QStringLiteral("TIPO")).SetAsString(QStringLiteral("R"));
    cat.Post();
    categorias.NovoSubGrupo();
    cat.FieldByName(QStringLiteral("SUBGRUPO")).SetAsInteger(1);
    cat.FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QStringLiteral("Publicidade"));
    cat.FieldByName(QStringLiteral("TIPO")).SetAsString(QStringLiteral("R"));
    cat.Post();
    const QString categoria = cat.FieldByName(QStringLiteral("CODIGO")).AsString();
    // The result is the number of rows that could not be stored, so 0 means that all went through.
    // The billing link below needs the category to be on the server.
    ASSERT_EQ(categorias.ApplyUpdates(0), 0);
    TDmEmpresaCategoria faturamento;
    faturamento.OpenLookups();
    TQueryDataSet &fat = *faturamento.cdsEmpresaCategoria;
    fat.Append();
    // Both company fields hold the same id: the company is allowed to bill in itself.
    for (const char *campo : {"EMPRESA_ID", "EMPRESA_DISPONIVEL_ID"})
        fat.FieldByName(QString::fromLatin1(campo)).SetAsString(servidor->Empresa);
    fat.FieldByName(QStringLiteral("CATEGORIA_ID")).SetAsString(categoria);
    fat.FieldByName(QStringLiteral("COMISSIONAR_AGENCIA")).SetAsString(QStringLiteral("1"));
    fat.Post();
    ASSERT_EQ(faturamento.ApplyUpdates(0), 0);
    servidor->Executar(QStringLiteral("INSERT INTO CONTABANCARIA (CODIGO, DESCRICAO) VALUES ('{CB}', 'Banco Um')"));
    servidor->Executar(QStringLiteral("INSERT INTO CONTA_POR_EMPRESA (CONTA_ID, EMPRESA_ID) VALUES ('{CB}', ?)"),
                       {servidor->Empresa});
    servidor->Executar(QStringLiteral("INSERT INTO FORMA_PAGAMENTO (CODIGO, DESCRICAO) VALUES ('{FP}', 'Boleto')"));

    TContratoDM dm;
    dm.cdsContratos->AddCondition(QStringLiteral("ID"), qcEqual, TVariant(QStringLiteral("{C1}")), false);
    dm.cdsContratos->Open();
    auto *form = new TFormContratoMan(nullptr, false);
    std::unique_ptr<TFormContratoMan> dono(form);
    form->SetDataModule(&dm);
    dm.cdsContratos->Edit();
    form->show();
    form->PageControl->setCurrentWidget(form->TabVencimentos);
    QCoreApplication::processEvents();
    ComModal([&] { form->ActionNovoVencimento->trigger(); },
             [&](QWidget *w) {
                 auto *v = qobject_cast<TFormLancManContrato *>(w);
                 ASSERT_NE(v, nullptr);
                 EXPECT_FALSE(v->LabelSemFaturamento->isVisible());
                 v->EditVencimento->setDate(QDate::currentDate().addDays(30));
                 // Has to equal the product row's total of 1000. The check of products against
                 // instalments stays on in this test, so another amount would have the contract
                 // refused at the end.
                 v->EditValor->setValue(1000);
                 v->EditDescricao->setText(QStringLiteral("Parcela única"));
                 emit v->EditDescricao->textEdited(v->EditDescricao->text());
                 // The last entry is the billing link made above. Changing the index from code
                 // does not count as a choice by the user, so activated is emitted on the next
                 // line.
                 v->ComboFaturarEm->setCurrentIndex(v->ComboFaturarEm->count() - 1);
                 emit v->ComboFaturarEm->activated(v->ComboFaturarEm->currentIndex());
                 v->ComboFormaPagamento->setCurrentIndex(v->ComboFormaPagamento->findText(QStringLiteral("Boleto")));
                 emit v->ComboFormaPagamento->activated(v->ComboFormaPagamento->currentIndex());
                 v->ActionOk->trigger();
                 EXPECT_FALSE(v->isVisible()) << "saved and closed";
                 // If the form refused to save it would still be open and the modal call would
                 // never return. Closing it lets the test go on and report the failed expectation.
                 if (v->isVisible())
                     v->done(mrCancel);
             });
    ASSERT_EQ(dm.cdsLanc().RecordCount(), 1);
    EXPECT_EQ(dm.cdsLanc().FieldByName(QStringLiteral("CATEGORIA")).AsString(), categoria)
        << "the billing link's category";
    // The grid shows the payment method and the category of the new instalment at once.
    EXPECT_EQ(dm.cdsLanc().FieldByName(QStringLiteral("TIPO_DESCRICAO")).AsString(), QStringLiteral("Boleto"));
    EXPECT_EQ(dm.cdsLanc().FieldByName(QStringLiteral("CATEGORIA_DESCRICAO")).AsString(),
              QStringLiteral("Receitas - Publicidade"));
    // The contract's OK saves it with its instalment: nothing is refused.
    QStringList mensagens;
    // An error raised inside a button's handler does not come back through click(); it goes to the
    // screen's exception handler. Replacing that handler collects the messages instead of showing
    // them. The earlier one is put back before the local list goes away.
    const TTratadorExcecaoDaTela anterior = SetTratadorExcecaoDaTela([&](const std::exception &e) {
        const auto *erro = dynamic_cast<const EError *>(&e);
        mensagens << (erro ? erro->message() : QString::fromUtf8(e.what()));
    });
    form->ButtonOk->click();
    QCoreApplication::processEvents();
    SetTratadorExcecaoDaTela(anterior);
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(u'|').toStdString();
    // A new data module reads the entry from the server, so the checks below see what was stored
    // and not what the form still holds in memory.
    TDmFinanceiro lido;
    lido.cdsLanc->AddCondition(QStringLiteral("CONTRATO"), qcEqual, TVariant(QStringLiteral("{C1}")), false);
    lido.cdsLanc->Open();
    ASSERT_EQ(lido.cdsLanc->RecordCount(), 1);
    EXPECT_EQ(lido.cdsLanc->FieldByName(QStringLiteral("VALORBRUTO")).AsCurrency(),
              TCurrency::parse(QStringLiteral("1000")));
    EXPECT_EQ(lido.cdsLanc->FieldByName(QStringLiteral("CATEGORIA_DESCRICAO")).AsString(),
              QStringLiteral("Receitas - Publicidade"));
    EXPECT_EQ(lido.cdsLanc->FieldByName(QStringLiteral("TIPO_DESCRICAO")).AsString(), QStringLiteral("Boleto"));
}

TEST_F(ContratoTelasForms, InstalmentsAreAddedRenegotiatedAndDeletedOnTheContractForm)
{
    // A station without billing links: the instalment form says where they are made.
    {
        TContratoDM semVinculo;
        semVinculo.cdsContratos->AddCondition(QStringLiteral("ID"), qcEqual, TVariant(QStringLiteral("{C1}")), false);
        semVinculo.cdsContratos->Open();
        TFormContratoMan contrato(nullptr, false);
        contrato.SetDataModule(&semVinculo);
        semVinculo.cdsContratos->Edit();
        contrato.show();
        contrato.PageControl->setCurrentWidget(contrato.TabVencimentos);
        bool aviso = false;
        ComModal([&] { contrato.ActionNovoVencimento->trigger(); },
                 [&](QWidget *w) {
                     auto *v = qobject_cast<TFormLancManContrato *>(w);
                     ASSERT_NE(v, nullptr);
                     // Without billing links the combo has one entry at most, and the notice tells
                     // the user why there is nothing to choose.
                     aviso = v->LabelSemFaturamento->isVisible() && v->ComboFaturarEm->count() <= 1;
                     // The notice is not cut off at the form's normal size.
                     QCoreApplication::processEvents();
                     QLabel *l = v->LabelSemFaturamento;
                     // The label wraps its text, so the height it needs depends on its width. Less
                     // height than that would cut off the last line.
                     EXPECT_GE(l->height(), l->heightForWidth(l->width()));
                     v->done(mrCancel);
                 });
        EXPECT_TRUE(aviso);
        semVinculo.cdsContratos->Cancel();
    }
    servidor->Executar(
        QStringLiteral(
            "INSERT INTO EMPRESA_FATURAMENTO (EMPRESA_ID, EMPRESA_DISPONIVEL_ID, CATEGORIA_ID, COMISSIONAR_AGENCIA)"
            " VALUES (?, ?, '{CAT}', '1')"),
        {servidor->Empresa, servidor->Empresa});
    // One account available to the billing company, one payment method.
    servidor->Executar(QStringLiteral("INSERT INTO CONTABANCARIA (CODIGO, DESCRICAO) VALUES ('{CB}', 'Banco Um')"));
    servidor->Executar(QStringLiteral("INSERT INTO CONTA_POR_EMPRESA (CONTA_ID, EMPRESA_ID) VALUES ('{CB}', ?)"),
                       {servidor->Empresa});
    servidor->Executar(QStringLiteral("INSERT INTO FORMA_PAGAMENTO (CODIGO, DESCRICAO) VALUES ('{FP}', 'Boleto')"));
    servidor->Executar(QStringLiteral(
        "INSERT INTO CONTAS_CATEG (CODIGO, GRUPO, SUBGRUPO, DESCRICAO, TIPO) VALUES ('{CAT}', 1, 0, 'Vendas', 'R')"));
    // The instalments below are made to differ from the products' 1000 (the contract ends with one
    // of 1500), so the check between the two has to be off for the save.
    GetParamManager().SetParamValue(QStringLiteral("ContratoValidarVrProdVencto"), false);
    TContratoDM dm;
    dm.cdsContratos->AddCondition(QStringLiteral("ID"), qcEqual, TVariant(QStringLiteral("{C1}")), false);
    dm.cdsContratos->Open();
    auto *form = new TFormContratoMan(nullptr, false);
    std::unique_ptr<TFormContratoMan> dono(form);
    form->SetDataModule(&dm);
    dm.cdsContratos->Edit();
    form->show();
    form->PageControl->setCurrentWidget(form->TabVencimentos);
    QCoreApplication::processEvents();
    EXPECT_EQ(form->GridVencimentos->model()->rowCount(), 0);

    QString titulo;
    ComModal([&] { form->ActionNovoVencimento->trigger(); },
             [&](QWidget *w) {
                 auto *v = qobject_cast<TFormLancManContrato *>(w);
                 ASSERT_NE(v, nullptr);
                 titulo = v->windowTitle();
                 EXPECT_FALSE(v->LabelSemFaturamento->isVisible());
                 v->EditVencimento->setDate(QDate(2027, 1, 31));
                 v->EditValor->setValue(1000);
                 v->EditDescricao->setText(QStringLiteral("Parcela"));
                 emit v->EditDescricao->textEdited(v->EditDescricao->text());
                 // Looks for the company by name and falls back to the last entry, so the choice
                 // does not depend on how the test server names its company.
                 v->ComboFaturarEm->setCurrentIndex(v->ComboFaturarEm->findText(QStringLiteral("Empresa Teste")) >= 0
                                                        ? v->ComboFaturarEm->findText(QStringLiteral("Empresa Teste"))
                                                        : v->ComboFaturarEm->count() - 1);
                 emit v->ComboFaturarEm->activated(v->ComboFaturarEm->currentIndex());
                 EXPECT_GE(v->ComboFormaPagamento->findText(QStringLiteral("Boleto")), 0)
                     << "the payment methods register";
                 EXPECT_EQ(v->ComboConta->currentText(), QStringLiteral("Banco Um")) << "the company's only account";
                 v->ComboFormaPagamento->setCurrentIndex(v->ComboFormaPagamento->findText(QStringLiteral("Boleto")));
                 emit v->ComboFormaPagamento->activated(v->ComboFormaPagamento->currentIndex());
                 v->ButtonMaisParcelas->click();
                 EXPECT_TRUE(v->GroupParcelasAdicionais->isVisible());
                 EXPECT_EQ(v->minimumWidth(), TFormLancManBase::LarguraComParcelas);
                 // Two is the number of extra instalments. The one being typed is added to them,
                 // which is why three rows are expected on the contract.
                 v->FramePeriodicidade->EditQuantidade->setValue(2);
                 v->FramePeriodicidade->ButtonGerarParcelas->click();
                 EXPECT_EQ(v->FramePeriodicidade->GridParcelasAdicionais->model()->rowCount(), 2);
                 QCoreApplication::processEvents();
                 telasFormsScreenshot(*v, QStringLiteral("TFormLancManContrato"));
                 v->ActionOk->trigger();
                 EXPECT_FALSE(v->isVisible()) << "saved and closed";
                 if (v->isVisible())
                     v->done(mrCancel);
             });
    EXPECT_EQ(titulo, QStringLiteral("Vencimento"));
    QCoreApplication::processEvents();
    ASSERT_EQ(dm.cdsLanc().RecordCount(), 3);
    EXPECT_EQ(dm.cdsLanc().FieldByName(QStringLiteral("CATEGORIA")).AsString(), QStringLiteral("{CAT}"))
        << "the only category";
    EXPECT_EQ(dm.cdsLanc().FieldByName(QStringLiteral("CONTA")).AsString(), QStringLiteral("{CB}"))
        << "the only account";
    // The extra instalments, not yet stored, show the category's name at once, as the first.
    {
        const QAbstractItemModel &g = *form->GridVencimentos->model();
        ASSERT_EQ(g.rowCount(), 3);
        EXPECT_EQ(g.data(g.index(0, 6)).toString(), QStringLiteral("Vendas"));
        EXPECT_EQ(g.data(g.index(0, 1)).toString(), QStringLiteral("Boleto"));
        // The copies are compared with the first row, whose names were checked just above. Column
        // 6 is the category and column 1 the payment method; the full order of columns is checked
        // further down.
        for (int r = 1; r < 3; ++r) {
            EXPECT_EQ(g.data(g.index(r, 6)).toString(), g.data(g.index(0, 6)).toString()) << r;
            EXPECT_EQ(g.data(g.index(r, 1)).toString(), g.data(g.index(0, 1)).toString()) << r;
        }
    }
    telasFormsScreenshot(*form, QStringLiteral("TFormContratoMan-Vencimentos"));

    // The three selected are renegotiated into two.
    form->GridVencimentos->selectAll();
    QString diferenca;
    // The hook receives the prepared form and plays the user; returning true stands for OK. It is
    // taken away after the action because it belongs to the class and refers to a local variable.
    TFormContratoMan::SetMostrarRenegociacao([&](TFormRenegociacaoMan &r) {
        r.show();
        EXPECT_EQ(r.windowTitle(), QStringLiteral("Renegociação"));
        // The form starts from the selection: as many instalments as were selected, and the due
        // date of the first.
        EXPECT_EQ(r.FramePeriodicidade->EditQuantidade->value(), 3);
        EXPECT_EQ(r.EditVencimento->date(), QDate(2027, 1, 31));
        r.FramePeriodicidade->EditQuantidade->setValue(2);
        r.FramePeriodicidade->ButtonGerarParcelas->click();
        diferenca = r.LabelDiferenca->text();
        telasFormsScreenshot(r, QStringLiteral("TFormRenegociacaoMan"));
        return true;
    });
    form->ActionRenegociar->trigger();
    TFormContratoMan::SetMostrarRenegociacao({});
    // The new instalments must add up to the old ones: 3 x 1000 = 3000 = 2 x 1500, so no
    // difference is left.
    EXPECT_TRUE(diferenca.contains(QStringLiteral("0,00"))) << diferenca.toStdString();
    ASSERT_EQ(dm.cdsLanc().RecordCount(), 2);
    EXPECT_EQ(dm.cdsLanc().FieldByName(QStringLiteral("VALORBRUTO")).AsCurrency(),
              TCurrency::parse(QStringLiteral("1500")));
    const QAbstractItemModel &grade = *form->GridVencimentos->model();
    EXPECT_EQ(grade.data(grade.index(0, 3)).toString(), QLocale().toString(1500.0, 'f', 2))
        << "money shows in the grid";
    // The payment method, the billing company by name (hidden until shown) and the category.
    const auto *campos = dynamic_cast<const TDataSetModel *>(&grade);
    ASSERT_NE(campos, nullptr);
    QStringList nomes;
    for (int c = 0; c < grade.columnCount(); ++c)
        nomes << campos->fieldAt(c)->FieldName();
    EXPECT_EQ(nomes, (QStringList{"VENCIMENTO", "TIPO_DESCRICAO", "DESCRICAO", "VALORBRUTO", "VALOR", "EMPRESA",
                                  "CATEGORIA_DESCRICAO"}));
    EXPECT_EQ(grade.headerData(3, Qt::Horizontal).toString(), QStringLiteral("Valor Bruto"));
    EXPECT_EQ(grade.headerData(5, Qt::Horizontal).toString(), QStringLiteral("Faturar em"));
    EXPECT_EQ(grade.headerData(6, Qt::Horizontal).toString(), QStringLiteral("Categoria"));
    EXPECT_TRUE(form->GridVencimentos->isColumnHidden(5));
    EXPECT_FALSE(form->GridVencimentos->isColumnHidden(6));
    // The row stores the company's id; the grid shows its name. The column starts hidden, but its
    // data is there for a user who turns it on.
    EXPECT_EQ(grade.data(grade.index(0, 5)).toString(), GetDmEmpresa().EmpresaNomePorID(servidor->Empresa));
    EXPECT_EQ(grade.data(grade.index(1, 6)).toString(), QStringLiteral("Vendas")) << "a renegotiated copy's category";
    EXPECT_EQ(grade.data(grade.index(1, 1)).toString(), QStringLiteral("Boleto")) << "and its payment method";
    EXPECT_FALSE(grade.data(grade.index(0, 5)).toString().isEmpty());

    // One deleted, after the question.
    form->GridVencimentos->clearSelection();
    form->GridVencimentos->selectionModel()->select(form->GridVencimentos->model()->index(0, 0),
                                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_TRUE(form->ActionExcluirVencimento->isEnabled());
    ComModal([&] { form->ActionExcluirVencimento->trigger(); },
             [](QWidget *w) {
                 auto *box = qobject_cast<QMessageBox *>(w);
                 ASSERT_NE(box, nullptr);
                 EXPECT_EQ(box->text(), QStringLiteral("Confirma exclusão?"));
                 box->button(QMessageBox::Yes)->click();
             });
    EXPECT_EQ(dm.cdsLanc().RecordCount(), 1);

    dm.cdsContratos->Post();
    // The edit of the contract has to be posted first, then the contract and its instalments are
    // sent together. The result counts the rows refused.
    ASSERT_EQ(dm.Gravar(), 0);
    TDmFinanceiro lido;
    lido.cdsLanc->AddCondition(QStringLiteral("CONTRATO"), qcEqual, TVariant(QStringLiteral("{C1}")), false);
    lido.cdsLanc->Open();
    int excluidos = 0, renegociados = 0;
    for (lido.cdsLanc->First(); !lido.cdsLanc->Eof(); lido.cdsLanc->Next()) {
        // Deleted instalments are not removed but kept with EXCLUIDO at 1. Three fell to the
        // renegotiation and carry its note, one was deleted by hand, and one is alive: five rows,
        // four deleted, three with the note. This holds although the first three had never been
        // saved before they were replaced.
        excluidos += lido.cdsLanc->FieldByName(QStringLiteral("EXCLUIDO")).AsString() == u"1";
        renegociados += lido.cdsLanc->FieldByName(QStringLiteral("OBSERVACOES"))
                            .AsString()
                            .startsWith(QStringLiteral("Esse lançamento foi excluído devido a renegociação."));
    }
    EXPECT_EQ(lido.cdsLanc->RecordCount(), 5);
    EXPECT_EQ(excluidos, 4);
    EXPECT_EQ(renegociados, 3);
    form->Cancelar();

    // A renegotiation that stored nothing ("Gerar" with no count, then "Cancelar") leaves the
    // stored contract as it was: cancelling it asks nothing.
    TContratoDM relido;
    relido.cdsContratos->AddCondition(QStringLiteral("ID"), qcEqual, TVariant(QStringLiteral("{C1}")), false);
    relido.cdsContratos->Open();
    TFormContratoMan outro(nullptr, false);
    outro.SetDataModule(&relido);
    relido.cdsContratos->Edit();
    outro.show();
    outro.PageControl->setCurrentWidget(outro.TabVencimentos);
    QCoreApplication::processEvents();
    // Only the living instalment comes back to the contract; the four deleted ones stay in the
    // ledger and do not reach this grid.
    ASSERT_EQ(relido.cdsLanc().RecordCount(), 1);
    // Taken before the renegotiation, so that a change reported afterwards can only come from it.
    EXPECT_FALSE(outro.HaAlteracoes());
    outro.GridVencimentos->selectAll();
    QString recusa;
    TFormContratoMan::SetMostrarRenegociacao([&](TFormRenegociacaoMan &r) {
        r.show();
        r.FramePeriodicidade->EditQuantidade->setValue(0);
        // A count of 0 opens a message inside the hook, so a second modal answer is nested in the
        // first. Nothing is generated, and the false returned below stands for the cancel button.
        ComModal([&] { r.FramePeriodicidade->ButtonGerarParcelas->click(); },
                 [&](QWidget *w) {
                     if (auto *box = qobject_cast<QMessageBox *>(w)) {
                         recusa = box->text();
                         box->accept();
                     }
                 });
        return false;
    });
    outro.ActionRenegociar->trigger();
    TFormContratoMan::SetMostrarRenegociacao({});
    EXPECT_EQ(recusa, QStringLiteral("Quantidade deve ser maior que zero."));
    EXPECT_EQ(relido.cdsLanc().RecordCount(), 1);
    // Opening the renegotiation may not mark the contract as changed by itself, or cancelling
    // would ask the user about changes he never made.
    EXPECT_FALSE(outro.HaAlteracoes()) << "nothing was stored";
    outro.Cancelar();
    GetParamManager().SetParamValue(QStringLiteral("ContratoValidarVrProdVencto"), true);
}

// A product form closed (cancelled, discarded) leaves the contract's fields with the handlers
// they had: the next product form chained the dead one's and a later pick of a price list ran
// into freed memory.
TEST_F(ContratoTelasForms, AClosedProductFormLeavesNoHandlerOfItsOwnOnTheContract)
{
    TContratoDM dm;
    dm.cdsContratos->AddCondition(QStringLiteral("ID"), qcEqual, TVariant(QStringLiteral("{C1}")), false);
    dm.cdsContratos->Open();
    TField &tabela = dm.cdsContratosProdutos->FieldByName(QStringLiteral("TABELA_PRECO_ID"));
    TField &produto = dm.cdsContratosProdutos->FieldByName(QStringLiteral("PRODUTO_ID"));
    int chamadas = 0;
    // The two handlers add 1 and 10, so the final sum tells which of them ran and how often: 11
    // means each ran once.
    tabela.OnChange = [&chamadas](TField &) { ++chamadas; };
    produto.OnChange = [&chamadas](TField &) { chamadas += 10; };
    // Two rounds, because the second form takes over whatever the first left on the fields. A
    // handler left behind would already be chained by then.
    for (int vez = 0; vez < 2; ++vez) {
        auto form = std::make_unique<TFormContratoProdutoMan>(nullptr, false);
        form->SetDataModule(&dm);
    }
    // The handlers are called directly, without assigning a value, so nothing but what is tied to
    // the fields now can run.
    tabela.OnChange(tabela);
    produto.OnChange(produto);
    EXPECT_EQ(chamadas, 11) << "only the handlers set before the forms run";
}
