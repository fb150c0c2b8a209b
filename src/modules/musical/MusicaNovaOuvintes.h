#pragma once

// "Nova Música": the short song form of the listener desk, for a song a listener asks for that
// the catalogue lacks: performer, title, style and label. It edits the song module's new song
// (the song picker inserts it with CADASTRO_OUVINTES "1") and applies it on save.
//
//   auto *form = new TFormMusicaNovaOuvintes(parent);
//   form->SetDataModule(musicaDM);
//   if (form->Novo(true)) ...   // the song is stored; cdsMusica stands on it

#include "ui/forms/BaseEditForm.h"

class QLineEdit;
class TLookupComboBox;
class TMusicaDM;

class TFormMusicaNovaOuvintes : public TFormBaseEdit
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormMusicaNovaOuvintes(QWidget *owner = nullptr, bool destruirAoFechar = true);

    QLineEdit *EditInterprete = nullptr;
    QLineEdit *EditNome = nullptr;
    TLookupComboBox *ComboEstilo = nullptr;
    TLookupComboBox *ComboGravadora = nullptr;

    void SetDataModule(TCustomDM *value) override;
    void InicializarNovo() override;
    void Validar() override;
};
