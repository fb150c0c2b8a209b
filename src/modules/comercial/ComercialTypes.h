#pragma once

// The three enumerations that classify an insertion of the commercial schedule, the text of a
// branch clash rule, the letter of a place in the break and the occupied time of a break. Each
// enumeration is stored as its ordinal digit, except the place, which is stored as a letter.
//
//   TOPECUtils::Posicionamento(QStringLiteral("F"));   // onbFecha
//   TOPECUtils::Posicionamento(onbAntes);              // "N"

#include <QString>

#include <cstdint>

// What a title allows when another insertion of its branch is in the same break.
enum TRegraChoqueRamo { rcrPermitirSeparado, rcrPermitirJuntos, rcrNaoPermitir };

// Where an insertion goes in its break: the opening, free and closing blocks, or right before
// or after the insertion of its associated title.
enum TOrdemNoBreak { onbAbre, onbLivre, onbFecha, onbAntes, onbDepois };

enum TTipoInsercao { tiContrato, tiSemContrato, tiVinhetaIntra, tiVinhetaAbre, tiVinhetaFecha };

namespace TChoqueRamo {
// "Permitir no mesmo break, mas separados" ...; "<Choque não identificado>" for other values.
QString Descricao(int regra);
// The stored digit ("0" ... "2"); empty or unknown reads as rcrPermitirSeparado.
TRegraChoqueRamo DeTexto(const QString &texto);
QString ParaTexto(TRegraChoqueRamo regra);
} // namespace TChoqueRamo

namespace TOPECUtils {
// The first letter of the text: "A", "L", "F", "N", "D"; anything else logs a warning and is
// onbLivre.
TOrdemNoBreak Posicionamento(const QString &texto);
// The letter of a place; a value outside the enumeration logs a warning and gives "L".
QString Posicionamento(int ordem);
} // namespace TOPECUtils

// The kind's stored digit and back (out of range reads as tiContrato).
QString TipoInsercaoParaTexto(TTipoInsercao tipo);
TTipoInsercao TipoInsercaoDeTexto(const QString &texto);
bool TipoEhVinheta(TTipoInsercao tipo);

// The running sums of a break's insertions, in frames.
struct TTempoOcupado
{
    std::int64_t Total = 0;
    std::int64_t Contrato = 0; // insertions of kind tiContrato or tiSemContrato
    std::int64_t Calhau = 0; // fillers of a title

    TTempoOcupado &operator+=(const TTempoOcupado &o)
    {
        Total += o.Total;
        Contrato += o.Contrato;
        Calhau += o.Calhau;
        return *this;
    }
    bool operator==(const TTempoOcupado &) const = default;
};
