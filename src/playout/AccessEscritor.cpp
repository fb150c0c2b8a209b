#include "playout/AccessEscritor.h"

#include "base/Exceptions.h"

namespace {

[[noreturn]] void SemGravacao()
{
    throw EError(QStringLiteral("A gravação de bancos Access ainda não é suportada neste sistema."));
}

} // namespace

void TAccessEscritor::CriarBanco(const QString &, const QList<TTabelaAccessDef> &)
{
    SemGravacao();
}

void TAccessEscritor::InserirLinhas(const QString &, const QString &, const QList<QVariantList> &)
{
    SemGravacao();
}

int TAccessEscritor::ExcluirLinhas(const QString &, const QString &,
                                   const std::function<bool(const QVariantList &)> &)
{
    SemGravacao();
}

void TAccessEscritor::SubstituirLinhas(const QString &, const QString &, const QList<QVariantList> &)
{
    SemGravacao();
}
