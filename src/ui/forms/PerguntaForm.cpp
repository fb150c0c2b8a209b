/*
 * Builds a modal question form, runs it and returns whether the user accepted. The static
 * `Perguntar` creates the form on the stack, `Preparar` stores the text, setting name and message
 * type, and `FormShow` turns these into the icon, the button width and the visibility of the check
 * box. `Preparar` must therefore run before the form is shown. The setting is written after exec()
 * returns, not at each click.
 */
#include "PerguntaForm.h"

#include "MessageForm.h"

#include "core/ParamManager.h"
#include "ui/MessageBoxes.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFormPergunta::TFormPergunta(QWidget *owner) : TFormBase(owner)
{
    setObjectName(QStringLiteral("FormPergunta"));
    setWindowTitle(QStringLiteral("Atenção"));
    auto *raiz = new QVBoxLayout(this);
    auto *linha = new QHBoxLayout;
    m_imagem = new QLabel(this);
    m_imagem->setAlignment(Qt::AlignTop);
    linha->addWidget(m_imagem);
    LabelPergunta = new QLabel(this);
    LabelPergunta->setObjectName(QStringLiteral("LabelPergunta"));
    LabelPergunta->setWordWrap(true);
    QFont negrito = LabelPergunta->font();
    negrito.setBold(true);
    LabelPergunta->setFont(negrito);
    linha->addWidget(LabelPergunta, 1);
    raiz->addLayout(linha);

    CheckBoxNaoPerguntar = new QCheckBox(QStringLiteral("Não perguntar novamente"), this);
    CheckBoxNaoPerguntar->setObjectName(QStringLiteral("CheckBoxNaoPerguntar"));
    raiz->addWidget(CheckBoxNaoPerguntar);

    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    ButtonSim = new QPushButton(QStringLiteral("Sim"), this);
    ButtonSim->setObjectName(QStringLiteral("ButtonSim"));
    // Qt makes a focused auto-default button the default one; with that turned off here, tabbing
    // to Sim does not take Enter away from Não.
    ButtonSim->setAutoDefault(false);
    ButtonNao = new QPushButton(QStringLiteral("Não"), this);
    ButtonNao->setObjectName(QStringLiteral("ButtonNao"));
    ButtonNao->setDefault(true);
    connect(ButtonSim, &QPushButton::clicked, this, [this] { done(mrYes); });
    connect(ButtonNao, &QPushButton::clicked, this, [this] { done(mrNo); });
    botoes->addWidget(ButtonSim);
    botoes->addWidget(ButtonNao);
    raiz->addLayout(botoes);
}

void TFormPergunta::Preparar(const QString &Texto, const QString &NomeParam, const QString &TextoBotaoSim,
                             TMsgDlgType tipo)
{
    LabelPergunta->setText(Texto);
    m_nomeParam = NomeParam;
    MsgType = tipo;
    // An empty text keeps "Sim" and "Não"; "Excluir" gives the pair "Excluir" and "Cancelar".
    if (!TextoBotaoSim.isEmpty()) {
        ButtonSim->setText(TextoBotaoSim);
        ButtonNao->setText(QStringLiteral("Cancelar"));
    }
}

void TFormPergunta::FormShow()
{
    TFormBase::FormShow();
    switch (MsgType) {
    case mtWarning: m_icone = TFormMensagem::idiExclamation; break;
    case mtError: m_icone = TFormMensagem::idiHand; break;
    case mtInformation: m_icone = TFormMensagem::idiAsterisk; break;
    case mtConfirmation: m_icone = TFormMensagem::idiQuestion; break;
    case mtCustom: m_icone = 0; break;
    }
    // Only mtCustom leaves the icon at 0, and the hidden label then gives its space to the text.
    m_imagem->setVisible(m_icone != 0);
    if (m_icone)
        m_imagem->setPixmap(style()->standardIcon(PixmapDoIconeSistema(m_icone)).pixmap(32, 32));
    // The text may be longer than "Sim": one of 90 pixels needs 114 with the margin, and a button
    // already that wide is left alone.
    const int largura = ButtonSim->fontMetrics().horizontalAdvance(ButtonSim->text()) + 24;
    if (ButtonSim->width() < largura)
        ButtonSim->setMinimumWidth(largura);
    CheckBoxNaoPerguntar->setVisible(!m_nomeParam.isEmpty());
    ButtonNao->setFocus();
}

void TFormPergunta::DoAfterShow()
{
    // Focus is set again once the form is shown, so No holds it whatever showing did in between.
    ButtonNao->setFocus();
}

bool TFormPergunta::Perguntar(const QString &Texto, const QString &NomeParamNaoPerguntarNovamente,
                              const QString &TextoBotaoSim, TMsgDlgType MsgType)
{
    TFormPergunta form(ObterJanelaAtiva());
    form.Preparar(Texto, NomeParamNaoPerguntarNovamente, TextoBotaoSim, MsgType);
    const int resultado = form.exec();
    // Closing the form without pressing a button leaves the setting as it was and counts as a
    // refusal. The stored value is the state of the box, not which answer was given.
    if (!NomeParamNaoPerguntarNovamente.isEmpty() && (resultado == mrYes || resultado == mrNo))
        GetParamManager().SetParamValue(NomeParamNaoPerguntarNovamente, form.CheckBoxNaoPerguntar->isChecked());
    return resultado == mrYes;
}

#include "moc_PerguntaForm.cpp"
