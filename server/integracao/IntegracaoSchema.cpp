// The tables of the playout side: the export log, the schedule days' state, the aired records.

#include "IntegracaoArea.h"

#include "server/Migrations.h"

std::vector<TMigration> integracaoMigrations()
{
    TMigration log{
        68,
        QStringLiteral("playout: the export log of each schedule day"),
        {
            QStringLiteral("CREATE TABLE LOG_EXPORTACAO ("
                           " ID CHAR(38) NOT NULL PRIMARY KEY,"
                           " EMPRESA_ID CHAR(38) NOT NULL REFERENCES EMPRESAS (CODIGO),"
                           " USUARIO_ID CHAR(38) REFERENCES USUARIOS (CODIGO) ON DELETE SET NULL,"
                           " DATA_HORA TIMESTAMP NOT NULL,"
                           " DATA_PROGRAMACAO TIMESTAMP NOT NULL,"
                           " LOG {TEXT})"),
            QStringLiteral(
                "CREATE INDEX IDX_LOG_EXPORTACAO_DIA ON LOG_EXPORTACAO (EMPRESA_ID, DATA_PROGRAMACAO, DATA_HORA)"),
        }};
    // One row per company and schedule day: its last change and its last export.
    TMigration situacao{
        69,
        QStringLiteral("playout: last change and last export of each schedule day"),
        {
            QStringLiteral("CREATE TABLE PROGRAMACAO_SITUACAO ("
                           " EMPRESA_ID CHAR(38) NOT NULL REFERENCES EMPRESAS (CODIGO),"
                           " DATA TIMESTAMP NOT NULL,"
                           " ALTERADA_EM TIMESTAMP,"
                           " LOG_ID CHAR(38),"
                           " PRIMARY KEY (EMPRESA_ID, DATA))"),
            // The days scheduled before this table existed: no known change, not exported.
            QStringLiteral("INSERT INTO PROGRAMACAO_SITUACAO (EMPRESA_ID, DATA)"
                           " SELECT DISTINCT C.EMPRESA, C.DATA FROM PROG_COMERCIAL C"),
            QStringLiteral(
                "INSERT INTO PROGRAMACAO_SITUACAO (EMPRESA_ID, DATA)"
                " SELECT DISTINCT M.EMPRESA, M.DATA FROM PROGRAMACAO_MUSICAL M WHERE NOT EXISTS"
                " (SELECT 1 FROM PROGRAMACAO_SITUACAO S WHERE S.EMPRESA_ID = M.EMPRESA AND S.DATA = M.DATA)"),
        }};
    // What the playout system aired: a record is stored once per company, file and moment.
    TMigration irradiacao{70,
                          QStringLiteral("playout: aired records of the broadcast logs"),
                          {
                              QStringLiteral("CREATE TABLE IRRADIACAO ("
                                             " EMPRESA_ID CHAR(38) NOT NULL REFERENCES EMPRESAS (CODIGO),"
                                             " ARQUIVO VARCHAR(260) NOT NULL,"
                                             " DATAHORA TIMESTAMP NOT NULL,"
                                             " RECEBIDO_EM TIMESTAMP NOT NULL,"
                                             // In time order first: a log's records are appended, not scattered,
                                             // and the key serves the reads of a day.
                                             " CONSTRAINT UNQ_IRRADIACAO PRIMARY KEY (EMPRESA_ID, DATAHORA, ARQUIVO))"),
                          }};
    // On SQLite the aired records live in their key's own tree (WITHOUT ROWID): a rowid table
    // kept every record twice, in the table and in the key's index, and storing a backlog cost
    // a third more. PostgreSQL keeps its heap and index.
    TMigration irradiacaoSemRowid{
        121,
        QStringLiteral("playout: aired records kept in their key's order on SQLite"),
        {
            QStringLiteral("{SQLITE}CREATE TABLE IRRADIACAO_NOVA ("
                           " EMPRESA_ID CHAR(38) NOT NULL REFERENCES EMPRESAS (CODIGO),"
                           " ARQUIVO VARCHAR(260) NOT NULL,"
                           " DATAHORA TIMESTAMP NOT NULL,"
                           " RECEBIDO_EM TIMESTAMP NOT NULL,"
                           " CONSTRAINT UNQ_IRRADIACAO PRIMARY KEY (EMPRESA_ID, DATAHORA, ARQUIVO)) WITHOUT ROWID"),
            QStringLiteral("{SQLITE}INSERT INTO IRRADIACAO_NOVA (EMPRESA_ID, ARQUIVO, DATAHORA, RECEBIDO_EM)"
                           " SELECT EMPRESA_ID, ARQUIVO, DATAHORA, RECEBIDO_EM FROM IRRADIACAO"),
            QStringLiteral("{SQLITE}DROP TABLE IRRADIACAO"),
            QStringLiteral("{SQLITE}ALTER TABLE IRRADIACAO_NOVA RENAME TO IRRADIACAO"),
        }};
    return {log, situacao, irradiacao, irradiacaoSemRowid};
}
