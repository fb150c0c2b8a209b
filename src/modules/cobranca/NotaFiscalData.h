#pragma once

// The invoices of the current company. TNotaFiscalDM holds the header (cdsNF, "dspNF") with its
// service items (cdsItens) and due dates (cdsVencimentos, in date order), numbers a new invoice
// from the server ("dspProximoNumeroNF", a number reserved for this insert), copies the
// client's, the agency's and the CFOP's registry data into the invoice when their key changes,
// keeps VALORTOTAL the sum of the items, checks the client data and the values before each save,
// prints (the first print time kept) and records the first mailing. TDmCFOP is the register of
// fiscal operation codes ("dspCFOP").
//
//   TNotaFiscalDM nf;
//   nf.cdsNF->OpenEmpty();
//   nf.cdsNF->Append();                      // numbered, series and CFOP from the settings
//   nf.cdsNF->FieldByName("CLIENTE").SetAsString(clienteId);   // copies name, address ...

#include "core/CustomDM.h"

#include <functional>

class TClienteDM;
class TDmTipoCliente;

namespace NotaFiscalDireitos {
inline constexpr int NotasFiscais = 81; // "Financeiro - Notas Fiscais"
} // namespace NotaFiscalDireitos

class TDmCFOP : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmCFOP(QObject *owner = nullptr);

    TQueryDataSet *cds = nullptr;

    void OpenLookups() override;
    void CompanyChanged(bool &Destroy) override;
    const TLookupItemPadrao *DefaultLookupItem() const override { return &m_lookupItem; }

private:
    TLookupItemPadrao m_lookupItem;
};

class TNotaFiscalDM : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TNotaFiscalDM(QObject *owner = nullptr);

    TQueryDataSet *cdsNF = nullptr;
    TQueryDataSet *cdsItens = nullptr;
    TQueryDataSet *cdsVencimentos = nullptr;
    TQueryDataSet *cdsProximoNumeroNF = nullptr;

    bool ModoNFSC() const { return m_nfsc; }
    // Reads the NFSC and NFCom modes again from the settings as the server holds them now (a
    // company switched to NFSC elsewhere is seen without a restart); true when one changed.
    bool AtualizarModos();
    bool ModoNFCom() const { return m_nfcom; }

    void ImprimirNF();
    void ImprimirTodasNF();
    void EnviarNFCom();
    void GravarDataImpressao();
    void GravarDataPrimeiroEnvioPorEmail();
    void AdicionarCondicoesSituacaoExportadaParaNFSC();
    void AdicionarCondicoesSituacaoNaoExportadaParaNFSC();
    void ValidarCliente();
    void ValidarValores();
    // Marks the current invoice cancelled (CANCELADA_EM) and applies it; the server releases its
    // entries. A cancelled invoice stays cancelled. An authorised NFCom is cancelled at the
    // authority first (the cancellation event with this justification, 15 to 255 characters);
    // a refusal raises and changes nothing.
    void CancelarNF(const QString &justificativa = QString());
    bool NFComJaAutorizada() const;

    // What prints: the invoice report over this module (all listed invoices or the current one).
    using TImpressao = std::function<void(TNotaFiscalDM &nf, bool todas)>;
    static void SetImpressao(TImpressao impressao);
    // The NFCom issue of the current invoice (sign, send, store the result fields); the NFCom
    // module installs it. Without one an NFCom invoice is not printed.
    using TEnvioNFCom = std::function<void(TNotaFiscalDM &nf)>;
    static void SetEnvioNFCom(TEnvioNFCom envio);
    // The cancellation event of the current, authorised NFCom: fills the NFCOM_CANCELAMENTO_*
    // fields of the invoice being edited from the authority's answer, or raises with its reason.
    using TCancelamentoNFCom = std::function<void(TNotaFiscalDM &nf, const QString &justificativa)>;
    static void SetCancelamentoNFCom(TCancelamentoNFCom cancelamento);
    // What tells the user the NFCom send succeeded (the screens' start-up installs the
    // information box).
    static void SetAviso(std::function<void(const QString &)> aviso);

    // The number's text: "(C) " before a cancelled invoice's number.
    static QString TextoNumero(const TVariant &numero, bool cancelada);

private:
    void criarNF();
    void criarDetalhes();
    void novoRegistro(TDataSet &d);
    int ObterProximoNumeroNF();
    void AtualizarValorTotal();
    void ValidarClienteBrasileiro();
    void copiarCliente(bool agencia);
    void copiarCFOP();

    bool m_nfsc = false;
    bool m_nfcom = false;
    int m_numeroProposto = 0; // the number proposed to the invoice being inserted
    TClienteDM *m_clientes = nullptr;
    TDmCFOP *m_cfop = nullptr;
    TDmTipoCliente *m_tiposCliente = nullptr;
};

// The settings the invoices read, registered once with their defaults.
void RegistrarParametrosNotaFiscal();
