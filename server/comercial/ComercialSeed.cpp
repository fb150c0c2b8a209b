#include "ComercialSeed.h"

#include "base/Exceptions.h"

#include <QFile>

namespace ComercialSeed {

static QString comercialSeedLiteral(const QString &text)
{
    QString escaped = text;
    escaped.replace(u'\'', QStringLiteral("''"));
    return u'\'' + escaped + u'\'';
}

QString codigoDaCidade(const QString &codigoIbge)
{
    return QStringLiteral("{00000000-0000-0000-0000-00000%1}").arg(codigoIbge);
}

QStringList cidades(int porComando)
{
    QFile file(QStringLiteral(":/comercial/municipios-ibge.tsv"));
    if (!file.open(QIODevice::ReadOnly))
        throw EError(QStringLiteral("the municipalities seed is missing from the server"));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    QStringList statements;
    QStringList values;
    const auto flush = [&] {
        if (values.isEmpty())
            return;
        statements << QStringLiteral("INSERT INTO TBL_CIDADE (CODIGO, CIDADE, UF, PAIS, CODIGO_IBGE) VALUES ")
                          + values.join(QStringLiteral(", "));
        values.clear();
    };
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList f = lines[i].trimmed().split(u'\t');
        if (f.size() != 4 || f[0].size() != 7)
            throw EError(QStringLiteral("the municipalities seed has a malformed line %1").arg(i + 1));
        values << QStringLiteral("(%1, %2, %3, 'Brasil', %4)")
                      .arg(comercialSeedLiteral(codigoDaCidade(f[0])), comercialSeedLiteral(f[3]),
                           comercialSeedLiteral(f[1]), comercialSeedLiteral(f[0]));
        if (values.size() >= porComando)
            flush();
    }
    flush();
    return statements;
}

QStringList tiposCliente()
{
    // The kinds of subscriber of the telecommunication invoice files, with their codes.
    static const char *const kinds[][2] = {
        {"1", "Comercial"},
        {"2", "Industrial"},
        {"3", "Residencial/Pessoa Física"},
        {"4", "Produtor Rural"},
        {"5", "Órgão da administração pública estadual direta e suas fundações e autarquias, quando mantidas pelo poder "
              "público estadual e regidas por normas de direito público, nos termos definidos em convênio"},
        {"6", "Prestador de serviço de telecomunicação responsável pelo recolhimento do imposto incidente sobre a "
              "cessão dos meios de rede do prestador do serviço ao usuário final, nos termos definidos em convênio"},
        {"7", "Missões Diplomáticas, Repartições Consulares e Organismos Internacionais, nos termos definidos em convênio"},
        {"8", "Igrejas e Templos de qualquer natureza"},
        {"99", "Outros não especificados anteriormente"},
    };
    QStringList statements;
    for (const auto &k : kinds) {
        const QString code = QString::fromLatin1(k[0]);
        statements << QStringLiteral("INSERT INTO TIPO_CLIENTE (TIPO_CLIENTE_ID, DESCRICAO, INTEGRACAO) VALUES (%1, %2, %3)")
                          .arg(comercialSeedLiteral(QStringLiteral("{00000000-0000-0000-0001-0000000000%1}").arg(code, 2, u'0')),
                               comercialSeedLiteral(QString::fromUtf8(k[1]).left(200)), comercialSeedLiteral(code));
    }
    return statements;
}

} // namespace ComercialSeed
