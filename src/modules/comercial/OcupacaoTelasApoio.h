#pragma once

// The small builders the occupancy and sales consults share (OcupacaoTelas.cpp,
// OcupacaoComercialForm.cpp): labels, the period frame at the head of the filters, the
// seconds of the average price, colours, footer sums and the registration of the consults.
// Only those two files include it.

#include "core/ModuleManager.h"
#include "core/ParamManager.h"
#include "core/TimeFormat.h"
#include "ui/consulta/BaseConsulta.h"
#include "ui/controles/PeriodoFrame.h"
#include "ui/forms/EntityModule.h"
#include "ui/grid/GridDataController.h"
#include "ui/grid/GridView.h"
#include "ui/main/BaseMain.h"

#include <QColor>
#include <QLabel>

#include <optional>

namespace OcupacaoTelasApoio {

inline QLabel *ocupacaoRotulo(QWidget *parent, const QString &texto, QWidget *buddy)
{
    auto *l = new QLabel(texto, parent);
    l->setBuddy(buddy);
    return l;
}

// A period frame at the head of a consult's filter area.
inline TPeriodoFrame *ocupacaoPeriodo(TFormBaseConsulta &form, const QString &rotulo, int posicao = 0)
{
    auto *periodo = new TPeriodoFrame(form.LayoutControlFiltros);
    periodo->setObjectName(QStringLiteral("Periodo"));
    form.LayoutFiltros->insertWidget(posicao, ocupacaoRotulo(form.LayoutControlFiltros, rotulo, periodo->EditInicio));
    form.LayoutFiltros->insertWidget(posicao + 1, periodo);
    return periodo;
}

inline int ocupacaoSegundos()
{
    TParamManager &p = GetParamManager();
    const QString nome = QStringLiteral("SegundosParaPrecoMedio");
    const int s = p.HasParam(nome) ? p.GetParamValue(nome).toInt() : 1;
    return s < 1 ? 1 : s;
}

inline QColor ocupacaoCor(std::uint32_t argb)
{
    return QColor::fromRgba(argb);
}

// A footer sum of frames as a time code ("00:00:00" when empty).
inline void ocupacaoRodapeTempo(TGridView &grid, const QStringList &campos, bool reduzido = false)
{
    grid.Controller().TextoSumarioTela = [&grid, campos, reduzido](int column,
                                                                   const TVariant &v) -> std::optional<QString> {
        const TGridColumn &c = grid.Controller().Column(column);
        if (!c.field || !campos.contains(c.field->FieldName()))
            return std::nullopt;
        const std::int64_t f = v.isNullOrUnassigned() ? 0 : v.toInt();
        if (f == 0)
            return QStringLiteral("00:00:00");
        return reduzido ? TTimeFormat::HoraMinutoSegundoComPontosReduzido(f) : TTimeFormat::FramesToTimeCode(f);
    };
}

inline void ocupacaoSomar(TGridView &grid, const QStringList &campos)
{
    TGridDataController &c = grid.Controller();
    for (const QString &campo : campos) {
        const int i = c.IndexOfField(campo);
        if (i >= 0)
            c.Column(i).summary = TSummaryKind::skSum;
    }
}

inline void
ocupacaoRegistrar(std::initializer_list<std::tuple<QString, const char *, const char *, const QMetaObject *>> telas)
{
    TModuleManager &m = GetModuleManager();
    for (const auto &[id, categoria, titulo, classe] : telas) {
        if (m.FindModule(id))
            continue;
        auto *modulo = new TVisualModule;
        modulo->ID = id;
        modulo->MenuCategory = QString::fromUtf8(categoria);
        modulo->MenuCaption = QString::fromUtf8(titulo);
        modulo->FormClass = classe;
        DefinirModulosMenu(*modulo, {2});
        m.RegisterModule(modulo);
    }
}

} // namespace OcupacaoTelasApoio
