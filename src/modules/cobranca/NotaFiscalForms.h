#pragma once

// The invoice screens: the consult "Notas Fiscais" (period of issue and situation, print,
// labels, mail with the slips, cancel, open the client or the contract), the edit form "Nota
// Fiscal" (items and due dates, client and CFOP, the access key and the NFCom status), the
// example texts of the tag templates ("Exemplo de Preenchimento de TAGs"), and the features
// `TNotaFiscalModule` and `TCFOPModule`, registered by RegistrarModulosNotaFiscal.

#include "NotaFiscalEmissor.h"

#include "ui/consulta/BaseConsultaCadastro.h"
#include "ui/forms/BaseEditDx.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTableView;
class TFrameLookupV2;
class TNotaFiscalDM;
class TPeriodoFrame;

class TFormNotaFiscalCon : public TFormBaseConsultaCadastro
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormNotaFiscalCon(QWidget *parent = nullptr);

    enum TSituacao { nsTodas, nsNaoImpressa, nsImpressa, nsCancelada, nsNaoExportada, nsExportada };

    TNotaFiscalDM *Dm() const { return m_dm; }
    TPeriodoFrame *Periodo = nullptr;
    QComboBox *ComboSituacao = nullptr;
    QAction *ActionEtiquetas = nullptr;
    QAction *ActionEnviarEmail = nullptr;
    QAction *ActionAbrirContrato = nullptr;
    QAction *ActionAbrirCliente = nullptr;
    QAction *ActionImprimir = nullptr;
    QAction *ActionCancelar = nullptr;
    QAction *ActionExemploTags = nullptr;

    // The invoices of one contract, modally (the contract screens).
    static void AbrirPorContrato(const QString &AContratoID);

    void AplicarFiltros() override;
    void FiltroPadrao() override;
    QString GetTituloRelatorio() override;
    bool RegistroCancelado(int record) override;
    void DoAfterShow() override;
    void AtualizarAcoes();
    // The situation of the last search (TSituacao).
    int SituacaoPesquisa() const { return m_situacaoPesquisa; }
    // The footer total: with "NF_IgnorarCanceladaSomatorio" a cancelled invoice adds nothing.
    TCurrency TotalRodape() const;
    void Imprimir();
    void CancelarNotaFiscal();

private:
    void preencherSituacoes();
    // The situations and the NFSC actions of the company's mode.
    void AplicarModo();
    TNotaFiscalDM *m_dm = nullptr;
    bool m_ignorarCanceladas = false;
    int m_situacaoPesquisa = 0;
    bool m_porContrato = false;
};

class TFormNotaFiscalMan : public TFormBaseEditDx
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormNotaFiscalMan(QWidget *owner = nullptr, bool destruirAoFechar = true);

    QLineEdit *EditNumero = nullptr;
    QWidget *EditDataEmissao = nullptr;
    QLineEdit *EditSerie = nullptr;
    TFrameLookupV2 *FrameCliente = nullptr;
    QLineEdit *EditClienteNome = nullptr;
    TFrameLookupV2 *FrameCFOP = nullptr;
    QLineEdit *EditChave = nullptr;
    QLabel *LabelChave = nullptr;
    QLabel *LabelStatusNFCom = nullptr;
    QLabel *LabelProtocoloNFCom = nullptr;
    // The NFCom's QR code, once the authority answered with it.
    QLabel *LabelQRCodeNFCom = nullptr;
    QTableView *GridItens = nullptr;
    QTableView *GridVencimentos = nullptr;
    QAction *ActionImprimir = nullptr;
    QAction *ActionConfigurar = nullptr;
    QAction *ActionAdicionarItem = nullptr;
    QAction *ActionExcluirItem = nullptr;
    QAction *ActionAdicionarVencimento = nullptr;
    QAction *ActionExcluirVencimento = nullptr;

    void SetDataModule(TCustomDM *value) override;
    // Asked for each due date without a date; No cancels the save (tests answer it).
    static std::function<bool(const QString &texto)> &PerguntaContraApresentacao();

protected:
    void FormShow() override;
    void Validar() override;

private:
    TNotaFiscalDM *dm() const;
    void atualizarChave();
    // An authorised or cancelled invoice is shown read-only: the server refuses its changes.
    void travarSeEmitida();
};

class TFormExemploPreenchimentoTags : public QDialog
{
    Q_OBJECT

public:
    explicit TFormExemploPreenchimentoTags(QWidget *parent = nullptr);
    QPlainTextEdit *Memo = nullptr;
    static void Abrir(TTipoTags tipo, QWidget *parent = nullptr);
};

// "Emitir NF" of the entries consult: the contract's invoice built, shown and saved.
bool EmitirNotaFiscalDoContrato(const QString &contrato, QWidget *parent);

// The invoice and CFOP features, the screens of the finance window and the hand-overs.
void RegistrarModulosNotaFiscal();
// The id of the CFOP entity module, for lookups of a CFOP outside the invoice.
QString IdModuloCFOP();
