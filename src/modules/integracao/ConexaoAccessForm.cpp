/*
 * Edits an Access connection string as a file and a password. Editar runs the dialog:
 * DefinirConexao splits the string into the two edits, Confirmar composes the new one, and Conexao
 * hands it back. The caller's string changes only when the dialog ends with OK.
 */
#include "ConexaoAccessForm.h"

#include "playout/AccessBanco.h"

#include "base/Exceptions.h"

#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

TFormConexaoAccess::TFormConexaoAccess(QWidget *owner) : TFormBaseDialog(owner)
{
    setObjectName(QStringLiteral("FormConexaoAccess"));
    setWindowTitle(QStringLiteral("Conexão com banco de dados"));
    EditArquivo = new QLineEdit(TabDetalhes);
    EditArquivo->setObjectName(QStringLiteral("EditArquivo"));
    EditArquivo->setMinimumWidth(360);
    ButtonProcurar = new QPushButton(QStringLiteral("..."), TabDetalhes);
    ButtonProcurar->setObjectName(QStringLiteral("ButtonProcurar"));
    ButtonProcurar->setToolTip(QStringLiteral("Procurar o arquivo"));
    auto *arquivo = new QHBoxLayout;
    arquivo->addWidget(EditArquivo);
    arquivo->addWidget(ButtonProcurar);
    EditSenha = new QLineEdit(TabDetalhes);
    EditSenha->setObjectName(QStringLiteral("EditSenha"));
    EditSenha->setEchoMode(QLineEdit::Password);
    LayoutDetalhes->addRow(QStringLiteral("Arquivo do banco de dados (MS Access):"), arquivo);
    LayoutDetalhes->addRow(QStringLiteral("Senha do banco de dados:"), EditSenha);
    connect(ButtonProcurar, &QPushButton::clicked, this, [this] { ProcurarArquivo(); });
}

bool TFormConexaoAccess::Editar(QWidget *owner, QString &conexao)
{
    TFormConexaoAccess dialogo(owner);
    dialogo.DefinirConexao(conexao);
    if (dialogo.exec() != mrOk)
        return false;
    conexao = dialogo.Conexao();
    return true;
}

void TFormConexaoAccess::DefinirConexao(const QString &conexao)
{
    // The opening string is kept apart because Confirmar composes from it, so its other parts
    // survive. m_conexao starts equal to it, and Conexao() answers it unchanged until a
    // confirmation succeeds.
    m_original = conexao;
    m_conexao = conexao;
    EditArquivo->setText(TAccessBanco::ArquivoDaConexao(conexao));
    EditSenha->setText(TAccessBanco::SenhaDaConexao(conexao));
}

void TFormConexaoAccess::ProcurarArquivo()
{
    const QString arquivo =
        QFileDialog::getOpenFileName(this, QStringLiteral("Banco de dados"), EditArquivo->text(),
                                     QStringLiteral("Bancos de dados Access (*.mdb *.MDB);;Todos os arquivos (*)"));
    // A cancelled file dialog answers an empty string, and the path already in the edit stays.
    if (!arquivo.isEmpty())
        EditArquivo->setText(arquivo);
}

void TFormConexaoAccess::Confirmar()
{
    const QString arquivo = EditArquivo->text().trimmed();
    if (arquivo.isEmpty()) {
        EditArquivo->setFocus();
        // The throw leaves before m_conexao is assigned, so a refused confirmation keeps the
        // previous string.
        throw EValidationError(QStringLiteral("Informe o arquivo do banco de dados."));
    }
    // The password is passed as typed, blanks included, while the file was trimmed.
    m_conexao = TAccessBanco::ComporConexao(m_original, arquivo, EditSenha->text());
}
