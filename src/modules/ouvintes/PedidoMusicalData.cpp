/*
 * Builds the data sets for song requests and their statistics, and turns the consults' filters and
 * totals into text. Storing goes through `incluir`, which opens one of two look-alike data sets
 * empty, posts a single row and applies it at once. The statistics go through `abrir`, which fills
 * the company and period parameters declared in the constructor and reopens the data set. Anything
 * beyond those parameters must be in place before the opening: the style parameter, or the
 * conditions a caller adds from `CondicoesPedidosPorMusica`.
 */
#include "PedidoMusicalData.h"

#include "core/ParamManager.h"
#include "data/CamposDataSet.h"
#include "data/SQLUtils.h"

#include "base/Exceptions.h"

#include <QDateTime>
#include <QScopeGuard>

namespace {

// Requests and rejected songs get the same four fields, which lets `incluir` write to either data
// set by field name.
void camposPedido(TQueryDataSet &ds)
{
    using F = TFieldType;
    NovoCampo(ds, "DATAHORA", F::ftTimeStamp, 0, "Data/Hora");
    NovoCampo(ds, "EMPRESA", F::ftFixedChar, 38, "Empresa");
    NovoCampo(ds, "MUSICA", F::ftFixedChar, 38, "Música");
    NovoCampo(ds, "OUVINTE", F::ftFixedChar, 38, "Ouvinte");
}

// Declares the three parameters `abrir` looks up by name. A statistics data set opened through
// `abrir` needs this call in the constructor first.
void parametrosPeriodo(TQueryDataSet &ds)
{
    ds.Params().CreateParam(TFieldType::ftFixedChar, QStringLiteral("PEMPRESA"));
    ds.Params().CreateParam(TFieldType::ftTimeStamp, QStringLiteral("PDATAHORAINI"));
    ds.Params().CreateParam(TFieldType::ftTimeStamp, QStringLiteral("PDATAHORAFIM"));
}

// Writes one named condition with its value as a quoted literal: `chamada("SEXO", "F")` gives
// SEXO('F'). Both places are filled by a single `arg` call, so a "%1" inside the value is not
// replaced in turn.
QString chamada(const char *nome, const QString &valor)
{
    return QStringLiteral("%1(%2)").arg(QLatin1StringView(nome), QuotedStr(valor));
}

} // namespace

// Creates the five data sets with their fields, parameters and views, but opens none of them. The
// two storing data sets get no period parameters because `incluir` never queries by period.
TDmPedidoMusical::TDmPedidoMusical(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("DmPedidoMusical"));
    using F = TFieldType;
    cdsPedidoMusical = &AddDataSet(QStringLiteral("cdsPedidoMusical"), QStringLiteral("dspPedidoMusical"));
    camposPedido(*cdsPedidoMusical);
    cdsMusicaRejeitada = &AddDataSet(QStringLiteral("cdsMusicaRejeitada"), QStringLiteral("dspMusicaRejeitada"));
    camposPedido(*cdsMusicaRejeitada);

    cdsPedidoMusicalPorMusica =
        &AddDataSet(QStringLiteral("cdsPedidoMusicalPorMusica"), QStringLiteral("dspPedidoMusicalPorMusica"));
    TQueryDataSet &m = *cdsPedidoMusicalPorMusica;
    NovoCampo(m, "INTERPRETE", F::ftString, 250, "Intérprete");
    NovoCampo(m, "NOME", F::ftString, 100, "Música");
    // The song's code is the row key but stays out of the grid, so two songs with the same title
    // and performer remain separate rows.
    NovoCampo(m, "CODIGO", F::ftString, 38, "Código").SetRequired(true).SetVisible(false).SetInKey(true);
    NovoCampo(m, "PEDIDOS", F::ftInteger, 0, "Pedidos");
    NovoCampo(m, "OUVINTES", F::ftInteger, 0, "Ouvintes");
    parametrosPeriodo(m);
    m.CreateView(QStringLiteral("Padrão"),
                 {&CampoDe(m, "INTERPRETE"), &CampoDe(m, "NOME"), &CampoDe(m, "PEDIDOS"), &CampoDe(m, "OUVINTES")})
        .AddSummaries({&CampoDe(m, "PEDIDOS"), &CampoDe(m, "OUVINTES")}, TSummaryKind::skSum);
    // Continues on the view just created: the title column counts rows while the two number
    // columns are summed, so 12 rows show as "12 músicas".
    m.CurrentView().AddSummaries({&CampoDe(m, "NOME")}, TSummaryKind::skCount);
    m.CurrentView().SetSummaryFormat(&CampoDe(m, "NOME"), QStringLiteral("%1 músicas"));

    cdsPedidoMusicalPorGravadora =
        &AddDataSet(QStringLiteral("cdsPedidoMusicalPorGravadora"), QStringLiteral("dspPedidoMusicalPorGravadora"));
    TQueryDataSet &g = *cdsPedidoMusicalPorGravadora;
    NovoCampo(g, "CODIGO", F::ftFixedChar, 38, "Código").SetVisible(false).SetInKey(true);
    NovoCampo(g, "NOME", F::ftString, 30, "Nome").SetRequired(true);
    NovoCampo(g, "PEDIDOS", F::ftInteger, 0, "Pedidos").SetRequired(true);
    parametrosPeriodo(g);
    // Only the label statistic has this extra parameter. `abrir` does not fill it;
    // `AbrirPedidosPorGravadora` does.
    g.Params().CreateParam(F::ftFixedChar, QStringLiteral("PESTILO"));
    g.CreateView(QStringLiteral("Padrão"), {&CampoDe(g, "NOME"), &CampoDe(g, "PEDIDOS")})
        .AddSummaries({&CampoDe(g, "NOME"), &CampoDe(g, "PEDIDOS")}, TSummaryKind::skSum);

    cdsPedidoMusicalPorMes =
        &AddDataSet(QStringLiteral("cdsPedidoMusicalPorMes"), QStringLiteral("dspPedidoMusicalPorMes"));
    TQueryDataSet &mes = *cdsPedidoMusicalPorMes;
    NovoCampo(mes, "MES", F::ftSmallint, 0, "Mês").SetInKey(true);
    NovoCampo(mes, "PEDIDOS", F::ftInteger, 0, "Pedidos").SetRequired(true);
    parametrosPeriodo(mes);
    SetDataSet(cdsPedidoMusicalPorMusica);
}

// Shared by requests and rejected songs. The data set is used for one row and closed again, so
// nothing carries over from one call to the next.
void TDmPedidoMusical::incluir(TQueryDataSet &ds, const QString &ouvinte, const QString &musica)
{
    // Closing first drops whatever an earlier call left behind, for instance after a failed post,
    // so the apply below carries just the new row.
    ds.Close();
    ds.OpenEmpty();
    ds.Append();
    CampoDe(ds, "OUVINTE").SetAsString(ouvinte);
    CampoDe(ds, "MUSICA").SetAsString(musica);
    // Local time of this workstation's clock, not the server's.
    CampoDe(ds, "DATAHORA").SetAsDateTime(TDateTime::fromDateTime(QDateTime::currentDateTime()));
    CampoDe(ds, "EMPRESA").SetAsString(GetParamManager().CompanyID());
    ds.Post();
    // Closes the data set on every way out from here: success, the refusal below, or an exception
    // raised by the apply itself.
    const auto fechar = qScopeGuard([&ds] { ds.Close(); });
    // A refusal raises to the program's exception filter, as any failure to store.
    if (ds.ApplyUpdates(0) != 0)
        throw EError(QStringLiteral("Não foi possível gravar o pedido musical."));
}

void TDmPedidoMusical::IncluirPedidoMusical(const QString &OuvinteID, const QString &MusicaID)
{
    incluir(*cdsPedidoMusical, OuvinteID, MusicaID);
}

void TDmPedidoMusical::IncluirMusicaRejeitada(const QString &OuvinteID, const QString &MusicaID)
{
    incluir(*cdsMusicaRejeitada, OuvinteID, MusicaID);
}

// Takes the start before the end, while the public methods take the end first. Each caller swaps
// the two, so keep an eye on the order when adding another.
void TDmPedidoMusical::abrir(TQueryDataSet &ds, const TDateTime &inicio, const TDateTime &fim)
{
    ds.DisableControls();
    // Runs even if the opening raises, so attached controls are not left disabled.
    const auto reativar = qScopeGuard([&ds] { ds.EnableControls(); });
    ds.Close();
    // Read at each opening, so a change of company takes effect the next time a statistic is
    // opened.
    ds.Params().ParamByName(QStringLiteral("PEMPRESA")).SetValue(TVariant(GetParamManager().CompanyID()));
    ds.Params().ParamByName(QStringLiteral("PDATAHORAINI")).SetValue(TVariant(inicio));
    ds.Params().ParamByName(QStringLiteral("PDATAHORAFIM")).SetValue(TVariant(fim));
    ds.Open();
}

void TDmPedidoMusical::AbrirPedidosPorMusica(const TDateTime &DataHoraFinal, const TDateTime &DataHoraInicial)
{
    abrir(*cdsPedidoMusicalPorMusica, DataHoraInicial, DataHoraFinal);
}

void TDmPedidoMusical::AbrirPedidosPorMes(const TDateTime &DataHoraFinal, const TDateTime &DataHoraInicial)
{
    abrir(*cdsPedidoMusicalPorMes, DataHoraInicial, DataHoraFinal);
}

// No style is sent as null rather than as an empty text, which is how the query tells "every
// style" from a given one. The value is set before `abrir`, since that call opens the data set.
void TDmPedidoMusical::AbrirPedidosPorGravadora(const QString &Estilo, const TDateTime &DataHoraFinal,
                                                const TDateTime &DataHoraInicial)
{
    TQueryDataSet &g = *cdsPedidoMusicalPorGravadora;
    g.Params().ParamByName(QStringLiteral("PESTILO")).SetValue(Estilo.isEmpty() ? TVariant::null() : TVariant(Estilo));
    abrir(g, DataHoraInicial, DataHoraFinal);
}

// An empty filter adds no condition, so a filter left at its defaults returns an empty list. With
// label L1 and sex 1 the list is GRAVADORA('L1'), SEXO('F').
QStringList CondicoesPedidosPorMusica(const TFiltroPedidosPorMusica &f)
{
    QStringList c;
    // `CadastradasNoPedido` counts only when the songs are kept apart, and then both answers are
    // sent, as '1' or '0'. Otherwise the condition is left out and the flag has no effect.
    if (f.MusicasSeparadas)
        c << chamada("CADASTRO_OUVINTES", f.CadastradasNoPedido ? QStringLiteral("1") : QStringLiteral("0"));
    if (!f.Gravadora.isEmpty())
        c << chamada("GRAVADORA", f.Gravadora);
    if (!f.Estilo.isEmpty())
        c << chamada("ESTILO", f.Estilo);
    if (f.Sexo == 1)
        c << chamada("SEXO", QStringLiteral("F"));
    else if (f.Sexo == 2)
        c << chamada("SEXO", QStringLiteral("M"));
    if (!f.Zona.isEmpty())
        c << chamada("ZONA", f.Zona);
    // The two ends of the age range are tested separately, so a range open on one side sends one
    // condition. Both birth dates are worked out from the same `Hoje`, which the caller must fill
    // when an age is given.
    if (!f.Idade.DataNascimentoInicioVazia())
        c << QStringLiteral("NASCIMENTO_DESDE(%1)")
                 .arg(GetSQLUtils().Data(TDateTime::fromDate(f.Idade.DataNascInicio(f.Hoje))));
    if (!f.Idade.DataNascimentoFimVazia())
        c << QStringLiteral("NASCIMENTO_ATE(%1)")
                 .arg(GetSQLUtils().Data(TDateTime::fromDate(f.Idade.DataNascFim(f.Hoje))));
    return c;
}

// Integer division drops the fraction: 45 requests in 7 days give "7 dia(s), 6 pedidos/dia", and 5
// requests in 7 days give 0 per day.
QString TextoPedidosPorDia(int dias, const TVariant &soma)
{
    // Besides the missing sum, this keeps a period of zero or negative days from reaching the
    // division.
    if (soma.isNullOrUnassigned() || dias <= 0)
        return {};
    return QString::number(dias) + QStringLiteral(" dia(s), ") + QString::number(soma.toInt() / dias)
           + QStringLiteral(" pedidos/dia");
}
