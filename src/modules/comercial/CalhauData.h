#pragma once

// The fillers ("calhau") of the company: materials that fill the time a network break leaves
// open, each valid for a period and maybe bound to a theme. TDmCalhau keeps the rows
// ("dspCalhau", with the material's name, client, time and file joined in by the server) and
// the themes in use ("dspTemasCalhau"); Calhaus gives the rows valid on a day as plain values
// for the filler placement (TProgComCalhau).

#include "core/CustomDM.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// One filler as the placement uses it.
struct TCalhau
{
    QString MaterialID;
    QString Descricao;
    std::int64_t Tempo = 0; // frames
    QString ClienteID;
    QString Cliente;
    QString Tema;
    QString Arquivo;
    std::optional<QDate> DataInicio, DataFim;

    // Valid on that day: no start or a start on or before it, no end or an end on or after it.
    bool ValidoEm(const QDate &dia) const;
};

class TArquivoPlayer;

class TDmCalhau : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmCalhau(QObject *owner = nullptr);
    ~TDmCalhau() override;

    TQueryDataSet *cdsCalhau = nullptr;
    TQueryDataSet *cdsTemasCalhau = nullptr;

    void OpenLookups() override;
    // Reopens the company's fillers and keeps the rows valid on the day.
    void CarregarCalhaus(const QDate &dia);
    // The rows loaded by CarregarCalhaus (valid on its day), in their order.
    std::vector<TCalhau> Calhaus() const;
    // Plays the current filler's material file (the materials' folder, checked first) through
    // the playout system's audio object, made on first use.
    void Reproduzir();

private:
    QDate m_dia;
    std::unique_ptr<TArquivoPlayer> FAudio;
};
