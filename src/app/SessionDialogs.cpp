#include "SessionDialogs.h"

#include "core/NevraClientConnection.h"
#include "core/ParamManager.h"
#include "ui/MessageBoxes.h"

#include "remote/NevraLibraryProxies.h"
#include "remote/ServerMethods.h"

#include "base/DateTime.h"
#include "base/Exceptions.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TFormSobre::TFormSobre(const QList<QPair<QString, QString>> &linhas, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FormSobre"));
    setWindowTitle(QStringLiteral("Sobre o ") + QApplication::applicationDisplayName());
    auto *nome = new QLabel(QApplication::applicationDisplayName(), this);
    auto *versao = new QLabel(VersaoCliente(), this);
    ListView = new QTreeWidget(this);
    ListView->setColumnCount(2);
    ListView->setHeaderHidden(true);
    ListView->setRootIsDecorated(false);
    for (const auto &[caption, value] : linhas)
        ListView->addTopLevelItem(new QTreeWidgetItem(QStringList{caption, value}));
    ListView->setSortingEnabled(true);
    ListView->sortByColumn(0, Qt::AscendingOrder);
    ListView->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(nome);
    layout->addWidget(versao);
    layout->addWidget(ListView);
    layout->addWidget(ok, 0, Qt::AlignRight);
}

QList<QPair<QString, QString>> TFormSobre::LinhasDaConexao(TNevraClientConnection &connection, TParamManager &params)
{
    TROServerMethodsAdapter server(connection.DataSnapService());
    const QLocale locale;
    const auto texto = [&](TDateTime t) { return locale.toString(t.toDateTime(), QLocale::ShortFormat); };
    return {
        {QStringLiteral("Endereço Servidor"), connection.GetHost()},
        // No playout system is integrated in this build.
        {QStringLiteral("Sistema de Automação"), QStringLiteral("Nenhum")},
        {QStringLiteral("Horário Servidor"), texto(server.GetServerDateTime())},
        {QStringLiteral("Horário Banco de Dados"), texto(server.GetDatabaseDateTime())},
        {QStringLiteral("Unidades por Segundo"), params.GetParamValue(QStringLiteral("UnidadesPorSegundo")).toString()},
    };
}

TFormTrocarSenha::TFormTrocarSenha(TNevraClientConnection &connection, TParamManager &params, QWidget *parent)
    : QDialog(parent)
    , m_connection(connection)
    , m_params(params)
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
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Senha atual:"), EditAtual);
    form->addRow(QStringLiteral("Nova Senha:"), EditNova);
    form->addRow(QStringLiteral("Confirma Senha:"), EditConfirma);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &TFormTrocarSenha::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("A troca de senha vale para todos os módulos"), this));
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void TFormTrocarSenha::Validar(const QString &nova, const QString &confirma)
{
    if (nova.trimmed().isEmpty())
        throw EValidationError(QStringLiteral("Senha nova não pode ser em branco!"));
    if (nova != confirma)
        throw EValidationError(QStringLiteral("As senhas não conferem!"));
}

void TFormTrocarSenha::Confirmar()
{
    const QString nova = EditNova->text();
    Validar(nova, EditConfirma->text());
    QString mensagem;
    if (!m_connection.AdminService()->TrocarSenha(EditAtual->text(), nova, mensagem))
        throw EValidationError(mensagem);
    m_connection.SetPassword(nova);
    // A remembered password follows the change, or the next start would log in with the old one.
    try {
        if (!m_params.GetParamValue(QStringLiteral("LembrarSenha")).toString().isEmpty())
            m_params.SetParamValue(QStringLiteral("LembrarSenha"), nova);
    } catch (const EError &) {
        // No keyring: nothing was remembered either.
    }
}

void TFormTrocarSenha::accept()
{
    try {
        Confirmar();
    } catch (const EError &e) {
        MostrarErro(e.message());
        return;
    }
    MostrarInformacao(QStringLiteral("Senha modificada com sucesso!"));
    QDialog::accept();
}
