// The tables of the day's commercial schedule and of the break lists.

#include "ProgComercialArea.h"

#include "server/Migrations.h"

std::vector<TMigration> progComercialMigrations()
{
    TMigration programacao{
        30,
        QStringLiteral("commercial schedule: break lists with their breaks, the day's insertions"),
        {
            // The lists a weekday's breaks come from (the settings BREAKS_DOM ... BREAKS_SAB name
            // one list each).
            QStringLiteral("CREATE TABLE LISTAS_BREAKS ("
                           " CODIGO CHAR(38) NOT NULL PRIMARY KEY,"
                           " DESCRICAO VARCHAR(50) NOT NULL,"
                           " EMPRESA_ID CHAR(38) NOT NULL REFERENCES EMPRESAS (CODIGO))"),
            QStringLiteral("CREATE INDEX IDX_LISTAS_BREAKS_EMPRESA ON LISTAS_BREAKS (EMPRESA_ID)"),
            // HORA "hhnn"; CONTRATO the break's maximum time in frames; REDE "1" network break.
            // The reference is checked at the commit: a copied list's breaks are written just
            // before the list itself.
            QStringLiteral("CREATE TABLE BREAKS_LISTA ("
                           " CODIGOLISTA CHAR(38) NOT NULL REFERENCES LISTAS_BREAKS (CODIGO) ON DELETE CASCADE"
                           "  DEFERRABLE INITIALLY DEFERRED,"
                           " HORA CHAR(4) NOT NULL,"
                           " CONTRATO INTEGER DEFAULT 1 NOT NULL,"
                           " REDE CHAR(1) DEFAULT '0' NOT NULL,"
                           " PRIMARY KEY (CODIGOLISTA, HORA),"
                           " CONSTRAINT CHK_BREAKS_LISTA_REDE CHECK (REDE IN ('0', '1')))"),
            // One row per insertion: the day, the time of its break (or its fixed time) on that
            // day, its index in the break. Names, times and rules of titles, materials and clients are
            // read through joins, never stored here.
            QStringLiteral("CREATE TABLE PROG_COMERCIAL ("
                           " ID CHAR(38) NOT NULL PRIMARY KEY,"
                           " EMPRESA CHAR(38) NOT NULL REFERENCES EMPRESAS (CODIGO),"
                           " DATA TIMESTAMP NOT NULL,"
                           " HORARIO TIMESTAMP NOT NULL,"
                           " POSICAO SMALLINT NOT NULL,"
                           " TITULO_ID CHAR(38) REFERENCES TITULO (CODIGO),"
                           " TEXTO_ID CHAR(38) REFERENCES TEXTOS (CODIGO) ON DELETE SET NULL,"
                           " VINHETA_ID CHAR(38),"
                           " PROGRAMA_ID CHAR(38) REFERENCES PROGRAMAS (PROGRAMA_ID) ON DELETE SET NULL,"
                           " TIPO CHAR(1) DEFAULT '0' NOT NULL,"
                           " ORDEM CHAR(1) DEFAULT 'L' NOT NULL,"
                           " CALHAU CHAR(1) DEFAULT '0' NOT NULL,"
                           " DETERMINADO CHAR(1) DEFAULT '0' NOT NULL,"
                           " FIXO CHAR(1) DEFAULT '0' NOT NULL,"
                           " CONSTRAINT CHK_PROG_COMERCIAL_TIPO CHECK (TIPO IN ('0', '1', '2', '3', '4')),"
                           " CONSTRAINT CHK_PROG_COMERCIAL_ORDEM CHECK (ORDEM IN ('A', 'L', 'F', 'N', 'D')))"),
            QStringLiteral("CREATE INDEX IDX_PROG_COMERCIAL_DIA ON PROG_COMERCIAL (EMPRESA, DATA, HORARIO, POSICAO)"),
            QStringLiteral("CREATE INDEX IDX_PROG_COMERCIAL_TITULO ON PROG_COMERCIAL (TITULO_ID)"),
        }};
    return {programacao};
}
