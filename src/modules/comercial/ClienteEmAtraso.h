#pragma once

// A client's overdue and protested receivables, as the contract form warns about them: the
// server counts them per company ("dspClienteEmAtraso": open receivables due more than
// "DiasNotificarClienteEmAtraso" days ago, and protested ones, counted apart), and
// TAvisoClienteEmAtraso is the warning label those counts give (text, colour, whether a click
// opens the list).
//
//   TDmClienteEmAtraso atraso;
//   const TAvisoClienteEmAtraso aviso = atraso.CarregarTitulosEmAtraso(clienteId);
//   if (aviso.clicavel) TFormClienteTituloAtrasado::Executar(*atraso.cdsClienteEmAtraso);

#include "core/CustomDM.h"

#include <QString>

#include <cstdint>

struct TAvisoClienteEmAtraso
{
    static constexpr std::uint32_t Verde = 0x008000; // RGB
    static constexpr std::uint32_t Laranja = 0xFF8C00;
    static constexpr std::uint32_t Vermelho = 0xFF0000;

    bool visivel = false;
    QString texto;
    std::uint32_t cor = Verde;
    // Shows the hand cursor: a click opens the overdue titles.
    bool clicavel = false;

    // The label for the setting's days (0: never shown), whether a client is chosen, and the
    // summed counts of every company.
    static TAvisoClienteEmAtraso Calcular(int diasNotificar, bool clienteEscolhido, int atrasados, int protestados);
};

class TDmClienteEmAtraso : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmClienteEmAtraso(QObject *owner = nullptr);

    // One row per company: EMPRESA, TITULOS_ATRASADOS, TITULOS_PROTESTADOS.
    TQueryDataSet *cdsClienteEmAtraso = nullptr;

    // Reads the client's counts when "DiasNotificarClienteEmAtraso" is above 0 and a client is
    // given (else closes the rows) and answers the label.
    TAvisoClienteEmAtraso CarregarTitulosEmAtraso(const QString &clienteId);
    // The rows' sums.
    int TitulosAtrasados() const;
    int TitulosProtestados() const;
};
