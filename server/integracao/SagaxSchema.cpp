// The Sagax media system's tables: producers, content types and classes, and the content record
// of each song, commercial material or program-item file. The users' producer flag and producer,
// and the clients' and programs' abbreviations, came with the users, clients and programs.

#include "IntegracaoArea.h"

#include "server/Migrations.h"

// Everything is created in a single migration whose statements depend on their order. SAGAX_TIPO
// and SAGAX_CLASSE come first because SAGAX_PRODUTORA refers to both, SAGAX_CONTEUDO follows
// because it refers to all three, and the indexes come last because they need its columns.
// USUARIOS, CLIENTES, MUSICAS, TEXTOS and ITENS_PROGRAMA_ARQUIVO are also referred to but not
// created here, so they must exist before this runs.
std::vector<TMigration> sagaxMigrations()
{
    // The references decide what a deletion does. A content in use holds its client, producer,
    // type, class and manager: deleting one of them is refused by the database. A user who only
    // registered a content, or who is only a producer's manager, can be deleted, and the field
    // becomes null. The flags are SMALLINT with default 0, so a row that omits them is stored as
    // unticked. The text lengths match those the providers declare, such as 12 for NOME, so change
    // both sides together. {TEXT} is not an SQL type and has to be replaced by one before the
    // statement runs.
    TMigration cadastros{
        120,
        QStringLiteral("playout: Sagax producers, content types, classes and contents"),
        {
            QStringLiteral("CREATE TABLE SAGAX_TIPO ("
                           " SAGAX_TIPO_ID CHAR(38) NOT NULL PRIMARY KEY,"
                           " NOME VARCHAR(12) NOT NULL,"
                           " SAGAX_ID INTEGER NOT NULL)"),
            QStringLiteral("CREATE TABLE SAGAX_CLASSE ("
                           " SAGAX_CLASSE_ID CHAR(38) NOT NULL PRIMARY KEY,"
                           " NOME VARCHAR(12) NOT NULL)"),
            QStringLiteral("CREATE TABLE SAGAX_PRODUTORA ("
                           " SAGAX_PRODUTORA_ID CHAR(38) NOT NULL PRIMARY KEY,"
                           " NOME VARCHAR(30) NOT NULL,"
                           " ABREVIACAO CHAR(3) NOT NULL,"
                           " SAGAX_ID INTEGER NOT NULL,"
                           " ENVIAR_DIRETO_EDICAO SMALLINT DEFAULT 0 NOT NULL,"
                           " NAO_ENVIAR_DECUPAGEM SMALLINT DEFAULT 0 NOT NULL,"
                           " PRIORIZAR_ENVIO_STORAGE SMALLINT DEFAULT 0 NOT NULL,"
                           " NAO_ENVIAR_PRODUCAO SMALLINT DEFAULT 0 NOT NULL,"
                           " SAGAX_CLASSE_ID CHAR(38) REFERENCES SAGAX_CLASSE (SAGAX_CLASSE_ID),"
                           " SAGAX_TIPO_ID CHAR(38) REFERENCES SAGAX_TIPO (SAGAX_TIPO_ID),"
                           " RESPONSAVEL_ID CHAR(38) REFERENCES USUARIOS (CODIGO) ON DELETE SET NULL)"),
            // A content goes with its song, material or program-item file.
            QStringLiteral("CREATE TABLE SAGAX_CONTEUDO ("
                           " SAGAX_CONTEUDO_ID CHAR(38) NOT NULL PRIMARY KEY,"
                           " CODIGO VARCHAR(32),"
                           " CLIENTE_ID CHAR(38) REFERENCES CLIENTES (CODIGO),"
                           " SAGAX_PRODUTORA_ID CHAR(38) NOT NULL REFERENCES SAGAX_PRODUTORA (SAGAX_PRODUTORA_ID),"
                           " RESPONSAVEL_ID CHAR(38) NOT NULL REFERENCES USUARIOS (CODIGO),"
                           " SAGAX_TIPO_ID CHAR(38) NOT NULL REFERENCES SAGAX_TIPO (SAGAX_TIPO_ID),"
                           " SAGAX_CLASSE_ID CHAR(38) NOT NULL REFERENCES SAGAX_CLASSE (SAGAX_CLASSE_ID),"
                           " PALAVRA_CHAVE VARCHAR(50),"
                           " EXPIRACAO TIMESTAMP NOT NULL,"
                           " REMOVER_STORAGE TIMESTAMP,"
                           " ENVIAR_LTO SMALLINT DEFAULT 0 NOT NULL,"
                           " PERMANENTE SMALLINT DEFAULT 0 NOT NULL,"
                           " WEB_PUBLICAR SMALLINT DEFAULT 0 NOT NULL,"
                           " WEB_INICIO TIMESTAMP,"
                           " WEB_FIM TIMESTAMP,"
                           " MOBILE_PUBLICAR SMALLINT DEFAULT 0 NOT NULL,"
                           " MOBILE_INICIO TIMESTAMP,"
                           " MOBILE_FIM TIMESTAMP,"
                           " ENVIAR_DIRETO_EDICAO SMALLINT DEFAULT 0 NOT NULL,"
                           " NAO_ENVIAR_QC SMALLINT DEFAULT 0 NOT NULL,"
                           " NAO_ENVIAR_PRODUCAO SMALLINT DEFAULT 0 NOT NULL,"
                           " NAO_ENVIAR_DECUPAGEM SMALLINT DEFAULT 0 NOT NULL,"
                           " PRIORIZAR_ENVIO_STORAGE SMALLINT DEFAULT 0 NOT NULL,"
                           " DIRECAO VARCHAR(50),"
                           " ESTREIA TIMESTAMP NOT NULL,"
                           " REQUER_DIREITO_EXIBICAO SMALLINT DEFAULT 0 NOT NULL,"
                           " CADASTRADO_POR CHAR(38) REFERENCES USUARIOS (CODIGO) ON DELETE SET NULL,"
                           " CADASTRADO_EM TIMESTAMP,"
                           " ALTERADO_EM TIMESTAMP,"
                           " DURACAO INTEGER DEFAULT 0 NOT NULL,"
                           " MUSICA_ID CHAR(38) REFERENCES MUSICAS (CODIGO) ON DELETE CASCADE,"
                           " MATERIAL_ID CHAR(38) REFERENCES TEXTOS (CODIGO) ON DELETE CASCADE,"
                           " ARQUIVO_ID CHAR(38) REFERENCES ITENS_PROGRAMA_ARQUIVO (ARQUIVOS_ID) ON DELETE CASCADE,"
                           " SITUACAO VARCHAR(10) DEFAULT 'Novo' NOT NULL,"
                           " DISPONIVEL_EM TIMESTAMP,"
                           " CAMINHO_ETERE VARCHAR(200),"
                           " PROGRAMA_MATERIAL VARCHAR(50),"
                           " OBSERVACOES {TEXT})"),
            QStringLiteral("CREATE INDEX IDX_SAGAX_CONTEUDO_MUSICA ON SAGAX_CONTEUDO (MUSICA_ID)"),
            QStringLiteral("CREATE INDEX IDX_SAGAX_CONTEUDO_MATERIAL ON SAGAX_CONTEUDO (MATERIAL_ID)"),
            QStringLiteral("CREATE INDEX IDX_SAGAX_CONTEUDO_ARQUIVO ON SAGAX_CONTEUDO (ARQUIVO_ID)"),
            QStringLiteral("CREATE INDEX IDX_SAGAX_CONTEUDO_CODIGO ON SAGAX_CONTEUDO (CODIGO)"),
        }};
    // A later change to these tables belongs in a new entry with its own number. A database that
    // already has the tables would not pick up an edit made above, and running CREATE TABLE again
    // would fail there.
    return {cadastros};
}
