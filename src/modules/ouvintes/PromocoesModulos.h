#pragma once

// The listener desk's features beside the registers, registered at start-up for the listener
// module's window: "Promoções" (right 34) and "Enquetes" (28) in "&Cadastros"; "Aniversariantes"
// (47, Ctrl+A), "Resultado de Enquetes" (50) and "Mensagens dos Ouvintes" in "Consultas";
// "Enviar e-mail geral..." (51) in "Ferramentas"; the call desk "Atendimento" (36, Ctrl+L, on the
// tool bar) in "Participações"; and `TDmPromocao`, `TDmEnquete` with the
// lookup registry.
//
//   RegistrarPromocoesOuvintes();

#include "ui/forms/EntityModule.h"

namespace OuvintesModuloIDs {
inline const QString Promocoes = QStringLiteral("{3C3B2E7A-52C4-4F63-9C0B-8B8E1D6A4F10}");
inline const QString Enquetes = QStringLiteral("{00AB1E18-37E3-461E-9A3E-299E024BCB2F}");
inline const QString Aniversariantes = QStringLiteral("{7B1F0C84-2D9E-4E7A-A0F5-6C3D2B1A9E21}");
inline const QString ResultadoEnquetes = QStringLiteral("{A9E4D2C1-6B3F-4A80-9D7E-5F2C1B0A8D32}");
inline const QString EnviarEmailGeral = QStringLiteral("{5D2C8A1F-9E4B-4C73-8F60-1A7B3C2D9E43}");
inline const QString MensagensOuvintes = QStringLiteral("{E1F7B3A2-4C8D-4F95-A6B0-2D9C3E1F7A54}");
inline const QString Atendimento = QStringLiteral("{4E8B2D71-C3A9-4F05-B6E2-9A1D7C3F5B68}");
} // namespace OuvintesModuloIDs

class TPromocaoConModule : public TEntityModule
{
    Q_OBJECT
public:
    TPromocaoConModule();
};

class TPesquisaConModule : public TEntityModule
{
    Q_OBJECT
public:
    TPesquisaConModule();
};

void RegistrarPromocoesOuvintes();
