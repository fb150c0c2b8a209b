/*
 * Shows the SMTP parameters in a form, writes them back and lets the user try them with a real
 * message. LerParametros and GravarParametros go through m_ler and m_gravar, which point at the
 * parameter manager until SetSettings replaces them. The frame keeps one compose dialog for its
 * whole life: ConfigurarEmail fills it beforehand, and ActionTestarExecute stores the fields and
 * then opens it.
 */
#include "FrameConfigEmail.h"

#include "EnviarEmail.h"

#include "core/ParamManager.h"
#include "ui/forms/TratamentoExcecao.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

TFrameConfigEmail::TFrameConfigEmail(QWidget *owner) : TFrameBaseConfig(owner)
{
    setObjectName(QStringLiteral("FrameConfigEmail"));
    // A key without a stored parameter reads as an invalid QVariant, which LerParametros turns
    // into an empty text, a cleared box or port 0.
    m_ler = [](const QString &key) {
        TParamManager &params = GetParamManager();
        return params.HasParam(key) ? params.GetParamValue(key) : QVariant();
    };
    m_gravar = [](const QString &key, const QVariant &value) { GetParamManager().SetParamValue(key, value); };

    auto *form = new QFormLayout(this);
    EditSMTP = new QLineEdit(this);
    cbAut = new QCheckBox(QStringLiteral("&Requer Autenticação"), this);
    EditPorta = new QSpinBox(this);
    EditPorta->setRange(1, 65535);
    EditPorta->setValue(587);
    cbSSL = new QCheckBox(QStringLiteral("Requer &conexão segura (SSL)"), this);
    EditNomeEnvio = new QLineEdit(this);
    EditRemetente = new QLineEdit(this);
    EditUsuario = new QLineEdit(this);
    EditSenha = new QLineEdit(this);
    EditSenha->setEchoMode(QLineEdit::Password);
    ButtonTestar = new QPushButton(QStringLiteral("Testar"), this);
    form->addRow(QStringLiteral("Servidor SMTP:"), EditSMTP);
    form->addRow(QString(), cbAut);
    form->addRow(QStringLiteral("Porta:"), EditPorta);
    form->addRow(QString(), cbSSL);
    form->addRow(QStringLiteral("Nome para envio:"), EditNomeEnvio);
    form->addRow(QStringLiteral("Endereço de envio:"), EditRemetente);
    form->addRow(QStringLiteral("Usuário:"), EditUsuario);
    form->addRow(QStringLiteral("Senha:"), EditSenha);
    form->addRow(QString(), ButtonTestar);
    connect(ButtonTestar, &QPushButton::clicked, this, [this] { ExecutarNaTela([this] { ActionTestarExecute(); }); });

    // Held by the unique_ptr and also a child of the frame: the member is destroyed before the
    // QWidget base, and takes itself off the parent's list, so it is deleted once.
    m_email = std::make_unique<TFormEnviarEmail>(this);
    m_email->setWindowFlag(Qt::Window);
}

// Defaulted here because the unique_ptr needs the full TFormEnviarEmail, which the header only
// forward-declares.
TFrameConfigEmail::~TFrameConfigEmail() = default;

// Changes this frame's pair alone; the compose dialog has a static SetSettings of its own.
void TFrameConfigEmail::SetSettings(TSettingsSource source, TSettingsSink sink)
{
    m_ler = std::move(source);
    m_gravar = std::move(sink);
}

void TFrameConfigEmail::LerParametros()
{
    TFrameBaseConfig::LerParametros();
    EditSMTP->setText(m_ler(QStringLiteral("SMTP_HOST")).toString());
    cbAut->setChecked(m_ler(QStringLiteral("SMTP_AUT")).toBool());
    const int porta = m_ler(QStringLiteral("SMTP_PORTA")).toInt();
    // A missing, zero or negative port becomes 587; the spin box's range limits the rest, so 70000
    // shows as 65535.
    EditPorta->setValue(porta > 0 ? porta : 587);
    cbSSL->setChecked(m_ler(QStringLiteral("SMTP_SSL")).toBool());
    EditNomeEnvio->setText(m_ler(QStringLiteral("SMTP_REMETENTE_NOME")).toString());
    EditRemetente->setText(m_ler(QStringLiteral("SMTP_REMETENTE")).toString());
    EditUsuario->setText(m_ler(QStringLiteral("SMTP_USUARIO")).toString());
    EditSenha->setText(m_ler(QStringLiteral("SMTP_SENHA")).toString());
}

void TFrameConfigEmail::GravarParametros()
{
    TFrameBaseConfig::GravarParametros();
    m_gravar(QStringLiteral("SMTP_HOST"), EditSMTP->text().trimmed());
    m_gravar(QStringLiteral("SMTP_AUT"), cbAut->isChecked());
    m_gravar(QStringLiteral("SMTP_PORTA"), EditPorta->value());
    m_gravar(QStringLiteral("SMTP_SSL"), cbSSL->isChecked());
    m_gravar(QStringLiteral("SMTP_REMETENTE_NOME"), EditNomeEnvio->text().trimmed());
    m_gravar(QStringLiteral("SMTP_REMETENTE"), EditRemetente->text().trimmed());
    m_gravar(QStringLiteral("SMTP_USUARIO"), EditUsuario->text().trimmed());
    // The one text stored untrimmed, since a space may be part of a password.
    m_gravar(QStringLiteral("SMTP_SENHA"), EditSenha->text());
}

void TFrameConfigEmail::ActionTestarExecute()
{
    GravarParametros();
    m_email->exec();
}

void TFrameConfigEmail::ConfigurarEmail(const QString &assunto, const QString &texto, const QString &remetenteEmail,
                                        const QString &remetenteNome)
{
    m_email->AdicionarDestinatario(remetenteEmail, remetenteNome, {});
    m_email->SetAssunto(assunto);
    m_email->SetTexto(texto);
}

#include "moc_FrameConfigEmail.cpp"
