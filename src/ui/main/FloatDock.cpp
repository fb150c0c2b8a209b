/*
 * Shows one registered frame at a time in a non-modal window of its own. Frame classes are
 * registered by class name in a process-wide table, which the opening methods look up, so
 * registration must come before opening. A second process-wide list tracks the windows made by
 * Criar, so that those still alive are deleted when the application quits.
 */
#include "FloatDock.h"

#include "core/Logging.h"
#include "ui/MessageBoxes.h"

#include "base/Exceptions.h"

#include <QApplication>
#include <QHash>
#include <QPointer>
#include <QVBoxLayout>

namespace {

const QString TextoFrameIndisponivel = QStringLiteral("A janela \"%1\" não está disponível neste programa.");

QHash<QString, const QMetaObject *> &framesFlutuantes()
{
    static QHash<QString, const QMetaObject *> h;
    return h;
}

// The windows still open when the application ends are freed with it.
QList<QPointer<TFormFloatDock>> &janelasFlutuantes()
{
    static QList<QPointer<TFormFloatDock>> lista;
    return lista;
}

} // namespace

TFormFloatDock::TFormFloatDock(QWidget *owner) : TFormBase(owner)
{
    setObjectName(QStringLiteral("TFormFloatDock"));
    setWindowFlags(Qt::Window);
    setModal(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    resize(480, 560);
}

TFormFloatDock *TFormFloatDock::Criar()
{
    auto *janela = new TFormFloatDock(nullptr);
    janela->SetDestruirAoFechar(true);
    // A QPointer turns null once its window is destroyed, so each creation first drops the dead
    // entries and the list doesn't grow with every window ever opened.
    janelasFlutuantes().removeAll(nullptr);
    janelasFlutuantes().append(janela);
    // The static initialiser runs once, on the first call, so aboutToQuit is connected a single
    // time however many windows follow; qApp must already exist by then.
    static const bool ligado = [] {
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] {
            // Iterates over a copy, so the loop holds even if a destructor changes the list.
            const auto janelas = janelasFlutuantes();
            for (const QPointer<TFormFloatDock> &j : janelas)
                delete j.data();
            janelasFlutuantes().clear();
        });
        return true;
    }();
    Q_UNUSED(ligado);
    return janela;
}

void TFormFloatDock::RegistrarFrame(const QMetaObject &frameClass)
{
    // Keeps the address, not a copy; registering the same class name again replaces the entry.
    framesFlutuantes().insert(QString::fromLatin1(frameClass.className()), &frameClass);
}

void TFormFloatDock::RemoverFrames()
{
    framesFlutuantes().clear();
}

bool TFormFloatDock::AbrirFichas()
{
    return abrir(QStringLiteral("Fichas"), "TFrameFichaLocutorCon");
}

bool TFormFloatDock::AbrirJornalismo()
{
    return abrir(QStringLiteral("Jornalismo"), "TFrameJornalismoCon");
}

bool TFormFloatDock::AbrirMensagens()
{
    return abrir(QStringLiteral("Mensagens"), "TFrameMensagemOuvinteCon");
}

bool TFormFloatDock::abrir(const QString &caption, const char *frameClass)
{
    const QMetaObject *cls = framesFlutuantes().value(QString::fromLatin1(frameClass));
    if (!cls) {
        // The desk of that frame is not in this program: the user is told and works on; a new
        // window that got nothing to show goes.
        TLog::Instance().LogWarning(QStringLiteral("Classe não registrada: ") + QString::fromLatin1(frameClass));
        MostrarAlerta(TextoFrameIndisponivel.arg(caption));
        // A window already showing a frame keeps it; deleteLater leaves the object valid until
        // control returns to the event loop, so the caller can still use its pointer.
        if (!m_frame)
            deleteLater();
        return false;
    }
    // Yields null unless the class has a Q_INVOKABLE constructor taking a QWidget*.
    QObject *obj = cls->newInstance(Q_ARG(QWidget *, this));
    auto *frame = qobject_cast<QWidget *>(obj);
    if (!frame) {
        delete obj;
        throw EError(QStringLiteral("Classe de formulário inválida: ") + QString::fromLatin1(frameClass));
    }
    setWindowTitle(caption);
    // The old frame goes only after the new one passed the checks above.
    delete m_frame;
    m_frame = frame;
    layout()->addWidget(frame);
    frame->show();
    show();
    return true;
}

#include "moc_FloatDock.cpp"
