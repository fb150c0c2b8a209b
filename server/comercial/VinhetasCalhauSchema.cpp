// The tables of the vignettes and of the fillers.

#include "VinhetasCalhau.h"

#include "server/Migrations.h"

// Returns one migration that creates the two tables and an index on the company column of each,
// which serves the providers' filter by company. Its statements hold the rules that the providers
// leave to the database, namely defaults, checks and uniqueness.
std::vector<TMigration> vinhetasCalhauMigrations()
{
    // A vignette may have several of ABRE, INTRA and FECHA set, but not all three at '0', which is
    // also their default, so an insert must set at least one. The defaults for hours and weekdays
    // make a vignette valid all day, 0000 to 2359, on all seven days; they apply when an insert
    // omits the column, not when it passes NULL. Deleting a material from TEXTOS deletes its
    // fillers too, whereas a company still referenced by either table cannot be deleted, as those
    // keys have no cascade.
    TMigration tabelas{
        67,
        QStringLiteral("commercial: vignettes and fillers"),
        {
            // TEMPO, INTRODUCAO and EOM in frames; HORAINICIO/HORAFIM "hhnn"; the weekday
            // columns and ABRE/INTRA/FECHA are "1" or "0".
            QStringLiteral("CREATE TABLE VINHETAS ("
                           " CODIGO CHAR(38) NOT NULL PRIMARY KEY,"
                           " DESCRICAO VARCHAR(50) NOT NULL,"
                           " ARQUIVO VARCHAR(50) NOT NULL,"
                           " TEMPO INTEGER NOT NULL,"
                           " INTRODUCAO INTEGER,"
                           " EOM INTEGER,"
                           " ABRE CHAR(1) DEFAULT '0' NOT NULL,"
                           " INTRA CHAR(1) DEFAULT '0' NOT NULL,"
                           " FECHA CHAR(1) DEFAULT '0' NOT NULL,"
                           " DATAINICIO TIMESTAMP,"
                           " DATAFIM TIMESTAMP,"
                           " HORAINICIO CHAR(4) DEFAULT '0000' NOT NULL,"
                           " HORAFIM CHAR(4) DEFAULT '2359' NOT NULL,"
                           " DOM CHAR(1) DEFAULT '1' NOT NULL,"
                           " SEG CHAR(1) DEFAULT '1' NOT NULL,"
                           " TER CHAR(1) DEFAULT '1' NOT NULL,"
                           " QUA CHAR(1) DEFAULT '1' NOT NULL,"
                           " QUI CHAR(1) DEFAULT '1' NOT NULL,"
                           " SEX CHAR(1) DEFAULT '1' NOT NULL,"
                           " SAB CHAR(1) DEFAULT '1' NOT NULL,"
                           " EMPRESA_ID CHAR(38) NOT NULL REFERENCES EMPRESAS (CODIGO),"
                           " CADASTRADO_EM TIMESTAMP NOT NULL,"
                           " ATUALIZADO_EM TIMESTAMP,"
                           " CONSTRAINT CHK_VINHETAS_TEMPO CHECK (TEMPO > 0),"
                           " CONSTRAINT CHK_VINHETAS_TIPO CHECK (ABRE = '1' OR INTRA = '1' OR FECHA = '1'))"),
            QStringLiteral("CREATE INDEX IDX_VINHETAS_EMPRESA ON VINHETAS (EMPRESA_ID)"),
            // A material is a filler of a company at most once.
            QStringLiteral("CREATE TABLE CALHAU ("
                           " CALHAU_ID CHAR(38) NOT NULL PRIMARY KEY,"
                           " MATERIAL_ID CHAR(38) NOT NULL REFERENCES TEXTOS (CODIGO) ON DELETE CASCADE,"
                           " EMPRESA_ID CHAR(38) NOT NULL REFERENCES EMPRESAS (CODIGO),"
                           " TEMA VARCHAR(50),"
                           " DATA_INICIO TIMESTAMP,"
                           " DATA_FIM TIMESTAMP,"
                           " CONSTRAINT UNQ_CALHAU_MATERIAL_ID_EMPRESA_ID UNIQUE (MATERIAL_ID, EMPRESA_ID))"),
            QStringLiteral("CREATE INDEX IDX_CALHAU_EMPRESA ON CALHAU (EMPRESA_ID)"),
        }};
    return {tabelas};
}
