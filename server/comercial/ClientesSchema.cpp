// The persons register (clients, agencies and suppliers, with their contact people), the sales
// contacts with their monthly targets, the products with their items and the price lists.

#include "ClientesArea.h"

#include "server/Migrations.h"

std::vector<TMigration> clientesMigrations()
{
    TMigration pessoas{
        10,
        QStringLiteral(
            "commercial: persons (clients, agencies, suppliers), their contact people, sales contacts and targets"),
        {
            // One register for every person the station deals with; the company's own record
            // is one of them (EMPRESAS.PESSOA_ID). CODIGO2 is the number users see: the server
            // gives the next one when a new person comes without it. The city's name, state and
            // country, the user's name and the bank data are read through joins, never stored.
            QStringLiteral("CREATE TABLE CLIENTES ("
                           " CODIGO CHAR(38) NOT NULL PRIMARY KEY,"
                           " CODIGO2 INTEGER NOT NULL,"
                           " NOMEFANTASIA VARCHAR(50) NOT NULL,"
                           " RAZAOSOCIAL VARCHAR(100) NOT NULL,"
                           " ENDERECO VARCHAR(150),"
                           " ENDERECO_NUMERO VARCHAR(10),"
                           " ENDERECO_COMPLEMENTO VARCHAR(50),"
                           " BAIRRO VARCHAR(30),"
                           " CIDADE CHAR(38) REFERENCES TBL_CIDADE (CODIGO),"
                           " CEP VARCHAR(8),"
                           " FONE VARCHAR(50),"
                           " FAX VARCHAR(50),"
                           " EMAIL VARCHAR(300),"
                           " HOMEPAGE VARCHAR(50),"
                           " CGC_CPF VARCHAR(18),"
                           " INSCEST_RG VARCHAR(30),"
                           " INSCRICAO_MUNICIPAL VARCHAR(15),"
                           " DATA_NASCIMENTO TIMESTAMP,"
                           " ENDERECO_COBRANCA VARCHAR(150),"
                           " ENDERECO_COBRANCA_NUMERO VARCHAR(10),"
                           " ENDERECO_COBRANCA_COMPLEMENTO VARCHAR(50),"
                           " BAIRRO_COBRANCA VARCHAR(30),"
                           " CIDADE_COBRANCA CHAR(38) REFERENCES TBL_CIDADE (CODIGO),"
                           " CEP_COBRANCA VARCHAR(8),"
                           // The person's seller (CONTATOS.CODIGO) and his name when last saved.
                           " VENDEDOR CHAR(38),"
                           " CONTATO VARCHAR(50),"
                           // The contact person (CONTATOS_CLIENTES.CODIGO) documents go to.
                           " CONTATO_COBRANCA_ID CHAR(38),"
                           " RAMO_ID CHAR(38) REFERENCES RAMO (RAMO_ID),"
                           " RAMO2_ID CHAR(38) REFERENCES RAMO (RAMO_ID),"
                           " RAMO3_ID CHAR(38) REFERENCES RAMO (RAMO_ID),"
                           " RAMO_NOME VARCHAR(50),"
                           " RAMO2_NOME VARCHAR(50),"
                           " RAMO3_NOME VARCHAR(50),"
                           " OBS {TEXT},"
                           " SITUACAO CHAR(38) REFERENCES SITUACAO_CLIENTE (SITUACAO_ID),"
                           " SITUACAO_DESCRICAO VARCHAR(50),"
                           " CLIENTE CHAR(1) DEFAULT '0' NOT NULL,"
                           " AGENCIA CHAR(1) DEFAULT '0' NOT NULL,"
                           " FORNECEDOR CHAR(1) DEFAULT '0' NOT NULL,"
                           " CONTA_BANCARIA_ID CHAR(38),"
                           " TIPO_CONTA_ID CHAR(38),"
                           " CADASTRADO_EM TIMESTAMP NOT NULL,"
                           " CADASTRADO_POR CHAR(38) REFERENCES USUARIOS (CODIGO) ON DELETE SET NULL,"
                           " ATUALIZADO_EM TIMESTAMP,"
                           " COR_COMERCIAL INTEGER,"
                           " TIPO_CLIENTE_ID CHAR(38) REFERENCES TIPO_CLIENTE (TIPO_CLIENTE_ID),"
                           " SAGAX_ABREVIACAO VARCHAR(12),"
                           " CONSTRAINT UNQ_CLIENTES_CODIGO2 UNIQUE (CODIGO2),"
                           " CONSTRAINT CHK_CLIENTES_CLIENTE CHECK (CLIENTE IN ('0', '1')),"
                           " CONSTRAINT CHK_CLIENTES_AGENCIA CHECK (AGENCIA IN ('0', '1')),"
                           " CONSTRAINT CHK_CLIENTES_FORNECEDOR CHECK (FORNECEDOR IN ('0', '1')))"),
            QStringLiteral("CREATE INDEX IDX_CLIENTES_NOMEFANTASIA ON CLIENTES (NOMEFANTASIA)"),
            QStringLiteral("CREATE INDEX IDX_CLIENTES_VENDEDOR ON CLIENTES (VENDEDOR)"),
            QStringLiteral("CREATE INDEX IDX_CLIENTES_CIDADE ON CLIENTES (CIDADE)"),
            QStringLiteral("CREATE INDEX IDX_CLIENTES_CIDADE_COBRANCA ON CLIENTES (CIDADE_COBRANCA)"),
            // The people of a person (of a company client: its staff). ANIV_DIA/ANIV_MES: the
            // day and month of the birthday, two digits each.
            QStringLiteral("CREATE TABLE CONTATOS_CLIENTES ("
                           " CODIGO CHAR(38) NOT NULL PRIMARY KEY,"
                           " CLIENTE CHAR(38) NOT NULL REFERENCES CLIENTES (CODIGO) ON DELETE CASCADE,"
                           " NOME VARCHAR(50) NOT NULL,"
                           " TELEFONE VARCHAR(50),"
                           " CELULAR VARCHAR(50),"
                           " EMAIL VARCHAR(50),"
                           " OBS {TEXT},"
                           " ANIV_DIA CHAR(2),"
                           " ANIV_MES CHAR(2),"
                           " RG VARCHAR(20),"
                           " CPF VARCHAR(11),"
                           " CARGO VARCHAR(30))"),
            QStringLiteral("CREATE INDEX IDX_CONTATOS_CLIENTES_CLIENTE ON CONTATOS_CLIENTES (CLIENTE)"),
            // The station's salespeople, each one person of the register; the name is the
            // person's NOMEFANTASIA. TIPOCOMISSAO: P proportional to the target, C per contract,
            // F fixed. COMISSAO is a percentage.
            QStringLiteral("CREATE TABLE CONTATOS ("
                           " CODIGO CHAR(38) NOT NULL PRIMARY KEY,"
                           " PESSOA_ID CHAR(38) NOT NULL REFERENCES CLIENTES (CODIGO),"
                           " COMISSAO DOUBLE PRECISION DEFAULT 0 NOT NULL,"
                           " TIPOCOMISSAO CHAR(1) DEFAULT 'F' NOT NULL,"
                           " ATIVO CHAR(1) DEFAULT '1' NOT NULL,"
                           " CONSTRAINT UNQ_CONTATOS_PESSOA_ID UNIQUE (PESSOA_ID),"
                           " CONSTRAINT CHK_CONTATOS_COMISSAO CHECK (COMISSAO >= 0 AND COMISSAO <= 100),"
                           " CONSTRAINT CHK_CONTATOS_TIPOCOMISSAO CHECK (TIPOCOMISSAO IN ('P', 'C', 'F')),"
                           " CONSTRAINT CHK_CONTATOS_ATIVO CHECK (ATIVO IN ('0', '1')))"),
            // A contact's sales target of one month in one company.
            QStringLiteral("CREATE TABLE METASCONTATOS ("
                           " CODIGO CHAR(38) NOT NULL PRIMARY KEY,"
                           " CONTATO CHAR(38) NOT NULL REFERENCES CONTATOS (CODIGO) ON DELETE CASCADE,"
                           " EMPRESA CHAR(38) NOT NULL REFERENCES EMPRESAS (CODIGO) ON DELETE CASCADE,"
                           " MES INTEGER NOT NULL,"
                           " ANO INTEGER NOT NULL,"
                           " VALOR NUMERIC(18, 4) NOT NULL,"
                           " CONSTRAINT UNQ_METASCONTATOS UNIQUE (CONTATO, EMPRESA, MES, ANO),"
                           " CONSTRAINT CHK_METASCONTATOS_MES CHECK (MES BETWEEN 1 AND 12),"
                           " CONSTRAINT CHK_METASCONTATOS_VALOR CHECK (VALOR > 0))"),
            QStringLiteral("CREATE INDEX IDX_METASCONTATOS_EMPRESA ON METASCONTATOS (EMPRESA)"),
        }};
    TMigration produtos{
        11,
        QStringLiteral("commercial: products with their items, price lists with their items"),
        {
            // A package of insertions a company sells; TEMPO (frames) is the sum of its items'
            // times, kept by the server. FATURADO_POR: the company that bills it.
            QStringLiteral("CREATE TABLE PRODUTO ("
                           " PRODUTO_ID CHAR(38) NOT NULL PRIMARY KEY,"
                           " NOME VARCHAR(50) NOT NULL,"
                           " EMPRESA CHAR(38) NOT NULL REFERENCES EMPRESAS (CODIGO),"
                           " DESCRICAO {TEXT},"
                           " TEMPO INTEGER DEFAULT 0 NOT NULL,"
                           " FATURADO_POR CHAR(38) REFERENCES EMPRESAS (CODIGO),"
                           " ATIVO CHAR(1) DEFAULT '1' NOT NULL,"
                           " CONSTRAINT UNQ_PRODUTO_NOME_EMPRESA UNIQUE (NOME, EMPRESA),"
                           " CONSTRAINT CHK_PRODUTO_ATIVO CHECK (ATIVO IN ('0', '1')))"),
            QStringLiteral("CREATE INDEX IDX_PRODUTO_EMPRESA ON PRODUTO (EMPRESA)"),
            // QUANTIDADE spots of one format in one program.
            QStringLiteral("CREATE TABLE PRODUTO_ITEM ("
                           " PRODUTO_ITEM_ID CHAR(38) NOT NULL PRIMARY KEY,"
                           " PRODUTO_ID CHAR(38) NOT NULL REFERENCES PRODUTO (PRODUTO_ID) ON DELETE CASCADE,"
                           " QUANTIDADE INTEGER NOT NULL,"
                           " FORMATO_ID CHAR(38) NOT NULL REFERENCES FORMATOS (ID),"
                           " PROGRAMA_ID CHAR(38) NOT NULL REFERENCES PROGRAMAS (PROGRAMA_ID),"
                           " CONSTRAINT UNQ_PRODUTO_ITEM UNIQUE (PRODUTO_ID, FORMATO_ID, PROGRAMA_ID),"
                           " CONSTRAINT CHK_PRODUTO_ITEM_QUANTIDADE CHECK (QUANTIDADE >= 1))"),
            QStringLiteral("CREATE INDEX IDX_PRODUTO_ITEM_FORMATO ON PRODUTO_ITEM (FORMATO_ID)"),
            QStringLiteral("CREATE TABLE TABELA_PRECO ("
                           " TABELA_PRECO_ID CHAR(38) NOT NULL PRIMARY KEY,"
                           " NOME VARCHAR(50) NOT NULL,"
                           " EMPRESA CHAR(38) NOT NULL REFERENCES EMPRESAS (CODIGO),"
                           " ATIVA CHAR(1) DEFAULT '1' NOT NULL,"
                           " CONSTRAINT UNQ_TABELA_PRECO_NOME_EMPRESA UNIQUE (NOME, EMPRESA),"
                           " CONSTRAINT CHK_TABELA_PRECO_ATIVA CHECK (ATIVA IN ('0', '1')))"),
            // The list price of a product in a price list.
            QStringLiteral(
                "CREATE TABLE TABELA_PRECO_ITEM ("
                " TABELA_PRECO_ITEM_ID CHAR(38) NOT NULL PRIMARY KEY,"
                " TABELA_PRECO_ID CHAR(38) NOT NULL REFERENCES TABELA_PRECO (TABELA_PRECO_ID) ON DELETE CASCADE,"
                " PRODUTO_ID CHAR(38) NOT NULL REFERENCES PRODUTO (PRODUTO_ID),"
                " PRECO NUMERIC(18, 4) DEFAULT 0 NOT NULL,"
                " ATIVO CHAR(1) DEFAULT '1' NOT NULL,"
                " CONSTRAINT UNQ_TABELA_PRECO_ITEM UNIQUE (TABELA_PRECO_ID, PRODUTO_ID),"
                " CONSTRAINT CHK_TABELA_PRECO_ITEM_ATIVO CHECK (ATIVO IN ('0', '1')))"),
            QStringLiteral("CREATE INDEX IDX_TABELA_PRECO_ITEM_PRODUTO ON TABELA_PRECO_ITEM (PRODUTO_ID)"),
        }};
    TMigration numeracao{12,
                         QStringLiteral("commercial: the lock row of the persons' numbers"),
                         {
                             // Held by the save that numbers a new person, so two saves never take one number.
                             QStringLiteral("INSERT INTO GENERATORS (NAME, VALUE) VALUES ('CLIENTES_CODIGO2', 0)"),
                         }};
    return {pessoas, produtos, numeracao};
}
