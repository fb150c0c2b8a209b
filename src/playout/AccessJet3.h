#pragma once

// The Jet 3 (Access 97) file format, written whole: TAccessEscritor builds the database in memory
// (its user tables, their columns and rows, already encoded) and this unit lays out every page of
// a new file: the database definition page, the global page map, the system tables (MSysObjects
// with its catalogue rows, MSysACEs, MSysQueries, MSysRelationships, empty), one table
// definition page per table, the data pages, the tables' page maps and, for a table with a
// primary key on an integer column, the primary index ("PrimaryKey").
//
// Values come encoded the way a Jet 3 row holds them: integers and doubles little-endian, texts in
// Windows-1252, a boolean as one byte 0 or 1 (it lives in the row's null mask). Nothing here
// checks user input beyond what the layout needs; a row or table definition that cannot fit a
// page raises EError.

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>

namespace AccessJet3 {

// libmdb's and Jet's own type numbers.
enum Tipo : std::uint8_t {
    Booleano = 0x01,
    Byte = 0x02,
    Inteiro16 = 0x03,
    Inteiro32 = 0x04,
    Moeda = 0x05,
    Simples = 0x06,
    Duplo = 0x07,
    DataHora = 0x08,
    Binario = 0x09,
    Texto = 0x0A,
    Ole = 0x0B,
    Memo = 0x0C,
    RepId = 0x0F,
};

struct Coluna
{
    QString Nome;
    std::uint8_t Tipo = Texto;
    // Texto and Binario: the longest value in bytes; the fixed types have their own sizes.
    int Tamanho = 0;
};

struct Valor
{
    bool Nulo = true;
    QByteArray Bytes;
};

struct Tabela
{
    QString Nome;
    QList<Coluna> Colunas;
    // The primary key's column (an index into Colunas), -1 for none.
    int Chave = -1;
    QList<QList<Valor>> Linhas;
};

// The bytes a fixed column takes in a row (0 for a boolean), -1 for a variable one.
int TamanhoFixo(std::uint8_t tipo);
// Whether a primary index is written for a key column of this type.
bool ChaveIndexavel(std::uint8_t tipo);
// The whole row as stored in a data page; EError when it is longer than a page can hold.
QByteArray CodificarLinha(const Tabela &tabela, const QList<Valor> &linha);
// The value of a memo column as it sits inside the row (the text follows its 12-byte header).
QByteArray MemoEmLinha(const QByteArray &bytes);
// The whole file. EError for a table definition or a row that does not fit.
QByteArray Gerar(const QList<Tabela> &tabelas, double dataCriacao);

} // namespace AccessJet3
