#pragma once

// Makes sure the logged user has a valid e-mail address: while the stored one is not valid, the
// prompt TFormInputEmailUsuario asks for one (it has no cancel; Esc and Alt+F4 do nothing) and
// the answer is stored. A refusal to store it is shown once, and the prompt comes back at the
// next start instead of holding the user in a loop he cannot leave.
//
//   TEmailUsuario::CadastrarEmailUsuario([&] { return sessao.UsuarioEmail(); },
//                                        [&](const QString &e) { sessao.GravarUsuarioEmail(e); });

#include "ui/forms/InputForm.h"

#include <functional>

class QLabel;

class TFormInputEmailUsuario : public TFormInput
{
    Q_OBJECT

public:
    static const QString TextoExplicacao;

    explicit TFormInputEmailUsuario(QWidget *owner = nullptr);

    QLabel *LinkPorQue = nullptr;

protected:
    void Confirmar() override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

public slots:
    void reject() override {}
};

namespace TEmailUsuario {
void CadastrarEmailUsuario(const std::function<QString()> &emailAtual,
                           const std::function<void(const QString &)> &gravar);
} // namespace TEmailUsuario
