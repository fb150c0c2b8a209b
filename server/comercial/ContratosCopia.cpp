// The copy of a contract into a company: the contract with a new number of that company, its
// products and attachments, its titles with their rules and the links to the materials that
// are available there. Programming is not copied (programs belong to one company), nor are the
// instalments (a copy is a new sale, billed anew).

#include "ContratosServidor.h"

#include "server/Database.h"

#include "base/Guid.h"

#include <QDateTime>
#include <QSqlRecord>
#include <QHash>

#include <functional>

namespace {

QStringList contratosCopiaColunas(TDatabase &db, const QString &tabela)
{
    // The columns as the table has them now, so a column added later is copied too.
    TSqlQuery q(db, QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(tabela));
    QStringList out;
    const QSqlRecord r = q.query().record();
    for (int i = 0; i < r.count(); ++i)
        out.append(r.fieldName(i).toUpper());
    return out;
}

// Copies the rows `where` selects, with the given columns replaced by values.
void contratosCopiarLinhas(TDatabase &db, const QString &tabela, const QString &chave, const QString &where,
                           const QVariantList &whereValues, const QHash<QString, QVariant> &fixos,
                           const std::function<void(QHash<QString, QVariant> &)> &ajustar = {})
{
    const QStringList colunas = contratosCopiaColunas(db, tabela);
    TSqlQuery q(db, QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(colunas.join(QStringLiteral(", ")), tabela, where),
                whereValues);
    std::vector<QHash<QString, QVariant>> linhas;
    while (q.next()) {
        QHash<QString, QVariant> linha;
        for (int i = 0; i < colunas.size(); ++i)
            linha.insert(colunas[i], q.value(i));
        linhas.push_back(std::move(linha));
    }
    const QString marcadores = QStringList(colunas.size(), QStringLiteral("?")).join(QStringLiteral(", "));
    const QString insert =
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(tabela, colunas.join(QStringLiteral(", ")), marcadores);
    for (QHash<QString, QVariant> &linha : linhas) {
        linha.insert(chave, Guid::create());
        for (auto it = fixos.begin(); it != fixos.end(); ++it)
            linha.insert(it.key(), it.value());
        if (ajustar)
            ajustar(linha);
        QVariantList valores;
        for (const QString &c : colunas)
            valores.append(linha.value(c));
        TSqlQuery::exec(db, insert, valores);
    }
}

} // namespace

namespace ContratosServidor {

QString CopiarContrato(TDatabase &db, const QString &origemId, const QString &destinoEmpresaId)
{
    const QString novo = Guid::create();
    const QString numero = ProximoNumeroContrato(db, destinoEmpresaId);
    const QDateTime agora = QDateTime::currentDateTime();
    contratosCopiarLinhas(db, QStringLiteral("CONTRATOS"), QStringLiteral("ID"), QStringLiteral("ID = ?"), {origemId},
                          {{QStringLiteral("EMPRESA"), destinoEmpresaId},
                           {QStringLiteral("NUMERO"), numero},
                           {QStringLiteral("CONTRATO_COPIA_ORIGEM_ID"), origemId},
                           {QStringLiteral("CADASTRADO_EM"), agora},
                           {QStringLiteral("ATUALIZADO_EM"), agora}},
                          [&](QHash<QString, QVariant> &l) { l.insert(QStringLiteral("ID"), novo); });
    contratosCopiarLinhas(db, QStringLiteral("CONTRATOS_PRODUTOS"), QStringLiteral("CONTRATOS_PRODUTOS_ID"),
                          QStringLiteral("CONTRATO_ID = ?"), {origemId}, {{QStringLiteral("CONTRATO_ID"), novo}});
    contratosCopiarLinhas(db, QStringLiteral("CONTRATOS_ANEXOS"), QStringLiteral("CONTRATO_ANEXO_ID"),
                          QStringLiteral("CONTRATO_ID = ?"), {origemId}, {{QStringLiteral("CONTRATO_ID"), novo}});

    // Titles get new keys; an association points to the copy of its title.
    QHash<QString, QString> titulos;
    {
        TSqlQuery q(db, QStringLiteral("SELECT CODIGO FROM TITULO WHERE CONTRATO = ?"), {origemId});
        while (q.next())
            titulos.insert(q.value(0).toString().trimmed(), Guid::create());
    }
    // One title at a time, so each copy gets the key its materials and association need.
    for (auto it = titulos.begin(); it != titulos.end(); ++it) {
        const QString destinoTitulo = it.value();
        contratosCopiarLinhas(db, QStringLiteral("TITULO"), QStringLiteral("CODIGO"), QStringLiteral("CODIGO = ?"),
                              {it.key()},
                              {{QStringLiteral("CONTRATO"), novo},
                               {QStringLiteral("EMPRESA"), destinoEmpresaId},
                               {QStringLiteral("PROGRAMADO"), QStringLiteral("0")},
                               {QStringLiteral("TITULO_ASSOCIADO"), QVariant()},
                               {QStringLiteral("ATUALIZADO_EM"), agora}},
                              [&](QHash<QString, QVariant> &l) { l.insert(QStringLiteral("CODIGO"), destinoTitulo); });
        contratosCopiarLinhas(
            db, QStringLiteral("TITULO_MATERIAL"), QStringLiteral("TITULO_MATERIAL_ID"),
            QStringLiteral("TITULO_ID = ? AND MATERIAL_ID IN (SELECT MATERIAL_ID FROM MATERIAL_EMPRESA"
                           " WHERE EMPRESA_ID = ? AND DISPONIVEL = '1')"),
            {it.key(), destinoEmpresaId}, {{QStringLiteral("TITULO_ID"), destinoTitulo}});
    }
    for (auto it = titulos.begin(); it != titulos.end(); ++it) {
        const QVariant associado =
            TSqlQuery::scalar(db, QStringLiteral("SELECT TITULO_ASSOCIADO FROM TITULO WHERE CODIGO = ?"), {it.key()});
        const QString a = associado.toString().trimmed();
        if (!a.isEmpty() && titulos.contains(a))
            TSqlQuery::exec(db, QStringLiteral("UPDATE TITULO SET TITULO_ASSOCIADO = ? WHERE CODIGO = ?"),
                            {titulos.value(a), it.value()});
    }
    return novo;
}

} // namespace ContratosServidor
