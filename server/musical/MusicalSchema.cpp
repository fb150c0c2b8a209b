// The song catalogue's tables.

#include "MusicalArea.h"

#include "server/Migrations.h"

// Builds the two migrations that create the song catalogue's tables, numbered 40 and 41, and
// returns them in that order. Migration 40 holds the shared registries, the companies' CDs and the
// performer groups; 41 holds the songs and everything that points at a song, down to the schedule
// rows the musical totals count. Each migration is a list of SQL statements in dependency order,
// so a table comes after those of this file that its foreign keys name. EMPRESAS is referenced but
// not created here, so it has to exist before 40 runs.
std::vector<TMigration> musicalMigrations()
{
    // CDS must stay after the four registries it references. Its foreign keys have no ON DELETE
    // action, so a style, origin, label or category still used by a CD cannot be deleted. CODIGO
    // is unique only within a company: two companies may both own CD 00001, but one company cannot
    // own it twice, and ID is what other tables reference. ESTILOS alone refuses a repeated
    // description; the other registries accept duplicates, so their rows are told apart by CODIGO.
    // In GRUPOS_INTERPRETE the primary key alone would let a performer join several groups; the
    // extra UNIQUE on INTERPRETE limits each performer to one group.
    TMigration registros{
        40,
        QStringLiteral("music: styles, origins, labels, groups, execution hours, CDs"),
        {
            // The small registries are one list for all companies, like the formats.
            QStringLiteral("CREATE TABLE ESTILOS ("
                           " CODIGO CHAR(38) NOT NULL PRIMARY KEY,"
                           " DESCRICAO VARCHAR(30) NOT NULL,"
                           " CONSTRAINT UNQ_ESTILOS_DESCRICAO UNIQUE (DESCRICAO))"),
            QStringLiteral("CREATE TABLE ORIGENS ("
                           " CODIGO CHAR(38) NOT NULL PRIMARY KEY,"
                           " DESCRICAO VARCHAR(30) NOT NULL)"),
            QStringLiteral("CREATE TABLE GRAVADORAS ("
                           " CODIGO CHAR(38) NOT NULL PRIMARY KEY,"
                           " NOME VARCHAR(30) NOT NULL)"),
            QStringLiteral("CREATE TABLE GRUPOS_MUSICAIS ("
                           " CODIGO CHAR(38) NOT NULL PRIMARY KEY,"
                           " DESCRICAO VARCHAR(50) NOT NULL)"),
            QStringLiteral("CREATE TABLE CATEGORIAS_CD ("
                           " CODIGO CHAR(38) NOT NULL PRIMARY KEY,"
                           " DESCRICAO VARCHAR(50) NOT NULL)"),
            // One character per hour of each weekday, hour 0 first: "X" the song may air.
            QStringLiteral("CREATE TABLE HORAS_EXEC ("
                           " CODIGO CHAR(38) NOT NULL PRIMARY KEY,"
                           " DESCRICAO VARCHAR(30) NOT NULL,"
                           " HORASDOM CHAR(24), HORASSEG CHAR(24), HORASTER CHAR(24), HORASQUA CHAR(24),"
                           " HORASQUI CHAR(24), HORASSEX CHAR(24), HORASSAB CHAR(24))"),
            // A company's CDs; CODIGO is the number ProximoNumeroCD hands out, five digits.
            QStringLiteral("CREATE TABLE CDS ("
                           " ID CHAR(38) NOT NULL PRIMARY KEY,"
                           " EMPRESA_ID CHAR(38) NOT NULL REFERENCES EMPRESAS (CODIGO),"
                           " CODIGO VARCHAR(10) NOT NULL,"
                           " INTERPRETE VARCHAR(50) NOT NULL,"
                           " TITULO VARCHAR(50) NOT NULL,"
                           " CATEGORIA CHAR(38) REFERENCES CATEGORIAS_CD (CODIGO),"
                           " ESTILO CHAR(38) REFERENCES ESTILOS (CODIGO),"
                           " ORIGEM CHAR(38) REFERENCES ORIGENS (CODIGO),"
                           " GRAVADORA CHAR(38) REFERENCES GRAVADORAS (CODIGO),"
                           " DATACADASTRO TIMESTAMP,"
                           " CONSTRAINT UNQ_CDS UNIQUE (EMPRESA_ID, CODIGO))"),
            // Performer groups: the performers of one group count as one performer.
            QStringLiteral("CREATE TABLE GRUPOS_INTERPRETE ("
                           " GRUPOINTERPRETE_CODIGO CHAR(38) NOT NULL,"
                           " INTERPRETE VARCHAR(50) NOT NULL,"
                           " PRIMARY KEY (GRUPOINTERPRETE_CODIGO, INTERPRETE),"
                           " CONSTRAINT UNQ_GRUPOS_INTERPRETE_INTERPRETE UNIQUE (INTERPRETE))"),
        }};
    // MUSICAS comes first because the later tables reference it. Deleting a song removes its group
    // and work-list rows by cascade, while its schedule rows stay with MUSICA_ID set to NULL, so
    // the day keeps its positions but the totals stop counting those plays. Deleting a CD starts
    // the same chain through CDS_ID. {TEXT} is a placeholder, not an SQL type, and has to be
    // replaced before the statement runs. MUSICASGRUPO needs its own index on MUSICA because its
    // primary key starts with GRUPO. IDX_PROGRAMACAO_MUSICAL_DIA is not unique, so the database
    // itself does not stop two rows from sharing one position of an hour.
    TMigration musicas{
        41,
        QStringLiteral("music: songs, their groups, profiles, work-list songs, schedule rows"),
        {
            // A company's songs. A CD's songs go with it (the CD form says so before deleting).
            QStringLiteral("CREATE TABLE MUSICAS ("
                           " CODIGO CHAR(38) NOT NULL PRIMARY KEY,"
                           " EMPRESA_ID CHAR(38) NOT NULL REFERENCES EMPRESAS (CODIGO),"
                           " INTERPRETE VARCHAR(250) NOT NULL,"
                           " NOME VARCHAR(100) NOT NULL,"
                           " ANO VARCHAR(4),"
                           " ORIGEM CHAR(38) REFERENCES ORIGENS (CODIGO),"
                           " ESTILO CHAR(38) REFERENCES ESTILOS (CODIGO),"
                           " GRAVADORA CHAR(38) REFERENCES GRAVADORAS (CODIGO),"
                           " CADASTRADO_EM TIMESTAMP NOT NULL,"
                           " ATUALIZADO_EM TIMESTAMP,"
                           " INFORMACOES {TEXT},"
                           " AUTOR VARCHAR(250),"
                           " SEXO CHAR(1),"
                           " CADASTRO_OUVINTES CHAR(1) DEFAULT '0' NOT NULL,"
                           " CDS_ID CHAR(38) REFERENCES CDS (ID) ON DELETE CASCADE,"
                           " FAIXACD VARCHAR(5),"
                           " TEMPO INTEGER DEFAULT 0 NOT NULL,"
                           " INTRODUCAO INTEGER,"
                           " EOM INTEGER,"
                           " FINAL CHAR(1),"
                           " RITMO SMALLINT,"
                           " HORASEXEC CHAR(38) REFERENCES HORAS_EXEC (CODIGO),"
                           " INTERVALO INTEGER,"
                           " DISPONIVEL CHAR(1) DEFAULT '1' NOT NULL,"
                           " CAMINHO VARCHAR(100),"
                           " ARQUIVO VARCHAR(260),"
                           " KL_CAT_CODIGO VARCHAR(38),"
                           " GRAVADA CHAR(1) DEFAULT '0' NOT NULL,"
                           " OBS_GRAVACAO VARCHAR(200),"
                           " DATA_GRAVACAO TIMESTAMP,"
                           " DISPONIVEL_PEDIDO_MUSICAL CHAR(1) DEFAULT '1' NOT NULL,"
                           " ULTIMA_EXECUCAO TIMESTAMP,"
                           " CODIGO_ECAD_OBRA_MUSICAL INTEGER,"
                           " CODIGO_ECAD_FONOGRAMA INTEGER,"
                           " CODIGO_ISWC_OBRA_MUSICAL VARCHAR(11),"
                           " CODIGO_ISRC_FONOGRAMA VARCHAR(12),"
                           " EXCLUIDA CHAR(1) DEFAULT '0' NOT NULL)"),
            QStringLiteral("CREATE INDEX IDX_MUSICAS_INTERPRETE ON MUSICAS (EMPRESA_ID, INTERPRETE)"),
            QStringLiteral("CREATE INDEX IDX_MUSICAS_NOME ON MUSICAS (EMPRESA_ID, NOME)"),
            QStringLiteral("CREATE INDEX IDX_MUSICAS_CD ON MUSICAS (CDS_ID)"),
            QStringLiteral("CREATE TABLE MUSICASGRUPO ("
                           " GRUPO CHAR(38) NOT NULL REFERENCES GRUPOS_MUSICAIS (CODIGO) ON DELETE CASCADE,"
                           " MUSICA CHAR(38) NOT NULL REFERENCES MUSICAS (CODIGO) ON DELETE CASCADE,"
                           " EMPRESA_ID CHAR(38) NOT NULL REFERENCES EMPRESAS (CODIGO),"
                           " PRIMARY KEY (GRUPO, MUSICA))"),
            QStringLiteral("CREATE INDEX IDX_MUSICASGRUPO_MUSICA ON MUSICASGRUPO (MUSICA)"),
            QStringLiteral("CREATE TABLE PERFIS_MUSICAIS ("
                           " CODIGO CHAR(38) NOT NULL PRIMARY KEY,"
                           " EMPRESA_ID CHAR(38) NOT NULL REFERENCES EMPRESAS (CODIGO),"
                           " DESCRICAO VARCHAR(50) NOT NULL,"
                           " GRUPO CHAR(38) REFERENCES GRUPOS_MUSICAIS (CODIGO),"
                           " ESTILO CHAR(38) REFERENCES ESTILOS (CODIGO),"
                           " ORIGEM CHAR(38) REFERENCES ORIGENS (CODIGO),"
                           " ANOINI VARCHAR(4), ANOFIM VARCHAR(4),"
                           " RITMOINI SMALLINT DEFAULT 0 NOT NULL, RITMOFIM SMALLINT DEFAULT 0 NOT NULL,"
                           " GRAVADAS CHAR(1) DEFAULT '0' NOT NULL,"
                           " LISTA_TRABALHO CHAR(1) DEFAULT '0' NOT NULL,"
                           " IGNORARCHOQUE CHAR(1) DEFAULT '0' NOT NULL)"),
            // The songs of a work list, which a profile may draw from during a generation.
            QStringLiteral("CREATE TABLE LISTAS_TRABALHO_MUSICAS ("
                           " LISTA CHAR(38) NOT NULL,"
                           " MUSICA CHAR(38) NOT NULL REFERENCES MUSICAS (CODIGO) ON DELETE CASCADE,"
                           " PRIMARY KEY (LISTA, MUSICA))"),
            // The rows of the companies' day music schedules, as far as the catalogue reads
            // them: a song's plays for its history and the execution grid.
            QStringLiteral("CREATE TABLE PROGRAMACAO_MUSICAL ("
                           " ID CHAR(38) NOT NULL PRIMARY KEY,"
                           " EMPRESA CHAR(38) NOT NULL REFERENCES EMPRESAS (CODIGO),"
                           " DATA TIMESTAMP NOT NULL,"
                           " HORA SMALLINT NOT NULL,"
                           " POSICAO SMALLINT NOT NULL,"
                           " CODIGO CHAR(1) NOT NULL,"
                           " DESCRICAO VARCHAR(50),"
                           " AUTOMATICO CHAR(1) DEFAULT '0' NOT NULL,"
                           " LOCUTOR CHAR(1) DEFAULT '0' NOT NULL,"
                           " PERFIL CHAR(38),"
                           " MUSICA_ID CHAR(38) REFERENCES MUSICAS (CODIGO) ON DELETE SET NULL,"
                           " ITEM_ID CHAR(38),"
                           " ARQUIVO_ID CHAR(38),"
                           " HORARIO TIMESTAMP,"
                           " TEMPO INTEGER)"),
            QStringLiteral(
                "CREATE INDEX IDX_PROGRAMACAO_MUSICAL_DIA ON PROGRAMACAO_MUSICAL (EMPRESA, DATA, HORA, POSICAO)"),
            QStringLiteral("CREATE INDEX IDX_PROGRAMACAO_MUSICAL_MUSICA ON PROGRAMACAO_MUSICAL (MUSICA_ID)"),
        }};
    // The order matters: 41 has foreign keys to tables created by 40, such as MUSICAS.CDS_ID to
    // CDS and MUSICAS.HORASEXEC to HORAS_EXEC. A database without 40 would reject the first
    // statement of 41. A new table that references MUSICAS therefore belongs after it in 41 or in
    // a later migration, not in 40.
    return {registros, musicas};
}
