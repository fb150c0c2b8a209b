#pragma once

// "Conexão com banco de dados": composes the connection string of an Access catalogue from its
// file and password, keeping the other parts of the string it was opened on (a SQL Server
// string can still be typed by hand in the settings field).
//
//   QString conexao = edit->text();
//   if (TFormConexaoAccess::Editar(this, conexao)) edit->setText(conexao);

#include "ui/forms/BaseDialog.h"

class QLineEdit;

class TFormConexaoAccess : public TFormBaseDialog
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormConexaoAccess(QWidget *owner = nullptr);

    // Shows the editor on `conexao`; on OK writes the result back and answers true.
    static bool Editar(QWidget *owner, QString &conexao);

    void DefinirConexao(const QString &conexao);
    QString Conexao() const { return m_conexao; }
    void ProcurarArquivo();

    QLineEdit *EditArquivo = nullptr;
    QLineEdit *EditSenha = nullptr;
    QPushButton *ButtonProcurar = nullptr;

protected:
    // An empty file is refused ("Informe o arquivo do banco de dados.").
    void Confirmar() override;

private:
    QString m_original;
    QString m_conexao;
};
