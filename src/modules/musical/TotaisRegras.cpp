/*
 * Turns execution counts, item flags and conflict records into the colours, code strings and
 * sentences a caller shows or prints; nothing is kept between calls, and the string ItensImpressao
 * builds has the form LinhaImpressa searches for a row's code.
 */
#include "TotaisRegras.h"

namespace TotaisRegras {

std::uint32_t CorLinhaLista(std::int64_t execucoes, std::int64_t lista)
{
    if (execucoes < lista)
        return 0xFFFF0000;
    if (execucoes > lista)
        return 0xFF0000FF;
    return 0xFF000000;
}

QString ItensImpressao(bool somenteMusicas, const TItensPersonalizados &itens)
{
    QString out = QStringLiteral("H");
    if (somenteMusicas)
        return out + u'M';
    // The array order fixes the order of the letters: with only musicas and breaks ticked the
    // result is "HMB", and with no box ticked it is just "H".
    const std::pair<bool, char> caixas[] = {{itens.musicas, 'M'},       {itens.itensDeProgramas, 'I'},
                                            {itens.breaks, 'B'},        {itens.comentarios, 'C'},
                                            {itens.pedidoOuvinte, 'O'}, {itens.locucao, 'L'}};
    for (const auto &[marcada, codigo] : caixas)
        if (marcada)
            out += QLatin1Char(codigo);
    return out;
}

bool LinhaImpressa(int hora, char codigo, int horaInicio, int horaFim, const QString &itens)
{
    return hora >= horaInicio && hora <= horaFim && itens.contains(QLatin1Char(codigo));
}

QString TextoChoque(const TChoque &choque)
{
    switch (choque.Tipo) {
    case tcInterprete:
    case tcMusica: return QStringLiteral("%1 - %2").arg(choque.MusicaInterprete, choque.MusicaNome);
    case tcFeminino: return QStringLiteral("Choque de vocal feminino!");
    case tcIntervalo: return QStringLiteral("Execução muito próxima da anterior!");
    case tcHorasExec: return QStringLiteral("Música não permitida nesta hora!");
    }
    // Reached only by a Tipo outside the cases above, which gives a null string.
    return {};
}

std::uint32_t CorChoque(TTipoChoque tipo)
{
    switch (tipo) {
    case tcInterprete: return 0xFFA6D2FF;
    case tcMusica: return 0xFFFFA4A4;
    default: return 0xFFFFFF9D;
    }
}

} // namespace TotaisRegras
