#pragma once

// Promotions and participations. `TDmPromocao` keeps the promotions of the company and of all
// companies ("dspPromocoes") with their entries: all ("dspParticipantes") and those waiting for
// the next raffle ("dspProximoSorteio"); the rules before a promotion is posted (period, at
// least one channel, days without winning not below zero, the question required while extra
// information is asked). `TDmPromocaoAtiva` is the list the desk offers ("dspPromocoesAtivas")
// with the in-memory selection SELECT; `TDmParticipacao` records a call ("dspParticipacao");
// `TParticipacaoUtils` names the origins "T", "A" and "W".
//
//   TDmParticipacao p;
//   p.RegistrarParticipacaoViaTelefone(ouvinteId, 95);
//   TOuvintesServidor::IncluirOuvinteEmPromocao(ouvinteId, promocaoId, QString());

#include "core/CustomDM.h"

#include <functional>

class TRpcChannel;
class TRpcMessage;

namespace OuvintesPromocaoDireitos {
inline constexpr int CadastroEnquetes = 28;
inline constexpr int CadastroPromocoes = 34;
inline constexpr int RealizarAtendimento = 36;
inline constexpr int Aniversariantes = 47;
inline constexpr int ResultadoEnquetes = 50;
inline constexpr int EnviarEmailGeral = 51;
inline constexpr int ExcluirDoProximoSorteio = 62;
} // namespace OuvintesPromocaoDireitos

class TParticipacaoUtils
{
public:
    // "Telefone", "Aplicativo", "Website" (any letter case); 'Origem "%s" desconhecida' else.
    static QString ObterDescricaoDaOrigem(const QString &origem);
    // "App" gives "A", "Website" "W" (any letter case); the same error for any other name.
    static QString ObterOrigemParticipacao(const QString &origem);
};

class TDmPromocao : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmPromocao(QObject *owner = nullptr);

    TQueryDataSet *cdsPromocoes = nullptr;
    TQueryDataSet *cdsProximoSorteio = nullptr;
    TQueryDataSet *cdsParticipantes = nullptr;

    // Available on-line: in the app, on the website, or known to the listener web service.
    bool DisponivelPalisto() const;
    void OpenLookups() override;
    void CompanyChanged(bool &destruir) override;
    const TLookupItemPadrao *DefaultLookupItem() const override { return &m_lookupItem; }

private:
    TLookupItemPadrao m_lookupItem;
};

class TDmPromocaoAtiva : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmPromocaoAtiva(QObject *owner = nullptr);

    TQueryDataSet *cds = nullptr;

    // Reopens the list with nothing selected.
    void CarregarPromocoes();
};

class TDmParticipacao : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmParticipacao(QObject *owner = nullptr);

    TQueryDataSet *cds = nullptr;

    // One phone participation of the listener, of `duracao` seconds, applied at once.
    void RegistrarParticipacaoViaTelefone(const QString &ouvinteId, int duracao);
};

// The listener desk's calls to the server beyond the data sets; a test points them at its own
// server with SetCanal.
class TOuvintesServidor
{
public:
    struct TCanal
    {
        TRpcMessage *message = nullptr;
        TRpcChannel *channel = nullptr;
    };
    static void SetCanal(std::function<TCanal()> fonte);
    static TCanal Canal();

    static void IncluirOuvinteEmPromocao(const QString &ouvinte, const QString &promocao, const QString &infoAdicional);
};
