#pragma once

// The comma list of the settings that hold several items ("TemperaturaSalvarEm"): items are
// separated by commas, and an item holding a blank, a comma or a double quote is enclosed in
// double quotes, with its quotes doubled. Reading follows the same rule leniently: blanks and
// line breaks outside quotes also end an item, so a list typed by hand still reads.
//
//   TListaVirgulas::Juntar({"/srv/a", "/srv/estúdio 2"})   // /srv/a,"/srv/estúdio 2"
//   TListaVirgulas::Separar("-5\r\n")                        // {"-5"}

#include <QString>
#include <QStringList>

namespace TListaVirgulas {

QStringList Separar(const QString &texto);
QString Juntar(const QStringList &itens);

} // namespace TListaVirgulas
