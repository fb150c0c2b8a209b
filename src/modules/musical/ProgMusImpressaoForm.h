#pragma once

// "Imprimir Programação": the day, the hour range and the items to print (songs only, or a
// choice of item codes); the report is TDmProgramacaoMusicalReport's.
//
//   TFormImpressaoProgramacaoMusical f(parent);
//   f.exec();

#include "ui/forms/BaseForm.h"

#include <array>
#include <functional>
#include <utility>

class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;
class TDmProgramacaoMusicalReport;
class TEditData;
class TProgMusData;

class TFormImpressaoProgramacaoMusical : public TFormBase
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormImpressaoProgramacaoMusical(QWidget *owner = nullptr);
    ~TFormImpressaoProgramacaoMusical() override;

    TEditData *EditData = nullptr;
    QComboBox *ComboBoxIni = nullptr;
    QComboBox *ComboBoxFim = nullptr;
    QRadioButton *RadioButtonSomenteMusicas = nullptr;
    QRadioButton *RadioButtonPersonalizado = nullptr;
    QCheckBox *CheckBoxMusicas = nullptr;
    QCheckBox *CheckBoxItensDeProgramas = nullptr;
    QCheckBox *CheckBoxBreaks = nullptr;
    QCheckBox *CheckBoxComentarios = nullptr;
    QCheckBox *CheckBoxPedidoOuvinte = nullptr;
    QCheckBox *CheckBoxLocucao = nullptr;
    QPushButton *BotaoImprimir = nullptr;
    TProgMusData *ProgMusData() const { return m_progMusData; }
    // The item codes the choice prints.
    QString Itens() const;
    // "Imprimir": checks the date, opens the day, closes with OK; the report is then previewed
    // (by Visualizar, which tests replace).
    void Imprimir();
    std::function<void(TDmProgramacaoMusicalReport &)> Visualizar;

private:
    void atualizarPersonalizado();
    // The item boxes with their keys in the settings' "ItensPersonalizado".
    std::array<std::pair<QCheckBox *, const char *>, 6> chavesItens() const;
    TProgMusData *m_progMusData = nullptr;
};
