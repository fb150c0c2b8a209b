#include "ComercialConsultas.h"

#include "server/Migrations.h"

std::vector<TMigration> comercialConsultasMigrations()
{
    // A receivable sent to the notary for protest stays flagged until it is settled; the
    // contract form warns about such clients.
    TMigration protesto{
        50,
        QStringLiteral("finance ledger: protested receivables"),
        {QStringLiteral("ALTER TABLE FINANCEIRO ADD COLUMN PROTESTADO CHAR(1) DEFAULT '0' NOT NULL"),
         QStringLiteral("CREATE INDEX IDX_FINANCEIRO_CLIENTE_ABERTO ON FINANCEIRO (CLIENTE, LIQUIDADO, EXCLUIDO)")}};
    return {protesto};
}
