/*
 * Builds the user's edit form in code and ties its edits to the fields of the data module's
 * record. The constructor makes the widgets, SetDataModule binds them, Validar checks the two
 * password edits before the save, and AposGravar sends a typed password on its own afterwards. The
 * password edits are left out of the bindings, so their text never enters the data set.
 */
#include "UsuarioMan.h"

#include "AdminOperacoes.h"

#include "core/ModuleManager.h"
#include "ui/controles/LookupFrameV2.h"
#include "ui/forms/DataBinding.h"

#include "base/Exceptions.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QTabWidget>

namespace {

QLineEdit *novoEdit(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMinimumWidth(280);
    return edit;
}

} // namespace

TFormUsuarioMan::TFormUsuarioMan(QWidget *owner, bool destruirAoFechar) : TFormBaseEditDx(owner, destruirAoFechar)
{
    setObjectName(QStringLiteral("TFormUsuarioMan"));
    setWindowTitle(QStringLiteral("Manutenção de Usuário"));
    EditNomeCompleto = novoEdit(cxTabSheetDetalhes, "EditNomeCompleto");
    EditEmail = novoEdit(cxTabSheetDetalhes, "EditEmail");
    EditFuncao = novoEdit(cxTabSheetDetalhes, "EditFuncao");
    EditCelular = novoEdit(cxTabSheetDetalhes, "EditCelular");
    LayoutDetalhes->addRow(QStringLiteral("Nome:"), EditNomeCompleto);
    LayoutDetalhes->addRow(QStringLiteral("E-mail:"), EditEmail);
    LayoutDetalhes->addRow(QStringLiteral("Função:"), EditFuncao);
    LayoutDetalhes->addRow(QStringLiteral("Celular:"), EditCelular);
    FrameVendedor = new TFrameLookupV2(cxTabSheetDetalhes);
    FrameVendedor->setObjectName(QStringLiteral("FrameVendedor"));
    LayoutDetalhes->addRow(QStringLiteral("Vendedor:"), FrameVendedor);

    GroupLogin = new QGroupBox(QStringLiteral("Login"), cxTabSheetDetalhes);
    GroupLogin->setObjectName(QStringLiteral("GroupLogin"));
    auto *login = new QFormLayout(GroupLogin);
    CheckAtivo = new QCheckBox(QStringLiteral("Ativo"), GroupLogin);
    CheckAtivo->setObjectName(QStringLiteral("CheckAtivo"));
    EditUsuario = novoEdit(GroupLogin, "EditUsuario");
    EditSenha = novoEdit(GroupLogin, "EditSenha");
    EditConfirmarSenha = novoEdit(GroupLogin, "EditConfirmarSenha");
    // With no binding to show a stored value, the placeholder is what tells the user that an empty
    // edit keeps the present password.
    for (QLineEdit *senha : {EditSenha, EditConfirmarSenha}) {
        senha->setEchoMode(QLineEdit::Password);
        senha->setPlaceholderText(QStringLiteral("(sem alteração)"));
    }
    login->addRow(CheckAtivo);
    login->addRow(QStringLiteral("Usuário:"), EditUsuario);
    login->addRow(QStringLiteral("Senha:"), EditSenha);
    login->addRow(QStringLiteral("Confirmar Senha:"), EditConfirmarSenha);
    LayoutDetalhes->addRow(GroupLogin);
    // The signal clicked comes only from the user's own action, not from setChecked, so a value
    // loaded by the binding does not reach AtualizarLogin this way; FormShow covers that case.
    connect(CheckAtivo, &QCheckBox::clicked, this, &TFormUsuarioMan::AtualizarLogin);

    TabSagax = new QWidget(PageControl);
    TabSagax->setObjectName(QStringLiteral("TabSagax"));
    const int sagax = PageControl->addTab(TabSagax, QStringLiteral("Sagax"));
    PageControl->setTabVisible(sagax, false);
    resize(460, 420);
}

// The base runs first because the bindings below need DataSource and DataSet() for this data
// module.
void TFormUsuarioMan::SetDataModule(TCustomDM *value)
{
    TFormBaseEditDx::SetDataModule(value);
    new TEditBinding(EditNomeCompleto, DataSource, QStringLiteral("NOMECOMPLETO"));
    new TEditBinding(EditEmail, DataSource, QStringLiteral("EMAIL"));
    new TEditBinding(EditFuncao, DataSource, QStringLiteral("FUNCAO"));
    new TEditBinding(EditCelular, DataSource, QStringLiteral("CELULAR"));
    // The contacts feature of the commercial registers ("Contatos").
    if (TModule *contatos = GetModuleManager().FindModule(QStringLiteral("{1D6146A9-6915-4665-BBF3-78D1CAC7162C}"))) {
        FrameVendedor->SetEntityModuleClass(*contatos->metaObject());
        FrameVendedor->SetDataBinding(&DataSet()->FieldByName(QStringLiteral("CONTATO")));
    } else {
        // Without the contacts feature the lookup has no class to search and gets no binding, so
        // this form leaves CONTATO as it is.
        FrameVendedor->setEnabled(false);
    }
    new TCheckBinding(CheckAtivo, DataSource, QStringLiteral("ATIVO"));
    new TEditBinding(EditUsuario, DataSource, QStringLiteral("NOME"));
}

void TFormUsuarioMan::FormShow()
{
    TFormBaseEditDx::FormShow();
    AtualizarLogin();
}

// Only the enabled state changes; text already in the three edits stays there.
void TFormUsuarioMan::AtualizarLogin()
{
    const bool ativo = CheckAtivo->isChecked();
    for (QWidget *w : {static_cast<QWidget *>(EditUsuario), static_cast<QWidget *>(EditSenha),
                       static_cast<QWidget *>(EditConfirmarSenha)})
        w->setEnabled(ativo);
}

// The comparison is exact and case-sensitive. Two empty edits pass, which is the unchanged case; a
// password typed in just one of them fails, whichever it is.
void TFormUsuarioMan::Validar()
{
    TFormBaseEditDx::Validar();
    if (EditSenha->text() != EditConfirmarSenha->text())
        throw EValidationError(QStringLiteral("As senhas não conferem! Digite novamente!"), EditSenha);
}

void TFormUsuarioMan::AposGravar()
{
    TFormBaseEditDx::AposGravar();
    const QString senha = EditSenha->text();
    if (senha.isEmpty())
        return;
    // CODIGO is read after the save and trimmed, so a padded "12  " is sent as "12".
    GetAdminOperacoes().DefinirSenhaUsuario(DataSet()->FieldByName(QStringLiteral("CODIGO")).AsString().trimmed(),
                                            senha);
    // Both edits are cleared together, or the next Validar would find them different. Clearing
    // also keeps a second save from setting the password again. If the operation throws, these
    // lines are skipped and the typed text remains for another try.
    EditSenha->clear();
    EditConfirmarSenha->clear();
}
