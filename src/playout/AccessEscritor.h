#pragma once

// Writing Access (Jet) databases for the playout systems that read them: new day files with
// their tables, rows appended to a table of an existing file, rows deleted from one.
//
//   TTabelaAccessDef playlist{QStringLiteral("PLAYLIST"),
//       {{QStringLiteral("N"), TColunaAccessDef::TTipo::Inteiro},
//        {QStringLiteral("Codigo"), TColunaAccessDef::TTipo::Texto, 10}},
//       QStringLiteral("N")};
//   TAccessEscritor::CriarBanco(arquivo, {playlist});
//   TAccessEscritor::InserirLinhas(arquivo, QStringLiteral("PLAYLIST"), {{1, QStringLiteral("SPOT0001")}});
//
// Every change to an existing file is checked whole first (column names, types, text lengths),
// then written to a copy that replaces the file by a rename, so a failure leaves the file as it
// was. Failures raise EError with a message in the user's words.
//
// A file the playout system holds open is never changed: its lock file (".ldb", ".laccdb") beside
// it, or a failing exclusive lock on the file, raises EBancoAccessEmUso and leaves it alone. The
// file stays locked from the reading to the rename, and a file that changed meanwhile (rows the
// playout system wrote) is not replaced: the change is refused, to be made again later.
//
// Rows deleted from, appended to or replaced in a table without indexes, or whose one index is its
// primary key, go in the file's own pages when they fit (the index laid out again in its own
// pages); the rest of the file stays byte for byte.
//
// Files are otherwise written whole by our own writer: a change reads every user table of the file (Jet 3
// or Jet 4) through the reader and writes the file anew in its own format (Access 97 or Access
// 2000) with the same tables and rows. A file holding objects that cannot be carried over
// (queries, forms, reports, macros, modules, linked tables, OLE columns), or made by Access 2007
// or later, is refused and left as it was.

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

#include "base/Exceptions.h"

// The playout system holds the database: nothing was changed, the change may be tried later.
ORBENTA_EXCEPTION(EBancoAccessEmUso, EExpectedError)

struct TColunaAccessDef
{
    enum class TTipo { Inteiro, Texto, DataHora, Duplo, Booleano };
    QString Nome;
    TTipo Tipo = TTipo::Texto;
    // TEXT(n): the longest text in characters; ignored for the other types.
    int Tamanho = 0;
};

struct TTabelaAccessDef
{
    QString Nome;
    QList<TColunaAccessDef> Colunas;
    // The column of the primary index ("CREATE INDEX ... WITH PRIMARY"); empty for none.
    QString ChavePrimaria;
    // The primary index's name.
    QString NomeIndice = QStringLiteral("PrimaryKey");
    // The rows a new file holds from the start (as InserirLinhas takes them): a day file made
    // whole in one write, its primary index included.
    QList<QVariantList> Linhas = {};
};

// The file formats the writer makes: Jet 3 (Access 97: 2 KB pages, Windows-1252 texts) and Jet 4
// (Access 2000-2003: 4 KB pages, Unicode texts).
enum class TFormatoAccess { Jet3, Jet4 };

class TAccessEscritor
{
public:
    // A new database file (Access 97 / Jet 3.x, what the playout systems' own tools create)
    // holding these tables with their rows (TTabelaAccessDef::Linhas). EError when the file
    // exists or cannot be written, or for a refused row (nothing is written then). A primary
    // index is written for an integer key, and for a text key whose values are digits (Jet's
    // sort weights of other characters are not laid out here; such a table goes without). A
    // table without rows gets its index all the same, empty.
    static void CriarBanco(const QString &arquivo, const QList<TTabelaAccessDef> &tabelas);
    // The same in the format given (Jet 4 holds any text; Jet 3 only Windows-1252).
    static void CriarBanco(const QString &arquivo, const QList<TTabelaAccessDef> &tabelas, TFormatoAccess formato);
    // The format of an existing file, from its first page. EError for a file that is not a Jet
    // database or is one of Access 2007 or later.
    static TFormatoAccess Formato(const QString &arquivo);

    // Raises EBancoAccessEmUso when the playout system holds the file (its lock file, or an
    // exclusive lock that cannot be taken now); EError when the file is missing.
    static void VerificarLivre(const QString &arquivo);

    // Appends rows to a table of an existing file: one value per column in the table's order,
    // an invalid QVariant for a null, a date-time as a TDateTime (or its double). A text longer
    // than its column or a value of the wrong type raises EError naming the row and the column,
    // and nothing is written.
    static void InserirLinhas(const QString &arquivo, const QString &tabela, const QList<QVariantList> &linhas);

    // Deletes the rows for which `excluir` answers true; it gets each row's values the way
    // TTabelaAccess holds them (text, a double for a date-time, an invalid QVariant for a null).
    // Answers how many rows went.
    static int ExcluirLinhas(const QString &arquivo, const QString &tabela,
                             const std::function<bool(const QVariantList &linha)> &excluir);

    // "DELETE FROM <tabela>" and the rows given appended, as one change: either both happen or
    // the file stays as it was.
    static void SubstituirLinhas(const QString &arquivo, const QString &tabela, const QList<QVariantList> &linhas);
};
