// The tables of the day's music schedule beyond the catalogue's: the items of the music
// models (hour templates), the work lists with the executions each song is wanted per day,
// and the record of the days created from a model or deleted.

#include "ProgMusicalArea.h"

#include "server/Migrations.h"

namespace {

// The statements that leave one header per hour (the first in position order) at position 0
// and the other rows of each hour at 1..n in their stored order, over `tabela` grouped by
// `grupo` ("EMPRESA, DATA"). The new positions are worked out in a table of their own first:
// an UPDATE that counted its own rows would see the ones it already moved.
QStringList progMusicalRepararPosicoes(const QString &tabela, const QStringList &grupo)
{
    QStringList mesmo;
    for (const QString &c : grupo + QStringList{QStringLiteral("HORA")})
        mesmo << QStringLiteral("Q.%1 = P.%1").arg(c);
    const QString mesmaHora = mesmo.join(QStringLiteral(" AND "));
    const QString reparo = QStringLiteral("ORB_REPARO_POSICOES");
    return {
        QStringLiteral("CREATE TABLE %1 AS SELECT P.ID AS ID FROM %2 P WHERE P.CODIGO = 'H' AND EXISTS (SELECT 1 FROM "
                       "%2 Q WHERE %3"
                       " AND Q.CODIGO = 'H' AND (Q.POSICAO < P.POSICAO OR (Q.POSICAO = P.POSICAO AND Q.ID < P.ID)))")
            .arg(reparo, tabela, mesmaHora),
        QStringLiteral("DELETE FROM %1 WHERE ID IN (SELECT ID FROM %2)").arg(tabela, reparo),
        QStringLiteral("DROP TABLE %1").arg(reparo),
        QStringLiteral("UPDATE %1 SET POSICAO = 0 WHERE CODIGO = 'H' AND POSICAO <> 0").arg(tabela),
        QStringLiteral(
            "CREATE TABLE %1 AS SELECT P.ID AS ID, (SELECT COUNT(*) FROM %2 Q WHERE %3 AND Q.CODIGO <> 'H'"
            " AND (Q.POSICAO < P.POSICAO OR (Q.POSICAO = P.POSICAO AND Q.ID <= P.ID))) AS NOVA, P.POSICAO AS ANTIGA"
            " FROM %2 P WHERE P.CODIGO <> 'H'")
            .arg(reparo, tabela, mesmaHora),
        QStringLiteral("DELETE FROM %1 WHERE NOVA = ANTIGA").arg(reparo),
        QStringLiteral(
            "UPDATE %1 SET POSICAO = (SELECT R.NOVA FROM %2 R WHERE R.ID = %1.ID) WHERE ID IN (SELECT ID FROM %2)")
            .arg(tabela, reparo),
        QStringLiteral("DROP TABLE %1").arg(reparo),
    };
}

// A day or a model whose positions repeat is refused from now on; the stored ones are repaired
// first (a move up used to leave two rows on one place).
TMigration progMusicalPosicoesUnicas()
{
    QStringList sql = progMusicalRepararPosicoes(QStringLiteral("PROGRAMACAO_MUSICAL"),
                                                 {QStringLiteral("EMPRESA"), QStringLiteral("DATA")});
    sql << QStringLiteral("DROP INDEX IDX_PROGRAMACAO_MUSICAL_DIA")
        << QStringLiteral("CREATE UNIQUE INDEX UQ_PROGRAMACAO_MUSICAL_POSICAO ON PROGRAMACAO_MUSICAL (EMPRESA, DATA, "
                          "HORA, POSICAO)");
    sql << progMusicalRepararPosicoes(QStringLiteral("ITENS_MODELO"), {QStringLiteral("CODIGOMODELO")});
    sql << QStringLiteral("DROP INDEX IDX_ITENS_MODELO_MODELO")
        << QStringLiteral("CREATE UNIQUE INDEX UQ_ITENS_MODELO_POSICAO ON ITENS_MODELO (CODIGOMODELO, HORA, POSICAO)");
    return {150, QStringLiteral("music: a day's and a model's positions unique, repaired first"), sql};
}

// The songs' nearest executions around a day look as far as the company's longest own
// interval: its maximum is read from an index instead of every song of the catalogue.
TMigration progMusicalIntervaloIndice()
{
    return {151,
            QStringLiteral("music: index of the songs' own intervals"),
            {QStringLiteral("CREATE INDEX IDX_MUSICAS_INTERVALO ON MUSICAS (EMPRESA_ID, INTERVALO)")}};
}

} // namespace

std::vector<TMigration> progMusicalMigrations()
{
    TMigration modelos{
        62,
        QStringLiteral("music: model items, work lists, schedule creation and deletion requests"),
        {
            // The items of a model (MODELOS holds the models themselves): the same item codes
            // and positions as the day's rows, header "H" at position 0 of each hour. ITEM_ID
            // names a program item of the commercial area, whose tables this area does not own.
            QStringLiteral("CREATE TABLE ITENS_MODELO ("
                           " ID CHAR(38) NOT NULL PRIMARY KEY,"
                           " CODIGOMODELO CHAR(38) NOT NULL REFERENCES MODELOS (CODIGO) ON DELETE CASCADE,"
                           " HORA SMALLINT NOT NULL,"
                           " POSICAO SMALLINT NOT NULL,"
                           " CODIGO CHAR(1) NOT NULL,"
                           " DESCRICAO VARCHAR(50),"
                           " MUSICA_ID CHAR(38) REFERENCES MUSICAS (CODIGO) ON DELETE SET NULL,"
                           " ITEM_ID CHAR(38),"
                           " PERFIL_ID CHAR(38) REFERENCES PERFIS_MUSICAIS (CODIGO) ON DELETE SET NULL,"
                           " HORARIO TIMESTAMP,"
                           " TEMPO INTEGER)"),
            QStringLiteral("CREATE INDEX IDX_ITENS_MODELO_MODELO ON ITENS_MODELO (CODIGOMODELO, HORA, POSICAO)"),
            QStringLiteral("CREATE TABLE LISTAS_TRABALHO ("
                           " CODIGO CHAR(38) NOT NULL PRIMARY KEY,"
                           " EMPRESA_ID CHAR(38) NOT NULL REFERENCES EMPRESAS (CODIGO),"
                           " DESCRICAO VARCHAR(30) NOT NULL)"),
            // A list song: wanted EXECUCOES times a day between its optional first and last day.
            QStringLiteral("ALTER TABLE LISTAS_TRABALHO_MUSICAS ADD COLUMN LISTA_TRABALHO_ITEM_ID CHAR(38)"),
            QStringLiteral("ALTER TABLE LISTAS_TRABALHO_MUSICAS ADD COLUMN EXECUCOES INTEGER DEFAULT 1 NOT NULL"),
            QStringLiteral("ALTER TABLE LISTAS_TRABALHO_MUSICAS ADD COLUMN DATA_INICIO TIMESTAMP"),
            QStringLiteral("ALTER TABLE LISTAS_TRABALHO_MUSICAS ADD COLUMN DATA_FIM TIMESTAMP"),
            // Every creation of a day from a model (TIPO "C") and every deletion (TIPO "E"),
            // written in the transaction that builds or deletes the day's rows.
            QStringLiteral("CREATE TABLE PROGRAMACAO_MUSICAL_PEDIDOS ("
                           " ID CHAR(38) NOT NULL PRIMARY KEY,"
                           " EMPRESA CHAR(38) NOT NULL REFERENCES EMPRESAS (CODIGO),"
                           " USUARIO CHAR(38),"
                           " TIPO CHAR(1) NOT NULL,"
                           " DATA TIMESTAMP NOT NULL,"
                           " MODELO CHAR(38),"
                           " AUTOMATICA CHAR(1),"
                           " HORA_INICIO SMALLINT,"
                           " HORA_FIM SMALLINT,"
                           " PEDIDO_EM TIMESTAMP)"),
        }};
    return {modelos, progMusicalPosicoesUnicas(), progMusicalIntervaloIndice()};
}
