#pragma once

// Two small prompts of the title and schedule screens: "Horário" asks a time ("hh:mm", or
// "hh:mm:ss" with ExecutarCompleto) and gives the typed text, empty on cancel; the quantity
// question is a confirmation that also asks how many (a material linked again to a title).
//
//   const QString hora = TFormSelecHorario::Executar(QStringLiteral("00:00"));
//   int quantidade = 1;
//   if (TFormPerguntaQuantidade::Perguntar(texto, QStringLiteral("Informe a quantidade:"),
//                                          QStringLiteral("&Adicionar"), quantidade)) ...

#include "ui/forms/BaseDialog.h"
#include "ui/forms/PerguntaForm.h"

class QLabel;
class QLineEdit;
class QSpinBox;

class TFormSelecHorario : public TFormBaseDialog
{
    Q_OBJECT

public:
    explicit TFormSelecHorario(bool completo = false, QWidget *owner = nullptr);

    QLineEdit *EditHorario = nullptr;

    static QString Executar(const QString &ValorInicial);
    static QString ExecutarCompleto(const QString &ValorInicial);

protected:
    void FormShow() override;
};

class TFormPerguntaQuantidade : public TFormPergunta
{
    Q_OBJECT

public:
    explicit TFormPerguntaQuantidade(QWidget *owner = nullptr);

    QLabel *LabelQuantidade = nullptr;
    QSpinBox *EditQuantidade = nullptr;

    // Shows the question with the quantity (at least the one given); on Yes, Quantidade takes
    // the typed value and the answer is true.
    static bool Perguntar(const QString &TextoPergunta, const QString &TextoQuantidade, const QString &TextoBotaoSim,
                          int &Quantidade);
    void Preparar(const QString &TextoPergunta, const QString &TextoQuantidade, const QString &TextoBotaoSim,
                  int Quantidade);
};
