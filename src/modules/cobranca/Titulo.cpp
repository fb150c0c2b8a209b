/*
 * Reduces the payer's postal code and inscription to digits as they are set, so that
 * TipoInscricaoSacado can tell the kind of inscription by its length alone.
 */
#include "Titulo.h"

#include "CNABComum.h"

namespace Titulo {

void TTitulo::SetCEPSacado(const QString &cep)
{
    m_cep = SomenteDigitos(cep);
}

void TTitulo::SetInscricaoSacado(const QString &inscricao)
{
    m_inscricao = SomenteDigitos(inscricao);
}

QString TTitulo::TipoInscricaoSacado() const
{
    if (m_inscricao.size() == 11)
        return QStringLiteral("01");
    if (m_inscricao.size() == 14)
        return QStringLiteral("02");
    throw EDadosInvalidos(QStringLiteral("Inscrição inválida (%1) no sacado: %2").arg(m_inscricao, NomeSacado));
}

} // namespace Titulo
