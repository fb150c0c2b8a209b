// The tables of the program items and their audio files.

#include "ItensPrograma.h"

#include "server/Migrations.h"

std::vector<TMigration> itensProgramaMigrations()
{
    TMigration itens{
        6,
        QStringLiteral("commercial: program items and their audio files"),
        {
            // An item belongs to one program, and so to the program's company.
            QStringLiteral("CREATE TABLE ITENS_PROGRAMA ("
                           " ITENS_ID CHAR(38) NOT NULL PRIMARY KEY,"
                           " CODIGOPROGRAMA CHAR(38) NOT NULL REFERENCES PROGRAMAS (PROGRAMA_ID) ON DELETE CASCADE,"
                           " DESCRICAO VARCHAR(30) NOT NULL,"
                           " ULTIMO VARCHAR(20))"),
            QStringLiteral("CREATE INDEX IDX_ITENS_PROGRAMA_PROGRAMA ON ITENS_PROGRAMA (CODIGOPROGRAMA)"),
            // ARQUIVO is the name (or id) in the playout system, CAMINHO its folder as the
            // playout system writes it; TEMPO, EOM in frames of the frame clock.
            QStringLiteral("CREATE TABLE ITENS_PROGRAMA_ARQUIVO ("
                           " ARQUIVOS_ID CHAR(38) NOT NULL PRIMARY KEY,"
                           " CODIGOITEM CHAR(38) NOT NULL REFERENCES ITENS_PROGRAMA (ITENS_ID) ON DELETE CASCADE,"
                           " ARQUIVO VARCHAR(100),"
                           " CAMINHO VARCHAR(100),"
                           " RITMO SMALLINT,"
                           " TEMPO INTEGER DEFAULT 0,"
                           " EOM INTEGER,"
                           " INTRODUCAO INTEGER,"
                           " EMPRESA_ID CHAR(38) NOT NULL REFERENCES EMPRESAS (CODIGO),"
                           " CADASTRADO_EM TIMESTAMP,"
                           " ATUALIZADO_EM TIMESTAMP)"),
            QStringLiteral("CREATE INDEX IDX_ITENS_PROGRAMA_ARQUIVO_ITEM ON ITENS_PROGRAMA_ARQUIVO (CODIGOITEM)"),
        }};
    return {itens};
}
