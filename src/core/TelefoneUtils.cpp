/*
 * Turns a stored phone number into its masked display text and checks the length of a typed value,
 * raising an error that carries the field's label.
 */
#include "TelefoneUtils.h"

#include "core/StringUtils.h"

#include "base/Exceptions.h"

#include <algorithm>

QString TTelefoneUtils::FormatarComMascara(const QString &telefone)
{
    QString d = TStringUtils::SomenteNumeros(telefone);
    // Counted before the hyphen goes in, so 10 and 11 below mean digits.
    const auto n = d.size();
    d.insert(std::max<qsizetype>(n - 4, 0), u'-');
    if (n == 10 || n == 11)
        d = u'(' + d.left(2) + QStringLiteral(") ") + d.mid(2);
    return d;
}

void TTelefoneUtils::ValidarTelefone(const QString &rotulo, const QString &valor, int numeroDigitos)
{
    if (valor.isEmpty() || valor.size() == numeroDigitos)
        return;
    throw EValidationError(QStringLiteral("\"%1\" inválido. Informe os %2 dígitos").arg(rotulo).arg(numeroDigitos));
}
