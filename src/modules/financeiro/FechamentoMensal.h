#pragma once

// The monthly closing summary ("Fechamento Mensal", right 76): the server's sums of one month
// of the current company in four blocks, each closed by its balance, the total still to be
// received and every account's opening and closing balance. Read only; changing the year or
// the month computes again.
//
//   TFormFechamentoMensal dialog;
//   dialog.EditAno->setValue(2026);  dialog.ComboMes->setCurrentIndex(2);   // March
//   dialog.Saldo(0);                                                        // first block

#include "core/CustomDM.h"
#include "ui/forms/OvbExecForm.h"

#include <QMap>

#include <memory>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;
class TGridView;

class TDmFechamentoMensal : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmFechamentoMensal(QObject *owner = nullptr);

    TQueryDataSet *cdsFechamentoMensal = nullptr;
    TQueryDataSet *cdsFechamentoMensalContas = nullptr;

    void Abrir(int AAno, int AMes);
};

class TFormFechamentoMensal : public TFormOvbExec
{
    Q_OBJECT

public:
    explicit TFormFechamentoMensal(QWidget *owner = nullptr);

    QSpinBox *EditAno = nullptr;
    QComboBox *ComboMes = nullptr;
    TGridView *GridContas = nullptr;
    QLabel *LabelTotalContas = nullptr;
    // The read-only amount boxes by field name; the four balances as "SALDO1" .. "SALDO4".
    QMap<QString, QDoubleSpinBox *> Valores;
    TDmFechamentoMensal *Dm() const { return m_dm; }

    double Saldo(int bloco) const;
    void Recalcular();
    // "Imprimir": the summary's report ("Fechamento Mensal", subtitle "Março/2026") previewed.
    void ActionImprimirExecute();
    QPushButton *ButtonImprimir = nullptr;

private:
    TDmFechamentoMensal *m_dm = nullptr;
};

// The printout: a line per account with both balances and their sums, then the four blocks
// with "(+)", "(-)" and "(=)" before each amount, two decimals with a comma.
class TDmNevraReport;
std::unique_ptr<TDmNevraReport> CriarRelatorioFechamentoMensal(const TFormFechamentoMensal &form);

// The screen "TFormFechamentoMensal" of the finance main window (a modal dialog).
void RegistrarFechamentoMensal();
