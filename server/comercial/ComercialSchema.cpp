// The commercial registers' tables.

#include "ComercialArea.h"
#include "ComercialSeed.h"

#include "server/Migrations.h"

// Returns the two steps in ascending number, 4 and then 5. Both run against a database where
// EMPRESAS already exists, since the tables of step 4 refer to it. The CHAR(38) keys have the
// length of a GUID in braces: 36 characters and the two braces.
std::vector<TMigration> comercialMigrations()
{
    // The order of the statements matters: FORMATO_EMPRESA refers to FORMATOS, and an index needs
    // its table. The unique index on ROTATIVO is partial, so programs with '0' are not in it: a
    // company may hold rows with '0', '0' and '1', and just a second '1' is refused. HORA_INICIO
    // and HORA_FIM may be null, which is how a program without a time slot is stored. Deleting a
    // format takes its FORMATO_EMPRESA rows with it by the cascade.
    TMigration programas{
        4,
        QStringLiteral("commercial: programs, formats, announcers"),
        {
            // Programs of the commercial (MODULO 'C') and music ('M') sides of a company.
            // DIAS_SEMANA: one character per weekday, Sunday first.
            QStringLiteral("CREATE TABLE PROGRAMAS ("
                           " PROGRAMA_ID CHAR(38) NOT NULL PRIMARY KEY,"
                           " DESCRICAO VARCHAR(30) NOT NULL,"
                           " EMPRESA_ID CHAR(38) NOT NULL REFERENCES EMPRESAS (CODIGO),"
                           " HORA_INICIO TIMESTAMP,"
                           " HORA_FIM TIMESTAMP,"
                           " DIAS_SEMANA CHAR(7) DEFAULT '0000000' NOT NULL,"
                           " ROTATIVO CHAR(1) DEFAULT '0' NOT NULL,"
                           " MODULO CHAR(1) DEFAULT 'C' NOT NULL,"
                           " SAGAX_ABREVIACAO VARCHAR(12),"
                           " ATIVO CHAR(1) DEFAULT '1' NOT NULL,"
                           " CONSTRAINT CHK_PROGRAMAS_MODULO CHECK (MODULO IN ('C', 'M')))"),
            QStringLiteral("CREATE INDEX IDX_PROGRAMAS_EMPRESA ON PROGRAMAS (EMPRESA_ID, MODULO)"),
            // One rotating program per company: the provider refuses a second one by the name
            // CHK_PROGRAMAS_ROTATIVO; this index keeps two writers racing from both storing one.
            QStringLiteral("CREATE UNIQUE INDEX CHK_PROGRAMAS_ROTATIVO ON PROGRAMAS (EMPRESA_ID) WHERE ROTATIVO = '1'"),
            // Formats are one list for all companies; FORMATO_EMPRESA says where each is sold.
            // TEMPO is in frames of the frame clock.
            QStringLiteral("CREATE TABLE FORMATOS ("
                           " ID CHAR(38) NOT NULL PRIMARY KEY,"
                           " DESCRICAO VARCHAR(50) NOT NULL,"
                           " TEMPO INTEGER DEFAULT 0 NOT NULL,"
                           " AO_VIVO CHAR(1) DEFAULT '0' NOT NULL,"
                           " ATIVO CHAR(1) DEFAULT '1' NOT NULL)"),
            QStringLiteral("CREATE TABLE FORMATO_EMPRESA ("
                           " FORMATO_ID CHAR(38) NOT NULL REFERENCES FORMATOS (ID) ON DELETE CASCADE,"
                           " EMPRESA_ID CHAR(38) NOT NULL REFERENCES EMPRESAS (CODIGO) ON DELETE CASCADE,"
                           " DISPONIVEL CHAR(1) DEFAULT '1' NOT NULL,"
                           " PRIMARY KEY (FORMATO_ID, EMPRESA_ID))"),
            QStringLiteral("CREATE TABLE LOCUTORES ("
                           " CODIGO CHAR(38) NOT NULL PRIMARY KEY,"
                           " LOCUTOR VARCHAR(50) NOT NULL,"
                           " IGNORARCHOQUE CHAR(1) DEFAULT '0' NOT NULL,"
                           " SEXO CHAR(1),"
                           " SAGAX_ID INTEGER,"
                           " ATIVO CHAR(1) DEFAULT '1' NOT NULL,"
                           " CONSTRAINT UNQ_LOCUTORES_LOCUTOR UNIQUE (LOCUTOR))"),
        }};
    // The same city name may occur in two states, but not twice within one state and country, and
    // that holds for the seeded rows too: a repeated pair in the seed would make the insert fail.
    // CODIGO_IBGE and CODIGO_SIAFI may be null, so a city can be entered without them; the seed
    // fills the first and leaves the second empty.
    TMigration cidades{5,
                       QStringLiteral("commercial: cities with the IBGE codes, branches, client situations and kinds"),
                       {
                           QStringLiteral("CREATE TABLE TBL_CIDADE ("
                                          " CODIGO CHAR(38) NOT NULL PRIMARY KEY,"
                                          " CIDADE VARCHAR(50) NOT NULL,"
                                          " UF VARCHAR(2),"
                                          " PAIS VARCHAR(20) NOT NULL,"
                                          " CODIGO_IBGE VARCHAR(7),"
                                          " CODIGO_SIAFI VARCHAR(6),"
                                          " CONSTRAINT UNQ_TBL_CIDADE_CIDADE_UF_PAIS UNIQUE (CIDADE, UF, PAIS))"),
                           QStringLiteral("CREATE TABLE RAMO ("
                                          " RAMO_ID CHAR(38) NOT NULL PRIMARY KEY,"
                                          " DESCRICAO VARCHAR(50) NOT NULL,"
                                          " CONSTRAINT UNQ_RAMO_DESCRICAO UNIQUE (DESCRICAO))"),
                           QStringLiteral("CREATE TABLE SITUACAO_CLIENTE ("
                                          " SITUACAO_ID CHAR(38) NOT NULL PRIMARY KEY,"
                                          " SITUACAO_DESCRICAO VARCHAR(20) NOT NULL)"),
                           // Server data: the codes the invoice files carry.
                           QStringLiteral("CREATE TABLE TIPO_CLIENTE ("
                                          " TIPO_CLIENTE_ID CHAR(38) NOT NULL PRIMARY KEY,"
                                          " DESCRICAO VARCHAR(200),"
                                          " INTEGRACAO VARCHAR(10))"),
                       }};
    // The seed rows are appended after the CREATE TABLE statements because they insert into those
    // tables. The SQL is built anew whenever this function is called, so a missing or malformed
    // seed file throws here, before any migration of this list is returned.
    cidades.statements += ComercialSeed::cidades();
    cidades.statements += ComercialSeed::tiposCliente();
    return {programas, cidades};
}
