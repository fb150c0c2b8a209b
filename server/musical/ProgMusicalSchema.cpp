// The tables of the day's music schedule beyond the catalogue's: the items of the music
// models (hour templates), the work lists with the executions each song is wanted per day,
// and the record of the days created from a model or deleted.

#include "ProgMusicalArea.h"

#include "server/Migrations.h"

std::vector<TMigration> progMusicalMigrations()
{
    TMigration modelos{62, QStringLiteral("music: model items, work lists, schedule creation and deletion requests"),
        {
            // The items of a model (MODELOS holds the models themselves): the same item codes
            // and positions as the day's rows, header "H" at position 0 of each hour.
            QStringLiteral("CREATE TABLE ITENS_MODELO ("
                           " ID CHAR(38) NOT NULL PRIMARY KEY,"
                           " CODIGOMODELO CHAR(38) NOT NULL REFERENCES MODELOS (CODIGO) ON DELETE CASCADE,"
                           " HORA SMALLINT NOT NULL,"
                           " POSICAO SMALLINT NOT NULL,"
                           " CODIGO CHAR(1) NOT NULL,"
                           " DESCRICAO VARCHAR(50),"
                           " MUSICA_ID CHAR(38) REFERENCES MUSICAS (CODIGO) ON DELETE SET NULL,"
                           " ITEM_ID CHAR(38) REFERENCES ITENS_PROGRAMA (ITENS_ID) ON DELETE SET NULL,"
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
    return {modelos};
}
