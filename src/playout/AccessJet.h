#pragma once

// The Jet file formats, written whole: Jet 3 (Access 97, 2 KB pages, Windows-1252 texts) and
// Jet 4 (Access 2000-2003, 4 KB pages, UCS-2 texts, compressed where that is shorter).
// TAccessEscritor builds the database in memory (its user tables, their columns and rows, already
// encoded) and this unit lays out every page of a new file: the database definition page, the
// global page map, the system tables (MSysObjects with its catalogue rows, MSysACEs, MSysQueries,
// MSysRelationships, empty), one table definition page per table, the data pages, the tables'
// page maps and, for a table with a primary key on an integer column, the primary index
// ("PrimaryKey").
//
// Values come encoded the way a row holds them: integers and doubles little-endian, texts as
// CodificarTexto gives them, a boolean as one byte 0 or 1 (it lives in the row's null mask).
// Nothing here checks user input beyond what the layout needs; a row or table definition that
// cannot fit a page raises EError.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <cstdint>
#include <functional>

namespace AccessJet {

enum class Versao : std::uint8_t { Jet3 = 3, Jet4 = 4 };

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
    // Texto: the longest value in characters; Binario: in bytes; the fixed types have their own sizes.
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
    // The primary key's column (an index into Colunas), -1 for none, and its index's name.
    int Chave = -1;
    QString NomeIndice = QStringLiteral("PrimaryKey");
    QList<QList<Valor>> Linhas;
};

// The bytes a fixed column takes in a row (0 for a boolean), -1 for a variable one.
int TamanhoFixo(std::uint8_t tipo);
// Whether a primary index is written for a key column of this type.
bool ChaveIndexavel(std::uint8_t tipo);
// Whether the format can hold this text at all (Jet 3: Windows-1252 only).
bool TextoCabe(Versao versao, const QString &texto);
// A text value as a row stores it: Jet 3 in Windows-1252; Jet 4 in UCS-2, or in its compressed
// form (0xFF 0xFE, then one byte a character, a 0 byte switching to two bytes a character and
// back) when that is shorter and every character allows it; a memo only up to 1024 characters.
QByteArray CodificarTexto(Versao versao, const QString &texto, bool memo = false);
QString DecodificarTexto(Versao versao, const QByteArray &bytes);
// The value of a memo column as it sits inside the row (the text follows its 12-byte header).
QByteArray MemoEmLinha(const QByteArray &bytes);
// The whole row as stored in a data page; EError when it is longer than a page can hold.
QByteArray CodificarLinha(Versao versao, const Tabela &tabela, const QList<Valor> &linha);
// The whole file. EError for a table definition or a row that does not fit.
QByteArray Gerar(Versao versao, const QList<Tabela> &tabelas, double dataCriacao);

// The primary index of a table of an existing file laid out again, in its own pages, for the rows
// the table now holds (`tabela.Linhas`, each at the page and row of `lugares`): the definition
// page `tdef` (number `paginaTdef`) with its index row count, and the index pages of the tree that
// is there, the same pages in the same shape (leaves chained, each node over the same pages),
// holding the new entries spread evenly. `lerPagina` reads a page of the file (empty when it
// cannot). Answers the pages to write by number, or nothing when the table's index is not one
// this writer lays out (a single real index on the primary key, ascending, on an integer or a
// text of digits only), a page is not what the definition says, or the tree's pages cannot hold
// the entries (the caller then rewrites the file, or refuses).
QList<QPair<int, QByteArray>> IndiceNoLugar(Versao versao, const Tabela &tabela, const QList<QPair<int, int>> &lugares,
                                            int paginaTdef, const QByteArray &tdef,
                                            const std::function<QByteArray(int pagina)> &lerPagina);

} // namespace AccessJet
