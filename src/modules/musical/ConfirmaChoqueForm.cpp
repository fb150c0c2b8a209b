/*
 * Asks a yes or no question about placing a song that has conflicts. The constructor lays out the
 * question, the song and the conflicts table, and the buttons and the S and N keys both end in
 * accept or reject. Confirmar wraps it in one blocking call and turns the result into a bool.
 */
#include "ConfirmaChoqueForm.h"
#include "MusicaisConsultas.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QTableWidget>
#include <QPushButton>
#include <QVBoxLayout>

TFormConfirmaChoque::TFormConfirmaChoque(const QString &interprete, const QString &nome,
                                         const std::vector<TChoque> &choques, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FormConfirmaChoque"));
    setWindowTitle(QStringLiteral("Choques"));
    auto *raiz = new QVBoxLayout(this);
    raiz->addWidget(new QLabel(QStringLiteral("Confirma esta música mesmo com choques?"), this));
    // Both values go in with one arg call, so a "%2" inside the performer's name isn't mistaken
    // for the second placeholder.
    auto *musica = new QLabel(QStringLiteral("%1 - %2").arg(interprete, nome), this);
    QFont negrito = musica->font();
    negrito.setBold(true);
    musica->setFont(negrito);
    raiz->addWidget(musica);
    FrameChoques = new TFrameChoques(this);
    FrameChoques->MostrarChoques(choques);
    raiz->addWidget(FrameChoques);
    auto *botoes = new QDialogButtonBox(this);
    QPushButton *sim = botoes->addButton(QStringLiteral("&Sim"), QDialogButtonBox::YesRole);
    QPushButton *nao = botoes->addButton(QStringLiteral("&Não"), QDialogButtonBox::NoRole);
    sim->setObjectName(QStringLiteral("ButtonSim"));
    nao->setObjectName(QStringLiteral("ButtonNao"));
    sim->setDefault(true);
    connect(sim, &QPushButton::clicked, this, &QDialog::accept);
    connect(nao, &QPushButton::clicked, this, &QDialog::reject);
    raiz->addWidget(botoes);
    resize(520, 300); // room for the conflict's description
}

// Answers to the bare letters, in either case, where the buttons' own access keys need Alt. Other
// keys go to QDialog, so Enter still presses the default "Sim" and Esc still rejects.
void TFormConfirmaChoque::keyPressEvent(QKeyEvent *event)
{
    const QString t = event->text().toUpper();
    if (t == u"S")
        accept();
    else if (t == u"N")
        reject();
    else
        QDialog::keyPressEvent(event);
}

bool TFormConfirmaChoque::Confirmar(const QString &interprete, const QString &nome, const std::vector<TChoque> &choques)
{
    TFormConfirmaChoque dialogo(interprete, nome, choques);
    // Closing the window or pressing Esc counts as "Não".
    return dialogo.exec() == QDialog::Accepted;
}
