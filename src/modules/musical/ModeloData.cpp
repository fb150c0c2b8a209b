#include "ModeloData.h"

#include "core/ParamManager.h"

#include "base/Guid.h"

#include <array>

namespace {

QString modeloHorarioTexto(const std::optional<TDateTime> &h)
{
    return h ? h->time().toString(QStringLiteral("HH:mm:ss")) : QString();
}

} // namespace

QString ModeloParametroDoDia(const QDate &data)
{
    static const std::array<const char *, 7> dias = {"Domingo", "Segunda", "Terca", "Quarta", "Quinta", "Sexta", "Sabado"};
    return QStringLiteral("ModeloMusical") + QLatin1String(dias[std::size_t(data.dayOfWeek() % 7)]);
}

TDmModelo::TDmModelo(QObject *owner) : TCustomDM(owner)
{
    cdsModelo = &AddDataSet(QStringLiteral("cdsModelo"), QStringLiteral("dspModelo"));
    cdsItenModelo = &AddDataSet(QStringLiteral("cdsItenModelo"), QStringLiteral("dspItenModelo"));
    cdsItenModelo->Params().CreateParam(TFieldType::ftString, QStringLiteral("CODMODELO"));
    cdsModelo->OnNewRecord = [](TDataSet &d) { d.FieldByName(QStringLiteral("CODIGO")).SetAsString(Guid::create()); };
    cdsItenModelo->OnNewRecord = [this](TDataSet &d) {
        d.FieldByName(QStringLiteral("ID")).SetAsString(Guid::create());
        d.FieldByName(QStringLiteral("CODIGOMODELO")).SetAsString(cdsItenModelo->Params().ParamByName(QStringLiteral("CODMODELO")).Value().toString());
    };
    SetDataSet(cdsModelo);
}

void TDmModelo::OpenLookups()
{
    if (!cdsModelo->Active())
        cdsModelo->Open();
}

void TDmModelo::CarregarItensModelo(const QString &codigoModelo)
{
    cdsItenModelo->Close();
    cdsItenModelo->Params().ParamByName(QStringLiteral("CODMODELO")).SetValue(TVariant(codigoModelo));
    cdsItenModelo->Open();
}

QString TDmModelo::DiaSemanaModelo(const QDate &data) const
{
    Q_ASSERT_X(cdsModelo->Active(), "ModeloData", "models not open");
    const QString nome = ModeloParametroDoDia(data);
    const QString id = GetParamManager().HasParam(nome) ? GetParamManager().GetParamValue(nome).toString().trimmed() : QString();
    if (id.isEmpty())
        return QString();
    TQueryDataSet clone;
    clone.CloneCursor(*cdsModelo, true);
    return clone.Locate(QStringLiteral("CODIGO"), TVariant(id)) ? id : QString();
}

QString ModeloDescItem(const TItemModeloTexto &i)
{
    const QString h = modeloHorarioTexto(i.horario);
    switch (i.codigo) {
    case '=':
        return QStringLiteral("Sincronismo Exato %1").arg(h);
    case 'A':
        return QStringLiteral("Sincronismo Aproximado %1").arg(h);
    case 'B':
        return QStringLiteral("Break %1").arg(h);
    case 'C':
        return i.descricao;
    case 'H':
        return QStringLiteral("Hora ") + QString::number(i.hora);
    case 'I':
        if (i.itemId.isEmpty())
            return QStringLiteral("<< Item Excluído >>");
        return !i.dado.isEmpty() ? i.dado : QStringLiteral("%1 - %2").arg(i.itemPrograma, i.itemDescricao);
    case 'K':
        return i.descricao + QStringLiteral(" - ") + h;
    case 'L':
        return QStringLiteral("Locução: ") + i.descricao;
    case 'M':
        if (i.musicaId.isEmpty())
            return QStringLiteral("<< Música Excluída >>");
        return !i.dado.isEmpty() ? i.dado : QStringLiteral("%1 - %2").arg(i.musicaInterprete, i.musicaNome);
    case 'O':
        return QStringLiteral("Música - Pedido do Ouvinte");
    case 'U':
        return QStringLiteral("Música - %1").arg(!i.dado.isEmpty() ? i.dado : i.perfilDescricao);
    default:
        return QString();
    }
}
