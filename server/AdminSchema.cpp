// The administration's tables beyond the first schema: the billing links of the companies.

#include "Migrations.h"

TMigration adminMigration3()
{
    return {3,
            QStringLiteral("administration: billing links of the companies"),
            {
                // The companies and receivable categories a company bills under; the category is an
                // account category of the finance ledger, which brings its own table.
                QStringLiteral("CREATE TABLE EMPRESA_FATURAMENTO ("
                               " EMPRESA_ID CHAR(38) NOT NULL REFERENCES EMPRESAS (CODIGO) ON DELETE CASCADE,"
                               " EMPRESA_DISPONIVEL_ID CHAR(38) NOT NULL REFERENCES EMPRESAS (CODIGO),"
                               " CATEGORIA_ID CHAR(38) NOT NULL,"
                               " COMISSIONAR_AGENCIA CHAR(1) DEFAULT '1' NOT NULL,"
                               " COMISSIONAR_CONTATO CHAR(1) DEFAULT '1' NOT NULL,"
                               " COMISSIONAR_GERENTE CHAR(1) DEFAULT '1' NOT NULL,"
                               " COMISSIONAR_REPRESENTANTE CHAR(1) DEFAULT '1' NOT NULL,"
                               " CONSTRAINT UNQ_EMPRESA_FATURAMENTO_CATEGORIA UNIQUE (EMPRESA_ID, "
                               "EMPRESA_DISPONIVEL_ID, CATEGORIA_ID))"),
                QStringLiteral(
                    "CREATE INDEX IDX_EMPRESA_FATURAMENTO_DISPONIVEL ON EMPRESA_FATURAMENTO (EMPRESA_DISPONIVEL_ID)"),
            }};
}
