// The tables of what the station sells: contracts with their products, attachments and the
// instalments billed in the finance ledger, the titles (insertion orders) with their materials
// and their programming, and the materials (spots) with the companies they are available in and
// their logged live broadcasts. Money is NUMERIC(18,4), percentages DOUBLE PRECISION, flags
// "1"/"0", times of the frame clock INTEGER.

#include "ContratosArea.h"

#include "server/Migrations.h"

std::vector<TMigration> contratosMigrations()
{
    TMigration materiais{
        20,
        QStringLiteral("commercial: materials, the companies they are available in, live broadcasts"),
        {
            // One spot of a client: its text, its audio file (ARQUIVO, as the playout system names
            // it), its time in frames and its state in the studio (GRAVADO, REJEITADO with MOTIVO).
            QStringLiteral("CREATE TABLE TEXTOS ("
                           " CODIGO CHAR(38) NOT NULL PRIMARY KEY,"
                           " CLIENTE_ID CHAR(38) NOT NULL REFERENCES CLIENTES (CODIGO),"
                           " DESCRICAO VARCHAR(50) NOT NULL,"
                           " TEXTO {TEXT},"
                           " GRAVADO CHAR(1) DEFAULT '0' NOT NULL,"
                           " DATAHORA TIMESTAMP,"
                           " LOCUTOR CHAR(38) REFERENCES LOCUTORES (CODIGO),"
                           " TEMPO INTEGER,"
                           " CADASTRADO_EM TIMESTAMP,"
                           " ATUALIZADO_EM TIMESTAMP,"
                           " REJEITADO CHAR(1) DEFAULT '0' NOT NULL,"
                           " MOTIVO VARCHAR(50),"
                           " OPERADOR CHAR(38) REFERENCES USUARIOS (CODIGO),"
                           " RESPONSAVEL CHAR(38) REFERENCES USUARIOS (CODIGO),"
                           " ARQUIVO VARCHAR(50),"
                           " FORMATO_ID CHAR(38) NOT NULL REFERENCES FORMATOS (ID),"
                           " UTILIZAR_AUDIO CHAR(1) DEFAULT '0' NOT NULL,"
                           " DATA_INICIO TIMESTAMP,"
                           " CONSTRAINT CHK_TEXTOS_GRAVADO CHECK (GRAVADO IN ('0', '1')),"
                           " CONSTRAINT CHK_TEXTOS_REJEITADO CHECK (REJEITADO IN ('0', '1')),"
                           " CONSTRAINT CHK_TEXTOS_TEMPO CHECK (TEMPO IS NULL OR TEMPO >= 0))"),
            QStringLiteral("CREATE INDEX IDX_TEXTOS_CLIENTE ON TEXTOS (CLIENTE_ID)"),
            QStringLiteral("CREATE INDEX IDX_TEXTOS_ARQUIVO ON TEXTOS (ARQUIVO)"),
            // Where a material may be used: one row per company that ever had it.
            QStringLiteral("CREATE TABLE MATERIAL_EMPRESA ("
                           " MATERIAL_ID CHAR(38) NOT NULL REFERENCES TEXTOS (CODIGO) ON DELETE CASCADE,"
                           " EMPRESA_ID CHAR(38) NOT NULL REFERENCES EMPRESAS (CODIGO) ON DELETE CASCADE,"
                           " DISPONIVEL CHAR(1) DEFAULT '1' NOT NULL,"
                           " PRIMARY KEY (MATERIAL_ID, EMPRESA_ID),"
                           " CONSTRAINT CHK_MATERIAL_EMPRESA_DISPONIVEL CHECK (DISPONIVEL IN ('0', '1')))"),
            QStringLiteral("CREATE INDEX IDX_MATERIAL_EMPRESA_EMPRESA ON MATERIAL_EMPRESA (EMPRESA_ID, DISPONIVEL)"),
            // The broadcasts of live materials the announcer logged (the recorded ones come from
            // the playout system's logs).
            QStringLiteral("CREATE TABLE CML_IRRADIADOS ("
                           " ID CHAR(38) NOT NULL PRIMARY KEY,"
                           " DATAHORA TIMESTAMP NOT NULL,"
                           " TEXTO_ID CHAR(38) NOT NULL REFERENCES TEXTOS (CODIGO) ON DELETE CASCADE,"
                           " EMPRESA_ID CHAR(38) NOT NULL REFERENCES EMPRESAS (CODIGO),"
                           " USUARIO_ID CHAR(38) REFERENCES USUARIOS (CODIGO),"
                           " CONSTRAINT UNQ_CML_IRRADIADOS_DTHORATXT UNIQUE (DATAHORA, TEXTO_ID))"),
            QStringLiteral("CREATE INDEX IDX_CML_IRRADIADOS_TEXTO ON CML_IRRADIADOS (TEXTO_ID, EMPRESA_ID)"),
        }};

    TMigration contratos{
        21,
        QStringLiteral("commercial: contracts, their products, attachments and number sequence"),
        {
            // CLIENTE, AGENCIA, REPRESENTANTE_ID and GERENTE_ID are persons of the clients
            // register; VENDEDOR and CONTATO2_ID sales contacts. Commissions in percent.
            QStringLiteral("CREATE TABLE CONTRATOS ("
                           " ID CHAR(38) NOT NULL PRIMARY KEY,"
                           " NUMERO VARCHAR(20) NOT NULL,"
                           " PI VARCHAR(30),"
                           " CLIENTE CHAR(38) NOT NULL REFERENCES CLIENTES (CODIGO),"
                           " AGENCIA CHAR(38) REFERENCES CLIENTES (CODIGO),"
                           " VENDEDOR CHAR(38) NOT NULL REFERENCES CONTATOS (CODIGO),"
                           " COMISSAO DOUBLE PRECISION,"
                           " DATA TIMESTAMP NOT NULL,"
                           " DATAI TIMESTAMP NOT NULL,"
                           " DATAF TIMESTAMP NOT NULL,"
                           " DESCRICAO {TEXT},"
                           " OBSERVACOES {TEXT},"
                           " EMPRESA CHAR(38) NOT NULL REFERENCES EMPRESAS (CODIGO),"
                           " COMAGPERC DOUBLE PRECISION,"
                           " VALOR NUMERIC(18,4) DEFAULT 0 NOT NULL,"
                           " PRECO_MEDIO NUMERIC(18,4) DEFAULT 0 NOT NULL,"
                           " VALOR_TABELA NUMERIC(18,4) DEFAULT 0 NOT NULL,"
                           " REPRESENTANTE_ID CHAR(38) REFERENCES CLIENTES (CODIGO),"
                           " REPRESENTANTE_COMISSAO DOUBLE PRECISION,"
                           " FATURAR_LIQUIDO CHAR(1) DEFAULT '1' NOT NULL,"
                           " GERENTE_ID CHAR(38) REFERENCES CLIENTES (CODIGO),"
                           " GERENTE_COMISSAO DOUBLE PRECISION,"
                           " CONTATO2_ID CHAR(38) REFERENCES CONTATOS (CODIGO),"
                           " CONTATO2_COMISSAO DOUBLE PRECISION,"
                           " CONTRATO_COPIA_ORIGEM_ID CHAR(38) REFERENCES CONTRATOS (ID) ON DELETE SET NULL,"
                           " CADASTRADO_EM TIMESTAMP NOT NULL,"
                           " ATUALIZADO_EM TIMESTAMP,"
                           " CONSTRAINT UNQ_CONTRATOS_EMPRESA_NUMERO UNIQUE (EMPRESA, NUMERO),"
                           " CONSTRAINT CHK_CONTRATOS_FATURAR_LIQUIDO CHECK (FATURAR_LIQUIDO IN ('0', '1')),"
                           " CONSTRAINT CHK_CONTRATOS_PERIODO CHECK (DATAI <= DATAF))"),
            QStringLiteral("CREATE INDEX IDX_CONTRATOS_CLIENTE ON CONTRATOS (CLIENTE)"),
            QStringLiteral("CREATE INDEX IDX_CONTRATOS_EMPRESA_DATA ON CONTRATOS (EMPRESA, DATA)"),
            QStringLiteral("CREATE INDEX IDX_CONTRATOS_PI ON CONTRATOS (PI)"),
            // The highest contract number a company handed out or stored; ComercialService's
            // ObterProximoNumeroContrato moves it under a row lock.
            QStringLiteral("CREATE TABLE CONTRATOS_NUMERACAO ("
                           " EMPRESA_ID CHAR(38) NOT NULL PRIMARY KEY REFERENCES EMPRESAS (CODIGO) ON DELETE CASCADE,"
                           " ULTIMO_NUMERO BIGINT DEFAULT 0 NOT NULL)"),
            // The sold products: list price, unit price and total per row; quantities sold, given
            // as a bonus and given back for failed insertions; weeks for the consolidated sales.
            QStringLiteral("CREATE TABLE CONTRATOS_PRODUTOS ("
                           " CONTRATOS_PRODUTOS_ID CHAR(38) NOT NULL PRIMARY KEY,"
                           " CONTRATO_ID CHAR(38) NOT NULL REFERENCES CONTRATOS (ID) ON DELETE CASCADE,"
                           " TABELA_PRECO_ID CHAR(38) NOT NULL REFERENCES TABELA_PRECO (TABELA_PRECO_ID),"
                           " PRODUTO_ID CHAR(38) NOT NULL REFERENCES PRODUTO (PRODUTO_ID),"
                           " PRECO_UNITARIO NUMERIC(18,4) DEFAULT 0 NOT NULL,"
                           " PRECO_TABELA NUMERIC(18,4) DEFAULT 0 NOT NULL,"
                           " PRECO_TOTAL NUMERIC(18,4) DEFAULT 0 NOT NULL,"
                           " QUANTIDADE_VENDIDA INTEGER DEFAULT 0 NOT NULL,"
                           " QUANTIDADE_BONIFICADA INTEGER DEFAULT 0 NOT NULL,"
                           " QUANTIDADE_COMPENSADA INTEGER DEFAULT 0 NOT NULL,"
                           " SEMANA_INICIO INTEGER,"
                           " SEMANA_FIM INTEGER,"
                           " PREMIERE CHAR(1) DEFAULT '0' NOT NULL)"),
            QStringLiteral("CREATE INDEX IDX_CONTRATOS_PRODUTOS_CONTRATO ON CONTRATOS_PRODUTOS (CONTRATO_ID)"),
            QStringLiteral("CREATE INDEX IDX_CONTRATOS_PRODUTOS_PRODUTO ON CONTRATOS_PRODUTOS (PRODUTO_ID)"),
            // DOCUMENTO holds the file when attachments are kept in the database; OBJETO_ID names
            // the object in the attachment store otherwise.
            QStringLiteral("CREATE TABLE CONTRATOS_ANEXOS ("
                           " CONTRATO_ANEXO_ID CHAR(38) NOT NULL PRIMARY KEY,"
                           " CONTRATO_ID CHAR(38) NOT NULL REFERENCES CONTRATOS (ID) ON DELETE CASCADE,"
                           " DESCRICAO VARCHAR(50),"
                           " EXTENSAO VARCHAR(10),"
                           " DOCUMENTO {BLOB},"
                           " OBJETO_ID VARCHAR(100))"),
            QStringLiteral("CREATE INDEX IDX_CONTRATOS_ANEXOS_CONTRATO ON CONTRATOS_ANEXOS (CONTRATO_ID)"),
        }};

    TMigration titulos{
        22,
        QStringLiteral("commercial: titles (insertion orders), their materials and programming"),
        {
            // The schedule rules of a title; POSICIONAMENTO "A" opens, "L" free, "F" closes,
            // "N" before the associated title ("D" after); TIPO_RODIZIO "S" sequential, "A"
            // random; RESTRITOS a comma list of "hh:nn" break times the title keeps out of.
            QStringLiteral("CREATE TABLE TITULO ("
                           " CODIGO CHAR(38) NOT NULL PRIMARY KEY,"
                           " DESCRICAO VARCHAR(50) NOT NULL,"
                           " FORMATO_ID CHAR(38) NOT NULL REFERENCES FORMATOS (ID),"
                           " OBS {TEXT},"
                           " EMPRESA CHAR(38) NOT NULL REFERENCES EMPRESAS (CODIGO),"
                           " CONTRATO CHAR(38) NOT NULL REFERENCES CONTRATOS (ID) ON DELETE CASCADE,"
                           " CALHAU CHAR(1) DEFAULT '1' NOT NULL,"
                           " POSICIONAMENTO CHAR(1) DEFAULT 'L' NOT NULL,"
                           " POSICAO INTEGER DEFAULT 0 NOT NULL,"
                           " RAMO_ID CHAR(38) NOT NULL REFERENCES RAMO (RAMO_ID),"
                           " REGRA_RAMO CHAR(1) DEFAULT '0' NOT NULL,"
                           " NAO_COLAR_VINHETA CHAR(1) DEFAULT '0' NOT NULL,"
                           " IGNORAR_TEMPO CHAR(1) DEFAULT '0' NOT NULL,"
                           " IGNORAR_BREAK_OUTROS_PROGRAMAS CHAR(1) DEFAULT '0' NOT NULL,"
                           " OUTROS_TITULOS CHAR(1) DEFAULT '0' NOT NULL,"
                           " OUTRAS_INSERCOES CHAR(1) DEFAULT '0' NOT NULL,"
                           " VARIOS_AO_VIVO_MESMO_BREAK CHAR(1) DEFAULT '1' NOT NULL,"
                           " TITULO_ASSOCIADO CHAR(38) REFERENCES TITULO (CODIGO) ON DELETE SET NULL,"
                           " TIPO_RODIZIO CHAR(1) DEFAULT 'S' NOT NULL,"
                           " RESTRITOS VARCHAR(500),"
                           " PROGRAMADO CHAR(1) DEFAULT '0' NOT NULL,"
                           " RAMO2_ID CHAR(38) REFERENCES RAMO (RAMO_ID),"
                           " RAMO3_ID CHAR(38) REFERENCES RAMO (RAMO_ID),"
                           " BREAK_REDE CHAR(1) DEFAULT '1' NOT NULL,"
                           " BREAK_LOCAL CHAR(1) DEFAULT '1' NOT NULL,"
                           " ATUALIZADO_EM TIMESTAMP,"
                           " CONSTRAINT CHK_TITULO_TITULO_ASSOCIADO CHECK (TITULO_ASSOCIADO IS NULL OR "
                           "TITULO_ASSOCIADO <> CODIGO),"
                           " CONSTRAINT CHK_TITULO_POSICIONAMENTO CHECK (POSICIONAMENTO IN ('A', 'L', 'F', 'N', 'D')),"
                           " CONSTRAINT CHK_TITULO_TIPO_RODIZIO CHECK (TIPO_RODIZIO IN ('S', 'A')),"
                           " CONSTRAINT CHK_TITULO_POSICAO CHECK (POSICAO >= 0))"),
            QStringLiteral("CREATE INDEX IDX_TITULO_CONTRATO ON TITULO (CONTRATO)"),
            QStringLiteral("CREATE INDEX IDX_TITULO_EMPRESA ON TITULO (EMPRESA)"),
            // The materials that rotate in a title, each with its own window (dates, hours,
            // weekdays), an order and a quantity (0: rotates by the title's TIPO_RODIZIO). One
            // material may be linked several times.
            QStringLiteral("CREATE TABLE TITULO_MATERIAL ("
                           " TITULO_MATERIAL_ID CHAR(38) NOT NULL PRIMARY KEY,"
                           " MATERIAL_ID CHAR(38) NOT NULL REFERENCES TEXTOS (CODIGO) ON DELETE CASCADE,"
                           " TITULO_ID CHAR(38) NOT NULL REFERENCES TITULO (CODIGO) ON DELETE CASCADE,"
                           " DATA_INICIO TIMESTAMP,"
                           " DATA_FIM TIMESTAMP,"
                           " HORA_INICIO TIMESTAMP,"
                           " HORA_FIM TIMESTAMP,"
                           " ATIVO CHAR(1) DEFAULT '1' NOT NULL,"
                           " QUANTIDADE INTEGER DEFAULT 0 NOT NULL,"
                           " ORDEM SMALLINT,"
                           " TODOSINIFIM CHAR(1) DEFAULT '1' NOT NULL,"
                           " DOM CHAR(1) DEFAULT '1' NOT NULL,"
                           " SEG CHAR(1) DEFAULT '1' NOT NULL,"
                           " TER CHAR(1) DEFAULT '1' NOT NULL,"
                           " QUA CHAR(1) DEFAULT '1' NOT NULL,"
                           " QUI CHAR(1) DEFAULT '1' NOT NULL,"
                           " SEX CHAR(1) DEFAULT '1' NOT NULL,"
                           " SAB CHAR(1) DEFAULT '1' NOT NULL)"),
            QStringLiteral("CREATE INDEX IDX_TITULO_MATERIAL_TITULO ON TITULO_MATERIAL (TITULO_ID)"),
            QStringLiteral("CREATE INDEX IDX_TITULO_MATERIAL_MATERIAL ON TITULO_MATERIAL (MATERIAL_ID)"),
            // A quantity of insertions of the title in a program on a date between two times
            // (equal times: a fixed time); the schedule's placing reads these.
            QStringLiteral("CREATE TABLE TITULO_PROGRAMACAO ("
                           " TITULO_PROGRAMACAO_ID CHAR(38) NOT NULL PRIMARY KEY,"
                           " TITULO_ID CHAR(38) NOT NULL REFERENCES TITULO (CODIGO) ON DELETE CASCADE,"
                           " PROGRAMA_ID CHAR(38) NOT NULL REFERENCES PROGRAMAS (PROGRAMA_ID),"
                           " DATA TIMESTAMP NOT NULL,"
                           " HORA_INICIO TIMESTAMP NOT NULL,"
                           " HORA_FIM TIMESTAMP NOT NULL,"
                           " QUANTIDADE INTEGER DEFAULT 0 NOT NULL,"
                           " CONSTRAINT CHK_TITULO_PROGRAMACAO_QUANTIDADE CHECK (QUANTIDADE >= 0))"),
            QStringLiteral("CREATE INDEX IDX_TITULO_PROGRAMACAO_TITULO ON TITULO_PROGRAMACAO (TITULO_ID, DATA)"),
            QStringLiteral("CREATE INDEX IDX_TITULO_PROGRAMACAO_DATA ON TITULO_PROGRAMACAO (DATA)"),
        }};

    TMigration financeiro{
        23,
        QStringLiteral("finance ledger: the entries a contract bills"),
        {
            // Payable ("D") and receivable ("C") entries; a contract's instalments are its
            // receivable entries (CONTRATO). The finance ledger adds its own columns to this
            // table; the contract side uses the ones here. VALORBRUTO is the gross value, VALOR
            // what is billed (net of the agency commission when the contract bills net).
            QStringLiteral("CREATE TABLE FINANCEIRO ("
                           " CODIGO CHAR(38) NOT NULL PRIMARY KEY,"
                           " NUMERO INTEGER,"
                           " EMISSAO TIMESTAMP NOT NULL,"
                           " VENCIMENTO TIMESTAMP NOT NULL,"
                           " LIQUIDADO TIMESTAMP,"
                           " MOVIMENTACAO TIMESTAMP,"
                           " CLIENTE CHAR(38) REFERENCES CLIENTES (CODIGO),"
                           " DESCRICAO VARCHAR(50),"
                           " VALOR NUMERIC(18,4) DEFAULT 0 NOT NULL,"
                           " VALORBRUTO NUMERIC(18,4) DEFAULT 0 NOT NULL,"
                           " VALORFINAL NUMERIC(18,4),"
                           " DESCONTO NUMERIC(18,4) DEFAULT 0 NOT NULL,"
                           " ACRESCIMO NUMERIC(18,4) DEFAULT 0 NOT NULL,"
                           " OBSERVACOES {TEXT},"
                           " TIPO CHAR(38),"
                           " MOVIMENTO CHAR(1) NOT NULL,"
                           " CONTA CHAR(38),"
                           " CATEGORIA CHAR(38),"
                           " NF_ID CHAR(38),"
                           " RECIBO CHAR(38),"
                           " EMPRESA CHAR(38) NOT NULL REFERENCES EMPRESAS (CODIGO),"
                           " CONTRATO CHAR(38) REFERENCES CONTRATOS (ID),"
                           " FATURAR CHAR(1),"
                           " PI VARCHAR(30),"
                           " DOCUMENTO VARCHAR(10),"
                           " COMISSIONAR_AGENCIA CHAR(1) DEFAULT '1' NOT NULL,"
                           " EXCLUIDO CHAR(1) DEFAULT '0' NOT NULL,"
                           " CADASTRADO_EM TIMESTAMP,"
                           " ATUALIZADO_EM TIMESTAMP,"
                           " CONSTRAINT CHK_FINANCEIRO_MOVIMENTO CHECK (MOVIMENTO IN ('C', 'D')),"
                           " CONSTRAINT CHK_FINANCEIRO_EXCLUIDO CHECK (EXCLUIDO IN ('0', '1')))"),
            QStringLiteral("CREATE INDEX IDX_FINANCEIRO_CONTRATO ON FINANCEIRO (CONTRATO, EXCLUIDO)"),
            QStringLiteral("CREATE INDEX IDX_FINANCEIRO_EMPRESA_VENCIMENTO ON FINANCEIRO (EMPRESA, VENCIMENTO)"),
            QStringLiteral("CREATE INDEX IDX_FINANCEIRO_CLIENTE ON FINANCEIRO (CLIENTE)"),
        }};
    // What a check and the bank leave on an entry; renegotiation and further instalments start
    // their copies without them, and an entry with a check keeps its account and value.
    TMigration financeiroCarimbos{84,
                                  QStringLiteral("finance ledger: check and bank stamps of an entry"),
                                  {
                                      QStringLiteral("ALTER TABLE FINANCEIRO ADD COLUMN CHEQUE_ID CHAR(38)"),
                                      QStringLiteral("ALTER TABLE FINANCEIRO ADD COLUMN CHEQUE_NUMERO VARCHAR(10)"),
                                      QStringLiteral("ALTER TABLE FINANCEIRO ADD COLUMN ENVIADO_BANCO TIMESTAMP"),
                                      QStringLiteral("ALTER TABLE FINANCEIRO ADD COLUMN NUMERO_BANCO VARCHAR(20)"),
                                      QStringLiteral("ALTER TABLE FINANCEIRO ADD COLUMN REJEITADO_BANCO TIMESTAMP"),
                                      QStringLiteral("ALTER TABLE FINANCEIRO ADD COLUMN NUMERO_BOLETO INTEGER"),
                                      QStringLiteral("ALTER TABLE FINANCEIRO ADD COLUMN BOLETO_EMITIDO_EM TIMESTAMP"),
                                      QStringLiteral("ALTER TABLE FINANCEIRO ADD COLUMN BOLETO_IMPRESSO_EM TIMESTAMP"),
                                  }};
    return {materiais, contratos, titulos, financeiro, financeiroCarimbos};
}
