/*
 * Builds and runs two modal question dialogs and reduces the user's answer to a plain value. The
 * short forms of `Perguntar` fill a TInfoPergunta and end in the form that takes it, which sets up
 * a QMessageBox, runs it and compares the clicked button with the accepting one. `perguntar` lays
 * out its own QDialog of command links and translates the dialog's result code. The setting behind
 * the verification box is only written here, at each click; the caller has to read it and decide
 * whether to ask at all.
 */
#include "Pergunta.h"

#include "core/ParamManager.h"
#include "ui/MessageBoxes.h"

#include <QCheckBox>
#include <QCommandLinkButton>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString Caption = QStringLiteral("Orbenta");
}

void TPergunta::verificacaoClicada(bool marcado) const
{
    GetParamManager().SetParamValue(m_param, marcado);
}

bool TPergunta::Perguntar(const QString &Texto, const QString &TextoBotaoSim, TIconePergunta Icone,
                          const QString &NomeParamNaoPerguntarNovamente, const QString &Titulo)
{
    // The refusing button is fixed as "Cancelar" and made the default. With an empty TextoBotaoSim
    // both names are ignored and the standard Yes and No appear.
    return Perguntar(Texto, TextoBotaoSim, QStringLiteral("Cancelar"), Icone, bpNao, NomeParamNaoPerguntarNovamente,
                     Titulo);
}

bool TPergunta::Perguntar(const QString &Pergunta, const QString &TextoBotaoSim, const QString &TextoBotaoNao,
                          TIconePergunta Icone, TBotaoPadrao BotaoPadrao, const QString &ParamNaoPerguntarNovamente,
                          const QString &Titulo)
{
    TInfoPergunta info;
    info.Titulo = Titulo;
    info.Texto = Pergunta;
    info.BotaoSim = TextoBotaoSim;
    info.BotaoNao = TextoBotaoNao;
    info.BotaoPadrao = BotaoPadrao;
    info.Icone = Icone;
    info.ParamNaoPerguntarNovamente = ParamNaoPerguntarNovamente;
    return Perguntar(info);
}

bool TPergunta::Perguntar(const TInfoPergunta &Info)
{
    const TPergunta pergunta(Info.ParamNaoPerguntarNovamente);
    QMessageBox box(ObterJanelaAtiva());
    box.setObjectName(QStringLiteral("TaskDialogPergunta"));
    box.setWindowTitle(Caption);
    // Without a title the text moves up into the main place, so the box does not open with an
    // empty heading.
    box.setText(Info.Titulo.isEmpty() ? Info.Texto : Info.Titulo);
    if (!Info.Titulo.isEmpty())
        box.setInformativeText(Info.Texto);
    if (!Info.Detalhes.isEmpty())
        box.setDetailedText(Info.Detalhes);
    box.setIcon(Info.Icone == ipAviso  ? QMessageBox::Warning
                : Info.Icone == ipErro ? QMessageBox::Critical
                                       : QMessageBox::NoIcon);
    QAbstractButton *sim = nullptr;
    if (!Info.BotaoSim.isEmpty()) {
        sim = box.addButton(Info.BotaoSim, QMessageBox::AcceptRole);
        if (Info.BotaoPadrao == bpSim)
            box.setDefaultButton(static_cast<QPushButton *>(sim));
        if (!Info.BotaoNao.isEmpty()) {
            QPushButton *nao = box.addButton(Info.BotaoNao, QMessageBox::RejectRole);
            if (Info.BotaoPadrao == bpNao)
                box.setDefaultButton(nao);
            // Escape and the window's close button then count as `nao`, so leaving the box that
            // way returns false.
            box.setEscapeButton(nao);
        }
    } else {
        // BotaoNao has no effect in this branch: an empty BotaoSim selects the standard pair as a
        // whole.
        sim = box.addButton(QMessageBox::Yes);
        QPushButton *nao = box.addButton(QMessageBox::No);
        box.setDefaultButton(Info.BotaoPadrao == bpSim ? static_cast<QPushButton *>(sim) : nao);
    }
    if (!Info.ParamNaoPerguntarNovamente.isEmpty()) {
        auto *check = new QCheckBox(QStringLiteral("Não perguntar novamente"), &box);
        // `clicked` fires for the user's clicks, not for changes made by code. The reference to
        // `pergunta` stays valid because it is declared before `box` and exec() blocks until the
        // answer.
        QObject::connect(check, &QCheckBox::clicked, &box, [&pergunta](bool marcado) {
            try {
                pergunta.verificacaoClicada(marcado);
            } catch (...) {
                // An unregistered setting only loses the remembered answer.
            }
        });
        box.setCheckBox(check);
    }
    box.exec();
    // The comparison is by pointer, so it holds for the caller's own button texts and for the
    // standard Yes alike.
    return box.clickedButton() == sim;
}

TPergunta::TOpcaoComando TPergunta::perguntar(const TPerguntaComandos &Info)
{
    QDialog dialog(ObterJanelaAtiva());
    dialog.setObjectName(QStringLiteral("TaskDialogComandos"));
    dialog.setWindowTitle(Caption);
    auto *layout = new QVBoxLayout(&dialog);
    auto *titulo = new QLabel(Info.Titulo, &dialog);
    QFont f = titulo->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    titulo->setFont(f);
    layout->addWidget(titulo);
    if (!Info.Texto.isEmpty()) {
        auto *texto = new QLabel(Info.Texto, &dialog);
        texto->setWordWrap(true);
        layout->addWidget(texto);
    }
    auto *b1 = new QCommandLinkButton(Info.Opcao1, Info.Opcao1Hint, &dialog);
    b1->setObjectName(QStringLiteral("Opcao1"));
    // The result codes must differ from QDialog::Rejected, which is 0: Yes is 16384 and No is
    // 65536, used here only as marks for the first and second option.
    QObject::connect(b1, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(QMessageBox::Yes); });
    layout->addWidget(b1);
    if (!Info.Opcao2.isEmpty()) {
        auto *b2 = new QCommandLinkButton(Info.Opcao2, Info.Opcao2Hint, &dialog);
        b2->setObjectName(QStringLiteral("Opcao2"));
        QObject::connect(b2, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(QMessageBox::No); });
        layout->addWidget(b2);
    }
    auto *botoes = new QDialogButtonBox(QDialogButtonBox::Cancel, &dialog);
    QObject::connect(botoes, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(botoes);
    // Cancel, Escape and closing the window end with 0 and fall to the default case.
    switch (dialog.exec()) {
    case QMessageBox::Yes: return oc1;
    case QMessageBox::No: return oc2;
    default: return ocCancelar;
    }
}
