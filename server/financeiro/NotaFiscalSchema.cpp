// Invoices on the server: the fiscal operation codes of each company, the invoice header with
// its service items and due dates, and the numbering of invoices.

#include "FinanceiroArea.h"

#include "server/Migrations.h"

// Returns a single migration, numbered 160, that lays down the invoice tables in an order the
// foreign keys dictate: CFOP comes before NF, and NF before NF_ITENS and NF_VENCIMENTOS. EMPRESAS,
// CLIENTES and FINANCEIRO have to exist already, the last with its NF_ID column, because an index
// is built on it here. Items and due dates belong to their invoice and go with it through ON
// DELETE CASCADE, while operation codes, customers and finance entries are only referenced and
// carry no cascade. NF_NUMERACAO stands apart from the invoices: it holds a counter per company,
// kind and series, tied to NF by no key.
std::vector<TMigration> notaFiscalMigrations()
{
    // An invoice can carry three numbers, each unique on its own terms: company 1 may have NUMERO
    // 10 in series '1' and again in series '2', but not twice in '1'. NFSC_NUMERO and NFCOM_NUMERO
    // stay null until given, and null values do not collide in a unique constraint, so many
    // invoices may lack them. UNQ_NF_VENCIMENTOS refuses two instalments of one invoice with the
    // same day and value, unless DATA is null. The index on (NF_ID, ITEM) is not unique, so it
    // does not stop repeated item positions. The braces in {TEXT} are not SQL and must be replaced
    // by a column type before execution.
    return {TMigration{
        160,
        QStringLiteral("invoices: fiscal operation codes, invoices with items and due dates, invoice numbers"),
        {
            QStringLiteral("CREATE TABLE CFOP ("
                           " CFOP_ID CHAR(38) NOT NULL PRIMARY KEY,"
                           " EMPRESA_ID CHAR(38) NOT NULL REFERENCES EMPRESAS (CODIGO),"
                           " NUMERO INTEGER NOT NULL,"
                           " DESCRICAO VARCHAR(100) NOT NULL,"
                           " INTEGRACAO VARCHAR(10),"
                           " CONSTRAINT UNQ_CFOP_NUMERO_EMPRESA_ID UNIQUE (NUMERO, EMPRESA_ID))"),
            QStringLiteral("CREATE TABLE NF ("
                           " NF_ID CHAR(38) NOT NULL PRIMARY KEY,"
                           " EMPRESA CHAR(38) NOT NULL REFERENCES EMPRESAS (CODIGO),"
                           " NUMERO INTEGER NOT NULL,"
                           " SERIE CHAR(1) DEFAULT '1' NOT NULL,"
                           " RAZAOSOCIAL VARCHAR(100) NOT NULL,"
                           " CNPJ_CPF CHAR(18),"
                           " ENDERECO VARCHAR(150) NOT NULL,"
                           " ENDERECO_NUMERO VARCHAR(10),"
                           " ENDERECO_COMPLEMENTO VARCHAR(50),"
                           " BAIRRO VARCHAR(30),"
                           " CEP CHAR(8),"
                           " CIDADE VARCHAR(50) NOT NULL,"
                           " UF CHAR(2),"
                           " PAIS VARCHAR(20),"
                           " FONEFAX VARCHAR(50),"
                           " IE_RG VARCHAR(30),"
                           " DATAEMISSAO TIMESTAMP NOT NULL,"
                           " DATASAIDA TIMESTAMP NOT NULL,"
                           " VALORTOTAL NUMERIC(18,4) DEFAULT 0 NOT NULL,"
                           " ENTRADASAIDA CHAR(1) DEFAULT 'S' NOT NULL,"
                           " NATOP VARCHAR(100),"
                           " CLIENTE CHAR(38) NOT NULL REFERENCES CLIENTES (CODIGO),"
                           " CFOP VARCHAR(10),"
                           " AGENCIA_ID CHAR(38) REFERENCES CLIENTES (CODIGO),"
                           " AC_RAZAOSOCIAL VARCHAR(100),"
                           " AC_CNPJ_CPF CHAR(18),"
                           " AC_IE_RG VARCHAR(30),"
                           " AC_INSCRICAO_MUNICIPAL VARCHAR(15),"
                           " AC_ENDERECO VARCHAR(210),"
                           " AC_BAIRRO VARCHAR(30),"
                           " AC_CEP CHAR(8),"
                           " AC_CIDADE VARCHAR(50),"
                           " AC_UF CHAR(2),"
                           " CADASTRADO_EM TIMESTAMP NOT NULL,"
                           " CADASTRADO_POR CHAR(38) NOT NULL,"
                           " CANCELADA_EM TIMESTAMP,"
                           " INSCRICAO_MUNICIPAL VARCHAR(15),"
                           " IMPRESSA_GERADA_EM TIMESTAMP,"
                           " NFSC_LOTE VARCHAR(120),"
                           " NFSC_MD5 VARCHAR(32),"
                           " NFSC_GERADA_EM TIMESTAMP,"
                           " NFSC_NUMERO INTEGER,"
                           " CONTATO_NOME VARCHAR(50),"
                           " CFOP_ID CHAR(38) NOT NULL REFERENCES CFOP (CFOP_ID),"
                           " EMAIL_ENVIADO_EM TIMESTAMP,"
                           " TIPO_CLIENTE_INTEGRACAO VARCHAR(10),"
                           " NFCOM_CHAVE VARCHAR(44),"
                           " NFCOM_PROTOCOLO VARCHAR(20),"
                           " NFCOM_DATA_AUTORIZACAO TIMESTAMP,"
                           " NFCOM_STATUS_CODIGO INTEGER,"
                           " NFCOM_XML {TEXT},"
                           " NFCOM_STATUS_DESCRICAO {TEXT},"
                           " NFCOM_NUMERO INTEGER,"
                           " NFCOM_SERIE INTEGER,"
                           " NFCOM_AMBIENTE VARCHAR(1),"
                           " NFCOM_QRCODE {TEXT},"
                           " CONSTRAINT UNQ_NF_EMPRESA_NUMERO UNIQUE (EMPRESA, SERIE, NUMERO),"
                           " CONSTRAINT UNQ_NF_EMPRESA_NFSC_NUMERO UNIQUE (EMPRESA, NFSC_NUMERO),"
                           " CONSTRAINT UNQ_NF_EMPRESA_NFCOM_NUMERO UNIQUE (EMPRESA, NFCOM_SERIE, NFCOM_NUMERO),"
                           " CONSTRAINT CHK_NF_NUMERO CHECK (NUMERO > 0))"),
            QStringLiteral("CREATE INDEX IDX_NF_EMPRESA_DATAEMISSAO ON NF (EMPRESA, DATAEMISSAO)"),
            QStringLiteral("CREATE TABLE NF_ITENS ("
                           " CODIGO CHAR(38) NOT NULL PRIMARY KEY,"
                           " NF_ID CHAR(38) NOT NULL REFERENCES NF (NF_ID) ON DELETE CASCADE,"
                           " ITEM INTEGER NOT NULL,"
                           " DESCRICAO VARCHAR(500) NOT NULL,"
                           " VALOR NUMERIC(18,4) DEFAULT 0 NOT NULL)"),
            QStringLiteral("CREATE INDEX IDX_NF_ITENS_NF ON NF_ITENS (NF_ID, ITEM)"),
            QStringLiteral("CREATE TABLE NF_VENCIMENTOS ("
                           " NF_VENCIMENTO_ID CHAR(38) NOT NULL PRIMARY KEY,"
                           " NF_ID CHAR(38) NOT NULL REFERENCES NF (NF_ID) ON DELETE CASCADE,"
                           " VALOR NUMERIC(18,4) DEFAULT 0 NOT NULL,"
                           " DATA TIMESTAMP,"
                           " LANC_ID CHAR(38) REFERENCES FINANCEIRO (CODIGO),"
                           " CONSTRAINT UNQ_NF_VENCIMENTOS UNIQUE (NF_ID, DATA, VALOR))"),
            QStringLiteral("CREATE INDEX IDX_NF_VENCIMENTOS_LANC ON NF_VENCIMENTOS (LANC_ID)"),
            QStringLiteral("CREATE INDEX IDX_FINANCEIRO_NF ON FINANCEIRO (NF_ID)"),
            // The last number handed out per company, kind ("NF", "NFSC", "NFCOM") and series.
            QStringLiteral("CREATE TABLE NF_NUMERACAO ("
                           " EMPRESA CHAR(38) NOT NULL REFERENCES EMPRESAS (CODIGO) ON DELETE CASCADE,"
                           " TIPO VARCHAR(5) NOT NULL,"
                           " SERIE VARCHAR(10) NOT NULL,"
                           " ULTIMO_NUMERO INTEGER DEFAULT 0 NOT NULL,"
                           " PRIMARY KEY (EMPRESA, TIPO, SERIE))"),
        }}};
}
