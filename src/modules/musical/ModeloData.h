#pragma once

// The music models (hour templates) of the company: the list of models ("dspModelo"), the items
// of one model ("dspItenModelo"), the model a date's weekday names in the settings
// ("ModeloMusicalDomingo" ... "ModeloMusicalSabado") and the display text of a model item.
//
//   TDmModelo modelos;
//   modelos.OpenLookups();
//   const QString id = modelos.DiaSemanaModelo(QDate(2026, 12, 21)); // empty: none

#include "core/CustomDM.h"

#include "base/DateTime.h"

#include <QDate>

#include <optional>

class TDmModelo : public TCustomDM
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TDmModelo(QObject *owner = nullptr);

    TQueryDataSet *cdsModelo = nullptr;
    TQueryDataSet *cdsItenModelo = nullptr;

    void OpenLookups() override;
    void CarregarItensModelo(const QString &codigoModelo);
    // The model id of the date's weekday setting; empty when it names no model of cdsModelo.
    QString DiaSemanaModelo(const QDate &data) const;
    void CompanyChanged(bool &destroy) override { destroy = true; }
};

// The setting holding the model of a date's weekday.
QString ModeloParametroDoDia(const QDate &data);

// DESC_ITEM of a model item: the text of its code, `dado` the text the inserting operation
// gives (empty: none).
struct TItemModeloTexto
{
    char codigo = 'E';
    int hora = 0;
    QString descricao, dado;
    std::optional<TDateTime> horario;
    QString musicaId, musicaInterprete, musicaNome;
    QString itemId, itemPrograma, itemDescricao;
    QString perfilDescricao;
};
QString ModeloDescItem(const TItemModeloTexto &item);
