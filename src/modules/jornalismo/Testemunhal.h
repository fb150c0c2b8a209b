#pragma once

// The testimonials of a day: the live-read materials of the company's commercial schedule on
// that day ("ProviderTextosLocutor"), each with its readings of that day only (the materials'
// broadcast times, a detail by TEXTO_ID), and the registration of a reading.
//
//   TTestemunhalDM dm;
//   dm.Carregar(QDate::currentDate());
//   dm.LocalizarTexto(materialId);        // "Nenhum texto encontrado para este comercial"
//   dm.Material()->RegistrarLeituraMaterialAoVivo();

#include "core/CustomDM.h"

#include <QDate>

class TDmMaterial;

class TTestemunhalDM : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TTestemunhalDM(QObject *owner = nullptr);

    TQueryDataSet *cdsTextos = nullptr;
    // The day's readings of the texts (the materials module's broadcast times).
    TQueryDataSet *Irradiacoes() const;
    TDmMaterial *Material() const { return FMaterial; }

    void Carregar(const QDate &data);
    void LocalizarTexto(const QString &codigo);

private:
    TDmMaterial *FMaterial = nullptr;
    QDate m_data;
};
