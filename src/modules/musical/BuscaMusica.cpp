/*
 * Runs the song search on the server and holds its result. The constructor declares the result's
 * fields and creates the parameters; Executar refreshes those parameters from the public members
 * and opens the data set. Callers set the members first, as nothing is sent until Executar.
 */
#include "BuscaMusica.h"

#include "MusicalParametros.h"
#include "core/CampoDuracao.h"
#include "core/ParamManager.h"
#include "core/TimeFormat.h"

namespace {

// An empty text goes as null, so an unset filter reaches the server as no value and not as an
// empty string.
TVariant buscaTexto(const QString &valor)
{
    return valor.isEmpty() ? TVariant::null() : TVariant(valor);
}

// Flags travel as the strings "1" and "0", so PreencherParametros creates them as string
// parameters.
TVariant buscaFlag(bool valor)
{
    return TVariant(valor ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace

TDmBuscaMusicaMusicalDataClient::TDmBuscaMusicaMusicalDataClient(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("DmBuscaMusicaMusicalDataClient"));
    cdsBuscarMusica = &AddDataSet(QStringLiteral("cdsBuscarMusica"), QStringLiteral("dspBuscaMusica"));
    TQueryDataSet &ds = *cdsBuscarMusica;
    PreencherParametros(ds.Params());
    // The song's code is the key of a row: hidden from the user, but needed by callers to name the
    // chosen song.
    ds.AddField(QStringLiteral("CODIGO"), TFieldType::ftString, 38).SetVisible(false).SetInKey(true);
    ds.AddField(QStringLiteral("INTERPRETE"), TFieldType::ftString, 50).SetDisplayLabel(QStringLiteral("Intérprete"));
    ds.AddField(QStringLiteral("NOME"), TFieldType::ftString, 50).SetDisplayLabel(QStringLiteral("Música"));
    ds.AddField(QStringLiteral("DISPONIVEL"), TFieldType::ftString, 1)
        .SetVisible(false)
        .SetDisplayLabel(QStringLiteral("Disponível"));
    ds.AddField(QStringLiteral("ARQUIVO"), TFieldType::ftString, 100).SetDisplayLabel(QStringLiteral("Arquivo"));
    TField &tempo =
        ds.AddField(QStringLiteral("TEMPO"), TFieldType::ftInteger).SetDisplayLabel(QStringLiteral("Tempo"));
    MarcarDuracao(tempo, TFormatoDuracao::fdReduzido);
    ds.AddField(QStringLiteral("ULTIMA_EXECUCAO"), TFieldType::ftTimeStamp)
        .SetDisplayLabel(QStringLiteral("Última Execução"));
    ds.SetPKField(QStringLiteral("CODIGO"));
    SetDataSet(cdsBuscarMusica);
}

void TDmBuscaMusicaMusicalDataClient::PreencherParametros(TParams &params) const
{
    const auto texto = [&params](const char *nome, const TVariant &valor) {
        const QString n = QString::fromLatin1(nome);
        // An existing parameter is reused and only a missing one is created, so the constructor's
        // call sets up the list and later calls just change values. The type is fixed at creation:
        // integer for integer values, string for the rest, null included.
        TParam *p = params.FindParam(n);
        (p ? *p
           : params.CreateParam(valor.kind() == TVariant::Kind::Int ? TFieldType::ftInteger : TFieldType::ftString, n))
            .SetValue(valor);
    };
    static const char *const campos[] = {"TODOS", "INTERPRETE", "NOME"};
    texto("PTEXTO", buscaTexto(FConteudoDigitado.trimmed()));
    // The array follows the order of TTipoDePesquisa, which is the index here: tpNomeMusica is 2
    // and gives "NOME". A new enum value needs an entry at the same position.
    texto("PCAMPO", TVariant(QString::fromLatin1(campos[FTipoDePesquisa])));
    texto("PESTILO", buscaTexto(FEstiloID));
    texto("PORIGEM", buscaTexto(FOrigemID));
    texto("PGRAVADORA", buscaTexto(FGravadoraID));
    texto("PGRUPO", buscaTexto(FGrupoID));
    texto("PANOINI", TVariant(FAnoInicio));
    texto("PANOFIM", TVariant(FAnoFim));
    texto("PRITMOINI", TVariant(FRitmoInicio));
    texto("PRITMOFIM", TVariant(FRitmoFim));
    texto("PDIAS", TVariant(FUltimaExecucaoEmDias));
    texto("PPROGRAMAVEL", buscaFlag(FProgramavel));
    texto("PGRAVADA", buscaFlag(FGravada));
    texto("PSEPARAR_OUVINTES", buscaFlag(FSepararMusicasOuvintes));
}

void TDmBuscaMusicaMusicalDataClient::Executar()
{
    TQueryDataSet &ds = *cdsBuscarMusica;
    // Taken from the parameter at each run, so a value the caller put in this member is
    // overwritten.
    FSepararMusicasOuvintes = MusicalParametros::Ligado("MusicasSeparadasOuvintes");
    ds.DisableControls();
    ds.Close();
    ds.ClearConditions();
    PreencherParametros(ds.Params());
    ds.Open();
    // A search by song name sorts by name and then performer; the other two kinds sort the other
    // way round. First comes afterwards because the order decides which row is first.
    ds.SetIndexFieldNames(FTipoDePesquisa == tpNomeMusica ? QStringLiteral("NOME;INTERPRETE")
                                                          : QStringLiteral("INTERPRETE;NOME"));
    ds.First();
    ds.EnableControls();
}
