#pragma once

// Prizes and winners. `TDMPremio` keeps the prizes of the company and of every company
// ("dspPremio") with their stock movements ("dspMovPremio"); a prize's QUANTIDADE is the sum of
// its movements, worked out again after each movement is posted or deleted. `TDmPremiado`
// lists the winners of the company's raffles and manual awards ("dspPremiados") and changes
// their delivery state at once. `TTextoPremios` holds the texts the screens show.
//
//   TDmPremiado p;
//   p.AbrirPremiados();
//   p.ModificarSituacao(QStringLiteral("1")); // delivered, stored on the server

#include "core/CustomDM.h"

#include "base/Currency.h"

namespace OuvintesPremioDireitos {
inline constexpr int CadastroEstoquePremios = 29;
inline constexpr int Sortear = 37;
inline constexpr int SorteiosRealizados = 38;
inline constexpr int Premiados = 48;
} // namespace OuvintesPremioDireitos

namespace TTextoPremios {
// "Não entregue", "Entregue", "Vencido", "Cancelado"; the value itself for any other.
QString Situacao(const QString &entregue);
// 'Este procedimento exclui os prêmios que não foram retirados em 7 dia(s). Confirma?'
QString ConfirmacaoAtualizarEstoque(int dias);
} // namespace TTextoPremios

class TDMPremio : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDMPremio(QObject *owner = nullptr);

    TQueryDataSet *cdsPremio = nullptr;
    TQueryDataSet *cdsMovPremio = nullptr;

    // The available prizes of the company and of every company.
    void AbrirPremiosDisponiveis();
    // QUANTIDADE × CUSTOUNITARIO of the current movement, in four decimal places.
    TCurrency CalcularCustoTotal() const;
    // After a save: the prize's stock as its movements give it, not as the server read the prize
    // back before it wrote the movements; nothing is left to apply.
    void AcertarEstoqueGravado();
    void OpenLookups() override;
    void CompanyChanged(bool &destruir) override;
    const TLookupItemPadrao *DefaultLookupItem() const override { return &m_lookupItem; }

private:
    void somarEstoque();
    TLookupItemPadrao m_lookupItem;
};

class TDmPremiado : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmPremiado(QObject *owner = nullptr);

    TQueryDataSet *cds = nullptr;

    // The winners of the last 7 days that were not cancelled.
    void AbrirPremiados();
    // The current winner's delivery state, applied at once; undone here when the server refuses.
    void ModificarSituacao(const QString &situacao);
    // "Entregue": "0" becomes "1", anything else "0".
    static QString SituacaoAposEntregue(const QString &atual);
    // The condition every open of the winners carries: the current company.
    static void CondicaoEmpresa(TQueryDataSet &c);
};
