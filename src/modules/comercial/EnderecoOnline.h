#pragma once

// The address of a Brazilian postal code (CEP), asked of a public web service that answers
// "<host>/ws/<8 digits>/xml/" with an "xmlcep" document. The host is the installation setting
// "CEPServicoURL". The answer is read with no DTD and no entity of its own allowed, within a
// time limit and a size bound; any failure is logged and raised as the user's message, and the
// caller's record stays as it was.
//
//   TEndereco e;
//   TEnderecoOnline::Buscar("01310-100", e);   // e.Logradouro, e.Bairro, e.Cidade, e.UF

#include "core/SettingDeclaration.h"

#include <QByteArray>
#include <QString>

#include <functional>

struct TEndereco
{
    QString Logradouro;
    QString Bairro;
    QString Cidade;
    QString UF;
};

class TEnderecoOnline
{
public:
    TEnderecoOnline() = delete;

    static const QString ChaveURL; // "CEPServicoURL"
    static QList<TSettingDeclaration> declaracoes();
    static constexpr qint64 TamanhoMaximo = 64 * 1024;
    static constexpr int TempoLimiteMs = 15000;

    // "CEP inválido: "x"" for a text without exactly eight digits; the service's message
    // otherwise (see the header).
    static void Buscar(const QString &cep, TEndereco &endereco);

    // Reads an "xmlcep" answer; raises EValidationError naming what is wrong.
    static TEndereco LerResposta(const QByteArray &xml);

    // Where the host comes from (the setting by default) and how the page is fetched (HTTP
    // with the limits above by default); tests replace them.
    using TFonteURL = std::function<QString()>;
    using TBuscaPagina = std::function<QByteArray(const QString &url)>;
    static void SetFonteURL(TFonteURL fonte);
    static void SetBuscaPagina(TBuscaPagina busca);
};
