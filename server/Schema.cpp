// The server's schema, as numbered migrations. Never edit a published migration: add the next
// number. Keys are braced GUID texts of 38 characters made by the clients; flags are "1"/"0".

#include "Migrations.h"
#include "ServerAreas.h"

#include <algorithm>

namespace {

TMigration migration1()
{
    return {1,
            QStringLiteral("users, groups, rights, companies, settings, log, generators, sessions"),
            {
                // Companies (stations); PESSOA_ID is the company's own record in the persons register.
                QStringLiteral("CREATE TABLE EMPRESAS ("
                               " CODIGO CHAR(38) NOT NULL PRIMARY KEY,"
                               " NOME VARCHAR(50) NOT NULL,"
                               " LOGO {BLOB},"
                               " ATIVA CHAR(1) DEFAULT '1' NOT NULL,"
                               " PESSOA_ID CHAR(38),"
                               " PRACA VARCHAR(50),"
                               " ULTIMO_ACESSO_EM TIMESTAMP,"
                               " PALISTO_STATION_ID VARCHAR(10),"
                               " CONSTRAINT UNQ_EMPRESAS_PALISTO_STATION_ID UNIQUE (PALISTO_STATION_ID),"
                               " CONSTRAINT CHK_EMPRESAS_ATIVA CHECK (ATIVA IN ('0', '1')))"),
                // SENHA holds the Argon2id hash string, never the password.
                QStringLiteral("CREATE TABLE USUARIOS ("
                               " CODIGO CHAR(38) NOT NULL PRIMARY KEY,"
                               " NOME VARCHAR(50) NOT NULL,"
                               " NOMECOMPLETO VARCHAR(50) NOT NULL,"
                               " FUNCAO VARCHAR(30),"
                               " SENHA VARCHAR(255) NOT NULL,"
                               " CONTATO CHAR(38),"
                               " EMAIL VARCHAR(50),"
                               " ULTIMOLOGIN TIMESTAMP,"
                               " ULTIMA_TROCA_SENHA TIMESTAMP,"
                               " ATIVO CHAR(1) DEFAULT '1' NOT NULL,"
                               " SAGAX_PRODUTOR SMALLINT DEFAULT 0 NOT NULL,"
                               " SAGAX_PRODUTORA_ID CHAR(38),"
                               " CELULAR VARCHAR(20),"
                               " CONSTRAINT UNQ_USUARIOS_USUARIO UNIQUE (NOME),"
                               " CONSTRAINT CHK_USUARIOS_ATIVO CHECK (ATIVO IN ('0', '1')))"),
                QStringLiteral("CREATE TABLE GRUPOS_USUARIO ("
                               " CODIGO CHAR(38) NOT NULL PRIMARY KEY,"
                               " NOME VARCHAR(50) NOT NULL,"
                               " ACESSOTOTAL CHAR(1) DEFAULT '0' NOT NULL,"
                               " CONSTRAINT UNQ_GRUPOS_USUARIO_NOME UNIQUE (NOME),"
                               " CONSTRAINT CHK_GRUPOS_USUARIO_ACESSOTOTAL CHECK (ACESSOTOTAL IN ('0', '1')))"),
                QStringLiteral("CREATE TABLE USUARIOS_GRUPO ("
                               " CODIGO_GRUPO CHAR(38) NOT NULL REFERENCES GRUPOS_USUARIO (CODIGO) ON DELETE CASCADE,"
                               " CODIGO_USUARIO CHAR(38) NOT NULL REFERENCES USUARIOS (CODIGO) ON DELETE CASCADE,"
                               " PRIMARY KEY (CODIGO_GRUPO, CODIGO_USUARIO))"),
                QStringLiteral("CREATE INDEX IDX_USUARIOS_GRUPO_USUARIO ON USUARIOS_GRUPO (CODIGO_USUARIO)"),
                // Rights of a group in one company, by code of the rights catalogue (1..8: modules).
                QStringLiteral("CREATE TABLE DIREITOS_GRUPO ("
                               " EMPRESA CHAR(38) NOT NULL REFERENCES EMPRESAS (CODIGO) ON DELETE CASCADE,"
                               " CODIGO_GRUPO CHAR(38) NOT NULL REFERENCES GRUPOS_USUARIO (CODIGO) ON DELETE CASCADE,"
                               " CODIGO_DIREITO INTEGER NOT NULL,"
                               " PRIMARY KEY (EMPRESA, CODIGO_GRUPO, CODIGO_DIREITO))"),
                QStringLiteral("CREATE INDEX IDX_DIREITOS_GRUPO_GRUPO ON DIREITOS_GRUPO (CODIGO_GRUPO)"),
                // Settings behind "dspParam": global rows have empty EMPRESA_ID and USUARIO_ID.
                QStringLiteral("CREATE TABLE PARAMETROS ("
                               " NOME VARCHAR(30) NOT NULL,"
                               " EMPRESA_ID VARCHAR(38) DEFAULT '' NOT NULL,"
                               " USUARIO_ID VARCHAR(38) DEFAULT '' NOT NULL,"
                               " VALOR VARCHAR(1000),"
                               " DADOS {BLOB},"
                               " PRIMARY KEY (NOME, EMPRESA_ID, USUARIO_ID))"),
                QStringLiteral("CREATE TABLE LOG ("
                               " LOG_ID CHAR(38) NOT NULL PRIMARY KEY,"
                               " PESSOA_ID CHAR(38),"
                               " DATA_HORA TIMESTAMP NOT NULL,"
                               " LOG_ACAO VARCHAR(30) NOT NULL,"
                               " DESCRICAO {TEXT} NOT NULL,"
                               " DIAS_PARA_EXCLUSAO INTEGER)"),
                QStringLiteral("CREATE INDEX IDX_LOG_DATA_HORA ON LOG (DATA_HORA)"),
                // Named counters handed out by GetGeneratorValue; only the names listed here exist.
                QStringLiteral("CREATE TABLE GENERATORS ("
                               " NAME VARCHAR(63) NOT NULL PRIMARY KEY,"
                               " VALUE BIGINT DEFAULT 0 NOT NULL)"),
                QStringLiteral("INSERT INTO GENERATORS (NAME, VALUE) VALUES ('TEXTOS_GEN', 0)"),
                QStringLiteral("INSERT INTO GENERATORS (NAME, VALUE) VALUES ('MUSICAS_GEN', 0)"),
                QStringLiteral("INSERT INTO GENERATORS (NAME, VALUE) VALUES ('SAPIENS_GEN', 0)"),
                // Open sessions, for the list of logged-in users; the live state is in memory.
                QStringLiteral("CREATE TABLE SESSOES ("
                               " CLIENT_ID VARCHAR(38) NOT NULL PRIMARY KEY,"
                               " USUARIO_ID CHAR(38) NOT NULL REFERENCES USUARIOS (CODIGO) ON DELETE CASCADE,"
                               " EMPRESA_ID CHAR(38),"
                               " MODULO INTEGER,"
                               " COMPUTADOR VARCHAR(100),"
                               " VERSAO_CLIENTE VARCHAR(50),"
                               " INICIO TIMESTAMP NOT NULL,"
                               " ULTIMO_ACESSO TIMESTAMP NOT NULL)"),
            }};
}

TMigration migration2()
{
    return {2,
            QStringLiteral("providers: secret settings, music models, stored apply results, ORB_FOLD"),
            {
                // "1": VALOR is enciphered with the server's key (see TSecretBox).
                QStringLiteral("ALTER TABLE PARAMETROS ADD COLUMN SECRETO CHAR(1) DEFAULT '0' NOT NULL"),
                // Hour templates of the music schedule, per company.
                QStringLiteral("CREATE TABLE MODELOS ("
                               " CODIGO CHAR(38) NOT NULL PRIMARY KEY,"
                               " EMPRESA_ID CHAR(38) NOT NULL REFERENCES EMPRESAS (CODIGO),"
                               " DESCRICAO VARCHAR(50) NOT NULL,"
                               " CONSTRAINT UNQ_MODELOS_DESCRICAO UNIQUE (EMPRESA_ID, DESCRICAO))"),
                // The answer of each ApplyDeltas, written in the transaction of its changes, so a
                // repeated request is answered from here and never applied twice.
                QStringLiteral("CREATE TABLE APPLY_RESULTS ("
                               " CLIENT_ID VARCHAR(38) NOT NULL,"
                               " REQUEST_ID BIGINT NOT NULL,"
                               " RESULTADO {BLOB} NOT NULL,"
                               " CRIADO_EM TIMESTAMP NOT NULL,"
                               " PRIMARY KEY (CLIENT_ID, REQUEST_ID))"),
                QStringLiteral("CREATE INDEX IDX_APPLY_RESULTS_CRIADO_EM ON APPLY_RESULTS (CRIADO_EM)"),
                // Lower case without accents, as SQLite's ORB_FOLD registered by the server does it.
                QStringLiteral("{POSTGRESQL}CREATE OR REPLACE FUNCTION ORB_FOLD(t TEXT) RETURNS TEXT AS $$"
                               " SELECT lower(translate(t,"
                               " 'ÁÀÂÃÄÅÉÈÊËÍÌÎÏÓÒÔÕÖÚÙÛÜÇÑÝáàâãäåéèêëíìîïóòôõöúùûüçñýÿ',"
                               " 'AAAAAAEEEEIIIIOOOOOUUUUCNYaaaaaaeeeeiiiiooooouuuucnyy'))"
                               " $$ LANGUAGE SQL IMMUTABLE"),
            }};
}

// Whether a session's connection stands: the list of logged-in users shows only those. Every
// server of the database writes it for its own sessions (a client killed keeps its session a
// while, for its reconnection, but is not "logged in").
TMigration migration122()
{
    return {122,
            QStringLiteral("sessions: whether their connection stands"),
            {QStringLiteral("ALTER TABLE SESSOES ADD COLUMN CONECTADA CHAR(1) DEFAULT '1' NOT NULL")}};
}

} // namespace

TMigration adminMigration3();
TMigration foldMigration76();

namespace TMigrations {

const std::vector<TMigration> &all()
{
    // The core's migrations, then those of the registered feature areas, in version order; made
    // again when an area was registered since the last call.
    static std::vector<TMigration> list;
    static std::size_t areasSeen = std::size_t(-1);
    if (areasSeen != TServerAreas::all().size()) {
        list = {migration1(), migration2(), adminMigration3(), foldMigration76(), migration122()};
        for (const TServerArea &area : TServerAreas::all())
            list.insert(list.end(), area.migrations.begin(), area.migrations.end());
        std::stable_sort(list.begin(), list.end(),
                         [](const TMigration &a, const TMigration &b) { return a.version < b.version; });
        areasSeen = TServerAreas::all().size();
    }
    return list;
}

} // namespace TMigrations
