/*
 * Holds the table of modules, picks one from the command-line switches and keeps the chosen one
 * for the whole process.
 */
#include "ModuloAtual.h"

namespace {

TModulo &atual()
{
    // Until DefinirModuloAtual runs this is a default TModulo: number 0 and empty texts.
    static TModulo modulo;
    return modulo;
}

TModulo linha(const char *palavra, int numero, const char *titulo)
{
    const QString p = QString::fromLatin1(palavra);
    return {p, numero, QString::fromUtf8(titulo), QStringLiteral("ORBENTA") + p.toUpper()};
}

} // namespace

const QList<TModulo> &TabelaModulos()
{
    static const QList<TModulo> tabela = {
        linha("musical", 1, "Orbenta Musical"),   linha("comercial", 2, "Orbenta Comercial"),
        linha("ouvintes", 3, "Orbenta Ouvintes"), linha("jornalismo", 4, "Orbenta Jornalismo"),
        linha("locutor", 5, "Orbenta Locutor"),   linha("financeiro", 7, "Orbenta Financeiro"),
        linha("gravacao", 6, "Orbenta Gravação"), linha("admin", 8, "Orbenta Admin"),
    };
    return tabela;
}

std::optional<TModulo> EscolherModulo(const QStringList &arguments)
{
    std::optional<TModulo> escolhido;
    const QStringList args = arguments.mid(1);
    for (const TModulo &m : TabelaModulos()) {
        for (const QString &arg : args) {
            if ((arg.startsWith(u'-') || arg.startsWith(u'/'))
                && QStringView(arg).mid(1).compare(m.palavra, Qt::CaseInsensitive) == 0) {
                escolhido = m;
                // Leaves the argument loop but not the table loop, so a later row can still
                // replace the choice. Table order decides, not argument order: "-gravacao
                // -financeiro" gives gravacao, whose row comes after.
                break;
            }
        }
    }
    return escolhido;
}

int ModuloAtual()
{
    return atual().numero;
}

const TModulo &ModuloAtualInfo()
{
    // A reference to the shared object, so a later DefinirModuloAtual shows through it.
    return atual();
}

void DefinirModuloAtual(const TModulo &modulo)
{
    atual() = modulo;
}
