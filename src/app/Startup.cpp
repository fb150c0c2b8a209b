#include "Startup.h"

#include "FiltroExcecoes.h"
#include "FormAtualizacao.h"
#include "LoginForms.h"
#include "SessionDialogs.h"

#include "admin/AdminModulos.h"
#include "admin/EmpresaCategoriaSelecao.h"
#include "admin/PrincAdmin.h"
#include "comercial/ComercialModulos.h"
#include "financeiro/CategContaData.h"
#include "cobranca/EmissaoBoletosForm.h"
#include "cobranca/NFComEmissao.h"
#include "cobranca/NotaFiscalForms.h"
#include "cobranca/ReciboForms.h"
#include "cobranca/ChequeForms.h"
#include "cobranca/CartaCobrancaReport.h"
#include "cobranca/ComissaoForms.h"
#include "financeiro/FinanceiroModulos.h"
#include "financeiro/RecebimentoPorProduto.h"
#include "financeiro/VendasConsultas.h"
#include "comercial/PainelFinanceiro.h"
#include "financeiro/FinanceiroParametros.h"
#include "financeiro/LancCon.h"
#include "financeiro/PrincFinanceiro.h"
#include "comercial/ClienteModulos.h"
#include "comercial/DmClientes.h"
#include "comercial/ConfigComercial.h"
#include "comercial/ContratoMan.h"
#include "comercial/ContratosModulo.h"
#include "comercial/ServicoComercial.h"
#include "integracao/IntegracaoModulo.h"
#include "jornalismo/ConfigJornalismo.h"
#include "jornalismo/FichaLocutor.h"
#include "gravacao/PrincGravacao.h"
#include "locutor/LocutorModulo.h"
#include "locutor/PrincLocutor.h"
#include "musical/ConfigMusical.h"
#include "musical/MusicalModulos.h"
#include "ouvintes/ConfigOuvintes.h"
#include "ouvintes/MensagemOuvinte.h"
#include "ouvintes/PedidoMusicalCon.h"
#include "core/AppInfo.h"
#include "core/Analytics.h"
#include "core/AppRegistry.h"
#include "core/Autorizacao.h"
#include "core/ClientConnectionConfig.h"
#include "core/CoreServices.h"
#include "core/CoreSettings.h"
#include "core/DataSetParams.h"
#include "core/Direitos.h"
#include "core/DmEmpresa.h"
#include "core/DmROConnection.h"
#include "core/DmUsuario.h"
#include "core/EmailSettings.h"
#include "core/IntercomSessao.h"
#include "core/Logging.h"
#include "core/ModuleManager.h"
#include "core/ModuloAtual.h"
#include "core/NevraClientConnection.h"
#include "core/OrbentaLibArquivos.h"
#include "core/ParamManager.h"
#include "core/PingBanco.h"
#include "core/Refresher.h"
#include "core/UpdateDownloader.h"
#include "data/SQLUtils.h"
#include "remote/LibROProxies.h"
#include "ui/MessageBoxes.h"
#include "ui/aparencia/TemaDX.h"
#include "ui/main/BaseMain.h"
#ifdef ORBENTA_WEBENGINE
#include "ui/main/HelpCenterCon.h"
#endif
#include "ui/main/PrincModulos.h"
#include "ui/main/SessaoPrincipal.h"

#include "remote/NevraLibraryProxies.h"

#include "base/Exceptions.h"

#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

namespace {

class TLoginPromptForm : public ILoginPrompt
{
public:
    explicit TLoginPromptForm(TFormLogin *form) : m_form(form) {}
    bool Executar(QString &usuario, QString &senha) override { return m_form->Executar(usuario, senha); }
    bool LembrarSenha() const override { return m_form->LembrarSenha(); }

private:
    std::unique_ptr<TFormLogin> m_form;
};

} // namespace

// The module's icon, drawn: the switch word's initial on the module's own colour, so that the
// eight programs on a task bar tell apart at a glance.
static QIcon IconeDoModulo(const TModulo &modulo)
{
    QIcon icon;
    const QColor cor = QColor::fromHsv((modulo.numero * 45) % 360, 170, 190);
    for (int size : {16, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(cor);
        p.drawRoundedRect(QRectF(0, 0, size, size), size / 6.0, size / 6.0);
        QFont font = p.font();
        font.setBold(true);
        font.setPixelSize(qMax(8, size * 5 / 8));
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(pixmap.rect(), Qt::AlignCenter, modulo.palavra.left(1).toUpper());
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// The module's main window, with the session dialogs of this library behind its password and
// about entries.
static std::unique_ptr<QWidget> CriarJanelaPrincipal(const TModulo &modulo, TNevraClientConnection &connection)
{
    RegistrarModulosPrincipais();
    RegistrarIntegracao();
#ifdef ORBENTA_WEBENGINE
    RegistrarHelpCenterCon();
#endif
    // The administration's screens are registered, and listed by its own main window, only in
    // the admin module.
    if (modulo.numero == 8)
        RegistrarModulosAdmin();
    // The announcers' sheets: listed by the listener and the announcer windows.
    RegistrarFichasLocutor();
    // Each module's configuration dialog, in its own main window.
    switch (modulo.numero) {
    case 1:
        RegistrarModulosMusical();
        RegistrarCadastrosMusical();
        // "Consultas" / "Pedidos Musicais": the listener desk's request consults.
        RegistrarConsultasPedidoMusical();
        break;
    case 2:
        RegistrarModulosComercial();
        RegistrarCadastrosComercial();
        RegistrarContratosComercial();
        break;
    case 7:
        // "Contratos" of the finance window: the contract form, where due dates are renegotiated.
        RegistrarContratosComercial();
        break;
    case 3: RegistrarModulosOuvintes(); break;
    case 4: RegistrarModulosJornalismo(); break;
    case 6:
        // The boxes' materials and the commercial screens the recording window reaches.
        RegistrarCadastrosComercial();
        RegistrarContratosComercial();
        RegistrarModulosGravacao();
        break;
    case 5: RegistrarModulosLocutor(); break;
    default: break;
    }
    // The persons, contacts, products and price lists: every module picks persons.
    RegistrarCadastrosClientes();
    // The finance registers: accounts and payment methods are picked in the contract screens too,
    // and the companies' billing links choose among the income categories.
    RegistrarModulosFinanceiro();
    // "Painel Financeiro" of the finance and the commercial main windows.
    RegistrarPainelFinanceiro();
    // Bank slips: the issue screen in the finance module's billing menu.
    RegistrarModulosCobranca();
    // Invoices and the CFOP register: the finance module's billing and registers menus.
    RegistrarModulosNotaFiscal();
    // The NFCom send that printing an NFCom invoice runs first.
    RegistrarEnvioNFCom();
    RegistrarModulosRecibo();
    RegistrarModulosCheque();
    RegistrarCartaCobranca();
    RegistrarModulosComissao();
    // The entries consult's "Abrir Contrato": the contract form, where instalments are renegotiated.
    TFormLancamentosCon::SetAbrirContrato(
        [](const QString &contrato, QWidget *parent) { return (new TFormContratoMan(parent))->Editar(contrato); });
    TFormVendasDetalhada::SetAbrirContrato(
        [](const QString &contrato, QWidget *parent) { return (new TFormContratoMan(parent))->Editar(contrato); });
    TFormRecebimentoPorProdutoCon::SetAbrirContrato(
        [](const QString &contrato, QWidget *parent) { return (new TFormContratoMan(parent))->Editar(contrato); });
    TFormEmpresaCategoriaSelecao::SetFonteCategorias(FinanceiroCategoriasDeReceita);
    TBaseMainForm::SetAcaoTrocarSenha(
        [&connection](QWidget *parent) { TFormTrocarSenha(connection, GetParamManager(), parent).exec(); });
    TBaseMainForm::SetAcaoSobre([&connection](QWidget *parent) {
        TFormSobre(TFormSobre::LinhasDaConexao(connection, GetParamManager()), parent).exec();
    });
    if (modulo.numero == 8)
        return std::make_unique<TFormPrincAdmin>(std::make_shared<TSessaoPrincipal>());
    if (modulo.numero == 7)
        return std::make_unique<TFormPrincFinanceiro>(std::make_shared<TSessaoPrincipal>());
    if (modulo.numero == 6)
        return std::make_unique<TFormPrincGravacao>(std::make_shared<TSessaoPrincipal>());
    if (modulo.numero == 5)
        return std::make_unique<TFormPrincLocutor>(std::make_shared<TSessaoPrincipal>());
    return CriarFormPrincipal(modulo, std::make_shared<TSessaoPrincipal>());
}

std::unique_ptr<ILoginPrompt> TWidgetSessionUi::CriarFormLogin()
{
    const QMetaObject *cls = TAppRegistry::Instance().GetClass(TFormLogin::staticMetaObject);
    auto *form = qobject_cast<TFormLogin *>(cls ? cls->newInstance() : nullptr);
    if (!form)
        form = new TFormLogin;
    return std::make_unique<TLoginPromptForm>(form);
}

bool TWidgetSessionUi::ConfiguracaoExiste(const QString &iniPath)
{
    return TFormConfigurarServidor::ConfiguracaoExiste(iniPath);
}

void TWidgetSessionUi::MostrarErro(const QString &texto)
{
    ::MostrarErro(texto);
}

bool TWidgetSessionUi::Atualizar()
{
    auto downloader = std::make_unique<TDownloader>(m_connection.Message(), m_connection.Channel());
    try {
        downloader->SetChavePublica(TDownloader::ChaveConfigurada(m_connection.Config().ChaveAtualizacao()));
    } catch (const EValidationError &e) {
        ::MostrarErro(e.message());
        return false;
    }
    TFormAtualizacao form(std::move(downloader));
    return form.Executar();
}

TStartup::TStartup() = default;

TStartup::~TStartup()
{
    Finalizar();
}

std::optional<TModulo> TStartup::ModuloDosArgumentos(int argc, char **argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return EscolherModulo(args);
}

bool TStartup::Iniciar(QApplication &app, const TModulo &modulo)
{
    // 1. Logging first, so that every later step may log; then the single-instance marker.
    TLog::Instance().Iniciar();
    CriarMarcaInstancia();
    // 2. The settings of the client core and of the session.
    TParamManager &params = GetParamManager();
    if (!params.HasParam(QStringLiteral("EmpresaID"))) {
        RegisterCoreSettings(params);
        RegisterSessionSettings(params);
        TCoreServices::RegistrarClasses(params);
        RegistrarParametrosFinanceiro(params);
    }
    // The skin the user picks in "Temas" is kept per user on the server.
    TTemaDX::RegisterSettings(params);
    // The rights catalogue the group screens list and every right check names.
    TDireito::Registrar();
    // The company's and the user's mail settings, and the user's signature (each declared once).
    RegistrarDeclaracoes(params, TEmailSettings::declaracoes());
    // The server's parameter table, through "dspParam" over the connection of the session.
    params.SetRemoteBackendFactory(
        [] { return std::make_unique<TDataSetParams>(&TClientConnection::CurrentRemoteServer()); });
    if (m_secrets)
        params.SetSecretStore(m_secrets);
    // The settings folder is known now: the last run's fault report is offered, and faults,
    // fatal signals and hangs of this run are reported there.
    if (TFiltroExcecoesPrograma *filtro = TFiltroExcecoesPrograma::Atual())
        filtro->IniciarRelatoriosNativos();
    // 3. The login form classes; the most derived one is shown.
    TAppRegistry::Instance().Add(TFormLogin::staticMetaObject);
    TAppRegistry::Instance().Add(TFormLoginOrbenta::staticMetaObject);
    // 4. The one SQL dialect.
    TSQLUtils::Uninstall();
    TSQLUtils::Install(std::make_unique<TSQLUtilsMSSQL>());

    // 5. The module and the application's title.
    DefinirModuloAtual(modulo);
    // The title is kept as AppInfo's, not as the display name: the window system appends a
    // display name to every window's title, and the main window's would name the module twice.
    AppInfo::setTitle(modulo.titulo);
    app.setWindowIcon(IconeDoModulo(modulo));

    // 6. The connection, then the login.
    m_connection = std::make_unique<TNevraClientConnection>();
    m_core =
        std::make_unique<TCoreServices>(m_connection->Message(), [c = m_connection.get()] { return &c->Channel(); });
    m_ro = std::make_unique<TDmROConnection>(*m_connection);
    TWidgetSessionUi ui(*m_connection);
    const QString ini = m_iniPath.isEmpty() ? TClientConnectionConfig::ClientConnectionIniFileName() : m_iniPath;
    if (!TSessionInit::Login(*m_connection, ui, params, ini))
        return false;
    // The server's settings rows are the logged-in user's: loaded now, or again after a login
    // of another session in the same process.
    try {
        if (params.RemoteStore().IsOpen())
            params.Refresh();
        else
            params.OpenRemote();
    } catch (const EError &e) {
        ::MostrarErro(e.message());
        m_exitCode = 1;
        return false;
    }

    // The mail sender asks the server for the company's SMTP password, which the settings rows
    // carry only to those who may edit it.
    TNevraClientConnection *connection = m_connection.get();
    TEmailSettings::SetFonteSenhaEmpresa([connection]() -> QString {
        try {
            return connection->AdminService()->ObterSenhaSMTP();
        } catch (const EError &e) {
            TLog::Instance().LogException(QStringLiteral("ObterSenhaSMTP"), e);
            return QString();
        }
    });

    // The commercial data modules call the commercial service (contract numbers, PI, copies).
    DefinirFonteServicoComercial([connection] { return connection->ComercialService(); });
    DefinirFonteGerador(
        [connection](const QString &nome) { return connection->DataSnapService()->GetGeneratorValue(nome); });
    DefinirFonteChaveAnexos([connection](const QString &contrato) {
        return ChamarChaveAnexosContrato(connection->Message(), connection->Channel(), contrato);
    });
    DefinirCanalComercial([connection] { return TCanalComercial{&connection->Message(), &connection->Channel()}; });

    // 7. The module right, the start company and the pinger; every company switch from here on
    // registers the user with the customer-messaging service.
    // The company's person (its registration date goes to the customer-messaging service with
    // the start company) is read through the clients' module, whatever the module.
    TDmEmpresa::SetFabricaPessoa([](QObject *owner) -> TCustomDM * { return new TClienteDM(owner); });
    m_intercom = std::make_unique<TIntercomSessao>(params);
    m_auth = std::make_unique<TAutenticacao>(*this, params, modulo.numero);
    try {
        m_auth->VerificarAutorizacaoModulo();
    } catch (const EValidationError &e) {
        ::MostrarErro(e.message());
        m_exitCode = 1;
        return false;
    }

    // The data sets and edit forms ask the session's rights: a form opens read-only, and a
    // delete is refused, where the user lacks the right in the current company.
    TAutenticacao *auth = m_auth.get();
    GetAutorizacao().SetVerificador([auth](const QString &id, const QString &empresa) {
        return empresa.isEmpty() ? auth->VerificarAutorizacao(id.toInt())
                                 : auth->VerificarAutorizacaoPorEmpresa(empresa, id.toInt());
    });
    GetAutorizacao().SetFullAccess([auth] { return auth->Dados().acessoTotal; });

    // 8. Analytics, then the module's main window.
    TAnalytics &analytics = GetAnalytics();
    analytics.SetAppID(QStringLiteral("6f72626e7461636c69656e74"));
    analytics.SetChaveRegistro(QStringLiteral("\\SOFTWARE\\Orbenta\\"));
    analytics.Iniciar();
    m_mainWindow = CriarJanelaPrincipal(modulo, *m_connection);
    // The program ends with its main window, whatever other window is still about (a floating
    // note, a tool window of a screen): the last-window rule alone would keep it running.
    if (auto *dialogo = qobject_cast<QDialog *>(m_mainWindow.get()))
        QObject::connect(dialogo, &QDialog::finished, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    m_mainWindow->show();
    return true;
}

void TStartup::Finalizar()
{
    if (!m_connection)
        return;
    GetAnalytics().Parar();
    m_mainWindow.reset();
    // The features registered for this session's module go with it, and so does its company:
    // a later session of this process starts as a new program does.
    GetModuleManager().Clear();
    GetParamManager().SetCompanyID(QString());
    m_pinger.reset();
    TEmailSettings::SetFonteSenhaEmpresa({});
    GetAutorizacao().SetVerificador({});
    GetAutorizacao().SetFullAccess({});
    m_auth.reset();
    m_core.reset();
    m_intercom.reset();
    LiberarDmEmpresa();
    LiberarDmUsuario();
    LiberarDmMensagemOuvinte();
    m_connection->LogOut();
    m_ro.reset();
    m_connection.reset();
}

TDadosUsuario TStartup::CarregarDadosUsuario()
{
    // The rights come with the login's answer; the companies, with their active flag, from the
    // companies register as the server has it now.
    TDadosUsuario dados = TDadosUsuario::FromUserInfo(m_connection->LoggedUser());
    TDmEmpresa &empresas = GetDmEmpresa();
    empresas.cdsEmpresas->Close();
    empresas.cdsEmpresas->Open();
    dados.empresas.clear();
    TQueryDataSet &ds = *empresas.cdsEmpresas;
    for (ds.First(); !ds.Eof(); ds.Next())
        dados.empresas << TEmpresaSessao{ds.FieldByName(QStringLiteral("CODIGO")).AsString().trimmed(),
                                         ds.FieldByName(QStringLiteral("NOME")).AsString(),
                                         ds.FieldByName(QStringLiteral("ATIVA")).AsString() == u"1"};
    // Back on the session's company: the main window reloads the list on every change of the
    // register, and the module's readers of the current row must not land on the last company.
    empresas.PosicionarEmpresaAtual();
    return dados;
}

void TStartup::EmpresaCarregada(const QString &empresaId)
{
    TDmEmpresa &empresas = GetDmEmpresa();
    TAutenticacao *auth = m_auth.get();
    const int modulo = ModuloAtual();
    empresas.SetPodeUsar(
        [auth, modulo](const QString &id) { return auth->VerificarAutorizacaoPorEmpresa(id, modulo); });
    empresas.CarregarEmpresa(empresaId);
}

void TStartup::TrocarEmpresa(const QString &empresaId)
{
    m_connection->AdminService()->TrocarEmpresa(empresaId);
}

void TStartup::IniciarPinger()
{
    m_pinger = std::make_unique<TPingBanco>(m_connection->Message(), m_connection->Channel());
    // Ping failures that are not the connection's go to the program-wide filter.
    if (TErrorFilter *filtro = FiltroExcecoesAtual())
        m_pinger->SetErrorHandler([filtro](const std::exception &e) { filtro->TratarExcecao(e); });
}
