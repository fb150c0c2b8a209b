// A new station administrator's first day, through the program's own start-up: orbenta-server
// is initialised and served as its own process on a loopback port, and the program starts as
// main starts it (TPrograma: module switch, set-up, login form, module check, main window).
// Nothing is registered or prepared here that the program does not do itself; the test only
// types and clicks. The administrator creates a company, a user with a password and a group
// with rights in the new company holding that user, and sets the company's mail server on the
// "E-mail" page of "Configuração". The new user is then refused by the admin module and works
// in the commercial module with exactly what the group allows, the server refusing the rest.
// Each step's window is saved as <build>/screenshots/journey/NN-step.png.

#include "JornadaApoio.h"

#include "app/LoginForms.h"
#include "app/Programa.h"
#include "app/SessionDialogs.h"

#include "admin/ConfigGeral.h"
#include "admin/EmpresaMan.h"
#include "admin/GrupoUsuarioMan.h"
#include "admin/PrincAdmin.h"
#include "admin/UsuarioMan.h"
#include "core/Autenticacao.h"
#include "core/CustomDM.h"
#include "core/ParamManager.h"
#include "core/ParamStores.h"
#include "data/QueryDataSet.h"
#include "ui/consulta/BaseConsultaCadastro.h"
#include "ui/grid/GridModel.h"
#include "ui/grid/GridView.h"
#include "ui/mail/EmailUsuario.h"
#include "ui/mail/FrameConfigEmail.h"
#include "ui/main/BaseMain.h"

#include "base/Exceptions.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>

namespace {

using namespace jornada;

const QString SenhaMaria = QStringLiteral("m4ria-comercial");
const QString Empresa = QStringLiteral("Rádio Nova FM");

void marcarDireitos(TFormGrupoUsuarioMan &form, const QList<int> &codigos)
{
    for (int i = 0; i < form.ListaDireitos->count(); ++i)
        if (codigos.contains(form.ListaDireitos->item(i)->data(Qt::UserRole).toInt()))
            form.ListaDireitos->item(i)->setCheckState(Qt::Checked);
}

} // namespace

TEST(Journey, AdministratorSetsUpAStationThroughTheProgramAndTheNewUserGetsOnlyHerRights)
{
    definirPastaTelas(QStringLiteral("journey"));
    TEstacaoJornada estacao;
    ASSERT_TRUE(estacao.iniciar()) << estacao.saida.toStdString();
    const QString &ini = estacao.ini;
    QApplication *app = estacao.app;
    TOperador &operador = estacao.operador;

    // 1. The administrator starts "orbenta -admin" and logs in.
    {
        TPrograma programa(*app);
        // The program speaks Portuguese on a machine whose locale is C.
        EXPECT_EQ(QLocale().name(), QStringLiteral("pt_BR"));
        EXPECT_EQ(QLocale().toString(QDate(2026, 12, 17), QLocale::ShortFormat), QStringLiteral("17/12/2026"));
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancelar"));
        prepararPrograma(programa, ini);
        operador.novoInicio(QStringLiteral("admin"), SenhaAdmin, QStringLiteral("admin@radionova.com.br"));
        ASSERT_TRUE(programa.Iniciar(modulo("-admin"))) << operador.mensagens.join(u'|').toStdString();
        auto *janela = qobject_cast<TFormPrincAdmin *>(programa.Startup().MainWindow());
        ASSERT_NE(janela, nullptr);
        // The first start offers the password change; the administrator declines it for now.
        ASSERT_TRUE(processarAte([&] { return operador.trocasSenhaRecusadas == 1; }));
        salvarTela(*janela, QStringLiteral("admin"));
        const QStringList empresasIniciais = nomesEmpresas(*janela);
        ASSERT_EQ(empresasIniciais.size(), 1);

        // 2. A company, through "Cadastros" > "Empresas" > "Novo".
        janela->ActionEmpresas->trigger();
        auto *empresas = telaAtual<TFormBaseConsultaCadastro>(*janela);
        ASSERT_NE(empresas, nullptr);
        comModal([&] { empresas->ActionNovo->trigger(); },
                 [&](QWidget *w) {
                     auto *form = qobject_cast<TFormEmpresaMan *>(w);
                     ASSERT_NE(form, nullptr);
                     digitar(form->EditNome, Empresa);
                     digitar(form->EditPraca, QStringLiteral("Curitiba"));
                     salvarTela(*form, QStringLiteral("empresa"));
                     form->ButtonOk->click();
                 });
        ASSERT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
        // The company switch lists the new company at once, without a restart.
        ASSERT_TRUE(processarAte([&] { return nomesEmpresas(*janela).contains(Empresa); }))
            << nomesEmpresas(*janela).join(u'|').toStdString();
        salvarTela(*empresas, QStringLiteral("empresas"));
        // The grid's headers are the fields' labels.
        QStringList cabecalhos;
        for (int i = 0; i < empresas->Grid->Model().columnCount(); ++i)
            if (!empresas->Grid->Header()->isSectionHidden(i))
                cabecalhos << empresas->Grid->Model().headerData(i, Qt::Horizontal).toString();
        EXPECT_TRUE(cabecalhos.contains(QStringLiteral("Logo"))) << cabecalhos.join(u'|').toStdString();
        EXPECT_TRUE(cabecalhos.contains(QStringLiteral("Praça"))) << cabecalhos.join(u'|').toStdString();
        EXPECT_FALSE(cabecalhos.contains(QStringLiteral("LOGO")));

        // 3. The company's mail server on the "E-mail" page of "Configuração".
        comModal([&] { janela->ActionConfig->trigger(); },
                 [&](QWidget *w) {
                     auto *dialogo = qobject_cast<TFormConfigGeral *>(w);
                     ASSERT_NE(dialogo, nullptr);
                     QTabBar *abas = dialogo->PageControl->tabBar();
                     ASSERT_TRUE(abas->isVisible());
                     int email = -1;
                     for (int i = 0; i < abas->count(); ++i)
                         if (abas->tabText(i) == QStringLiteral("E-mail"))
                             email = i;
                     ASSERT_GE(email, 0);
                     abas->setCurrentIndex(email);
                     TFrameConfigEmail *smtp = dialogo->FrameEmail;
                     digitar(smtp->EditSMTP, QStringLiteral("smtp.radionova.com.br"));
                     smtp->EditPorta->setValue(587);
                     smtp->cbAut->setChecked(true);
                     smtp->cbSSL->setChecked(true);
                     digitar(smtp->EditNomeEnvio, QStringLiteral("Rádio Nova"));
                     digitar(smtp->EditRemetente, QStringLiteral("comercial@radionova.com.br"));
                     digitar(smtp->EditUsuario, QStringLiteral("comercial@radionova.com.br"));
                     digitar(smtp->EditSenha, QStringLiteral("segredo-smtp"));
                     digitar(dialogo->EditEmailRelatorioErro, QStringLiteral("suporte@radionova.com.br"));
                     // A playout system is chosen once the build has one.
                     dialogo->ComboSistema->setCurrentIndex(indiceDe(dialogo->ComboSistema, QStringLiteral("M3U")));
                     salvarTela(*dialogo, QStringLiteral("configuracao-email"));
                     dialogo->ButtonOK->click();
                 });
        ASSERT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
        // Opened again, the dialog shows what the server stored.
        comModal([&] { janela->ActionConfig->trigger(); },
                 [&](QWidget *w) {
                     auto *dialogo = qobject_cast<TFormConfigGeral *>(w);
                     ASSERT_NE(dialogo, nullptr);
                     EXPECT_EQ(dialogo->FrameEmail->EditSMTP->text(), QStringLiteral("smtp.radionova.com.br"));
                     EXPECT_EQ(dialogo->FrameEmail->EditPorta->value(), 587);
                     EXPECT_EQ(dialogo->EditEmailRelatorioErro->text(), QStringLiteral("suporte@radionova.com.br"));
                     dialogo->ButtonCancelar->click();
                 });
        // 4. A user with a password, through "Usuários" > "Novo".
        janela->ActionUsuarios->trigger();
        auto *usuarios = telaAtual<TFormBaseConsultaCadastro>(*janela);
        ASSERT_NE(usuarios, nullptr);
        bool novoMostraSelecionado = false;
        comModal([&] { usuarios->ActionNovo->trigger(); },
                 [&](QWidget *w) {
                     auto *form = qobject_cast<TFormUsuarioMan *>(w);
                     ASSERT_NE(form, nullptr);
                     if (!form->EditUsuario->text().isEmpty()) {
                         novoMostraSelecionado = true;
                         form->reject();
                         return;
                     }
                     digitar(form->EditNomeCompleto, QStringLiteral("Maria Souza"));
                     digitar(form->EditEmail, QStringLiteral("maria@radionova.com.br"));
                     digitar(form->EditUsuario, QStringLiteral("maria"));
                     form->EditSenha->setText(SenhaMaria);
                     form->EditConfirmarSenha->setText(SenhaMaria);
                     salvarTela(*form, QStringLiteral("usuario"));
                     form->ButtonOk->click();
                 });
        // "Novo" opening on the selected user (the administrator) would overwrite him.
        if (novoMostraSelecionado) {
            janela->close();
            FAIL() << "\"Novo\" of the users screen shows the selected user instead of a new one";
        }
        ASSERT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();

        // 5. A group with the commercial module and one commercial right in the new company
        // only, holding the new user: "Grupos" > "Novo".
        janela->ActionGrupos->trigger();
        auto *grupos = telaAtual<TFormBaseConsultaCadastro>(*janela);
        ASSERT_NE(grupos, nullptr);
        comModal([&] { grupos->ActionNovo->trigger(); },
                 [&](QWidget *w) {
                     auto *form = qobject_cast<TFormGrupoUsuarioMan *>(w);
                     ASSERT_NE(form, nullptr);
                     if (!form->EditNome->text().isEmpty()) {
                         novoMostraSelecionado = true;
                         form->reject();
                         return;
                     }
                     digitar(form->EditNome, QStringLiteral("Comercial"));
                     form->ComboEmpresa->setCurrentIndex(indiceDe(form->ComboEmpresa, Empresa));
                     // The catalogue the program registered, in its order.
                     ASSERT_GT(form->ListaDireitos->count(), 80);
                     EXPECT_EQ(form->ListaDireitos->item(1)->text(), QStringLiteral("Acesso ao Orbenta Comercial"));
                     marcarDireitos(*form, {2, 19});
                     // The users are listed as "login - full name".
                     form->ComboUsuario->setCurrentIndex(
                         indiceDe(form->ComboUsuario, QStringLiteral("maria - Maria Souza")));
                     ASSERT_GT(form->ComboUsuario->currentIndex(), 0);
                     form->ActionIncluir->trigger();
                     form->resize(form->sizeHint().expandedTo(form->size()));
                     salvarTela(*form, QStringLiteral("grupo"));
                     form->ButtonOk->click();
                 });
        if (novoMostraSelecionado) {
            janela->close();
            FAIL() << "\"Novo\" of the groups screen shows the selected group instead of a new one";
        }
        ASSERT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
        janela->close();
    }

    // 6. Maria has no right to the admin module: refused, and the program ends.
    {
        TPrograma programa(*app);
        prepararPrograma(programa, ini);
        operador.novoInicio(QStringLiteral("maria"), SenhaMaria);
        EXPECT_FALSE(programa.Iniciar(modulo("-admin")));
        EXPECT_EQ(operador.mensagens, QStringList{QStringLiteral("Usuário ou senha inválidos!")});
        EXPECT_EQ(programa.Startup().MainWindow(), nullptr);
    }

    // 7. Maria in the commercial module: the new company only, and what her group allows.
    {
        TPrograma programa(*app);
        prepararPrograma(programa, ini);
        operador.novoInicio(QStringLiteral("maria"), SenhaMaria);
        operador.telaLogin.clear();
        ASSERT_TRUE(programa.Iniciar(modulo("-comercial"))) << operador.mensagens.join(u'|').toStdString();
        auto *janela = qobject_cast<TBaseMainForm *>(programa.Startup().MainWindow());
        ASSERT_NE(janela, nullptr);
        ASSERT_TRUE(processarAte([&] { return operador.trocasSenhaRecusadas == 2; }));
        EXPECT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
        EXPECT_EQ(nomesEmpresas(*janela), QStringList{Empresa});
        EXPECT_TRUE(janela->windowTitle().endsWith(Empresa)) << janela->windowTitle().toStdString();
        EXPECT_FALSE(janela->ActionVendasConsolidadas->isVisible());
        EXPECT_TRUE(janela->ActionTrocarSenha->isVisible());
        TAutenticacao *sessao = TAutenticacao::Instance();
        ASSERT_NE(sessao, nullptr);
        EXPECT_TRUE(sessao->VerificarAutorizacao(19));
        EXPECT_FALSE(sessao->VerificarAutorizacao(8));
        EXPECT_FALSE(sessao->VerificarAutorizacao(91));
        // The server refuses what the rights refuse: the logged-in users (the admin module's
        // right) and the groups (administrators only).
        for (const char *provider : {"dspLogados", "DSPGruposUsuario"}) {
            const QString recusa = leituraRecusada(QString::fromLatin1(provider));
            EXPECT_TRUE(recusa.contains(QStringLiteral("Sem permissão"))) << provider << ": " << recusa.toStdString();
        }
        EXPECT_TRUE(leituraRecusada(QStringLiteral("dspEmpresas")).isEmpty());
        janela->dxBarFerramentas->popup(janela->mapToGlobal(QPoint(0, 0)));
        salvarTela(*janela, QStringLiteral("comercial-maria"));
        salvarTela(*janela->dxBarFerramentas, QStringLiteral("comercial-ferramentas"));
        janela->dxBarFerramentas->hide();
        janela->close();
    }
}
