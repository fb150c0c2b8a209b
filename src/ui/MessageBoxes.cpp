#include "MessageBoxes.h"

#include "core/AppInfo.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>

QWidget *ObterJanelaAtiva()
{
    if (QWidget *ativa = QApplication::activeWindow())
        return ativa;
    const auto janelas = QApplication::topLevelWidgets();
    for (QWidget *w : janelas) {
        if (qobject_cast<QMainWindow *>(w) && w->isVisible())
            return w;
    }
    return nullptr;
}

std::pair<QString, QString> DividirTituloMensagem(const QString &texto)
{
    // The separator follows a blank ("... formato |Consulte ..."), so a "|" inside a quoted
    // format ("cut|hh:nn:ss") stays part of the text.
    for (qsizetype i = texto.indexOf(u'|'); i >= 0; i = texto.indexOf(u'|', i + 1))
        if (i == 0 || texto.at(i - 1).isSpace())
            return {texto.left(i).trimmed(), texto.mid(i + 1).trimmed()};
    return {texto, QString()};
}

void MostrarErro(const QString &texto)
{
    QApplication::beep();
    const auto [titulo, corpo] = DividirTituloMensagem(texto);
    // On the heap: the window it is shown over may be deleted while the box is open.
    QPointer<QMessageBox> box =
        new QMessageBox(QMessageBox::Critical, AppInfo::title(), titulo, QMessageBox::Ok, ObterJanelaAtiva());
    box->setInformativeText(corpo);
    box->exec();
    delete box;
}

void MostrarAlerta(const QString &texto)
{
    QMessageBox::warning(ObterJanelaAtiva(), QStringLiteral("Alerta"), texto);
}

void MostrarInformacao(const QString &texto)
{
    QMessageBox::information(ObterJanelaAtiva(), QStringLiteral("Informação"), texto);
}

bool Confirmar(const QString &texto)
{
    return QMessageBox::question(ObterJanelaAtiva(), QStringLiteral("Atenção"), texto,
                                 QMessageBox::Yes | QMessageBox::No)
           == QMessageBox::Yes;
}
