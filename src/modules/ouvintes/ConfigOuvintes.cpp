/*
 * Builds the listeners' settings dialog and registers it, with its setting declarations, in the
 * application. The dialog's constructor ties each editor to a parameter name; the first show loads
 * the stored values, and confirming checks the prize term before saving them all. Those names must
 * be spelled as in the declaration list, since the text is the only link between an editor, its
 * default and its scope. RegistrarModulosOuvintes is the entry point: it registers the
 * declarations first, then the other listener modules, then this dialog's module.
 */
#include "ConfigOuvintes.h"

#include "OuvintesModulos.h"
#include "PedidoMusicalCon.h"

#include "core/IntercomSessao.h"
#include "core/ModuleManager.h"
#include "core/ParamManager.h"
#include "ui/main/BaseMain.h"

#include "base/Exceptions.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The box goes in at count() - 1, just before the stretch that configOuvintesAba leaves last, so
// boxes stay at the top in the order of the calls: the first lands at index 0, the second at index
// 1. The cast needs a page whose layout is a QVBoxLayout ending in that stretch.
QCheckBox *configOuvintesCheck(QWidget *aba, const char *nome, const char *caption)
{
    auto *check = new QCheckBox(QString::fromUtf8(caption), aba);
    check->setObjectName(QString::fromLatin1(nome));
    static_cast<QVBoxLayout *>(aba->layout())->insertWidget(aba->layout()->count() - 1, check);
    return check;
}

QWidget *configOuvintesAba(QTabWidget *pc, const char *nome, const QString &caption)
{
    auto *aba = new QWidget(pc);
    aba->setObjectName(QString::fromLatin1(nome));
    auto *layout = new QVBoxLayout(aba);
    layout->addStretch();
    pc->addTab(aba, caption);
    return aba;
}

} // namespace

TFormConfig::TFormConfig(QWidget *owner) : TFormBaseDialog(owner)
{
    setObjectName(QStringLiteral("TFormConfig"));
    setWindowTitle(QStringLiteral("Configuração"));
    // Three more pages are added below, so the tab bar has to be visible for the user to reach
    // them.
    PageControl->tabBar()->show();

    PageControl->setTabText(0, QStringLiteral("Prêmio"));
    EditRetiradaPremios = new QSpinBox(TabDetalhes);
    EditRetiradaPremios->setObjectName(QStringLiteral("EditRetiradaPremios"));
    // Zero can be entered here; Confirmar is what refuses it, with a message.
    EditRetiradaPremios->setRange(0, 9999);
    auto *texto = new QLabel(
        QStringLiteral("Quantos dias o ouvinte tem para retirar o prêmio antes do prêmio retornar para o estoque:"),
        TabDetalhes);
    texto->setWordWrap(true);
    texto->setBuddy(EditRetiradaPremios);
    LayoutDetalhes->addRow(texto);
    LayoutDetalhes->addRow(EditRetiradaPremios);

    QWidget *ouvinte = configOuvintesAba(PageControl, "TabOuvinte", QStringLiteral("Ouvinte"));
    CheckRGObrigatorio = configOuvintesCheck(ouvinte, "CheckRGObrigatorio", "Preenchimento obrigatório do RG");
    QWidget *participacoes = configOuvintesAba(PageControl, "TabParticipacoes", QStringLiteral("Participações"));
    CheckAtendimentoSemPedido =
        configOuvintesCheck(participacoes, "CheckAtendimentoSemPedido",
                            "Permitir registrar participações sem pedido musical ou participação em promoção");
    CheckExibirCaixaMensagem =
        configOuvintesCheck(participacoes, "CheckExibirCaixaMensagem", "Mostrar caixa de mensagem");
    QWidget *sorteio = configOuvintesAba(PageControl, "TabSorteio", QStringLiteral("Sorteio"));
    CheckSortearBloqueados =
        configOuvintesCheck(sorteio, "CheckSortearBloqueados",
                            "Permitir sorteio automático de ouvintes bloqueados se não houver ouvintes suficientes");
    CheckBloqueadosManual =
        configOuvintesCheck(sorteio, "CheckBloqueadosManual", "Permitir premiar manualmente ouvintes bloqueados");

    // Carregar and Gravar work on these pairs alone. CHECAR_IDADE_OUVINTES is declared further
    // down but has no editor in this dialog.
    TParametrosDialogo &p = m_parametros;
    p.Spin(EditRetiradaPremios, QStringLiteral("RetiradaPremios"));
    p.Check(CheckRGObrigatorio, QStringLiteral("OuvinteComCampoRGObrigatorio"));
    p.Check(CheckAtendimentoSemPedido, QStringLiteral("ATEND_PROMO_MUSICA"));
    p.Check(CheckExibirCaixaMensagem, QStringLiteral("OuvintesExibirCaixaMensagem"));
    p.Check(CheckSortearBloqueados, QStringLiteral("OuvintesSortearBloqueados"));
    p.Check(CheckBloqueadosManual, QStringLiteral("PermitirBloqueadosManual"));
    resize(520, 300);
}

// Loads the values on the first show only, so hiding and showing the dialog again keeps what the
// user has changed but not yet saved.
void TFormConfig::FormShow()
{
    TFormBaseDialog::FormShow();
    if (m_carregado)
        return;
    m_carregado = true;
    m_parametros.Carregar();
}

void TFormConfig::Confirmar()
{
    TFormBaseDialog::Confirmar();
    // Checked before Gravar, so a refused term leaves all the settings unwritten. The first page
    // is brought forward because the user may be on another tab, where the spin box named in the
    // exception would be hidden.
    if (EditRetiradaPremios->value() <= 0) {
        PageControl->setCurrentWidget(TabDetalhes);
        throw EValidationError(QStringLiteral("Prazo de retirada precisa ser maior que zero!"), EditRetiradaPremios);
    }
    m_parametros.Gravar();
}

TConfigOuvintesModule::TConfigOuvintesModule()
{
    ID = IdConfigOuvintes;
    MenuCategory = QStringLiteral("F&erramentas");
    MenuCaption = QStringLiteral("Configuração...");
    Modal = true;
    // The form is given as a meta-object, not an instance; TFormConfig's Q_INVOKABLE constructor
    // is what lets Qt create it from there.
    FormClass = &TFormConfig::staticMetaObject;
}

const QList<TSettingDeclaration> &DeclaracoesConfigOuvintes()
{
    using S = TSettingScope;
    // Every entry is stored remotely and belongs to the company unless a scope is passed; only the
    // required RG setting is per installation.
    const auto c = [](const char *nome, const QVariant &padrao, S escopo = S::Company) {
        return TSettingDeclaration{QString::fromLatin1(nome), padrao, TSettingStorage::Remote, escopo, false};
    };
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const QList<TSettingDeclaration> lista = {c("RetiradaPremios", 7),
                                                     c("CHECAR_IDADE_OUVINTES", 5),
                                                     c("OuvinteComCampoRGObrigatorio", false, S::Installation),
                                                     c("ATEND_PROMO_MUSICA", QStringLiteral("1")),
                                                     c("OuvintesExibirCaixaMensagem", false),
                                                     c("OuvintesSortearBloqueados", false),
                                                     c("PermitirBloqueadosManual", false)};
    return lista;
}

void RegistrarModulosOuvintes()
{
    RegistrarDeclaracoes(GetParamManager(), DeclaracoesConfigOuvintes());
    RegistrarCadastrosOuvintes();
    RegistrarConsultasPedidoMusical();
    TModuleManager &m = GetModuleManager();
    // Keeps a repeated call from adding a second module under the same ID. Only this module is
    // guarded here; the registrations above run on each call.
    if (m.FindModule(IdConfigOuvintes))
        return;
    auto *modulo = new TConfigOuvintesModule;
    // Menu position and access right are filled in before the manager receives the module.
    DefinirModulosMenu(*modulo, {3});
    DefinirDireitoMenu(*modulo, DireitoConfigOuvintes);
    m.RegisterModule(modulo);
}
