#pragma once

// The work lists' screens: a list with its songs ("Listas de Trabalho", TFormListaTrabalhoMan)
// and one song of a list with its plays and period (TFormListaTrabalhoMusicaMan). The lists'
// rules are TListaTrabalhoDM's.
//
//   auto *f = new TFormListaTrabalhoMan(parent);
//   f->SetDataModule(&listas);

#include "ui/forms/BaseEditDx.h"

#include <functional>

class QAction;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TEditData;
class TGridView;
class TListaTrabalhoDM;

class TFormListaTrabalhoMan : public TFormBaseEditDx
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormListaTrabalhoMan(QWidget *owner = nullptr, bool destruirAoFechar = true);
    QLineEdit *EditNome = nullptr;
    TGridView *GridMusicasTV = nullptr;
    QAction *ActionNovo = nullptr;
    QAction *ActionEditar = nullptr;
    QAction *ActionExcluir = nullptr;
    QAction *ActionImprimir = nullptr;
    TListaTrabalhoDM *ListaTrabalho() const { return m_lista; }
    void SetDataModule(TCustomDM *value) override;

    // "Novo": the chosen song (the picker replaceable by tests; empty: cancelled) after the list
    // was saved, then the song form in "new" mode.
    std::function<QString()> EscolherMusica;
    std::function<bool(TFormBaseEditDx &)> EditarMusica;
    void NovaMusica();
    void EditarMusicaAtual();
    void ExcluirMusicas();
    void ImprimirMusicas();

protected:
    void FormShow() override;

private:
    void atualizarAcoes();
    TListaTrabalhoDM *m_lista = nullptr;
};

class TFormListaTrabalhoMusicaMan : public TFormBaseEditDx
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormListaTrabalhoMusicaMan(QWidget *owner = nullptr, bool destruirAoFechar = true);
    QSpinBox *EditExecucoes = nullptr;
    TEditData *EditDataInicio = nullptr;
    TEditData *EditDataFim = nullptr;
    QLineEdit *EditMusica = nullptr;
    QPushButton *BotaoMusica = nullptr;
    void SetDataModule(TCustomDM *value) override;

private:
    TListaTrabalhoDM *m_lista = nullptr;
};
