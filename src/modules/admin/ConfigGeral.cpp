/*
 * Registers the general settings with their defaults and runs the dialog that edits them. The
 * constructor builds the tabs, carregar fills the controls from the parameter manager, and
 * Confirmar runs its checks before its first write. The table of check boxes drives registration,
 * creation, loading and saving alike, so a new row there needs no other code. The frame of the
 * chosen playout system is swapped by sistemaAlterado when the selection changes. The units per
 * second go through a server operation instead of a plain parameter write.
 */
#include "ConfigGeral.h"

#include "AdminOperacoes.h"

#include "core/Autenticacao.h"
#include "core/EmailAddress.h"
#include "core/EmailSettings.h"
#include "core/IntercomSessao.h"
#include "core/ParamManager.h"
#include "core/RestClient.h"
#include "ui/MessageBoxes.h"
#include "ui/mail/FrameConfigEmail.h"
#include "ui/main/IntegracaoFactory.h"

#include "base/Exceptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kUnidades = QStringLiteral("UnidadesPorSegundo");

// One row describes a check box completely: the setting it edits, its caption, and the default and
// scope used when the setting is registered.
struct TCheckConfig
{
    // Converted with fromLatin1, while the caption goes through fromUtf8 and may therefore carry
    // accents.
    const char *setting;
    const char *caption;
    bool padrao;
    TParamSystemScope escopo;
    // True places the box in the group "Musical", false in "Comercial". It is consulted for the
    // rows of kChecks only; kCheckHomologacao is placed in "Financeiro" by its own call.
    bool musical;
};

// The check boxes of "Outras" in the order they are written; the spins and texts sit between
// them as the table of settings has them.
const TCheckConfig kChecks[] = {
    {"UtilizarGravacao", "Utilizar módulo gravação", true, ssCompany, false},
    {"BloquearGravacaoTempoMaior", "Bloquear gravação de materiais com tempo maior que o vendido", false, ssCompany,
     false},
    {"ProgramacaoMusicalRetroativa", "Permitir alterar programação musical no passado", false, ssCompany, true},
    {"ProgramacaoComercialSemBreaks", "Programação Sem Breaks, 24h disponíveis para comerciais", false, ssCompany,
     false},
    {"ComercialResolverChoquesAuto", "Resolver choques automaticamente ao programar inserções", false, ssCompany,
     false},
    {"ContratoValidarVrProdVencto",
     "Bloquear cadastro de contratos quando o valor dos vencimentos não for igual ao valor dos produtos", true,
     ssCompany, false},
    {"ProgramarQuandoTiverSaldo", "Bloquear programação comercial quando não houver saldo suficiente", true, ssCompany,
     false},
    {"BloquearMaterialDuplicado", "Bloquear material duplicado no sistema", true, ssGlobal, false},
    {"ClientePermitirInformarCodigo", "Permitir informar o código da pessoa durante o cadastro", false, ssGlobal,
     false},
    {"ExportacaoSemMusical", "Bloquear exportação quando não existir programação musical", true, ssCompany, true},
};

// The finance module's bank homologation slips (the account form's "Homologar"): one value for
// the whole system, as the finance module registers it; nothing else edits it.
const TCheckConfig kCheckHomologacao{"HomologacaoBancaria", "Permitir gerar os boletos de homologação bancária (Caixa)",
                                     false, ssGlobal, false};

// Leaves a name that is already registered untouched, so an earlier registration keeps its own
// default and scope, and a repeated call changes nothing.
void registrar(TParamManager &m, const QString &name, const QVariant &def, TParamSystemScope escopo)
{
    if (!m.HasParam(name))
        m.RegisterParam(name, def, escopo, psRemote, peEncryptionOff);
}

} // namespace

// Supplies names that carregar later reads from the same manager, so it belongs before the first
// opening of the dialog.
void RegistrarConfiguracoesGerais(TParamManager &m)
{
    registrar(m, QStringLiteral("PlayerID"), QString(), ssCompany);
    registrar(m, kUnidades, 1, ssCompany);
    for (const TCheckConfig &c : kChecks)
        registrar(m, QString::fromLatin1(c.setting), c.padrao, c.escopo);
    registrar(m, QString::fromLatin1(kCheckHomologacao.setting), kCheckHomologacao.padrao, kCheckHomologacao.escopo);
    registrar(m, QStringLiteral("FormatoTimeCode"), 0, ssCompany);
    registrar(m, QStringLiteral("SegundosParaPrecoMedio"), 1, ssCompany);
    registrar(m, QStringLiteral("PREFIXO_MUSICA"), QString(), ssCompany);
    registrar(m, QStringLiteral("PREFIXO_ARQUIVOS"), QString(), ssCompany);
    // The REST client and the mail settings declare their own parameters, which keeps those names
    // and defaults with their classes.
    RegistrarDeclaracoes(m, TRestClientConfigurador::declaracoes());
    RegistrarDeclaracoes(m, TEmailSettings::declaracoes());
}

// Returns a reference to the stored function, so assigning to the result replaces the question for
// all later calls in the program. The leading :: is needed because a plain Confirmar would find
// the dialog's own method here.
std::function<bool(const QString &)> &TFormConfigGeral::Pergunta()
{
    static std::function<bool(const QString &)> f = [](const QString &texto) { return ::Confirmar(texto); };
    return f;
}

TFormConfigGeral::TFormConfigGeral(QWidget *owner) : TFormBaseDialog(owner)
{
    setObjectName(QStringLiteral("TFormConfigGeral"));
    setWindowTitle(QStringLiteral("Configuração"));

    // "Integração Automação": the registered playout adapters, the chosen one's frame below.
    PageControl->setTabText(0, QStringLiteral("Integração Automação"));
    ComboSistema = new QComboBox(TabDetalhes);
    ComboSistema->setObjectName(QStringLiteral("ComboSistema"));
    PanelSistema = new QWidget(TabDetalhes);
    PanelSistema->setObjectName(QStringLiteral("PanelSistema"));
    // Starts empty and only holds the adapter's frame, which sistemaAlterado inserts through
    // PanelSistema->layout(). Without this layout that call would have nothing to add to.
    auto *painel = new QVBoxLayout(PanelSistema);
    painel->setContentsMargins(0, 0, 0, 0);
    LayoutDetalhes->addRow(QStringLiteral("&Sistema:"), ComboSistema);
    LayoutDetalhes->addRow(PanelSistema);

    auto *email = new QWidget(PageControl);
    email->setObjectName(QStringLiteral("TabEmail"));
    PageControl->addTab(email, QStringLiteral("E-mail"));
    auto *le = new QVBoxLayout(email);
    FrameEmail = new TFrameConfigEmail(email);
    le->addWidget(FrameEmail);
    // Where the crash reports go when a user chooses to send one; empty: they are only saved.
    auto *relatorio = new QGroupBox(QStringLiteral("Relatórios de erro"), email);
    auto *lr = new QFormLayout(relatorio);
    EditEmailRelatorioErro = new QLineEdit(relatorio);
    EditEmailRelatorioErro->setObjectName(QStringLiteral("EditEmailRelatorioErro"));
    lr->addRow(QStringLiteral("Enviar para:"), EditEmailRelatorioErro);
    le->addWidget(relatorio);
    le->addStretch();

    auto *outras = new QWidget(PageControl);
    outras->setObjectName(QStringLiteral("TabOutras"));
    PageControl->addTab(outras, QStringLiteral("Outras"));
    auto *layout = new QVBoxLayout(outras);
    auto *comercial = new QGroupBox(QStringLiteral("Comercial"), outras);
    auto *musical = new QGroupBox(QStringLiteral("Musical"), outras);
    auto *lc = new QFormLayout(comercial);
    auto *lm = new QFormLayout(musical);
    auto *financeiro = new QGroupBox(QStringLiteral("Financeiro"), outras);
    auto *lf = new QFormLayout(financeiro);
    // Creates the box and records it under its setting name in m_checks, the list that Check,
    // carregar and Confirmar walk through. The object name is "Check" plus the setting, for
    // example CheckUtilizarGravacao.
    const auto adicionarCheck = [this](const TCheckConfig &c, QGroupBox *grupo, QFormLayout *layoutGrupo) {
        auto *check = new QCheckBox(QString::fromUtf8(c.caption), grupo);
        check->setObjectName(QStringLiteral("Check") + QString::fromLatin1(c.setting));
        layoutGrupo->addRow(check);
        m_checks.append({QString::fromLatin1(c.setting), check});
    };
    for (const TCheckConfig &c : kChecks)
        adicionarCheck(c, c.musical ? musical : comercial, c.musical ? lm : lc);
    // Not part of kChecks, but added through the same helper so that it is loaded and saved with
    // the other boxes.
    adicionarCheck(kCheckHomologacao, financeiro, lf);
    EditUnidadesPorSegundo = new QSpinBox(comercial);
    EditUnidadesPorSegundo->setObjectName(QStringLiteral("EditUnidadesPorSegundo"));
    // The lower bound keeps zero and negative rates from being entered. setValue clamps to the
    // range too, so a stored 0 would be shown as 1.
    EditUnidadesPorSegundo->setRange(1, 1000000);
    ComboFormatoTimeCode = new QComboBox(comercial);
    ComboFormatoTimeCode->setObjectName(QStringLiteral("ComboFormatoTimeCode"));
    // The position is the stored value: 0 is non drop frame and 1 is drop frame. Reordering the
    // items would change the meaning of settings already saved.
    ComboFormatoTimeCode->addItems({QStringLiteral("Non Drop Frame"), QStringLiteral("Drop Frame")});
    EditSegundosPrecoMedio = new QSpinBox(comercial);
    EditSegundosPrecoMedio->setObjectName(QStringLiteral("EditSegundosPrecoMedio"));
    EditSegundosPrecoMedio->setRange(1, 1000000);
    EditPrefixoComercial = new QLineEdit(comercial);
    EditPrefixoComercial->setToolTip(QStringLiteral("Tags: {CLIENTE} e {DESCRICAO}"));
    EditPrefixoMusical = new QLineEdit(musical);
    lc->addRow(QStringLiteral("Unidades por segundo:"), EditUnidadesPorSegundo);
    lc->addRow(QStringLiteral("Padrão Exibição Time Code:"), ComboFormatoTimeCode);
    lc->addRow(QStringLiteral("Segundos para Preço Médio:"), EditSegundosPrecoMedio);
    lc->addRow(QStringLiteral("Prefixo Comercial:"), EditPrefixoComercial);
    lm->addRow(QStringLiteral("Prefixo Musical:"), EditPrefixoMusical);
    layout->addWidget(comercial);
    layout->addWidget(musical);
    layout->addWidget(financeiro);
    layout->addStretch();

    auto *online = new QWidget(PageControl);
    PageControl->addTab(online, QStringLiteral("On-line"));
    auto *lo = new QVBoxLayout(online);
    auto *api = new QGroupBox(QStringLiteral("Configuração da API"), online);
    auto *la = new QFormLayout(api);
    EditPalistoURL = new QLineEdit(api);
    EditPalistoToken = new QLineEdit(api);
    EditPalistoToken->setEchoMode(QLineEdit::Password);
    la->addRow(QStringLiteral("URL:"), EditPalistoURL);
    la->addRow(QStringLiteral("Access Token:"), EditPalistoToken);
    lo->addWidget(api);
    lo->addStretch();

    // Loading comes before the connection because carregar clears and refills the combo, and those
    // index changes would otherwise rebuild the adapter's frame again and again. carregar calls
    // sistemaAlterado itself once the selection stands.
    carregar();
    connect(ComboSistema, &QComboBox::currentIndexChanged, this, [this] { sistemaAlterado(); });
    resize(620, 560);
}

// Replaces the adapter's frame to match the combo. Anything typed in the old frame and not saved
// is lost, and the new frame starts from the stored parameters. m_frameSistema stays null when the
// id is unknown or the adapter has no settings page, which is why Confirmar tests it.
void TFormConfigGeral::sistemaAlterado()
{
    // Deleting the widget also takes it out of the panel's layout, and deleting null on the first
    // call does nothing. The pointer is cleared at once because the paths below may leave without
    // setting it.
    delete m_frameSistema;
    m_frameSistema = nullptr;
    // No system chosen: the default adapter is in force, and its page holds the audio and
    // export folders the whole program uses.
    const QString id = ComboSistema->currentData().toString();
    TIntegracaoManager &manager = GetIntegracaoManager();
    const TIntegracaoFactory *f = id.isEmpty() ? &manager.DefaultFactory() : manager.Localizar(id);
    if (!f)
        return;
    if (const QMetaObject *cls = f->FrameClassConfig()) {
        // newInstance needs an invokable constructor taking a QWidget pointer and gives null
        // without one; the cast gives null for a class that is not a TFrameBaseConfig. The
        // assertion covers both cases. The frame is created without a parent and gets PanelSistema
        // as its parent, and so its owner, from addWidget.
        m_frameSistema = qobject_cast<TFrameBaseConfig *>(cls->newInstance(Q_ARG(QWidget *, nullptr)));
        ORBENTA_ASSERT(m_frameSistema);
        PanelSistema->layout()->addWidget(m_frameSistema);
        m_frameSistema->LerParametros();
    }
}

// Compares the name exactly, including case, and returns null for a setting that has no box.
QCheckBox *TFormConfigGeral::Check(const QString &setting) const
{
    for (const auto &[name, check] : m_checks)
        if (name == setting)
            return check;
    return nullptr;
}

void TFormConfigGeral::carregar()
{
    TParamManager &m = GetParamManager();
    PageControl->setCurrentIndex(0);
    ComboSistema->clear();
    // Entry 0 is the blank choice, with empty text and empty id. Confirmar relies on it: a count
    // above 1 means that at least one real system is registered.
    ComboSistema->addItem(QString(), QString());
    QList<QPair<QString, QString>> sistemas;
    for (int i = 0; i < GetIntegracaoManager().FactoryCount(); ++i) {
        const TIntegracaoFactory &f = GetIntegracaoManager().GetFactory(i);
        sistemas.append({f.NomeSistema(), f.ID()});
    }
    // Sorted by display name under the user's locale, so the order of registration does not show.
    std::sort(sistemas.begin(), sistemas.end(),
              [](const auto &a, const auto &b) { return QString::localeAwareCompare(a.first, b.first) < 0; });
    for (const auto &[nome, id] : sistemas)
        ComboSistema->addItem(nome, id);
    const QString playerId = m.GetParamValue(QStringLiteral("PlayerID")).toString();
    // Starts at 1 to pass over the blank entry. Ids match regardless of case; an empty or unknown
    // PlayerID matches nothing and leaves the blank entry selected.
    for (int i = 1; i < ComboSistema->count(); ++i)
        if (!playerId.isEmpty() && ComboSistema->itemData(i).toString().compare(playerId, Qt::CaseInsensitive) == 0)
            ComboSistema->setCurrentIndex(i);
    // Needed even when the blank entry stays selected, since the default adapter's frame has to
    // appear then.
    sistemaAlterado();

    FrameEmail->LerParametros();
    EditEmailRelatorioErro->setText(m.GetParamValue(TEmailSettings::ChaveRelatorioErro).toString());
    // The test mail goes to the user configuring it.
    QString usuarioEmail, usuarioNome;
    // Without an authentication object both texts stay empty and are passed on like that.
    if (const TAutenticacao *auth = TAutenticacao::Instance()) {
        usuarioEmail = auth->Dados().email;
        usuarioNome = auth->Dados().nomeCompleto;
    }
    FrameEmail->ConfigurarEmail(QStringLiteral("Orbenta - Teste de E-mail"),
                                QStringLiteral("Esse e-mail foi enviado através do sistema Orbenta durante teste na "
                                               "configuração do servidor SMTP."),
                                usuarioEmail, usuarioNome);
    for (const auto &[name, check] : m_checks)
        check->setChecked(m.GetParamValue(name).toBool());
    EditUnidadesPorSegundo->setValue(m.GetParamValue(kUnidades).toInt());
    // The combo has the indexes 0 and 1 only: a stored 5 becomes 1 and a stored -3 becomes 0, so
    // one of the two formats is selected whatever was stored.
    ComboFormatoTimeCode->setCurrentIndex(std::clamp(m.GetParamValue(QStringLiteral("FormatoTimeCode")).toInt(), 0, 1));
    EditSegundosPrecoMedio->setValue(m.GetParamValue(QStringLiteral("SegundosParaPrecoMedio")).toInt());
    EditPrefixoMusical->setText(m.GetParamValue(QStringLiteral("PREFIXO_MUSICA")).toString());
    EditPrefixoComercial->setText(m.GetParamValue(QStringLiteral("PREFIXO_ARQUIVOS")).toString());
    EditPalistoURL->setText(m.GetParamValue(QStringLiteral("PalistoAPIURL")).toString());
    EditPalistoToken->setText(m.GetParamValue(QStringLiteral("PalistoAPIKey")).toString());
}

// The checks come first and leave by exception, so a refused value stops the method before it has
// stored anything. Keep new checks above the first SetParamValue. The exceptions raised here carry
// the control concerned.
void TFormConfigGeral::Confirmar()
{
    TFormBaseDialog::Confirmar();
    // With no playout system registered in this build there is nothing to choose from, so the
    // choice is only required once there is one.
    if (ComboSistema->count() > 1 && ComboSistema->currentData().toString().isEmpty())
        throw EValidationError(QStringLiteral("Selecione um sistema de áudio/vídeo."), ComboSistema);
    if (m_frameSistema)
        m_frameSistema->Validar();
    FrameEmail->Validar();
    const QString relatorio = EditEmailRelatorioErro->text().trimmed();
    // An empty address is allowed and is stored as such; only a filled one is checked.
    if (!relatorio.isEmpty()) {
        try {
            ValidarEmail(relatorio);
        } catch (const EValidationError &e) {
            // The edit's parent is the group box and the group box's parent is the tab page.
            // Another container between them would break this walk of two steps, and the tab would
            // not come to the front.
            PageControl->setCurrentWidget(EditEmailRelatorioErro->parentWidget()->parentWidget());
            // Raised anew because ValidarEmail receives only the text and cannot name the control.
            throw EValidationError(e.message(), EditEmailRelatorioErro);
        }
    }
    TParamManager &m = GetParamManager();
    // With the blank entry alone, PlayerID keeps its stored value, so saving in a build without
    // playout systems does not erase the company's choice.
    if (ComboSistema->count() > 1)
        m.SetParamValue(QStringLiteral("PlayerID"), ComboSistema->currentData().toString());
    if (m_frameSistema)
        m_frameSistema->GravarParametros();
    FrameEmail->GravarParametros();
    m.SetParamValue(TEmailSettings::ChaveRelatorioErro, relatorio);
    for (const auto &[name, check] : m_checks)
        m.SetParamValue(name, check->isChecked());
    m.SetParamValue(QStringLiteral("PREFIXO_MUSICA"), EditPrefixoMusical->text());
    m.SetParamValue(QStringLiteral("PREFIXO_ARQUIVOS"), EditPrefixoComercial->text());
    m.SetParamValue(QStringLiteral("SegundosParaPrecoMedio"), EditSegundosPrecoMedio->value());
    m.SetParamValue(QStringLiteral("FormatoTimeCode"), ComboFormatoTimeCode->currentIndex());
    // The address loses surrounding spaces, while the token below is stored exactly as typed.
    m.SetParamValue(QStringLiteral("PalistoAPIURL"), EditPalistoURL->text().trimmed());
    m.SetParamValue(QStringLiteral("PalistoAPIKey"), EditPalistoToken->text());
    // Last: a refusal of the conversion reaches the user after the other settings were stored.
    alterarUnidadesPorSegundo();
}

// Returns without calling the server when the rate is unchanged or a question is answered with no;
// the other settings are already stored by then. Going from 30 to 25 asks both questions, since 25
// is below 30, while going from 25 to 30 asks only the first.
void TFormConfigGeral::alterarUnidadesPorSegundo()
{
    TParamManager &m = GetParamManager();
    const int atual = m.GetParamValue(kUnidades).toInt();
    const int nova = EditUnidadesPorSegundo->value();
    if (nova == atual)
        return;
    if (!Pergunta()(QStringLiteral(
            "Confirma alteração de unidades por segundo?\nEsta alteração afetará todos materiais cadastrados.")))
        return;
    if (nova < atual
        && !Pergunta()(QStringLiteral("Esta alteração acarretará perda de precisão no tempo de todos os materiais.\n"
                                      "Continuar mesmo assim?")))
        return;
    GetAdminOperacoes().AlterarUnidadesPorSegundo(nova);
    // The new rate was set on the server and not through this manager, so its values are refreshed
    // to pick it up.
    m.Refresh();
}
