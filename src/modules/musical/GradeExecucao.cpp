/*
 * Reads a performer's plays from the server and lays them out as one row per day with a cell per
 * hour. Abrir runs the query over the caller's message and channel and returns flat records;
 * Montar turns such records into rows and takes each row's label from RotuloData. Nothing is kept
 * between calls, but Montar depends on the records of a day arriving sorted by hour.
 */
#include "GradeExecucao.h"

#include "MusicaRegras.h"

#include "core/RemoteDataSetProvider.h"
#include "data/DataPacket.h"
#include "data/Params.h"
#include "rpc/RpcMessage.h"

#include "base/DateTime.h"

#include <QLocale>

// Each day scans the whole play list for its own date, so a day without plays still gets a row of
// 24 blanks. With data on the 10th and three days each way, the rows run from the 13th down to the
// 7th, both ends included.
TGradeExecucao TGradeExecucao::Montar(const TGradeExecucaoPedido &pedido, const std::vector<TExecucaoMusica> &execucoes)
{
    TGradeExecucao grade;
    for (QDate dia = pedido.Fim(); dia >= pedido.Inicio(); dia = dia.addDays(-1)) {
        TLinha linha{dia, RotuloData(dia), std::vector<QChar>(24, u' ')};
        int horaAnterior = -1;
        for (const TExecucaoMusica &e : execucoes) {
            if (e.data != dia || e.hora < 0 || e.hora > 23)
                continue;
            QChar &celula = linha.horas[std::size_t(e.hora)];
            // Just the previous hour is remembered, so equal hours must be adjacent: hours 8, 8, 9
            // give '+' at 8, while 8, 9, 8 would overwrite the first mark at 8. A repeat of the
            // same song also becomes '+'.
            if (e.hora == horaAnterior)
                celula = u'+';
            else
                celula = e.musicaId.trimmed() == pedido.musicaId.trimmed() ? u'M' : u'I';
            horaAnterior = e.hora;
        }
        grade.linhas.push_back(std::move(linha));
    }
    return grade;
}

QString TGradeExecucao::RotuloData(const QDate &data)
{
    // The weekday's short name without the locale's abbreviation dot ("dom", not "dom.").
    QString dia = QLocale().dayName(data.dayOfWeek(), QLocale::ShortFormat);
    if (dia.endsWith(u'.'))
        dia.chop(1);
    return data.toString(QStringLiteral("dd/MM ")) + dia;
}

const QStringList &TGradeExecucao::Legenda()
{
    static const QStringList legenda = {QStringLiteral("Legenda"), QStringLiteral("Vermelho - Mesma música"),
                                        QStringLiteral("Azul - Outra música do mesmo intérprete"),
                                        QStringLiteral("Amarelo - Mais de uma música na mesma hora"),
                                        QStringLiteral("@ - Hora atual da programação")};
    return legenda;
}

std::vector<TExecucaoMusica> TGradeExecucaoDM::Abrir(TRpcMessage &message, TRpcChannel &channel,
                                                     const TGradeExecucaoPedido &pedido)
{
    TParams params;
    params.CreateParam(TFieldType::ftString, QStringLiteral("PINTERPRETE_ORIGINAL"))
        .SetValue(TVariant(pedido.interprete));
    params.CreateParam(TFieldType::ftString, QStringLiteral("PINTERPRETE_FORMATADO"))
        .SetValue(TVariant(MusicaRegras::InterpreteFormatado(pedido.interprete)));
    params.CreateParam(TFieldType::ftTimeStamp, QStringLiteral("PDATAINICIO"))
        .SetValue(TVariant(TDateTime::fromDate(pedido.Inicio())));
    params.CreateParam(TFieldType::ftTimeStamp, QStringLiteral("PDATAFIM"))
        .SetValue(TVariant(TDateTime::fromDate(pedido.Fim())));
    TRemoteDataSetProvider provider(message, channel);
    const TColumnStore store =
        TDataPacket::decode(provider.GetRecords(QStringLiteral("ProviderGradeExecucao"), params, QString()));
    // The columns are found by name once, before the loop, so their order in the packet does not
    // matter.
    const int data = store.indexOf(QStringLiteral("DATA"));
    const int hora = store.indexOf(QStringLiteral("HORA"));
    const int musica = store.indexOf(QStringLiteral("MUSICA_ID"));
    std::vector<TExecucaoMusica> out;
    out.reserve(store.rowCount());
    for (std::uint32_t r = 0; r < store.rowCount(); ++r)
        out.push_back({store.value(data, r).toDateTime().date(), int(store.value(hora, r).toInt()),
                       store.value(musica, r).toString()});
    return out;
}
