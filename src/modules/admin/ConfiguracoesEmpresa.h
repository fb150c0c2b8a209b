#pragma once

// The company-scope settings of one chosen company, read and written as rows of the server's
// settings table ("dspParam"): the company form edits the invoice settings of the company it
// shows, which need not be the session's company. Values are the parameter manager's fixed
// texts ("True", "0.65", "1").
//
//   TConfiguracoesEmpresa cfg(empresaId, {"NFSC", "NFCOM"});
//   cfg.Abrir();
//   cfg.Gravar("NFCOM", true);
//   cfg.Aplicar();

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class TQueryDataSet;

class TConfiguracoesEmpresa
{
public:
    TConfiguracoesEmpresa(QString empresaId, QStringList nomes);
    ~TConfiguracoesEmpresa();

    void Abrir();
    QString Ler(const QString &nome, const QString &padrao = {}) const;
    bool LerBool(const QString &nome, bool padrao = false) const;
    double LerDouble(const QString &nome, double padrao = 0) const;
    // A secret value is enciphered by the server and never read back into the form.
    void Gravar(const QString &nome, const QVariant &valor, bool secreto = false);
    // Sends the changed rows in one call; EValidationError with the server's message.
    void Aplicar();

    static QString Texto(const QVariant &valor);

private:
    QString m_empresa;
    QStringList m_nomes;
    std::unique_ptr<TQueryDataSet> m_rows;
};
