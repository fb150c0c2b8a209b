/*
 * Builds the listener desk's tables as an ordered list of migrations. The first creates the shared
 * geography, then the listeners and banned phones of each company; the song requests' own
 * migration is appended after it. The statements are in dependency order, since a table can
 * reference only one that already exists: ZONAS comes before BAIRROS, and BAIRROS before OUVINTES.
 * TBL_CIDADE is altered and referenced but not created here, so it must exist beforehand. The
 * {TEXT} in OBSERVACOES is a marker, not an SQL type, and has to be replaced before the statement
 * reaches the database.
 */
#include "OuvintesArea.h"

#include "server/Migrations.h"

// Returns the migrations in ascending number, 155 and then 210. The unique constraints on OUVINTES
// include the company, so one person can be a listener of two companies, and a family can share a
// phone under different names; an RG cannot repeat within a company.
std::vector<TMigration> ouvintesMigrations()
{
    // Zones and praças are shared by the companies, as the cities are; a neighbourhood belongs
    // to a city. Listeners and banned phones are each company's own.
    TMigration geografia{
        155,
        QStringLiteral("listener desk: zones, praças, neighbourhoods, listeners, banned phones"),
        {
            QStringLiteral("CREATE TABLE ZONAS ("
                           " ZONAID CHAR(38) NOT NULL PRIMARY KEY,"
                           " NOME VARCHAR(30) NOT NULL,"
                           " CONSTRAINT UNQ_ZONAS_NOME UNIQUE (NOME))"),
            QStringLiteral("CREATE TABLE PRACAS ("
                           " PRACA_ID CHAR(38) NOT NULL PRIMARY KEY,"
                           " PRACA_NOME VARCHAR(30) NOT NULL,"
                           " CONSTRAINT UNQ_PRACAS_NOME UNIQUE (PRACA_NOME))"),
            QStringLiteral("ALTER TABLE TBL_CIDADE ADD PRACA_ID CHAR(38)"),
            QStringLiteral("CREATE TABLE BAIRROS ("
                           " CODIGO CHAR(38) NOT NULL PRIMARY KEY,"
                           " NOME VARCHAR(20) NOT NULL,"
                           " CIDADE CHAR(38) NOT NULL REFERENCES TBL_CIDADE (CODIGO),"
                           " ZONAID CHAR(38) REFERENCES ZONAS (ZONAID),"
                           " CONSTRAINT UNQ_BAIRROS_NOME_CIDADE UNIQUE (NOME, CIDADE))"),
            QStringLiteral("CREATE TABLE OUVINTES ("
                           " CODIGO CHAR(38) NOT NULL PRIMARY KEY,"
                           " EMPRESA_ID CHAR(38) NOT NULL,"
                           " NOME VARCHAR(50) NOT NULL,"
                           " TELEFONE VARCHAR(20),"
                           " CELULAR VARCHAR(11),"
                           " RG VARCHAR(20),"
                           " SEXO CHAR(1),"
                           " EMAIL VARCHAR(50),"
                           " NAOENVIAREMAIL CHAR(1) DEFAULT '0' NOT NULL,"
                           " ENVIADO CHAR(1) DEFAULT '0' NOT NULL,"
                           " BAIRRO CHAR(38) REFERENCES BAIRROS (CODIGO),"
                           " ENDERECO VARCHAR(50),"
                           " CEP CHAR(8),"
                           " ULTIMA_PARTICIPACAO TIMESTAMP,"
                           " PARTICIPACOES SMALLINT DEFAULT 0 NOT NULL,"
                           " VENCIMENTOSORTEIO TIMESTAMP,"
                           " DATANASCIMENTO TIMESTAMP,"
                           " ATENDENTE CHAR(38),"
                           " ALTERACAO TIMESTAMP,"
                           " OBSERVACOES {TEXT},"
                           " CADASTRADO_EM TIMESTAMP,"
                           " CADASTRADO_POR CHAR(38),"
                           " PASSAPORTE CHAR(1) DEFAULT '0' NOT NULL,"
                           " CONSTRAINT UNQ_OUVINTES_TELEFONE_NOME UNIQUE (EMPRESA_ID, TELEFONE, NOME),"
                           " CONSTRAINT UNQ_OUVINTES_RG UNIQUE (EMPRESA_ID, RG))"),
            QStringLiteral("CREATE INDEX IDX_OUVINTES_NOME ON OUVINTES (EMPRESA_ID, NOME)"),
            QStringLiteral("CREATE INDEX IDX_OUVINTES_TELEFONE ON OUVINTES (EMPRESA_ID, TELEFONE)"),
            QStringLiteral("CREATE INDEX IDX_OUVINTES_CELULAR ON OUVINTES (EMPRESA_ID, CELULAR)"),
            QStringLiteral("CREATE TABLE BANIDOS ("
                           " EMPRESA_ID CHAR(38) NOT NULL,"
                           " TELEFONE VARCHAR(20) NOT NULL,"
                           " EXCLUIR_EM TIMESTAMP,"
                           " CONSTRAINT UNQ_BANIDOS_TELEFONE UNIQUE (EMPRESA_ID, TELEFONE))"),
        }};
    // The braces copy geografia, because the elements of an initializer list cannot be moved from.
    std::vector<TMigration> todas{geografia};
    // The vector returned by the call lives until the loop ends, so its elements can be moved out
    // instead of copied.
    for (TMigration &m : ouvintesPedidosMigrations())
        todas.push_back(std::move(m));
    return todas;
}
