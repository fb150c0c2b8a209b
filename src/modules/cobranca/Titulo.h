#pragma once

// One title of a CNAB file: the payer, the value, the dates and the slip number. The setters
// keep only the digits of the payer's postal code and inscription, and trim the numbers.
// Its namespace keeps it apart from the commercial schedule's programme slot of the same name.

#include "base/Currency.h"

#include <QDate>
#include <QString>

enum TEspecie { eDuplicata };

namespace Titulo {

class TTitulo
{
public:
    QString BairroSacado;
    int Carteira = 0;
    const QString &CEPSacado() const { return m_cep; }
    void SetCEPSacado(const QString &cep);
    QString CidadeSacado;
    int CodigoInscricao = 0;
    // "01" for a CPF (11 digits), "02" for a CNPJ (14); otherwise EDadosInvalidos.
    QString TipoInscricaoSacado() const;
    const QString &InscricaoSacado() const { return m_inscricao; }
    void SetInscricaoSacado(const QString &inscricao);
    QDate Vencimento;
    QDate DataEmissao;
    QDate DataOcorrencia;
    QString Documento;
    QString EnderecoSacado;
    TEspecie Especie = eDuplicata;
    TCurrency TaxaJurosPorDiaAtraso; // percent of the value a day
    TCurrency TaxaMultaPorAtraso; // percent of the value
    QString NomeSacado;
    const QString &Numero() const { return m_numero; }
    void SetNumero(const QString &numero) { m_numero = numero.trimmed(); }
    const QString &NumeroBanco() const { return m_numeroBanco; }
    void SetNumeroBanco(const QString &numero) { m_numeroBanco = numero.trimmed(); }
    QString UFSacado;
    TCurrency Valor;
    TCurrency ValorFinal;

private:
    QString m_cep;
    QString m_inscricao;
    QString m_numero;
    QString m_numeroBanco;
};

} // namespace Titulo
