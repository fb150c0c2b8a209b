#include "MessageBoxes.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>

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

void MostrarErro(const QString &texto)
{
    QApplication::beep();
    QMessageBox::critical(ObterJanelaAtiva(), QApplication::applicationDisplayName(), texto);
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
