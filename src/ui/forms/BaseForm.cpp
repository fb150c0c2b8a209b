/*
 * Runs the common life of a dialog: creation and destruction are logged, showing it leads to a
 * deferred step, and closing goes through done. A show that the program asked for configures the
 * form, calls FormShow and posts EventoAposExibir, which event() later turns into TratarAposExibir
 * and DoAfterShow. An application-wide event filter catches Ctrl+V in two stages that share
 * m_comerColar. The settings file is created by GetIni and written back in the destructor.
 */
#include "BaseForm.h"

#include "TratamentoExcecao.h"

#include "ui/aparencia/DXConfigurador.h"

#include "core/FileUtils.h"
#include "core/Logging.h"
#include "core/ParamManager.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPointer>
#include <QTimer>

TFormBase::TFormBase(QWidget *owner) : QDialog(owner)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // The class name is known once construction finished, so the entry is written from the
    // event loop (and not at all when the form is gone by then).
    QTimer::singleShot(0, this, [this] {
        TLog::Instance().EnterMethod(QString::fromLatin1(metaObject()->className()), QStringLiteral("Create"));
    });
    // The filter sits on the application because key events go to the focused child, not to the
    // dialog. eventFilter must therefore sort out other windows' events itself.
    qApp->installEventFilter(this);
}

TFormBase::~TFormBase()
{
    // An exception must not leave a destructor, so a failed save is only logged. By now
    // metaObject() describes TFormBase and no longer the descendant, which is why the object name
    // is preferred.
    try {
        TLog::Instance().EnterMethod(objectName().isEmpty() ? QString::fromLatin1(metaObject()->className())
                                                            : objectName(),
                                     QStringLiteral("Destroy"));
        if (m_ini)
            m_ini->save(true);
        m_ini.reset();
    } catch (const EError &e) {
        TLog::Instance().LogException(QStringLiteral("FIni.Free"), e);
    } catch (const std::exception &e) {
        TLog::Instance().LogError(QStringLiteral("FIni.Free: ") + QString::fromLocal8Bit(e.what()));
    }
}

TIniFile &TFormBase::GetIni()
{
    // The file name comes from the run-time class, so the first call belongs after construction:
    // from this base's constructor it would be "TFormBase.ini".
    if (!m_ini) {
        m_ini = std::make_unique<TIniFile>(GetParamManager().AppDataFolder()
                                           + QString::fromLatin1(metaObject()->className()) + QStringLiteral(".ini"));
        m_ini->load();
    }
    return *m_ini;
}

void TFormBase::SetOnDropFiles(std::function<void(const QStringList &)> handler)
{
    m_onDropFiles = std::move(handler);
    setAcceptDrops(bool(m_onDropFiles));
}

void TFormBase::ShowTaskBar(bool visible)
{
    // Qt::Tool contains the Qt::Window bit, so clearing it also clears Window; the next line puts
    // that bit back.
    setWindowFlag(Qt::Tool, !visible);
    setWindowFlag(Qt::Window, true);
}

void TFormBase::SelecionarProximoControle()
{
    focusNextChild();
}

void TFormBase::FormClose(bool &) {}

void TFormBase::done(int result)
{
    // FormClose reads the result it closes with (an edit form cancels its record only on
    // Cancel); QDialog::done would set it only afterwards.
    setResult(result);
    bool liberar = m_destruirAoFechar;
    // FormClose may change liberar, and QDialog::done acts on the attribute, so this order must
    // stay.
    FormClose(liberar);
    setAttribute(Qt::WA_DeleteOnClose, liberar);
    QDialog::done(result);
}

void TFormBase::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, such as a restore after minimizing, and
    // must not run FormShow again.
    if (event->spontaneous())
        return;
    TDXConfigurador::Configurar(this);
    FormShow();
    QCoreApplication::postEvent(this, new QEvent(QEvent::Type(EventoAposExibir)));
}

void TFormBase::TratarAposExibir()
{
    // The pending events may close and free this form (a quick OK of a modal form).
    const QPointer<TFormBase> vivo(this);
    QCoreApplication::processEvents();
    if (!vivo)
        return;
    if (QWidget *ativo = focusWidget(); ativo && ativo->isEnabled() && ativo->isVisible())
        ativo->setFocus();
    DoAfterShow();
}

bool TFormBase::event(QEvent *event)
{
    if (event->type() == QEvent::Type(EventoAposExibir)) {
        ExecutarNaTela([this] { TratarAposExibir(); });
        return true;
    }
    return QDialog::event(event);
}

bool TFormBase::pertenceAoForm(QObject *obj) const
{
    auto *w = qobject_cast<QWidget *>(obj);
    // A child dialog is a window of its own, so its keys do not count as this form's.
    return w && (w == this || w->window() == this);
}

bool TFormBase::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::ShortcutOverride || type == QEvent::KeyPress) && pertenceAoForm(watched)) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool ctrlV = key->key() == Qt::Key_V && (key->modifiers() & Qt::ControlModifier);
        if (ctrlV && type == QEvent::ShortcutOverride) {
            // Ctrl+V belongs to the form: never to its other short-cuts.
            m_comerColar = OnPaste && OnPaste();
            // Both the accept and the true result are needed: otherwise Qt offers the key to the
            // parent widget and OnPaste would run again. The KeyPress that follows is swallowed
            // only if OnPaste returned true.
            event->accept();
            return true;
        }
        if (ctrlV && m_comerColar) {
            m_comerColar = false;
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormBase::dragEnterEvent(QDragEnterEvent *event)
{
    if (m_onDropFiles && event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TFormBase::dropEvent(QDropEvent *event)
{
    if (!m_onDropFiles)
        return;
    const QStringList files = TFileUtils::ListarNomesArquivos(event->mimeData());
    event->acceptProposedAction();
    m_onDropFiles(files);
}

#include "moc_BaseForm.cpp"
