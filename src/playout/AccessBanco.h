#pragma once

// Access (Jet) databases of the playout systems. Reading runs our own small reader
// (orbenta-leitor-mdb, on libmdb) as a child process: the file is opened read-only, read whole
// and closed before the answer comes back, and a damaged or half-written file ends only that
// process, never the client; it comes back here as EError with the reader's message.
//
//   TTabelaAccess t = TAccessBanco::LerTabela(QStringLiteral("/logs/240105.mdb"), QStringLiteral("History"));
//   for (int i = 0; i < t.Linhas(); ++i)
//       if (!t.Nulo(i, QStringLiteral("File"))) use(t.Texto(i, QStringLiteral("File")));
//
// Connection strings of the ADO forms ("Provider=...;Data Source=<file>") give their file through
// ArquivoDaConexao; MascararConexao hides passwords in every message that shows one.

#include "base/DateTime.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class TTabelaAccess
{
public:
    QStringList Colunas;
    // libmdb's column type numbers, one per column.
    QList<int> Tipos;
    // One list per row, one value per column; a null is an invalid QVariant, a date-time a
    // double (days since 30/12/1899), anything else its text (TAccessBanco::TextoDuplo and its
    // kin for numbers; "1" or "0" for a Yes/No, which is never null).
    QList<QVariantList> Valores;

    int Linhas() const { return int(Valores.size()); }
    // The column's position, letter case ignored; -1 when the table has none of that name.
    int IndiceColuna(const QString &nome) const;
    bool PossuiColuna(const QString &nome) const { return IndiceColuna(nome) >= 0; }
    // These raise EError for a column the table does not have.
    bool Nulo(int linha, const QString &coluna) const;
    QString Texto(int linha, const QString &coluna) const;
    // EConvertError when the value is not a whole number; 0 for a null.
    qint64 Inteiro(int linha, const QString &coluna) const;
    // Null or not a date-time: EConvertError.
    TDateTime DataHora(int linha, const QString &coluna) const;

private:
    const QVariant &Valor(int linha, const QString &coluna) const;
};

// One record of the reader's answer: its tag letter and its fields (text, or invalid for "~").
struct TRegistroLeitorMdb
{
    char Tag = 0;
    QVariantList Campos;
};

class TAccessBanco
{
public:
    // Reads the whole table. EError (with the reader's message, or "arquivo danificado" when
    // the reader ended without finishing) for a missing, locked, damaged or half-written file
    // or a missing table.
    static TTabelaAccess LerTabela(const QString &arquivo, const QString &tabela);

    // The reader program: ORBENTA_LEITOR_MDB, else next to the program, else the build's own.
    static QString ProgramaLeitor();
    // Longest wait for one table, in milliseconds.
    static constexpr int LimiteEsperaMs = 60000;

    // The value of "Data Source=" of an ADO connection string (letter case ignored, blanks
    // around names and values dropped, a quoted value unquoted); a text without "=" is taken as
    // the file itself. Empty when there is none.
    static QString ArquivoDaConexao(const QString &conexao);
    // The connection string with the value of every password part ("Password", "Pwd",
    // "Jet OLEDB:Database Password") replaced by "****".
    static QString MascararConexao(const QString &conexao);
    // The value of its password part ("Password", "Pwd", "Jet OLEDB:Database Password"); empty
    // when it has none.
    static QString SenhaDaConexao(const QString &conexao);
    // The connection string with its file and password replaced (the password part dropped for
    // an empty one) and every other part kept; from "Provider=Microsoft.Jet.OLEDB.4.0" when it
    // has none. A value holding ";" is quoted.
    static QString ComporConexao(const QString &conexao, const QString &arquivo, const QString &senha);
    // True when the connection string carries a password part with a value.
    static bool ConexaoComSenha(const QString &conexao);

    // The texts a Double, a Single and a Currency value (in ten-thousandths) have in TTabelaAccess:
    // the shortest text that reads back as the same number; a currency with four decimals.
    static QString TextoDuplo(double valor);
    static QString TextoSimples(float valor);
    static QString TextoMoeda(qint64 decimosDeMilesimo);

    // Decodes the reader's framed output; EError when it is malformed or unfinished.
    static TTabelaAccess DecodificarSaida(const QByteArray &saida);
    // The records of a whole answer; EError for an "E" record, or an answer without its "O" or
    // its "F" (a record cut short ends it).
    static QList<TRegistroLeitorMdb> DecodificarRegistros(const QByteArray &saida);
    // Runs the reader on the file (the arguments as they are, no shell) and answers its output;
    // EError for a missing or unreadable file, a reader that cannot start, runs past the limit
    // or ends on a signal.
    static QByteArray ExecutarLeitor(const QString &arquivo, const QStringList &argumentos);
};
