#pragma once

// The tag templates of invoices and receipts: a user text in which tags in braces stand for
// document data. Tags are replaced in the order given, literally, case-sensitively, every
// occurrence, each on the text the earlier ones produced; an empty value becomes "{REMOVER}",
// and every line holding "{REMOVER}" is dropped afterwards.
//
//   QString t = TTagTemplate::Preencher(modelo, {{"{CONTRATO}", "123"}, {"{PI}", pi}});
//   QStringList linhas = TTagTemplate::LinhasDoItem(t);   // the invoice's item lines

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace TTagTemplate {

inline const QString Remover = QStringLiteral("{REMOVER}");

using TTags = std::vector<std::pair<QString, QString>>;

// How an empty value is told: the invoice's tags take a value that is blank after trimming
// (characters of code 32 or less) as empty; the receipt's only a value of zero length.
enum TVazio { tvAposAparar, tvSemCaracteres };

// Drops leading and trailing characters whose code is 32 or less.
QString Aparar(const QString &texto);

// The template with its tags replaced in order.
QString Preencher(const QString &modelo, const TTags &tags, TVazio vazio = tvAposAparar);

// The text split at its line breaks (CR LF, LF or CR).
QStringList Linhas(const QString &texto);

// The invoice's item lines: every line without "{REMOVER}" that is not blank after trimming,
// unchanged (untrimmed), in order.
QStringList LinhasDoItem(const QString &texto);

// The receipt's text: the lines without "{REMOVER}" joined again by CR LF; empty lines stay.
QString TextoSemRemovidas(const QString &texto);

} // namespace TTagTemplate
