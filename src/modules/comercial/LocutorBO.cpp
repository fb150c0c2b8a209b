/*
 * Checks the sex before it is stored and copies announcers through the setters, so a copy passes
 * the same check.
 */
#include "LocutorBO.h"

#include "base/Exceptions.h"

void TLocutor::SetSexo(const QString &v)
{
    if (!v.isEmpty() && v != u"M" && v != u"F")
        throw EValidationError(QStringLiteral("Sexo inválido: ") + v);
    m_sexo = v;
}

void TLocutor::Assign(const TLocutor &source)
{
    SetCodigo(source.Codigo());
    SetNome(source.Nome());
    SetSexo(source.Sexo());
    SetIgnorarChoque(source.IgnorarChoque());
}
