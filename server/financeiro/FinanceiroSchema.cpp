/*
 * Defines the finance tables as three numbered migrations of SQL statements: bank accounts with
 * the companies they serve, the registers that classify entries, and what is added to the entries
 * themselves. The later steps lean on earlier ones, as the cost-centre shares reference
 * CENTRO_CUSTO from step 131. EMPRESAS and FINANCEIRO are referenced or altered but not created,
 * so both must exist beforehand. Several rules live in the constraints, which hold whichever code
 * writes the rows. Deleting an entry takes its shares and attachments with it, and deleting an
 * account or a company takes the links between them.
 */
#include "FinanceiroArea.h"

#include "server/Migrations.h"

// Some constraints carry rules that the providers build on. CONTAS_CATEG allows one row per GRUPO
// and SUBGRUPO, so 3/0 is the single heading of 3/1 and 3/2, and joining to it cannot double an
// entry. A cost centre appears at most once per entry, and one in use cannot be deleted, as that
// reference has no cascade. GRUPO starts at 1, while SUBGRUPO may be 0. The {BLOB} mark is not SQL
// and has to be replaced by a real type before the statement runs.
std::vector<TMigration> financeiroMigrations()
{
    // The station's bank and cash accounts, and the companies each one serves. An account
    // without a row of a company is not available there.
    TMigration contas{
        130,
        QStringLiteral("finance ledger: bank accounts and the companies they serve"),
        {
            QStringLiteral("CREATE TABLE CONTABANCARIA ("
                           " CODIGO CHAR(38) NOT NULL PRIMARY KEY,"
                           " DESCRICAO VARCHAR(30) NOT NULL,"
                           " CODIGOBANCO VARCHAR(3),"
                           " LAYOUT_CNAB VARCHAR(3) DEFAULT '400' NOT NULL,"
                           " AGENCIA VARCHAR(10),"
                           " CONTA VARCHAR(10),"
                           " DIGITOCONTA CHAR(1),"
                           " CARTEIRA VARCHAR(10),"
                           " VARIACAO_CARTEIRA VARCHAR(10),"
                           " CEDENTE_CODIGO VARCHAR(20),"
                           " NOMECEDENTE VARCHAR(50),"
                           " ULTIMONUMEROREMESSA INTEGER DEFAULT 0 NOT NULL,"
                           " DIAS_PROTESTO INTEGER DEFAULT 0 NOT NULL,"
                           " TIPO_COBRANCA CHAR(1),"
                           " CEDENTE_CNPJ VARCHAR(18),"
                           " EMISSAO_BOLETO CHAR(1) DEFAULT 'C' NOT NULL,"
                           " FECHAMENTO_CAIXA TIMESTAMP,"
                           " CEDENTE_CODIGO_TRANSMISSAO VARCHAR(20),"
                           " CONTABIL_CONTA INTEGER,"
                           " PERMUTA CHAR(1) DEFAULT '0' NOT NULL,"
                           " PERMITE_EMISSAO_BOLETO_SEM_CONFIRMACAO_REGISTRO CHAR(1) DEFAULT '0' NOT NULL,"
                           " CONSTRAINT CHK_CONTABANCARIA_LAYOUT CHECK (LAYOUT_CNAB IN ('400', '240')),"
                           " CONSTRAINT CHK_CONTABANCARIA_TIPO_COBRANCA CHECK (TIPO_COBRANCA IS NULL OR TIPO_COBRANCA "
                           "IN ('C', 'S')),"
                           " CONSTRAINT CHK_CONTABANCARIA_DIAS_PROTESTO CHECK (DIAS_PROTESTO >= 0))"),
            QStringLiteral("CREATE TABLE CONTA_POR_EMPRESA ("
                           " CONTA_ID CHAR(38) NOT NULL REFERENCES CONTABANCARIA (CODIGO) ON DELETE CASCADE,"
                           " EMPRESA_ID CHAR(38) NOT NULL REFERENCES EMPRESAS (CODIGO) ON DELETE CASCADE,"
                           " DISPONIVEL CHAR(1) DEFAULT '1' NOT NULL,"
                           " PRIMARY KEY (CONTA_ID, EMPRESA_ID),"
                           " CONSTRAINT CHK_CONTA_POR_EMPRESA_DISPONIVEL CHECK (DISPONIVEL IN ('0', '1')))"),
            QStringLiteral("CREATE INDEX IDX_CONTA_POR_EMPRESA_EMPRESA ON CONTA_POR_EMPRESA (EMPRESA_ID, DISPONIVEL)"),
        }};
    // The registers that classify entries; one list for every company.
    TMigration cadastros{131,
                         QStringLiteral("finance ledger: categories, cost centres and payment methods"),
                         {
                             QStringLiteral("CREATE TABLE CONTAS_CATEG ("
                                            " CODIGO CHAR(38) NOT NULL PRIMARY KEY,"
                                            " GRUPO SMALLINT NOT NULL,"
                                            " SUBGRUPO SMALLINT DEFAULT 0 NOT NULL,"
                                            " DESCRICAO VARCHAR(30) NOT NULL,"
                                            " TIPO CHAR(1) NOT NULL,"
                                            " CONTABIL_CONTA INTEGER,"
                                            " CONTABIL_HISTORICO INTEGER,"
                                            " CONSTRAINT UNQ_CONTAS_CATEG UNIQUE (GRUPO, SUBGRUPO),"
                                            " CONSTRAINT CHK_CONTAS_CATEG_GRUPO CHECK (GRUPO > 0 AND SUBGRUPO >= 0),"
                                            " CONSTRAINT CHK_CONTAS_CATEG_TIPO CHECK (TIPO IN ('R', 'D', 'T')))"),
                             QStringLiteral("CREATE TABLE CENTRO_CUSTO ("
                                            " CENTRO_CUSTO_ID CHAR(38) NOT NULL PRIMARY KEY,"
                                            " DESCRICAO VARCHAR(50) NOT NULL,"
                                            " CONTABIL_CODIGO_INTEGRACAO VARCHAR(10),"
                                            " CONSTRAINT UNQ_CENTRO_CUSTO_DESCRICAO UNIQUE (DESCRICAO))"),
                             QStringLiteral("CREATE TABLE FORMA_PAGAMENTO ("
                                            " CODIGO CHAR(38) NOT NULL PRIMARY KEY,"
                                            " DESCRICAO VARCHAR(50) NOT NULL,"
                                            " FATURAR CHAR(1) DEFAULT '0' NOT NULL,"
                                            " PERMUTA CHAR(1) DEFAULT '0' NOT NULL,"
                                            " CONSTRAINT CHK_FORMA_PAGAMENTO_FATURAR CHECK (FATURAR IN ('0', '1')),"
                                            " CONSTRAINT CHK_FORMA_PAGAMENTO_PERMUTA CHECK (PERMUTA IN ('0', '1')))"),
                         }};
    // What the ledger adds to the entries the contracts began: the shares of cost centres, the
    // attachments, the columns of the entry record, and the number the server gives each entry.
    TMigration lancamentos{
        132,
        QStringLiteral("finance ledger: cost-centre shares, attachments and entry numbers"),
        {
            QStringLiteral("CREATE TABLE FINANCEIRO_CENTRO_CUSTO ("
                           " FINANCEIRO_CENTRO_CUSTO_ID CHAR(38) NOT NULL PRIMARY KEY,"
                           " CENTRO_CUSTO_ID CHAR(38) NOT NULL REFERENCES CENTRO_CUSTO (CENTRO_CUSTO_ID),"
                           " FINANCEIRO_ID CHAR(38) NOT NULL REFERENCES FINANCEIRO (CODIGO) ON DELETE CASCADE,"
                           " VALOR NUMERIC(18,4) DEFAULT 0 NOT NULL,"
                           " CONSTRAINT UNQ_FINANCEIRO_CENTRO_CUSTO_FINANCEIRO_ID_CENTRO_CUSTO_ID UNIQUE "
                           "(FINANCEIRO_ID, CENTRO_CUSTO_ID))"),
            QStringLiteral(
                "CREATE INDEX IDX_FINANCEIRO_CENTRO_CUSTO_CENTRO ON FINANCEIRO_CENTRO_CUSTO (CENTRO_CUSTO_ID)"),
            QStringLiteral("CREATE TABLE FINANCEIRO_ANEXO ("
                           " FINANCEIRO_ANEXO_ID CHAR(38) NOT NULL PRIMARY KEY,"
                           " FINANCEIRO_ID CHAR(38) NOT NULL REFERENCES FINANCEIRO (CODIGO) ON DELETE CASCADE,"
                           " DESCRICAO VARCHAR(50),"
                           " EXTENSAO VARCHAR(10),"
                           " DOCUMENTO {BLOB},"
                           " OBJETO_ID VARCHAR(100))"),
            QStringLiteral("CREATE INDEX IDX_FINANCEIRO_ANEXO_FINANCEIRO ON FINANCEIRO_ANEXO (FINANCEIRO_ID)"),
            QStringLiteral("ALTER TABLE FINANCEIRO ADD COLUMN CGC_CPF VARCHAR(18)"),
            QStringLiteral("ALTER TABLE FINANCEIRO ADD COLUMN NF_EMISSAO TIMESTAMP"),
            QStringLiteral("ALTER TABLE FINANCEIRO ADD COLUMN PROTESTADO_EM TIMESTAMP"),
            QStringLiteral("ALTER TABLE FINANCEIRO ADD COLUMN PAGAMENTO_COMISSAO_CONTATO TIMESTAMP"),
            QStringLiteral("CREATE INDEX IDX_FINANCEIRO_EMPRESA_LIQUIDADO ON FINANCEIRO (EMPRESA, LIQUIDADO)"),
            QStringLiteral("CREATE INDEX IDX_FINANCEIRO_NUMERO_BOLETO ON FINANCEIRO (NUMERO_BOLETO)"),
            // One row: the last entry number handed out; it starts past any number stored.
            QStringLiteral("CREATE TABLE FINANCEIRO_NUMERACAO ("
                           " ID INTEGER NOT NULL PRIMARY KEY,"
                           " ULTIMO_NUMERO INTEGER DEFAULT 0 NOT NULL)"),
            QStringLiteral("INSERT INTO FINANCEIRO_NUMERACAO (ID, ULTIMO_NUMERO)"
                           " SELECT 1, COALESCE(MAX(NUMERO), 0) FROM FINANCEIRO"),
        }};
    // The order matters: step 132 references CENTRO_CUSTO, which 131 creates. Its last statement
    // seeds the numbering from the stored entries: with 57 as the highest NUMERO the counter
    // starts at 57, and with no entries MAX gives NULL, which COALESCE turns into 0. NUMERO must
    // therefore already be a column of FINANCEIRO, as step 132 reads it without adding it. The
    // four columns it does add take NULL and have no default, so rows already stored stay valid.
    // The counter table must be created before the insert that fills it.
    return {contas, cadastros, lancamentos};
}
