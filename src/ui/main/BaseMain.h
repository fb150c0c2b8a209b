#pragma once

// TBaseMainForm is the main window every module derives from: the work area of tabs
// (TFormTabSheet), the main menu with the features registered in TModuleManager that the user's
// rights allow, the "Ferramentas" menu (skins, password, company entries), the "Ajuda" menu, a
// tool bar, the status bar (version, user, company), the company switch, the periodic import of
// the playout system's broadcast logs and the orderly logout when the window closes.
//
//   class TFormPrincMusical : public TFormPrincModulo {   // see PrincModulos.h
//       void EmpresaTrocada() override { TFormPrincModulo::EmpresaTrocada(); ... }
//   };
//
// A feature says which right of the catalogue its menu entry needs, and in which modules it
// appears, with DefinirDireitoMenu / DefinirModulosMenu next to its registration.

#include "ui/forms/BaseForm.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class ISessaoPrincipal;
struct THelpCenterUsuario;
class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QStatusBar;
class QToolButton;
class QTabWidget;
class QTimer;
class QToolBar;
class TFormTabSheet;
class TModule;
class TSeguidorEmpresasMain;
class TVisualModule;

// The right code (of the rights catalogue) a feature's menu entry needs in the current company;
// 0, the default, needs none.
void DefinirDireitoMenu(TModule &module, int codigoDireito);
int DireitoMenu(const TModule &module);
// The module numbers whose main windows list the feature; empty, the default, lists it in all.
void DefinirModulosMenu(TModule &module, const QList<int> &modulos);
QList<int> ModulosMenu(const TModule &module);

class TBaseMainForm : public TFormBase
{
    Q_OBJECT

public:
    static constexpr int IntervaloImportacaoMs = 1'800'000;

    explicit TBaseMainForm(std::shared_ptr<ISessaoPrincipal> sessao, QWidget *owner = nullptr);
    ~TBaseMainForm() override;

    // What the program plugs in from above this library (the session dialogs live in src/app).
    using TAcaoJanela = std::function<void(QWidget *parent)>;
    static void SetAcaoTrocarSenha(TAcaoJanela acao);
    static void SetAcaoSobre(TAcaoJanela acao);
    // A form class that opens in its own way instead of a tab (the floating note window).
    static void RegistrarAbertura(const QMetaObject *formClass, std::function<void()> abrir);
    // Screens of later subsystems the base's actions open, by class name
    // ("TFormLogExportacao", "TFormPalistoParticipacaoImportador", "TFormVendasConsolidadas");
    // an action whose screen is not registered stays hidden.
    using TAbrirTela = std::function<void(TBaseMainForm &)>;
    static void RegistrarTela(const QString &nome, TAbrirTela abrir);
    static void RemoverTelas();
    static bool TelaRegistrada(const QString &nome);
    // Opens a registered screen; nothing when none is registered under that name.
    void AbrirTela(const QString &nome);

    QTabWidget *PageControl = nullptr;
    QStatusBar *StatusBar = nullptr;
    QLabel *PainelVersao = nullptr;
    QLabel *PainelUsuario = nullptr;
    QLabel *PainelEmpresa = nullptr;
    // "Sem conexão com o servidor." while requests to the server are off.
    QLabel *PainelConexao = nullptr;
    QMenuBar *MenuPrincipal = nullptr;
    QToolBar *dxBarManagerToolbar = nullptr;
    QMenu *dxBarFerramentas = nullptr;
    QMenu *dxBarAjuda = nullptr;
    QTimer *TimerImportarIrradiacao = nullptr;
    // The import log: what the broadcast-log imports refused, newest last; the status bar's
    // button "Log de importação (n)" shows it.
    QToolButton *BotaoLogImportacao = nullptr;
    const QStringList &LogImportacao() const { return m_logImportacao; }
    void AdicionarLogImportacao(const QStringList &avisos);
    void MostrarLogImportacao();

    QAction *ActionTrocarSenha = nullptr;
    QAction *ActionEsquecerSenha = nullptr;
    QAction *ActionNovidades = nullptr;
    QAction *ActionAutomacaoLog = nullptr;
    QAction *ActionLogExportacao = nullptr;
    QAction *ActionSobre = nullptr;
    QAction *ActionImportarMusicas = nullptr;
    QAction *ActionPalistoParticipacao = nullptr;
    QAction *ActionVendasConsolidadas = nullptr;
    QAction *ActionHelpCenter = nullptr;

    bool RequisicoesRemotasAtivas() const { return m_requisicoesRemotasAtivas; }
    virtual void SetRequisicoesRemotasAtivas(bool value) { m_requisicoesRemotasAtivas = value; }
    bool FechandoFormPrincipal() const { return m_fechandoFormPrincipal; }
    virtual void SetFechandoFormPrincipal(bool value) { m_fechandoFormPrincipal = value; }
    bool ImportandoComprovanteIrradiacao() const { return m_importando; }

    // Screens in tabs: every call opens a new tab.
    QWidget *AbrirForm(const QMetaObject *formClass);
    TFormTabSheet *AdicionarForm(QWidget *form);
    void AbrirModulo(TVisualModule &module);

    void SetAcaoVisivel(QAction *action, bool visivel);
    void ConfigurarAcaoPorDireito(QAction *action, int codigoDireito);
    void AtualizarNomeEmpresa();

    // The company entries of "Ferramentas", in the order the session lists them.
    QList<QAction *> AcoesEmpresas() const { return m_acoesEmpresas; }
    // Rebuilds them from the session's companies as the server has them now.
    void AtualizarMenuEmpresas();
    // The menu entry of a registered feature (null when this window does not list it).
    QAction *AcaoModulo(const QString &moduleId) const { return m_acoesModulos.value(moduleId); }
    QMenu *MenuCategoria(const QString &categoria) const;
    // The menu of a group ("&Cadastros"), made before "Ferramentas" on first use.
    // A group "Consultas/Pedidos Musicais" is the sub-menu "Pedidos Musicais" of "Consultas".
    QMenu *ObterMenuCategoria(const QString &menuCategory);

    // The company switch of a click on a company entry; raises what the program-wide handling
    // shows ("Aguarde, o aplicativo está importando logs de irradiação!", the server's refusal).
    void TrocarEmpresa(const QString &empresaId);
    // Every tab asked, in tab order; the first refusal stops the asking.
    bool PaginasPodemFechar();
    virtual void FecharPaginas();
    // Starts the broadcast-log import of the current adapter, unless one runs or the adapter
    // has none (answers whether it started). A run the user asked for (`aPedido`) ends with a
    // line in the import log, so its end is seen even when it had nothing to say.
    bool IniciarImportacaoIrradiacao(bool aPedido = false);
    // Tab rename: asks for the new caption; blanks keep the old one.
    void RenomearAba(int indice);
    // The user closing a tab: its form's close query ("Esta página não pode ser fechada agora!").
    bool FecharAba(int indice);
    void AtivarAbaHelpCenter();
    // The name the embedded help centre registers its screen under (RegistrarTela).
    static inline const QString TelaHelpCenter = QStringLiteral("TFormHelpCenterCon");
    // The user and station the help centre is opened for.
    THelpCenterUsuario UsuarioHelpCenter() const;
    ISessaoPrincipal &Sessao() const { return *m_sessao; }

protected:
    // Visibility of the actions that depend on settings and rights; re-run after every switch.
    virtual void ConfigurarAcoes();
    // The work after the current company changed, and once when the window is first shown.
    virtual void EmpresaTrocada();
    // Hides the group menus (and the tool bar) whose entries are all hidden; the end of
    // ConfigurarAcoes, again by a derived form that changed its own actions after the base's.
    void OcultarMenusVazios();
    // Which registered features this window lists: visual modules in the menu, of this module.
    virtual bool ModuloNoMenu(const TModule &module) const;

    // After the first show: the e-mail prompt when the user has no valid address, then the
    // password change when the user never changed his password.
    virtual void VerificacoesIniciais();

    void FormShow() override;
    void DoAfterShow() override;
    void FormClose(bool &liberar) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

public slots:
    void reject() override;

private:
    void criarMenus();
    void criarMenuEmpresas();
    void criarMenusModulos();
    void criarAcoes();
    void configurarAutomacaoLog();
    void marcarEmpresaAtual();
    void abrirHelpCenter();
    void aoAtivarRequisicoes(QObject *sender);
    void aoDesativarRequisicoes(QObject *sender);
    void mostrarConexao(bool ativa, bool propria);
    void avisarFormsEmpresaTrocada();
    void mostrarBotaoFecharAtivo();

    std::shared_ptr<ISessaoPrincipal> m_sessao;
    QList<QAction *> m_acoesEmpresas;
    QAction *m_separadorEmpresas = nullptr;
    std::unique_ptr<TSeguidorEmpresasMain> m_seguidorEmpresas;
    QHash<QString, QAction *> m_acoesModulos;
    QHash<QString, QMenu *> m_menusCategoria;
    QAction *m_antesFerramentas = nullptr;
    bool m_menusModulosCriados = false;
    bool m_requisicoesRemotasAtivas = true;
    bool m_fechandoFormPrincipal = false;
    bool m_importando = false;
    QStringList m_logImportacao;
    bool m_mostrado = false;
    bool m_fechado = false;
};
