/*
 * Gathers the commercial settings in a TProgComAmbiente from the global parameter manager and
 * lists the declarations the program registers. DoPrograma reads the two booleans and the spacing
 * once, so a later change of them needs a new call, while Parametro looks its value up each time
 * it is called.
 */
#include "ProgComAmbiente.h"
#include "SaldoInsercoes.h"

#include "core/ParamManager.h"

namespace {

QVariant progComParametro(const char *nome, const QVariant &padrao)
{
    const TParamManager &m = GetParamManager();
    const QString n = QString::fromLatin1(nome);
    // The default serves only for a parameter the manager does not have; one that is present wins,
    // even if empty.
    return m.HasParam(n) ? m.GetParamValue(n) : padrao;
}

} // namespace

TProgComAmbiente TProgComAmbiente::DoPrograma()
{
    // Agora is left empty, so AgoraOuRelogio uses the system clock.
    TProgComAmbiente a;
    a.ProgramacaoSemBreaks = progComParametro("ProgramacaoComercialSemBreaks", false).toBool();
    a.ProgramarComDataRetroativa = progComParametro("ProgramarComDataRetroativa", false).toBool();
    a.EspacoLocutor = progComParametro("ChoqueComercialEspacoLocutor", 1).toInt();
    a.VerificarSaldo = TSaldoInsercoesValidador::VerificadorDoPrograma();
    a.Parametro = [](const QString &nome) {
        const TParamManager &m = GetParamManager();
        // An invalid QVariant lets the caller tell an absent setting from one stored empty.
        return m.HasParam(nome) ? m.GetParamValue(nome) : QVariant();
    };
    return a;
}

const QList<TSettingDeclaration> &DeclaracoesProgComercial()
{
    const auto c = [](const char *nome, const QVariant &padrao) {
        return TSettingDeclaration{QString::fromLatin1(nome), padrao, TSettingStorage::Remote, TSettingScope::Company,
                                   false};
    };
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QList<TSettingDeclaration> lista = {c("ProgramacaoComercialSemBreaks", false),
                                                     c("ProgramarComDataRetroativa", false),
                                                     c("ComercialResolverChoquesAuto", false),
                                                     c("ProgramarQuandoTiverSaldo", true),
                                                     c("BREAKS_DOM", QString()),
                                                     c("BREAKS_SEG", QString()),
                                                     c("BREAKS_TER", QString()),
                                                     c("BREAKS_QUA", QString()),
                                                     c("BREAKS_QUI", QString()),
                                                     c("BREAKS_SEX", QString()),
                                                     c("BREAKS_SAB", QString())};
    return lista;
}
