#pragma once

// The rules of the persons register that need no window and no server: the e-mail list as it
// is stored, the typed search of the person lookups (a matcher compiled once per text), the
// full address line, the billing-address check, the postal code's digits, the commission and
// target bounds and a product's time.
//
//   TClienteRegras::NormalizarEmails("a@x.com; b@y.com\nc@z.com");   // "a@x.com, b@y.com, c@z.com"
//   const TFiltroPessoa filtro("jose silva");
//   filtro.Aceita(u"Jose da Silva", u"", 0, u"");                     // true

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// The search a user types into a person lookup: a whole number is a code (CODIGO2); other
// text matches the trade or the company name with every blank as "any text" (letter case
// ignored, accents not); any digits also match inside the tax id. An empty text accepts all.
class TFiltroPessoa
{
public:
    explicit TFiltroPessoa(const QString &descricao = {});

    bool Vazio() const { return m_vazio; }
    bool Aceita(QStringView nomeFantasia, QStringView razaoSocial, std::int64_t codigo2, QStringView cgcCpf) const;

    // The pieces of the name pattern, in order ("jose silva" -> {"jose", "silva"}).
    const QStringList &Partes() const { return m_partes; }
    bool PorCodigo() const { return m_porCodigo; }
    std::int64_t Codigo() const { return m_codigo; }
    const QString &Digitos() const { return m_digitos; }

    // A LIKE pattern "%a%b%" against a text, letter case ignored: the pieces in order.
    static bool Contem(QStringView texto, const QStringList &partes);

private:
    bool m_vazio = true;
    bool m_porCodigo = false;
    std::int64_t m_codigo = 0;
    QStringList m_partes;
    QString m_digitos;
};

// What the billing-address check reads.
struct TEnderecoCobranca
{
    QString razaoSocial;
    QString cep;
    QString enderecoCompleto;
    QString bairro;
    QString cidade;
    QString uf;
};

class TClienteRegras
{
public:
    TClienteRegras() = delete;

    // The typed list as stored: double blanks, " ,", ";", ",," and line breaks become one
    // ", " (or one blank), repeated until nothing changes.
    static QString NormalizarEmails(const QString &texto);
    // Street, number and complement, each trimmed, joined by blanks, trimmed again.
    static QString EnderecoCompleto(const QString &endereco, const QString &numero, const QString &complemento);
    static QString Digitos(const QString &texto);
    // Eight digits, whatever the mask.
    static bool CepValido(const QString &cep);
    // The problems of a billing address, one line each in the checking order; empty when fine.
    static QStringList ProblemasEnderecoCobranca(const TEnderecoCobranca &e);
    // Raises EValidationError "Revise os dados de cobrança do cliente ..." listing them.
    static void ValidarEnderecoCobranca(const TEnderecoCobranca &e);

    static const QString MensagemComissao; // "Comissão permitida: 0 - 100%"
    static const QString MensagemValorMeta; // "Valor deve ser maior que zero!"
    static void ValidarComissao(double comissao);
    static void ValidarValorMeta(double valor);
    // The years the target form offers: from last year to ten years ahead.
    static std::pair<int, int> AnosMeta(int anoAtual) { return {anoAtual - 1, anoAtual + 10}; }

    // A product's time: the sum of quantity x the format's time (frames).
    struct TItemTempo
    {
        std::int64_t quantidade = 0;
        std::int64_t tempoFormato = 0;
    };
    static std::int64_t TempoProduto(const std::vector<TItemTempo> &itens);
};
