#pragma once

// TFormPergunta asks a Yes/No question in the system's own dialog, optionally with the box
// "Não perguntar novamente", whose state is stored in the named setting when the user answers.
// The No (or "Cancelar") button is always the default.
//
//   if (!GetParamManager().ParamByName("NaoPerguntarX").AsBoolean()
//       && !TFormPergunta::Perguntar("Gerar a programação?", "NaoPerguntarX"))
//       return;

#include "BaseForm.h"

class QCheckBox;
class QLabel;
class QPushButton;

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

class TFormPergunta : public TFormBase
{
    Q_OBJECT

public:
    explicit TFormPergunta(QWidget *owner = nullptr);

    static bool Perguntar(const QString &Texto, const QString &NomeParamNaoPerguntarNovamente = {},
                          const QString &TextoBotaoSim = {}, TMsgDlgType MsgType = mtConfirmation);

    void Preparar(const QString &Texto, const QString &NomeParam, const QString &TextoBotaoSim, TMsgDlgType MsgType);
    // The system icon id shown, 0 when hidden.
    int Icone() const { return m_icone; }

    QLabel *LabelPergunta = nullptr;
    QPushButton *ButtonSim = nullptr;
    QPushButton *ButtonNao = nullptr;
    QCheckBox *CheckBoxNaoPerguntar = nullptr;
    TMsgDlgType MsgType = mtConfirmation;

protected:
    void FormShow() override;
    void DoAfterShow() override;

private:
    QLabel *m_imagem = nullptr;
    QString m_nomeParam;
    int m_icone = 0;
};
