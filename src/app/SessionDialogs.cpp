/*
 * Builds the two dialogs of a logged-in session, one showing facts about the connection and one
 * changing the user's password. The first works on a snapshot: its caption and value pairs are
 * gathered from the connection and the settings before the dialog is constructed, so the clocks
 * shown do not advance. The second keeps references to the connection and the settings, which must
 * outlive it. Its OK click runs the checks, the server call and then the local updates, in that
 * order, and closes the dialog only if none of them raised.
 */
#include "SessionDialogs.h"

#include "LoginForms.h"

#include "core/AppInfo.h"
#include "core/NevraClientConnection.h"
#include "core/ParamManager.h"
#include "ui/MessageBoxes.h"
#include "ui/ShellUtils.h"
#include "ui/main/IntegracaoFactory.h"
#include "ui/forms/TratamentoExcecao.h"

#include "remote/NevraLibraryProxies.h"
#include "remote/ServerMethods.h"

#include "base/DateTime.h"
#include "base/Exceptions.h"

#include <QApplication>
#include <QFormLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TFormSobre::TFormSobre(const QList<QPair<QString, QString>> &linhas, QWidget *parent) : TFormBaseDialog(parent)
{
    setObjectName(QStringLiteral("FormSobre"));
    setWindowTitle(QStringLiteral("Sobre o ") + AppInfo::title());
    auto *image = new QLabel(this);
    image->setObjectName(QStringLiteral("Image"));
    image->setPixmap(QApplication::windowIcon().pixmap(48, 48));
    auto *nome = new QLabel(AppInfo::title(), this);
    nome->setObjectName(QStringLiteral("LabelNomePrograma"));
    auto *versao = new QLabel(VersaoCliente(), this);
    versao->setObjectName(QStringLiteral("LabelVersao"));
    ListView = new QTreeWidget(this);
    ListView->setObjectName(QStringLiteral("ListView"));
    ListView->setColumnCount(2);
    ListView->setHeaderHidden(true);
    ListView->setRootIsDecorated(false);
    for (const auto &[caption, value] : linhas)
        ListView->addTopLevelItem(new QTreeWidgetItem(QStringList{caption, value}));
    // Enabling sorting sorts at once by the header's current indicator, so the next call is what
    // fixes caption order, ascending.
    ListView->setSortingEnabled(true);
    ListView->sortByColumn(0, Qt::AscendingOrder);
    ListView->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    const QString site = SiteFabricante();
    // The link target keeps its scheme while the visible text drops it; remove() edits in place,
    // hence the copy of site.
    LabelSite = new QLabel(
        QStringLiteral("<a href=\"%1\">%2</a>").arg(site, QString(site).remove(QStringLiteral("https://"))), this);
    LabelSite->setObjectName(QStringLiteral("LabelSite"));
    LabelSite->setCursor(Qt::PointingHandCursor);
    LabelSite->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    connect(LabelSite, &QLabel::linkActivated, this, [](const QString &url) { TShellUtils::Executar(url); });
    LayoutDetalhes->addRow(image, nome);
    LayoutDetalhes->addRow(versao);
    LayoutDetalhes->addRow(LabelSite);
    LayoutDetalhes->addRow(ListView);
    // One button: OK closes the box, also as the cancel key.
    ButtonCancelar->hide();
}

QList<QPair<QString, QString>> TFormSobre::LinhasDaConexao(TNevraClientConnection &connection, TParamManager &params)
{
    TROServerMethodsAdapter server(connection.DataSnapService());
    const QLocale locale;
    // A default QLocale follows QLocale::setDefault, so both clocks come out in the Brazilian
    // short format that TPrograma sets, whatever the system's locale.
    const auto texto = [&](TDateTime t) { return locale.toString(t.toDateTime(), QLocale::ShortFormat); };
    return {
        {QStringLiteral("Endereço Servidor"), connection.GetHost()},
        {QStringLiteral("Sistema de Automação"), GetIntegracaoManager().GetFactory().NomeSistema()},
        {QStringLiteral("Horário Servidor"), texto(server.GetServerDateTime())},
        {QStringLiteral("Horário Banco de Dados"), texto(server.GetDatabaseDateTime())},
        {QStringLiteral("Unidades por Segundo"), params.GetParamValue(QStringLiteral("UnidadesPorSegundo")).toString()},
    };
}

TFormTrocarSenha::TFormTrocarSenha(TNevraClientConnection &connection, TParamManager &params, QWidget *parent)
    : TFormBaseDialog(parent), m_connection(connection), m_params(params)
{
    setObjectName(QStringLiteral("FormTrocarSenha"));
    setWindowTitle(QStringLiteral("Troca de Senha"));
    const auto edit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setEchoMode(QLineEdit::Password);
        e->setMaxLength(50);
        return e;
    };
    EditAtual = edit("EditAtual");
    EditNova = edit("EditNova");
    EditConfirma = edit("EditConfirma");
    LayoutDetalhes->addRow(new QLabel(QStringLiteral("A troca de senha vale para todos os módulos"), this));
    LayoutDetalhes->addRow(QStringLiteral("Senha atual:"), EditAtual);
    LayoutDetalhes->addRow(QStringLiteral("Nova Senha:"), EditNova);
    LayoutDetalhes->addRow(QStringLiteral("Confirma Senha:"), EditConfirma);
    // OK confirms, then tells the user the change went through.
    disconnect(ButtonOK, &QPushButton::clicked, this, &TFormBaseDialog::ActionOKExecute);
    // With the base slot disconnected, a click reaches only ok(); otherwise both handlers would
    // run on the same click.
    connect(ButtonOK, &QPushButton::clicked, this, &TFormTrocarSenha::ok);
}

// Only the blank test trims: three spaces are refused, but " abc" is accepted with its space and
// does not match "abc". Two empty fields give the blank message, as that test comes first.
void TFormTrocarSenha::Validar(const QString &nova, const QString &confirma)
{
    if (nova.trimmed().isEmpty())
        throw EValidationError(QStringLiteral("Senha nova não pode ser em branco!"));
    if (nova != confirma)
        throw EValidationError(QStringLiteral("As senhas não conferem!"));
}

void TFormTrocarSenha::Confirmar()
{
    TFormBaseDialog::Confirmar();
    const QString nova = EditNova->text();
    Validar(nova, EditConfirma->text());
    QString mensagem;
    // A refusal raises here, before the connection or the remembered password is touched, so both
    // still hold the old one.
    if (!m_connection.AdminService()->TrocarSenha(EditAtual->text(), nova, mensagem))
        throw EValidationError(mensagem);
    m_connection.SetPassword(nova);
    // A remembered password follows the change, or the next start would log in with the old one.
    try {
        // An empty stored value means nothing is remembered, and it stays so. The server has
        // already changed the password by now, so an EError from the store must not escape, or
        // ok() would treat the change as failed.
        if (!m_params.GetParamValue(QStringLiteral("LembrarSenha")).toString().isEmpty())
            m_params.SetParamValue(QStringLiteral("LembrarSenha"), nova);
    } catch (const EError &) {
        // No keyring: nothing was remembered either.
    }
}

void TFormTrocarSenha::ok()
{
    // On failure the dialog stays open with its fields as typed, ready for another try.
    if (!ExecutarNaTela([this] { Confirmar(); }))
        return;
    MostrarInformacao(QStringLiteral("Senha modificada com sucesso!"));
    done(mrOk);
}
