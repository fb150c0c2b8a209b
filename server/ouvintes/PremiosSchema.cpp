/*
 * Describes the schema step that creates the tables for prizes, their stock movements, raffles,
 * winners and participants, as SQL statements held in one migration numbered 235. The statements
 * follow their foreign keys: PREMIOS comes before the movements and raffles that refer to it, and
 * SORTEIOS before its winners and participants. PROMOCOES, OUVINTES and PROMOCOES_INSCRICOES are
 * not created here, so they have to exist by the time the statements run, the last one with a
 * SORTEIO_ID column to index. Nothing is executed in this code; the caller gets the description
 * back.
 */
#include "PremiosArea.h"

#include "server/Migrations.h"

// Builds the migration as a value: number, description, then the statements in the order they
// depend on each other. With movements of +10, -1 and -1 a prize has a stock of 8, so no stock
// column exists that could drift from the movements. SORTEADO_ID carries no REFERENCES clause,
// which leaves its link to SORTEADOS to the code that writes it. The key of SORTEIOS_PARTICIPANTES
// lets a listener stand once in a raffle, while SORTEADOS has a key of its own and sets no such
// limit.
std::vector<TMigration> premiosMigrations()
{
    // A prize's stock is the sum of its movements; a prize given away is a movement of -1 tied to
    // its winner row (SORTEADO_ID), removed again when the award is cancelled or lapses. A
    // raffle's winners keep the blocking date they had before (VENCIMENTO_ANTERIOR), so a
    // cancelled raffle gives it back.
    TMigration premios{235,
                       QStringLiteral("listener desk: prizes, stock movements, raffles, winners, participants"),
                       {
                           QStringLiteral("CREATE TABLE PREMIOS ("
                                          " IDPREMIO CHAR(38) NOT NULL PRIMARY KEY,"
                                          " DESCRICAO VARCHAR(50) NOT NULL,"
                                          " ESTOQUEMINIMO SMALLINT DEFAULT 0 NOT NULL,"
                                          " DIASSEMGANHAR SMALLINT DEFAULT 0 NOT NULL,"
                                          " EMPRESA CHAR(38),"
                                          " LIBERADO CHAR(1) DEFAULT '1' NOT NULL)"),
                           QStringLiteral("CREATE TABLE PREMIOS_MOVIMENTOS ("
                                          " CODIGO CHAR(38) NOT NULL PRIMARY KEY,"
                                          " IDPREMIO CHAR(38) NOT NULL REFERENCES PREMIOS (IDPREMIO),"
                                          " DESCRICAO VARCHAR(50) NOT NULL,"
                                          " DATA TIMESTAMP NOT NULL,"
                                          " QUANTIDADE SMALLINT NOT NULL,"
                                          " CUSTOUNITARIO NUMERIC(18,4),"
                                          " SORTEADO_ID CHAR(38),"
                                          " ENTREGUE CHAR(1))"),
                           QStringLiteral("CREATE INDEX IDX_PREMIOS_MOVIMENTOS ON PREMIOS_MOVIMENTOS (IDPREMIO)"),
                           QStringLiteral("CREATE TABLE SORTEIOS ("
                                          " SORTEIO_ID CHAR(38) NOT NULL PRIMARY KEY,"
                                          " EMPRESA_ID CHAR(38) NOT NULL,"
                                          " PROMOCAO_ID CHAR(38) REFERENCES PROMOCOES (PROMOCAO_ID),"
                                          " PREMIO_ID CHAR(38) NOT NULL REFERENCES PREMIOS (IDPREMIO),"
                                          " QUANTIDADE_OUVINTES INTEGER NOT NULL,"
                                          " AUTOMATICO CHAR(1) DEFAULT '1' NOT NULL,"
                                          " REALIZADO_EM TIMESTAMP NOT NULL,"
                                          " REALIZADO_POR CHAR(38),"
                                          " IDADE_MINIMA INTEGER,"
                                          " IDADE_MAXIMA INTEGER,"
                                          " SEXO VARCHAR(10),"
                                          " CIDADE_ID CHAR(38),"
                                          " PRACA_ID CHAR(38),"
                                          " INFO_ADICIONAL VARCHAR(30),"
                                          " SOMENTE_RG CHAR(1) DEFAULT '0' NOT NULL,"
                                          " SOMENTE_PASSAPORTE CHAR(1) DEFAULT '0' NOT NULL,"
                                          " EXCLUIR_INSCRICOES CHAR(1) DEFAULT '0' NOT NULL,"
                                          " CANCELADO_EM TIMESTAMP,"
                                          " CANCELADO_POR CHAR(38),"
                                          " DIAS_SEM_GANHAR SMALLINT,"
                                          " POR_PARTICIPACAO CHAR(1) DEFAULT '0' NOT NULL,"
                                          " PARTICIPACAO_INICIO TIMESTAMP,"
                                          " PARTICIPACAO_FIM TIMESTAMP)"),
                           QStringLiteral("CREATE INDEX IDX_SORTEIOS_REALIZADO ON SORTEIOS (EMPRESA_ID, REALIZADO_EM)"),
                           QStringLiteral("CREATE TABLE SORTEADOS ("
                                          " CODIGO CHAR(38) NOT NULL PRIMARY KEY,"
                                          " SORTEIO_ID CHAR(38) NOT NULL REFERENCES SORTEIOS (SORTEIO_ID),"
                                          " OUVINTE CHAR(38) NOT NULL REFERENCES OUVINTES (CODIGO),"
                                          " ENTREGUE CHAR(1) DEFAULT '0' NOT NULL,"
                                          " DT_ENTREGA TIMESTAMP,"
                                          " ENTREGADOR CHAR(38),"
                                          " VENCIMENTO_ANTERIOR TIMESTAMP)"),
                           QStringLiteral("CREATE INDEX IDX_SORTEADOS_SORTEIO ON SORTEADOS (SORTEIO_ID)"),
                           QStringLiteral("CREATE TABLE SORTEIOS_PARTICIPANTES ("
                                          " SORTEIO_ID CHAR(38) NOT NULL REFERENCES SORTEIOS (SORTEIO_ID),"
                                          " OUVINTE_ID CHAR(38) NOT NULL REFERENCES OUVINTES (CODIGO),"
                                          " INSCRITO_EM TIMESTAMP,"
                                          " INSCRITO_POR CHAR(38),"
                                          " PRIMARY KEY (SORTEIO_ID, OUVINTE_ID))"),
                           QStringLiteral("CREATE INDEX IDX_INSCRICOES_SORTEIO ON PROMOCOES_INSCRICOES (SORTEIO_ID)"),
                       }};
    // The list has a single element, so the five tables and their four indexes belong to one
    // numbered step. When a statement is added above, it has to come after the table it refers to,
    // as each index here follows the table it is built on, except the last, whose table comes from
    // elsewhere.
    return {premios};
}
