#pragma once

// The check screens: TFormChequeCon ("Cheques", Cadastros) lists checks by period and
// situation, cancelled ones grey; TFormChequeMan ("Cheque") edits one, with the entries it
// pays, and prints it on the device of the setting "IMP_CHEQUE" (0, the default: the check
// report; 1 to 3, the other check printers: the check report too, its failures as "Erro ao
// imprimir cheque: ..."; 4: the PertoChek printer at "PORTA_IMP_CHEQUE"), with its copy when
// asked. RegistrarModulosCheque registers them and fills the entries
// consult's "Emitir Cheque".

#include "ui/consulta/BaseConsultaCadastro.h"
#include "ui/forms/BaseEditDx.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QTableView;
class TDmCheque;
class TDmFinanceiro;
class TFrameLookupV2;
class TPeriodoFrame;
class TPertoChekSer;

class TFormChequeMan : public TFormBaseEditDx
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormChequeMan(QWidget *owner = nullptr, bool destruirAoFechar = true);

    void SetDataModule(TCustomDM *value) override;
    TDmCheque *Cheque() const;

    TFrameLookupV2 *FrameConta = nullptr;
    TFrameLookupV2 *FrameFavorecido = nullptr;
    QLineEdit *EditNumero = nullptr;
    QWidget *EditData = nullptr;
    QWidget *EditValor = nullptr;
    QLineEdit *EditDescricao = nullptr;
    QLineEdit *EditNominal = nullptr;
    QLineEdit *EditCidade = nullptr;
    QLineEdit *EditAssinatura = nullptr;
    QWidget *EditCompensado = nullptr;
    QCheckBox *CheckCancelado = nullptr;
    QPlainTextEdit *MemoObservacao = nullptr;
    QLineEdit *EditValorExtenso = nullptr;
    QTableView *GridLancamentos = nullptr;
    QAction *ActionImprimir = nullptr;
    QAction *ActionLayoutCheque = nullptr;
    QAction *ActionLayoutCopia = nullptr;
    QCheckBox *CheckImprimirCopia = nullptr;

    // Prints the check on the device of "IMP_CHEQUE".
    void Imprimir();

protected:
    void FormShow() override;

private:
    TDmFinanceiro *m_lancamentos = nullptr;
};

class TFormChequeCon : public TFormBaseConsultaCadastro
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormChequeCon(QWidget *parent = nullptr);

    TDmCheque *Cheque() const { return m_dm; }
    QComboBox *ComboSituacao = nullptr;
    TPeriodoFrame *Periodo = nullptr;

protected:
    void AplicarFiltros() override;
    void FiltroPadrao() override;
    QString GetTituloRelatorio() override;
    bool RegistroCancelado(int record) override;

private:
    TDmCheque *m_dm = nullptr;
};

// "Emitir Cheque" of the entries consult on its selected entries: true when saved.
bool EmitirChequeDosLancamentos(TDmFinanceiro &financeiro, QWidget *parent);

// The check printed on the PertoChek printer: port from the setting, the account's bank code.
void ImprimirChequePertoChek(TDmCheque &cheque, const QString &codigoBanco);
// The current check of the data module on the device "IMP_CHEQUE" gives (0 to 4, as the
// settings list them); its copy is the caller's.
void ImprimirChequeNoDispositivo(TDmCheque &cheque, int dispositivo, QWidget *parent = nullptr);

void RegistrarModulosCheque();
