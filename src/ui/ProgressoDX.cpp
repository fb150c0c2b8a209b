/*
 * Runs a long job on the calling thread while a small progress window stays in front and the other
 * windows are disabled. ExecutarComProgresso builds the window, hands it to the procedure and
 * undoes everything through a local object's destructor. The procedure reports back through the
 * window's methods, and a click on the button reaches OnCancelar only while events are being
 * processed.
 */
#include "ProgressoDX.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TFormProgressoDX::TFormProgressoDX(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_mensagem(new QLabel(this)),
      m_barra(new QProgressBar(this)), m_cancelar(new QPushButton(QStringLiteral("Cancelar"), this))
{
    setWindowTitle(QStringLiteral("Aguarde..."));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_mensagem);
    layout->addWidget(m_barra);
    layout->addWidget(m_cancelar, 0, Qt::AlignRight);
    m_cancelar->setVisible(false);
    connect(m_cancelar, &QPushButton::clicked, this, &TFormProgressoDX::Cancelar);
    setMinimumWidth(360);
}

void TFormProgressoDX::ConfigurarProgresso(const QString &mensagem, int total, int atual)
{
    m_mensagem->setText(mensagem);
    // The range goes first, because QProgressBar ignores a value outside its current range.
    m_barra->setRange(0, total);
    m_barra->setValue(atual);
    m_barra->setVisible(true);
    // setPodeCancelar only stores the flag, so it must be called before this method for the button
    // to appear.
    m_cancelar->setVisible(m_podeCancelar);
    repaint();
}

void TFormProgressoDX::AtualizarProgresso(int atual)
{
    m_barra->setValue(atual);
    // Lets a pending click on the button be delivered; the repaint calls in the other methods draw
    // without handling input.
    QApplication::processEvents();
}

void TFormProgressoDX::MostrarMensagem(const QString &texto, bool mostrarBarra)
{
    m_mensagem->setText(texto);
    m_barra->setRange(0, 0); // marquee
    m_barra->setVisible(mostrarBarra);
    repaint();
}

void TFormProgressoDX::Cancelar()
{
    if (m_podeCancelar && OnCancelar)
        OnCancelar();
}

QString TFormProgressoDX::Mensagem() const
{
    return m_mensagem->text();
}

void TFormProgressoDX::closeEvent(QCloseEvent *event)
{
    event->ignore(); // closed by the code that runs it
}

void TFormProgressoDX::ExecutarComProgresso(const std::function<void(TFormProgressoDX &)> &procedimento, QWidget *owner)
{
    QPointer<QWidget> focado = QApplication::activeWindow();
    QList<QPointer<QWidget>> desativadas;
    // Only windows that are enabled now are recorded, so one that was already disabled stays so
    // afterwards.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->isEnabled()) {
            w->setEnabled(false);
            desativadas << w;
        }
    // A window of its own (a child of a disabled window would be disabled too), centred on its owner.
    auto *form = new TFormProgressoDX();
    if (QWidget *dono = owner ? owner->window() : focado.data())
        form->move(dono->geometry().center() - form->rect().center());
    struct Restaurar
    {
        TFormProgressoDX *form;
        QList<QPointer<QWidget>> &desativadas;
        QPointer<QWidget> &focado;
        // The enabling precedes activateWindow so that focus returns to a usable window. The
        // QPointers turn null for windows destroyed during the procedure, and those are skipped.
        ~Restaurar()
        {
            form->hide();
            delete form;
            for (const QPointer<QWidget> &w : std::as_const(desativadas))
                if (w)
                    w->setEnabled(true);
            if (focado)
                focado->activateWindow();
        }
    } restaurar{form, desativadas, focado};
    form->setEnabled(true);
    form->show();
    QApplication::processEvents();
    procedimento(*form);
}

#include "moc_ProgressoDX.cpp"
