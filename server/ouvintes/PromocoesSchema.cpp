/*
 * Builds the schema step that gives the listener desk its promotions, polls, participations and
 * messages. The statements are plain SQL text in a single migration, and they run against a
 * database where the table OUVINTES must already exist, because five of the six tables refer to it
 * or to a table made here. Entries point to a promotion and poll answers to a poll, so each parent
 * table is created before the table that refers to it. The raffle code reads entries and
 * participations from these tables and writes the raffle's mark back into the entries.
 */
#include "PromocoesArea.h"

#include "server/Migrations.h"

// Keep the order of the statements: PROMOCOES comes before PROMOCOES_INSCRICOES, ENQUETES before
// ENQUETES_RESPOSTAS, and each index after its table, or the foreign keys and indexes would name
// tables that do not exist yet. {TEXT} is a placeholder and not SQL, so it has to be replaced by a
// real column type before a statement runs. SORTEIO_ID in the entries has no foreign key, so the
// database itself does not check that the raffle exists.
std::vector<TMigration> promocoesMigrations()
{
    // Promotions and polls without a company are every company's. An entry of a promotion waits
    // for the next raffle while SORTEIO_ID is null. Participations, answers and messages belong
    // to the listener's company.
    TMigration promocoes{
        200,
        QStringLiteral("listener desk: promotions, entries, participations, polls, answers, messages"),
        {
            QStringLiteral("CREATE TABLE PROMOCOES ("
                           " PROMOCAO_ID CHAR(38) NOT NULL PRIMARY KEY,"
                           " CODIGO INTEGER NOT NULL,"
                           " NOME VARCHAR(30) NOT NULL,"
                           " INICIO TIMESTAMP NOT NULL,"
                           " FIM TIMESTAMP NOT NULL,"
                           " ATIVA CHAR(1) DEFAULT '1' NOT NULL,"
                           " DESCRICAO {TEXT},"
                           " DIASSEMGANHAR SMALLINT DEFAULT 0 NOT NULL,"
                           " ACUMULARINSCRICOES CHAR(1) DEFAULT '0' NOT NULL,"
                           " SOLICITARINFORMACOES CHAR(1) DEFAULT '0' NOT NULL,"
                           " INFORMACOESADICIONAIS VARCHAR(50),"
                           " EMPRESA CHAR(38),"
                           " PALISTOWEB_ID VARCHAR(38),"
                           " APLICATIVO_DISPONIVEL CHAR(1) DEFAULT '0' NOT NULL,"
                           " TELEFONE_DISPONIVEL CHAR(1) DEFAULT '0' NOT NULL,"
                           " WEBSITE_DISPONIVEL CHAR(1) DEFAULT '0' NOT NULL,"
                           " CONSTRAINT UNQ_PROMOCOES_CODIGO UNIQUE (CODIGO))"),
            QStringLiteral("CREATE TABLE PROMOCOES_INSCRICOES ("
                           " ID CHAR(38) NOT NULL PRIMARY KEY,"
                           " PROMOCAO_ID CHAR(38) NOT NULL REFERENCES PROMOCOES (PROMOCAO_ID),"
                           " OUVINTE CHAR(38) NOT NULL REFERENCES OUVINTES (CODIGO),"
                           " EMPRESA_ID CHAR(38) NOT NULL,"
                           " DATA_HORA TIMESTAMP NOT NULL,"
                           " INSCRITO_POR CHAR(38),"
                           " INFORMACOES VARCHAR(250),"
                           " SORTEIO_ID CHAR(38))"),
            QStringLiteral("CREATE INDEX IDX_PROMOCOES_INSCRICOES ON PROMOCOES_INSCRICOES (PROMOCAO_ID, EMPRESA_ID)"),
            QStringLiteral("CREATE TABLE PARTICIPACOES ("
                           " ID CHAR(38) NOT NULL PRIMARY KEY,"
                           " EMPRESA CHAR(38) NOT NULL,"
                           " DATAHORA TIMESTAMP NOT NULL,"
                           " TEMPO INTEGER DEFAULT 0 NOT NULL,"
                           " ATENDENTE CHAR(38),"
                           " OUVINTE CHAR(38) NOT NULL REFERENCES OUVINTES (CODIGO),"
                           " ORIGEM CHAR(1) NOT NULL)"),
            QStringLiteral("CREATE INDEX IDX_PARTICIPACOES_OUVINTE ON PARTICIPACOES (OUVINTE, DATAHORA)"),
            QStringLiteral("CREATE TABLE ENQUETES ("
                           " PESQUISAID CHAR(38) NOT NULL PRIMARY KEY,"
                           " DESCRICAO VARCHAR(50) NOT NULL,"
                           " DATAINICIO TIMESTAMP NOT NULL,"
                           " DATAFIM TIMESTAMP NOT NULL,"
                           " HABILITADO CHAR(1) DEFAULT '1' NOT NULL,"
                           " RESPOSTAS INTEGER DEFAULT 0 NOT NULL,"
                           " PERGUNTA {TEXT} NOT NULL,"
                           " RESPOSTAPERGUNTA {TEXT},"
                           " EMPRESA CHAR(38),"
                           " OUTRAS_RESPOSTAS CHAR(1) DEFAULT '1' NOT NULL)"),
            QStringLiteral("CREATE TABLE ENQUETES_RESPOSTAS ("
                           " ID CHAR(38) NOT NULL PRIMARY KEY,"
                           " DATA TIMESTAMP NOT NULL,"
                           " OUVINTE CHAR(38) NOT NULL REFERENCES OUVINTES (CODIGO),"
                           " PESQUISAID CHAR(38) NOT NULL REFERENCES ENQUETES (PESQUISAID),"
                           " EMPRESA_ID CHAR(38) NOT NULL,"
                           " RESPOSTA VARCHAR(100) NOT NULL)"),
            QStringLiteral("CREATE INDEX IDX_ENQUETES_RESPOSTAS ON ENQUETES_RESPOSTAS (PESQUISAID, OUVINTE)"),
            QStringLiteral("CREATE TABLE MENSAGENS_OUVINTES ("
                           " CODIGO CHAR(38) NOT NULL PRIMARY KEY,"
                           " MENSAGEM {TEXT} NOT NULL,"
                           " CADASTRADO_EM TIMESTAMP NOT NULL,"
                           " EMPRESA CHAR(38) NOT NULL,"
                           " OUVINTE_ID CHAR(38) NOT NULL REFERENCES OUVINTES (CODIGO))"),
        }};
    // A single migration goes back in the list. The entries' index starts with PROMOCAO_ID and
    // EMPRESA_ID, the two equalities the draw filters on.
    return {promocoes};
}
