#pragma once

// TFormInput asks for one line of text: plain, matching a regular expression, or hidden as a
// password. Each returns true on OK and then fills Retorno; Cancel leaves it untouched.
//
//   QString nome;
//   if (TFormInput::Text("Nova pasta", "Nome:", nome)) ...

#include "BaseDialog.h"

class QLabel;
class QLineEdit;

class TFormInput : public TFormBaseDialog
{
    Q_OBJECT

public:
    explicit TFormInput(QWidget *owner = nullptr);

    static bool Text(const QString &Titulo, const QString &Texto, QString &Retorno);
    static bool Masked(const QString &Titulo, const QString &Texto, const QString &Mascara, QString &Retorno);
    static bool Password(const QString &Titulo, const QString &Texto, QString &Retorno);

    void Preparar(const QString &Titulo, const QString &Texto, const QString &Mascara, bool senha);

    QLineEdit *Edit = nullptr;
    QLabel *LayoutItemEdit = nullptr;

protected:
    void DoAfterShow() override;

private:
    static bool executar(const QString &titulo, const QString &texto, const QString &mascara, bool senha,
                         QString &retorno);
};
