#pragma once

// The finance module's configuration ("Configuração", screen "TFormConfigFinanceiro"): seven tabs
// over the finance settings of invoices, the NFCom send (environment, time-out, tax codes and
// rates, the technical responsible, the advanced address and CA), receipts, collection and return
// files, checks, the collection letter and the overdue warning and mandatory cost centres. The settings are shown
// when the dialog opens; OK writes every one of them back, in a fixed order, each stored on the
// server as it is written; Cancel writes nothing. The single-service check box is enabled only
// for a company using NFSC ("NFSC" true), and keeps its stored value either way.
//
//   TFormConfigFinanceiro dialog(nullptr);
//   dialog.exec();

#include "ui/forms/BaseDialog.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class TFrameLookupV2;
class TParamManager;

class TFormConfigFinanceiro : public TFormBaseDialog
{
    Q_OBJECT

public:
    explicit TFormConfigFinanceiro(QWidget *owner = nullptr, TParamManager *manager = nullptr);

    // Nota Fiscal
    TFrameLookupV2 *FrameCFOP = nullptr;
    QLineEdit *EditSerie = nullptr;
    QSpinBox *EditQuantidadeDuplicatas = nullptr;
    QCheckBox *CheckIgnorarCanceladas = nullptr;
    QCheckBox *CheckServicoUnico = nullptr;
    QTabWidget *PageControlNF = nullptr;
    QPlainTextEdit *MemoItensServico = nullptr;
    QPlainTextEdit *MemoInfoAdicional = nullptr;
    // NFCom: how the invoices are sent (the certificate and the series are the company's)
    QComboBox *ComboAmbienteNFCom = nullptr;
    QSpinBox *EditTimeoutNFCom = nullptr;
    QComboBox *ComboCSTICMS = nullptr;
    QDoubleSpinBox *EditAliquotaICMS = nullptr;
    QDoubleSpinBox *EditBaseICMS = nullptr;
    QLineEdit *EditCSTPIS = nullptr;
    QLineEdit *EditCSTCOFINS = nullptr;
    QLineEdit *EditRespTecCNPJ = nullptr;
    QLineEdit *EditRespTecContato = nullptr;
    QLineEdit *EditRespTecEmail = nullptr;
    QLineEdit *EditRespTecFone = nullptr;
    QLineEdit *EditURLWebServiceNFCom = nullptr;
    QLineEdit *EditCAArquivoNFCom = nullptr;
    // Recibo
    QPlainTextEdit *MemoDescricaoRecibo = nullptr;
    // Cobrança
    QDoubleSpinBox *EditMulta = nullptr;
    QDoubleSpinBox *EditJurosAoMes = nullptr;
    QPlainTextEdit *MemoInstrucoesBoleto = nullptr;
    QCheckBox *CheckBaixarLiquidado = nullptr;
    // Cheque
    QList<QRadioButton *> RadioTipoImpressora;
    QComboBox *ComboPorta = nullptr;
    // Carta de Cobrança
    QLineEdit *EditTituloCarta = nullptr;
    QPlainTextEdit *MemoTextoCarta = nullptr;
    QPushButton *ButtonLayoutCarta = nullptr;
    // Outras
    QSpinBox *EditDiasAtraso = nullptr;
    QCheckBox *CheckCustoPagamento = nullptr;
    QCheckBox *CheckCustoRecebimento = nullptr;

    int TipoImpressora() const;
    void SetTipoImpressora(int indice);

    // The collection letter's layout designer ("Configurar Layout de Impressão"), brought by the
    // letter's own unit; without it the button stays hidden.
    using TConfigurarLayout = std::function<void(QWidget *parent)>;
    static void SetConfigurarLayoutCarta(TConfigurarLayout configurar);

protected:
    void Confirmar() override;

private:
    TParamManager &manager() const;
    void carregar();
    QPlainTextEdit *memo(QWidget *pai, const char *nome, int tipoTags);
    TParamManager *m_manager;
};

// The screen "TFormConfigFinanceiro" of the finance main window.
void RegistrarConfigFinanceiro();
