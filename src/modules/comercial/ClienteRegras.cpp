/*
 * Plain checks and conversions on text and numbers, with no data set or window behind them.
 * TFiltroPessoa parses the typed search once in its constructor, and Aceita then tests one person
 * at a time against the stored result. In TClienteRegras the Problemas function collects messages,
 * while the Validar functions throw EValidationError. Digitos is shared by the search, the postal
 * code test and the street number test.
 */
#include "ClienteRegras.h"

#include "base/Exceptions.h"

const QString TClienteRegras::MensagemComissao = QStringLiteral("Comissão permitida: 0 - 100%");
const QString TClienteRegras::MensagemValorMeta = QStringLiteral("Valor deve ser maior que zero!");

TFiltroPessoa::TFiltroPessoa(const QString &descricao)
{
    const QString texto = descricao.trimmed();
    if (texto.isEmpty())
        return;
    m_vazio = false;
    bool inteiro = false;
    // Text beyond the 64-bit range does not convert and is searched as a name. "12 34" does not
    // convert either: it gives the pieces "12" and "34" and the digits "1234".
    const qlonglong numero = texto.toLongLong(&inteiro);
    if (inteiro) {
        m_porCodigo = true;
        m_codigo = numero;
    } else {
        // LIKE '%' + the text with every blank as '%' + '%': the non-empty pieces in order.
        m_partes = descricao.split(u' ', Qt::SkipEmptyParts);
    }
    m_digitos = TClienteRegras::Digitos(texto);
}

bool TFiltroPessoa::Contem(QStringView texto, const QStringList &partes)
{
    // Each piece is sought after the end of the one before: for "jose silva" in "Jose da Silva",
    // "jose" ends at 4 and "silva" is found at 8. "silva jose" fails on the same text, and an
    // empty list matches any text.
    qsizetype desde = 0;
    for (const QString &parte : partes) {
        const qsizetype em = texto.indexOf(parte, desde, Qt::CaseInsensitive);
        if (em < 0)
            return false;
        desde = em + parte.size();
    }
    return true;
}

bool TFiltroPessoa::Aceita(QStringView nomeFantasia, QStringView razaoSocial, std::int64_t codigo2,
                           QStringView cgcCpf) const
{
    if (m_vazio)
        return true;
    if (m_porCodigo ? codigo2 == m_codigo : (Contem(nomeFantasia, m_partes) || Contem(razaoSocial, m_partes)))
        return true;
    // The empty test matters: contains is true for an empty string, so a search without digits
    // would accept everybody.
    return !m_digitos.isEmpty() && cgcCpf.contains(m_digitos);
}

QString TClienteRegras::NormalizarEmails(const QString &texto)
{
    // Traced: "a ; b" becomes "a ,  b", then "a,  b", then "a, b", and a fourth pass that changes
    // nothing ends the loop.
    QString atual = texto;
    for (;;) {
        QString novo = atual;
        novo.replace(QStringLiteral("\r\n"), QStringLiteral(", "));
        novo.replace(QStringLiteral("  "), QStringLiteral(" "));
        novo.replace(QStringLiteral(" ,"), QStringLiteral(", "));
        novo.replace(QStringLiteral(";"), QStringLiteral(", "));
        novo.replace(QStringLiteral(",,"), QStringLiteral(", "));
        novo.replace(QStringLiteral("\n"), QStringLiteral(", "));
        novo.replace(QStringLiteral("\r"), QStringLiteral(", "));
        if (novo == atual)
            return atual;
        atual = novo;
    }
}

QString TClienteRegras::EnderecoCompleto(const QString &endereco, const QString &numero, const QString &complemento)
{
    return (endereco.trimmed() + u' ' + numero.trimmed() + u' ' + complemento.trimmed()).trimmed();
}

QString TClienteRegras::Digitos(const QString &texto)
{
    QString out;
    for (const QChar c : texto)
        if (c >= u'0' && c <= u'9')
            out += c;
    return out;
}

bool TClienteRegras::CepValido(const QString &cep)
{
    return Digitos(cep).size() == 8;
}

QStringList TClienteRegras::ProblemasEnderecoCobranca(const TEnderecoCobranca &e)
{
    QStringList linhas;
    if (e.cep.trimmed().isEmpty())
        linhas << QStringLiteral(" - CEP não preenchido");
    else if (!CepValido(e.cep))
        linhas << QStringLiteral(" - CEP \"%1\" inválido").arg(e.cep);
    // Any digit in the line counts as the number, and "S/N" in either letter case is accepted in
    // its place.
    if (e.enderecoCompleto.trimmed().isEmpty())
        linhas << QStringLiteral(" - Endereço não preenchido");
    else if (Digitos(e.enderecoCompleto).isEmpty() && !e.enderecoCompleto.toUpper().contains(QStringLiteral("S/N")))
        linhas << QStringLiteral(" - Endereço sem número \"%1\"").arg(e.enderecoCompleto);
    if (e.bairro.trimmed().isEmpty())
        linhas << QStringLiteral(" - Bairro não preenchido");
    if (e.cidade.trimmed().isEmpty())
        linhas << QStringLiteral(" - Cidade não preenchido");
    if (e.uf.trimmed().isEmpty())
        linhas << QStringLiteral(" - UF não preenchido");
    return linhas;
}

void TClienteRegras::ValidarEnderecoCobranca(const TEnderecoCobranca &e)
{
    const QStringList linhas = ProblemasEnderecoCobranca(e);
    if (linhas.isEmpty())
        return;
    // Both values go into one arg call, so a "%2" inside the company name is not replaced in turn.
    throw EValidationError(QStringLiteral("Revise os dados de cobrança do cliente \"%1\":%2")
                               .arg(e.razaoSocial, u'\n' + linhas.join(u'\n')));
}

void TClienteRegras::ValidarComissao(double comissao)
{
    if (comissao < 0 || comissao > 100)
        throw EValidationError(MensagemComissao);
}

void TClienteRegras::ValidarValorMeta(double valor)
{
    if (valor <= 0)
        throw EValidationError(MensagemValorMeta);
}

std::int64_t TClienteRegras::TempoProduto(const std::vector<TItemTempo> &itens)
{
    // An empty list gives 0; items of 3 x 30 and 1 x 15 give 105.
    std::int64_t total = 0;
    for (const TItemTempo &i : itens)
        total += i.quantidade * i.tempoFormato;
    return total;
}
