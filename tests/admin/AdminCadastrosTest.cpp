// The registers of the administration as a new station administrator works them: the users'
// and groups' consults with "Novo", "Editar" and "Excluir", and the company form edited twice,
// against an orbenta-server reached over TCP on 127.0.0.1 and built by its own migrations.
// Nothing is prepared in the database: every row comes from the screens.

#include "../common/TelaTeste.h"
#include "../ui/ModalDriver.h"
#include "ProvedorRepassado.h"

#include "admin/AdminModulos.h"
#include "admin/EmpresaMan.h"
#include "admin/GrupoUsuarioMan.h"
#include "admin/UsuarioCon.h"
#include "admin/UsuarioMan.h"

#include "core/AppRegistry.h"
#include "core/CoreSettings.h"
#include "core/DataSetParams.h"
#include "core/Direitos.h"
#include "core/DireitosData.h"
#include "core/DmEmpresa.h"
#include "core/DmUsuario.h"
#include "core/CrashReport.h"
#include "core/ErrorClassifier.h"
#include "core/ErrorHandling.h"
#include "core/ModuleManager.h"
#include "core/ModuloAtual.h"
#include "core/OrbentaLib.h"
#include "core/NevraClientConnection.h"
#include "core/ParamManager.h"
#include "core/ReconcileMessages.h"
#include "core/RemoteDataSetProvider.h"
#include "data/SQLUtils.h"
#include "remote/NevraLibraryProxies.h"
#include "rpc/RpcServer.h"
#include "server/Database.h"
#include "server/ServerInstance.h"
#include "ui/consulta/ConsultaErros.h"
#include "ui/grid/GridView.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

// Texts in failure messages as texts.
static void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

const QString SenhaAdmin = QStringLiteral("adm1n-senha");

// Stands in for the keyboard: setText() alone emits neither textEdited nor editingFinished, so
// both are emitted by hand for the form's handlers to run as they do when a user types and leaves
// the field.
void digitarCadastro(QLineEdit *edit, const QString &texto)
{
    edit->setFocus();
    edit->setText(texto);
    emit edit->textEdited(texto);
    emit edit->editingFinished();
}

using telaTeste::processarAte;

void gravarTela(QWidget &w, const QString &nome)
{
    telaTeste::salvarTela(w, QStringLiteral(ORBENTA_BUILD_DIR "/screenshots/") + nome + QStringLiteral(".png"));
}

// A port on the loopback interface where nothing listens: the link the consult loses.
quint16 portaSemServidor()
{
    // Port 0 lets the system pick a free port. The number is read while the server still listens;
    // the socket closes when `s` goes out of scope, and a connection to that port then finds no
    // listener.
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

// Gives each test its own server, database folder and logged administrator, and points the
// program's shared objects (settings, rights, module list, default provider) at them. Those
// objects live on between tests, so whatever SetUp hooks into them TearDown has to unhook before
// the connection and the server go.
class AdminCadastros : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The database file lives in the temporary folder, so every test starts from a fresh one.
        // The port is chosen by the system and read back below for the client.
        server = TServerInstance::inProcess(dir.filePath(QStringLiteral("orbenta.db")), SenhaAdmin);
        server->listen(QHostAddress::LocalHost, 0);
        TSQLUtils::Uninstall();
        TSQLUtils::Install(std::make_unique<TSQLUtilsMSSQL>());
        TAppRegistry::Instance().Add(TRpcServer::staticMetaObject, &server->rpc());
        DefinirModuloAtual(*EscolherModulo({QStringLiteral("orbenta"), QStringLiteral("-admin")}));

        TParamManager &params = GetParamManager();
        params.SetAppDataRoot(dir.path(), QStringLiteral("admin"));
        // The settings manager is shared by the tests of this program, so the settings are
        // registered only when an earlier SetUp has not done it.
        if (!params.HasParam(QStringLiteral("EmpresaID"))) {
            RegisterCoreSettings(params);
            RegisterSessionSettings(params);
        }
        // The backend another suite of this program made stays with the manager until closed.
        params.CloseRemote();
        // The settings go through a shared forwarding provider because this test's own provider
        // does not exist yet: its `alvo` is filled in after the login and cleared again in
        // TearDown.
        params.SetRemoteBackendFactory([] { return std::make_unique<TDataSetParams>(&provedorDasConfiguracoes()); });
        // No company is current until the login tells which ones the administrator may use; this
        // drops the one a previous test left behind.
        params.SetCompanyID(QString());

        admin = std::make_unique<TNevraClientConnection>();
        admin->SetHost(QStringLiteral("127.0.0.1"));
        admin->SetPort(server->serverPort());
        admin->SetChannel(ctTcp);
        admin->Login(QStringLiteral("admin"), SenhaAdmin);
        // The first company offered becomes the current one, set in the client's settings and then
        // on the server, so that both sides work in the same company before the first dataset
        // opens.
        const QString empresa = admin->LoggedUser().AvailableCompanies.Items(0)->CompanyID;
        params.SetCompanyID(empresa);
        admin->AdminService()->TrocarEmpresa(empresa);
        // The channel is chosen by a function, not fixed here: raising conexaoPerdida sends the
        // following requests to the dead link while the administrator's session stays logged in.
        provider = std::make_unique<TRemoteDataSetProvider>(
            admin->Message(), [this] { return conexaoPerdida ? &perdida->Channel() : &admin->Channel(); });
        TCustomDM::SetDefaultProvider(provider.get());
        provedorDasConfiguracoes().alvo = provider.get();
        // Comes after the company and the provider are in place, since the settings are read
        // through that provider.
        params.Refresh();
        // The rights dataset is shared as well, so it is reopened over this test's connection;
        // what it holds from before belongs to another server.
        GetDireitosDM().cdsDireitosUsuario->SetProvider(provider.get());
        GetDireitosDM().cdsDireitosUsuario->ReOpen();
        // The catalogue of rights outlives a test, hence the guard against registering it a second
        // time.
        if (TDireito::Lista().empty())
            TDireito::Registrar();
        GetModuleManager().Clear();
        RegistrarModulosAdmin();
        perguntaOriginal = TFormBaseConsultaCadastro::PerguntaExclusao();
        // Answers yes to each delete question without showing a box, which would wait for a click,
        // and keeps the text so that a test can check what was asked.
        TFormBaseConsultaCadastro::PerguntaExclusao() = [this](QWidget *, const QString &texto) {
            perguntas << texto;
            return true;
        };
        // What the consults show goes where the screens' failures go.
        SetTratadorErrosConsulta([](const std::exception &e) { TratarExcecaoDaTela(e); });
    }

    // Undoes SetUp from the users down to what they use: screens first, then the datasets and
    // settings that hold the provider, then the provider, the connections it takes its channel
    // from, and the server last.
    void TearDown() override
    {
        SetTratadorErrosConsulta({});
        TFormBaseConsultaCadastro::PerguntaExclusao() = perguntaOriginal;
        // Widgets released with deleteLater() wait for an event loop that is not running here;
        // they are destroyed now, while the connection behind their datasets still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        GetModuleManager().Clear();
        admin->LogOut();
        GetDireitosDM().cdsDireitosUsuario->Close();
        GetDireitosDM().cdsDireitosUsuario->SetProvider(nullptr);
        TCustomDM::SetDefaultProvider(nullptr);
        GetParamManager().CloseRemote();
        provedorDasConfiguracoes().alvo = nullptr;
        // The provider goes before both connections because its channel function refers to them.
        provider.reset();
        perdida.reset();
        admin.reset();
        TAppRegistry::Instance().Remove(&server->rpc());
        server.reset();
    }

    // Reads the server's database directly, past the client's datasets, so a check made with it
    // sees what was really stored.
    QVariant scalar(const QString &sql, const QVariantList &values = {})
    {
        return TSqlQuery::scalar(server->database(), sql, values);
    }

    // Shows a consult and waits for its first search.
    template <class TCon> std::unique_ptr<TCon> abrirConsulta()
    {
        auto form = std::make_unique<TCon>();
        form->show();
        // A consult that does not become active marks the test as failed, but the form is still
        // returned.
        EXPECT_TRUE(processarAte([&] { return form->DataSet()->Active(); }));
        return form;
    }

    // Puts the consult's cursor and selection on the row whose `campo` is `valor`.
    static void focar(TFormBaseConsultaCadastro &form, const QString &campo, const QString &valor)
    {
        TQueryDataSet &ds = *form.DataSet();
        ASSERT_TRUE(ds.Locate(campo, TVariant(valor))) << qPrintable(valor);
        // RecNo() counts from 1 and the grid's records from 0: the third row has RecNo 3 and is
        // record 2.
        const int record = ds.RecNo() - 1;
        form.Grid->SetFocusedRecord(record);
        form.Grid->SelecionarRegistros({record});
    }

    // Triggers a consult action that opens a modal edit form, works it and presses OK; a form
    // that OK left open is cancelled. Returns whether OK closed it.
    template <class TMan> bool noFormulario(QAction *acao, const std::function<void(TMan *)> &preencher)
    {
        bool fechouComOk = false;
        // trigger() does not return while the modal form is open, so the work on the form is
        // handed over as a second function. The result comes back through fechouComOk, captured by
        // reference.
        ComModal([&] { acao->trigger(); },
                 [&](QWidget *w) {
                     auto *form = qobject_cast<TMan *>(w);
                     // A different window is closed at once; left open, it would keep trigger()
                     // from returning and the test would hang instead of failing.
                     if (!form) {
                         ADD_FAILURE() << "a " << TMan::staticMetaObject.className() << " was expected";
                         w->close();
                         return;
                     }
                     preencher(form);
                     // OK is not pressed once any check of the test has failed, so a form in the
                     // wrong state stores nothing; the form is then cancelled below.
                     if (!::testing::Test::HasFailure())
                         form->ButtonOk->click();
                     // Read before reject(), which hides the form too: a form still visible at
                     // this point means that OK was refused.
                     fechouComOk = !form->isVisible();
                     if (form->isVisible())
                         form->reject();
                 });
        return fechouComOk;
    }

    // Declared first and so destroyed last, after the server whose database file lies in this
    // folder.
    QTemporaryDir dir;
    std::unique_ptr<TServerInstance> server;
    std::unique_ptr<TNevraClientConnection> admin;
    // Used only by the lost-connection test: a client that never logs in and whose port has no
    // listener.
    std::unique_ptr<TNevraClientConnection> perdida;
    bool conexaoPerdida = false;
    std::unique_ptr<TRemoteDataSetProvider> provider;
    QStringList perguntas;
    // The delete question in use before SetUp replaced it; TearDown puts it back.
    std::function<bool(QWidget *, const QString &)> perguntaOriginal;
};

} // namespace

// One consult stays open through the insert, the edit and the delete, so each step works on the
// rows the previous one left in the same dataset. After each step both the error count and the
// stored row are checked.
TEST_F(AdminCadastros, NewUserFromTheConsultStartsEmptyAndIsEditedAndDeletedInTheSameTab)
{
    TErrosCapturados erros;
    auto con = abrirConsulta<TFormUsuarioCon>();
    // A row has to be selected before "Novo": with none, the checks for empty fields would pass
    // even if the new record took its values from the current row.
    focar(*con, QStringLiteral("NOME"), QStringLiteral("admin"));

    // "Novo" over the selected administrator: the form shows an empty record, and the login
    // typed there is what OK checks and stores.
    ASSERT_TRUE(noFormulario<TFormUsuarioMan>(con->ActionNovo, [](TFormUsuarioMan *form) {
        EXPECT_EQ(form->EditUsuario->text(), QString());
        EXPECT_EQ(form->EditNomeCompleto->text(), QString());
        digitarCadastro(form->EditNomeCompleto, QStringLiteral("Joana Prado"));
        digitarCadastro(form->EditUsuario, QStringLiteral("joana"));
        gravarTela(*form, QStringLiteral("TFormUsuarioMan-Novo"));
    })) << erros.mensagem.toStdString();
    EXPECT_EQ(erros.count, 0) << erros.mensagem.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT NOMECOMPLETO FROM USUARIOS WHERE NOME = 'joana'")).toString(),
              QStringLiteral("Joana Prado"));

    // Edited again in the same tab: the values the client compares are the stored ones.
    focar(*con, QStringLiteral("NOME"), QStringLiteral("joana"));
    ASSERT_TRUE(noFormulario<TFormUsuarioMan>(con->ActionEditar, [](TFormUsuarioMan *form) {
        EXPECT_EQ(form->EditUsuario->text(), QStringLiteral("joana"));
        digitarCadastro(form->EditEmail, QStringLiteral("joana@radionova.com.br"));
    })) << erros.mensagem.toStdString();
    EXPECT_EQ(erros.count, 0) << erros.mensagem.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT EMAIL FROM USUARIOS WHERE NOME = 'joana'")).toString(),
              QStringLiteral("joana@radionova.com.br"));

    // And deleted.
    focar(*con, QStringLiteral("NOME"), QStringLiteral("joana"));
    con->ActionExcluir->trigger();
    // Comparing the whole list proves that the question was asked exactly once, besides checking
    // its text.
    EXPECT_EQ(perguntas, QStringList{QStringLiteral("Confirma a exclusão deste(s) registro(s)?")});
    EXPECT_EQ(erros.count, 0) << erros.mensagem.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM USUARIOS WHERE NOME = 'joana'")).toInt(), 0);
    EXPECT_FALSE(con->DataSet()->Locate(QStringLiteral("NOME"), TVariant(QStringLiteral("joana"))));
    gravarTela(*con, QStringLiteral("TFormUsuarioCon"));
}

// Two refusals, a delete over a changed row and an insert with a login in use. After each one the
// dataset, the grid and the count of pending changes must agree again with the server.
TEST_F(AdminCadastros, RefusedDeleteKeepsTheRowAndARefusedInsertLeavesNoPhantomRow)
{
    TErrosCapturados erros;
    auto con = abrirConsulta<TFormUsuarioCon>();
    ASSERT_TRUE(noFormulario<TFormUsuarioMan>(con->ActionNovo, [](TFormUsuarioMan *form) {
        digitarCadastro(form->EditNomeCompleto, QStringLiteral("Joana Prado"));
        digitarCadastro(form->EditUsuario, QStringLiteral("joana"));
    })) << erros.mensagem.toStdString();
    // Taken after Joana is stored, so this count includes her; it is the number of rows both
    // refusals have to leave.
    const int linhas = con->DataSet()->RecordCount();

    // Another tab changes the user meanwhile: this tab's delete is refused and the row stays.
    auto outra = abrirConsulta<TFormUsuarioCon>();
    focar(*outra, QStringLiteral("NOME"), QStringLiteral("joana"));
    // The edit goes through the second consult's dataset, so `con` still holds the row as it was
    // before. Its delete compares those old values with the stored ones and is refused.
    ASSERT_TRUE(noFormulario<TFormUsuarioMan>(outra->ActionEditar, [](TFormUsuarioMan *form) {
        digitarCadastro(form->EditFuncao, QStringLiteral("Locutora"));
    })) << erros.mensagem.toStdString();
    ASSERT_EQ(erros.count, 0) << erros.mensagem.toStdString();
    focar(*con, QStringLiteral("NOME"), QStringLiteral("joana"));
    con->ActionExcluir->trigger();
    EXPECT_EQ(erros.count, 1);
    EXPECT_EQ(erros.mensagem, TReconcileTexts::AlteradoPorOutroUsuario());
    EXPECT_TRUE(con->DataSet()->Locate(QStringLiteral("NOME"), TVariant(QStringLiteral("joana"))));
    // The refused delete must not stay pending, or the next save from this consult would carry it
    // along.
    EXPECT_EQ(con->DataSet()->ChangeCount(), 0);
    EXPECT_EQ(con->Grid->RowCount(), linhas);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM USUARIOS WHERE NOME = 'joana'")).toInt(), 1);

    // A login that exists is refused twice, then the form is cancelled: the grid is as it was.
    EXPECT_FALSE(noFormulario<TFormUsuarioMan>(con->ActionNovo, [&](TFormUsuarioMan *form) {
        digitarCadastro(form->EditNomeCompleto, QStringLiteral("Outro Administrador"));
        digitarCadastro(form->EditUsuario, QStringLiteral("admin"));
        // This click is the first refusal. noFormulario presses OK again for the second, finds the
        // form still open, cancels it and returns false.
        form->ButtonOk->click();
        EXPECT_EQ(erros.mensagem, QStringLiteral("Usuário já cadastrado."));
        EXPECT_TRUE(form->isVisible());
    }));
    EXPECT_EQ(erros.mensagem, QStringLiteral("Usuário já cadastrado."));
    EXPECT_EQ(con->DataSet()->RecordCount(), linhas);
    EXPECT_EQ(con->Grid->RowCount(), linhas);
    EXPECT_EQ(con->DataSet()->ChangeCount(), 0);
}

TEST_F(AdminCadastros, DuplicateGroupNameIsToldInPortuguese)
{
    TErrosCapturados erros;
    auto con = abrirConsulta<TFormGrupoUsuarioCon>();
    const int linhas = con->DataSet()->RecordCount();
    ASSERT_TRUE(noFormulario<TFormGrupoUsuarioMan>(con->ActionNovo, [](TFormGrupoUsuarioMan *form) {
        digitarCadastro(form->EditNome, QStringLiteral("Comercial"));
    })) << erros.mensagem.toStdString();
    EXPECT_FALSE(noFormulario<TFormGrupoUsuarioMan>(con->ActionNovo, [](TFormGrupoUsuarioMan *form) {
        // The name saved a moment ago must not show up in the next new record.
        EXPECT_EQ(form->EditNome->text(), QString());
        digitarCadastro(form->EditNome, QStringLiteral("Comercial"));
    }));
    EXPECT_EQ(erros.mensagem, QStringLiteral("Já existe um grupo de usuários com o nome: Comercial"));
    // The count was taken before both inserts, so one more row means that the first stayed and the
    // refused one left nothing: from 3 groups to 4, not 5.
    EXPECT_EQ(con->DataSet()->RecordCount(), linhas + 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM GRUPOS_USUARIO WHERE NOME = 'Comercial'")).toInt(), 1);
}

// The boxes of the program's error filter, collected.
struct TApresentadorColetor : IErrorPresenter
{
    // The three kinds of box share one list, so its size is the number of boxes shown, whatever
    // their kind.
    QStringList textos;
    void MostrarErro(const QString &text) override { textos << text; }
    void MostrarAlerta(const QString &text) override { textos << text; }
    void MostrarErroNoControle(QObject *, const QString &text) override { textos << text; }
    // A filter that decides to end the program fails the test here instead of stopping the whole
    // test run.
    void TerminarProcesso() override { ADD_FAILURE() << "the filter ended the program"; }
};

// Runs the same search three times: over the live link, over a dead one and over the live one
// again. The dead link must cost one message and no rows.
TEST_F(AdminCadastros, SearchDuringALostConnectionTellsSoAndKeepsTheRows)
{
    // The program's filter, as the start-up installs it; the consults get no handler of their own.
    TApresentadorColetor boxes;
    TCrashReporter relatorio(dir.path());
    TErrorFilter filtro(boxes, relatorio);
    filtro.SetConnectionTest([](const std::exception &e) { return ErroDeConexao(e); });
    // The handler refers to objects local to this test, so the previous one is kept and put back
    // at the end.
    const TTratadorExcecaoDaTela anterior =
        SetTratadorExcecaoDaTela([&](const std::exception &e) { filtro.TratarExcecao(e); });
    // Takes out the handler SetUp installed, so that the consult's own default path is what brings
    // the failure to the filter.
    SetTratadorErrosConsulta({});
    // A box shown past the filter is closed and counted.
    QTimer fechador;
    // A box opened outside the presenter would block the search. The timer still fires inside that
    // box's event loop, adds its text to the same list and closes it, so a failure told twice
    // gives a size of 2 below.
    QObject::connect(&fechador, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            boxes.textos << box->text();
            box->close();
        }
    });
    fechador.start(20);

    auto con = abrirConsulta<TFormUsuarioCon>();
    const int linhas = con->DataSet()->RecordCount();
    // With no rows to begin with, the later check that they are kept would prove nothing.
    ASSERT_GT(linhas, 0);
    perdida = std::make_unique<TNevraClientConnection>();
    perdida->SetHost(QStringLiteral("127.0.0.1"));
    perdida->SetPort(portaSemServidor());
    perdida->SetChannel(ctTcp);
    // From here the provider takes the channel of `perdida`, and the search below is the first
    // request to meet the missing server.
    conexaoPerdida = true;
    con->ActionPesquisar->trigger();
    // An assertion that stops the test, because the next line reads the first element.
    ASSERT_EQ(boxes.textos.size(), 1) << boxes.textos.join(u'|').toStdString();
    EXPECT_TRUE(boxes.textos[0].startsWith(ErrorTexts::ComunicacaoServidor)) << boxes.textos[0].toStdString();
    // The failed search must leave the dataset open with the rows of the last good one, not closed
    // or emptied.
    EXPECT_TRUE(con->DataSet()->Active());
    EXPECT_EQ(con->DataSet()->RecordCount(), linhas);
    EXPECT_EQ(con->Grid->RowCount(), linhas);
    gravarTela(*con, QStringLiteral("TFormUsuarioCon-SemConexao"));

    // Back on line, the search runs again.
    conexaoPerdida = false;
    boxes.textos.clear();
    con->ActionPesquisar->trigger();
    // The administrator's session was never closed, so lowering the flag is enough and no new
    // login is needed.
    EXPECT_EQ(boxes.textos, QStringList{});
    EXPECT_EQ(con->DataSet()->RecordCount(), linhas);
    SetTratadorExcecaoDaTela(anterior);
}

// Three saves over one data module: a new company, then two edits. Each edit begins by checking
// the invoice boxes that the save before it left, which shows whether the settings were read back.
TEST_F(AdminCadastros, CompanyEditedTwiceKeepsItsInvoiceSettings)
{
    TErrosCapturados erros;
    TDmEmpresa dm;
    dm.cdsEmpresas->Open();
    // Does for the company form what noFormulario does for the consults, but creates the form
    // itself and returns the form's own result. OK is pressed even after a failed check.
    auto editar = [&](bool novo, const std::function<void(TFormEmpresaMan *)> &preencher) {
        bool ok = false;
        ComModal(
            [&] {
                auto *form = new TFormEmpresaMan(nullptr);
                form->SetDataModule(&dm);
                // Novo() and Editar() return once the form is closed, so `ok` gets its value after
                // the second function has pressed OK or cancelled.
                ok = novo ? form->Novo(true) : form->Editar(true);
            },
            [&](QWidget *w) {
                auto *form = qobject_cast<TFormEmpresaMan *>(w);
                ASSERT_TRUE(form);
                preencher(form);
                form->ButtonOk->click();
                if (form->isVisible())
                    form->reject();
            });
        return ok;
    };
    ASSERT_TRUE(editar(true, [](TFormEmpresaMan *form) {
        digitarCadastro(form->EditNome, QStringLiteral("Rádio Nova FM"));
        form->ActionPermitirAlterarCamposDesativados->trigger();
        form->CheckNFCOM->setChecked(true);
    })) << erros.mensagem.toStdString();
    // Editar() is given no key and works on the data module's current row, so the cursor is put on
    // the new company first. The second edit relies on it still being there.
    ASSERT_TRUE(dm.cdsEmpresas->Locate(QStringLiteral("NOME"), TVariant(QStringLiteral("Rádio Nova FM"))));
    ASSERT_TRUE(editar(false, [](TFormEmpresaMan *form) {
        EXPECT_TRUE(form->CheckNFCOM->isChecked());
        digitarCadastro(form->EditPraca, QStringLiteral("Curitiba"));
        form->ActionPermitirAlterarCamposDesativados->trigger();
        form->CheckNFSC->setChecked(true);
    })) << erros.mensagem.toStdString();
    ASSERT_TRUE(editar(false, [](TFormEmpresaMan *form) {
        EXPECT_TRUE(form->CheckNFSC->isChecked());
        // The first save ticked NFCOM and the second ticked only NFSC, yet NFCOM now reads
        // unticked: of the two settings one replaces the other.
        EXPECT_FALSE(form->CheckNFCOM->isChecked());
        digitarCadastro(form->EditPraca, QStringLiteral("Londrina"));
    })) << erros.mensagem.toStdString();
    EXPECT_EQ(erros.count, 0) << erros.mensagem.toStdString();
    const QString empresa =
        scalar(QStringLiteral("SELECT CODIGO FROM EMPRESAS WHERE NOME = ?"), {QStringLiteral("Rádio Nova FM")})
            .toString()
            .trimmed();
    // The last save changed nothing but the city, so "True" here shows that an edit elsewhere in
    // the form keeps the invoice setting of this company.
    EXPECT_EQ(scalar(QStringLiteral("SELECT VALOR FROM PARAMETROS WHERE NOME = 'NFSC' AND EMPRESA_ID = ?"), {empresa})
                  .toString(),
              QStringLiteral("True"));
    // The new company had no city typed, the first edit stored "Curitiba" and the second replaced
    // it: the last value must be the one kept.
    EXPECT_EQ(scalar(QStringLiteral("SELECT PRACA FROM EMPRESAS WHERE CODIGO = ?"), {empresa}).toString(),
              QStringLiteral("Londrina"));
}
