#pragma once

// The renegotiation dialog "Renegociação": the total "Valor:", the first date "Vencimento:",
// the count and periodicity with "Gerar" over the proposed series, and "Diferença:" between
// the selected entries' gross total and the series'. TFormRenegociacaoMan binds it to a
// renegotiator and shows the series' gross values.
//
//   TRenegociacaoEmissor emissor(financeiro);
//   TFormRenegociacaoMan form(this);
//   form.DefinirEmissor(emissor);
//   if (form.exec() == mrOk) emissor.Renegociar();

#include "ui/forms/BaseDialog.h"

class QDateEdit;
class QLabel;
class QLineEdit;
class TFramePeriodicidade;
class TRenegociacaoEmissor;

class TFormRenegociacao : public TFormBaseDialog
{
    Q_OBJECT

public:
    explicit TFormRenegociacao(QWidget *owner = nullptr);

    QLineEdit *EditValor = nullptr;
    QDateEdit *EditVencimento = nullptr;
    TFramePeriodicidade *FramePeriodicidade = nullptr;
    QLabel *LabelDiferenca = nullptr;
};

class TFormRenegociacaoMan : public TFormRenegociacao
{
    Q_OBJECT

public:
    explicit TFormRenegociacaoMan(QWidget *owner = nullptr);

    void DefinirEmissor(TRenegociacaoEmissor &emissor);
    // "Gerar": the inputs into the renegotiator, then the series.
    void Gerar();
    void AtualizarDiferenca();

protected:
    void FormShow() override;
    void Confirmar() override;

private:
    TRenegociacaoEmissor *m_emissor = nullptr;
};
