#pragma once

// The month's NFSC export: TNFSCLoader turns the invoices listed in the consult (one month of one
// company, details fetched) into one batch, checks them with the messages the staff knows, and
// writes the three files under "NFSC-e/CNPJ <digits>/<yyyy-MM>/" (a substitution batch in
// "substituição<NN>" below it), next to the installation. The set is written whole or not at
// all: the files go into a temporary folder first, the invoices' stamps (NFSC_LOTE,
// NFSC_GERADA_EM) are applied by one server command over the whole batch, all or none, and only
// then the folder's files are moved into place; a refusal of the stamps writes nothing, a failure
// writing leaves no stamp.
//
//   TNFSCLoader l(dm);                       // dm: the consult's TNotaFiscalDM
//   l.UF = "SP"; l.CNPJEmitente = "98.765.432/0001-10";
//   l.AliquotaPISPASEP = 0.65; l.AliquotaCOFINS = 3;
//   l.Executar();                           // checks, builds, stamps pending
//   l.Salvar();                             // files, stamps applied

#include "NFSC.h"

#include "base/DateTime.h"

#include <QHash>

class TNotaFiscalDM;
class TCidadeComercialDM;

class TNFSCLoader
{
public:
    explicit TNFSCLoader(TNotaFiscalDM *notaFiscalDM);
    ~TNFSCLoader();
    TNFSCLoader(const TNFSCLoader &) = delete;
    TNFSCLoader &operator=(const TNFSCLoader &) = delete;

    double AliquotaCOFINS = 0;
    double AliquotaPISPASEP = 0;
    QString CNPJEmitente;
    QString UF;
    int NumeroLoteSubstituicao = 0;
    // The folder "NFSC-e" goes into: the parent of the program's folder.
    QString PastaBase;

    TNFSCLista &Lote() { return m_lote; }
    void Executar();
    void Salvar();
    // The folder the batch is written into (after Executar).
    QString Pasta() const;

private:
    void ValidarNotasFiscais();
    void CarregarNotasFiscais();
    void MarcarNotaFisicalComoExportada();
    int CodigoMunicipio(const QString &cidade, const QString &uf);

    TNotaFiscalDM *m_nf = nullptr;
    TNFSCLista m_lote;
    std::unique_ptr<TCidadeComercialDM> m_cidades;
    QHash<QString, int> m_codigosMunicipio;
    int m_mes = 0;
    int m_ano = 0;
    // The stamps the server applies in one command: the batch the invoices were in, the time,
    // and every invoice as read (key, number, NFSC code, cancelled).
    QString m_loteAnterior;
    TDateTime m_geradaEm;
    QString m_notasMarcadas;
};

// The two actions of the invoice consult in NFSC mode: "Exportar NFSC" and "Substituir NFSC".
class TFormNotaFiscalCon;
void InstalarAcoesNFSC(TFormNotaFiscalCon &form);
// The export the actions run (substitution number 0 for a normal batch), with the company's
// state, CNPJ and the settings' rates.
void ExportarNFSC(TNotaFiscalDM &nf, int numeroSubstituicao);
