#pragma once

// The NFCom issue of one invoice: TNFComLoader builds the document from the invoice, the company's
// person record and the invoice settings, signs it with the company's certificate
// ("NFCOM_CERTIFICADO_ARQUIVO" and the secret "NFCOM_CERTIFICADO_SENHA"), validates it, sends it
// and writes the answer into the invoice (NFCOM_* fields, applied at once). An invoice left
// without an answer (a time-out after sending) is asked for by key before it is sent again.
//
//   TNFComLoader(nf).EnviarNFCom();          // raises with the authority's reason on a refusal
//   TNFComLoader(nf).CancelarNFCom(motivo);  // the cancellation event, before CANCELADA_EM
//
// RegistrarEnvioNFCom() installs them as the invoice module's NFCom send and cancellation at
// start-up.

#include "nfcom/NFComDocumento.h"
#include "nfcom/NFComWebService.h"

#include <QDateTime>
#include <QString>

#include <functional>

class TNotaFiscalDM;

struct TNFComRetorno
{
    int Numero = 0;
    int Serie = 0;
    int CodigoStatus = 0;
    QString MensagemRetorno;
    QString Chave;
    QString Protocolo;
    QDateTime DataRecebimento;
    QString XML;
    QString QrCode;
};

namespace TNFComHelper {
// 1 ICMS contributor, 2 exempt contributor, 9 non-contributor; raises on a bad tax id.
int ObterIndicadorIEDestinatario(const QString &cnpjCpf, const QString &ie);
inline QString CodigoDoItemParaVeiculacaoDePublicidade()
{
    return QStringLiteral("0600401");
}
int ObterTipoEmissao(); // "NFCOM_TIPO_EMISSAO": 2 contingency for "C", else 1
int ObterAmbiente(); // "NFCOM_AMBIENTE": 1 production for "P", else 2
// The known statuses 100, 101, 102, 150 as 0..3; "Código status retorno inválido" otherwise.
int IntegerToStatusRetorno(int codigo);
int StatusRetornoToInteger(int status);
} // namespace TNFComHelper

class TNFComLoader
{
public:
    explicit TNFComLoader(TNotaFiscalDM &nf, int finalidade = 0);

    void EnviarNFCom();
    // The cancellation event of the authorised invoice being edited, sent to the authority; its
    // answer goes into NFCOM_CANCELAMENTO_* (the caller posts and applies with CANCELADA_EM).
    // Raises with the authority's reason, or when it did not answer.
    void CancelarNFCom(const QString &justificativa);
    // The document of the current invoice (unsigned), as the send builds it.
    TNFComDocumento Montar();
    const TNFComRetorno &Retorno() const { return m_retorno; }

    // How the connection is completed before a send (tests point it to their fake authority).
    static void SetAjusteConexao(std::function<void(TNFComConexao &)> ajuste);

private:
    TNFComConexao conexao();
    void gravarRetorno();

    TNotaFiscalDM &m_nf;
    int m_finalidade;
    TNFComRetorno m_retorno;
};

void RegistrarEnvioNFCom();
// The settings the send reads besides the invoice module's own.
void RegistrarParametrosNFCom();
