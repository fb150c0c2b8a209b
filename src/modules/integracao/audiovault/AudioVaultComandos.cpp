/*
 * Offers fixed playout commands as menu entries: choosing one passes its text to the editor's
 * callback, and with any other adapter current the menu is left untouched.
 */
#include "AudioVaultComandos.h"

#include "AudioVaultExportacao.h"

#include <QMenu>

bool TAudioVaultComandosEspeciais::Adicionar(QMenu &menuInserir, std::function<void(const QString &comando)> inserir)
{
    const QString id = GetIntegracaoFactory().ID();
    if (id.compare(TAudioVaultFactoryEVR::IdEVR, Qt::CaseInsensitive) != 0
        && id.compare(TAudioVaultFactoryScheduler::IdScheduler, Qt::CaseInsensitive) != 0)
        return false;
    menuInserir.addSeparator();
    QMenu *sub = menuInserir.addMenu(QStringLiteral("Comandos AudioVault"));
    sub->setObjectName(QStringLiteral("MenuComandosAudioVault"));
    // The submenu is the context of each connection, so the handlers end with it. Each action
    // holds its own copy of `inserir`; with an empty one, a click does nothing.
    const auto botao = [sub, inserir](const QString &titulo, const QString &comando) {
        QAction *a = sub->addAction(titulo);
        QObject::connect(a, &QAction::triggered, sub, [inserir, comando] {
            if (inserir)
                inserir(comando);
        });
    };
    for (int i = 1; i <= 8; ++i)
        botao(QStringLiteral("Momentâneo %1").arg(i), QStringLiteral("RMO;%1").arg(i));
    sub->addSeparator();
    botao(QStringLiteral("Start"), QStringLiteral("STR"));
    botao(QStringLiteral("Stop"), QStringLiteral("STP"));
    return true;
}
