#include "JornalismoArea.h"

#include "server/Migrations.h"

std::vector<TMigration> jornalismoMigrations()
{
    // A text of every company has a null EMPRESA. The events are the station's calendar, shared
    // by the companies; an event without a year recurs every year.
    TMigration textos{220,
                      QStringLiteral("newsroom: texts, events"),
                      {
                          QStringLiteral("CREATE TABLE JORNALISMO ("
                                         " CODIGO CHAR(38) NOT NULL PRIMARY KEY,"
                                         " DATA TIMESTAMP NOT NULL,"
                                         " HORA CHAR(5) NOT NULL,"
                                         " ASSUNTO VARCHAR(50) NOT NULL,"
                                         " REVISADO CHAR(1) DEFAULT '0' NOT NULL,"
                                         " TEXTO {TEXT} NOT NULL,"
                                         " EMPRESA CHAR(38),"
                                         " AUTOR_ID CHAR(38),"
                                         " LIDO_EM TIMESTAMP,"
                                         " CONSTRAINT CHK_JORNALISMO_REVISADO CHECK (REVISADO IN ('0', '1')))"),
                          QStringLiteral("CREATE INDEX IDX_JORNALISMO_DATA ON JORNALISMO (DATA, HORA)"),
                          QStringLiteral("CREATE TABLE EVENTOS ("
                                         " CODIGO CHAR(38) NOT NULL PRIMARY KEY,"
                                         " DESCRICAO VARCHAR(100) NOT NULL,"
                                         " DIA CHAR(2) NOT NULL,"
                                         " MES CHAR(2) NOT NULL,"
                                         " ANO CHAR(4))"),
                          QStringLiteral("CREATE INDEX IDX_EVENTOS_MES_DIA ON EVENTOS (MES, DIA)"),
                      }};
    // The announcers' sheets: station information and scripts kept at hand, of one company or
    // of every company (EMPRESA null).
    TMigration fichas{221,
                      QStringLiteral("announcer sheets"),
                      {
                          QStringLiteral("CREATE TABLE FICHA_LOCUTOR ("
                                         " FICHAID CHAR(38) NOT NULL PRIMARY KEY,"
                                         " DESCRICAO VARCHAR(50) NOT NULL,"
                                         " EMPRESA CHAR(38),"
                                         " TEXTO {TEXT} NOT NULL)"),
                      }};
    return {textos, fichas};
}
