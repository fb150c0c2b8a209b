#include "ProgComAmbiente.h"

#include "core/ParamManager.h"

namespace {

QVariant progComParametro(const char *nome, const QVariant &padrao)
{
    const TParamManager &m = GetParamManager();
    const QString n = QString::fromLatin1(nome);
    return m.HasParam(n) ? m.GetParamValue(n) : padrao;
}

} // namespace

TProgComAmbiente TProgComAmbiente::DoPrograma()
{
    TProgComAmbiente a;
    a.ProgramacaoSemBreaks = progComParametro("ProgramacaoComercialSemBreaks", false).toBool();
    a.ProgramarComDataRetroativa = progComParametro("ProgramarComDataRetroativa", false).toBool();
    a.EspacoLocutor = progComParametro("ChoqueComercialEspacoLocutor", 1).toInt();
    return a;
}
