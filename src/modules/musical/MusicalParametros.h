#pragma once

// The music module's settings as one type each, with the default for a setting that is not
// declared (a module that did not start, a test).
//
//   if (MusicalParametros::Ligado("ProgramacaoMusicalRetroativa")) ...
//   const int inicio = MusicalParametros::Inteiro("InicioLista", 7);

#include "core/ParamManager.h"

#include <QString>

namespace MusicalParametros {

inline bool Ligado(const char *nome)
{
    const TParamManager &p = GetParamManager();
    const QString n = QString::fromLatin1(nome);
    return p.HasParam(n) && p.GetParamValue(n).toBool();
}

inline int Inteiro(const char *nome, int padrao)
{
    const TParamManager &p = GetParamManager();
    const QString n = QString::fromLatin1(nome);
    return p.HasParam(n) ? p.GetParamValue(n).toInt() : padrao;
}

inline QString Texto(const char *nome)
{
    const TParamManager &p = GetParamManager();
    const QString n = QString::fromLatin1(nome);
    return p.HasParam(n) ? p.GetParamValue(n).toString() : QString();
}

} // namespace MusicalParametros
