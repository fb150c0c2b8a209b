#pragma once

// Raffles. `TDmSorteio` keeps the raffles of the company ("dspSorteio") with their winners
// ("dspSorteado") and participants ("dspParticipante"). A new raffle is filled in insert mode
// and `Sortear` validates it and has the server draw it (OuvintesService.Sortear: the
// participant list from the typed settings, the draw in the server's time with the system's
// randomness); the raffle held is then the current row, with its winners. `CancelarSorteio`
// stores it as cancelled, which gives its entries, blocks and prizes back.
//
//   TDmSorteio dm;
//   dm.cdsSorteio->OpenEmpty(); dm.cdsSorteio->Append();
//   CampoDe(*dm.cdsSorteio, "PROMOCAO_ID").SetAsString(promocao); ...
//   dm.Sortear();
//   if (!aceito) dm.CancelarSorteio();

#include "core/CustomDM.h"

#include <QCborMap>

class TDmSorteio : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmSorteio(QObject *owner = nullptr);

    TQueryDataSet *cdsSorteio = nullptr;
    TQueryDataSet *cdsSorteado = nullptr;
    TQueryDataSet *cdsParticipante = nullptr;

    static constexpr int IdadeLimite = 250;

    // The raffle's settings, in the order the operator reads the messages; EValidationError.
    void ValidarSorteio() const;
    // The settings the server builds the participant list from (the record "Sorteio").
    QCborMap MontarConsultaParticipantes() const;
    void Sortear();
    void CancelarSorteio();
    void RealizarPremiacaoManual(const QString &ouvinteId, const QString &premioId);
    // Opens the raffle `id` with its winners and participants.
    void AbrirSorteio(const QString &id);

private:
    void LimitarIdades();
};
