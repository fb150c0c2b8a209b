#pragma once

// The user's edit form: name, e-mail, function, mobile, and the login group (active flag, user
// name, password and its confirmation). The password never comes from the server: both
// password edits start empty, empty means unchanged, and a typed password is set on the server
// by the administrator's operation after the record is saved.
//
//   auto *form = new TFormUsuarioMan(nullptr);
//   form->SetDataModule(dmUsuario);
//   form->Editar(true);

#include "ui/forms/BaseEditDx.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;

class TFormUsuarioMan : public TFormBaseEditDx
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormUsuarioMan(QWidget *owner = nullptr, bool destruirAoFechar = true);

    QLineEdit *EditNomeCompleto = nullptr;
    QLineEdit *EditEmail = nullptr;
    QLineEdit *EditFuncao = nullptr;
    QLineEdit *EditCelular = nullptr;
    // "Vendedor:": the user's sales contact, through the contacts feature when registered.
    class TFrameLookupV2 *FrameVendedor = nullptr;
    QGroupBox *GroupLogin = nullptr;
    QCheckBox *CheckAtivo = nullptr;
    QLineEdit *EditUsuario = nullptr;
    QLineEdit *EditSenha = nullptr;
    QLineEdit *EditConfirmarSenha = nullptr;
    // Shown only with a playout system of the Sagax family; none is registered in this build.
    QWidget *TabSagax = nullptr;

    void SetDataModule(TCustomDM *value) override;
    void Validar() override;
    void AposGravar() override;
    // The login items follow "Ativo".
    void AtualizarLogin();

protected:
    void FormShow() override;
};
