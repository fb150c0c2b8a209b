#include "PrincAdmin.h"

#include "AdminModulos.h"
#include "EmpresaCon.h"

#include "core/ModuleManager.h"
#include "ui/forms/TratamentoExcecao.h"

#include "base/Exceptions.h"

#include <QDialog>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>

TFormPrincAdmin::TFormPrincAdmin(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("TFormPrincAdmin"));
    setWindowTitle(QStringLiteral("Orbenta Admin"));
    Abas = new QTabWidget(this);
    Abas->setObjectName(QStringLiteral("Abas"));
    Abas->setTabsClosable(true);
    Abas->setDocumentMode(true);
    connect(Abas, &QTabWidget::tabCloseRequested, this, [this](int i) {
        QWidget *w = Abas->widget(i);
        Abas->removeTab(i);
        w->deleteLater();
    });
    setCentralWidget(Abas);

    ActionUsuarios = acao(AdminModuloIDs::Usuarios, QStringLiteral("ActionUsuarios"));
    ActionGrupos = acao(AdminModuloIDs::Grupos, QStringLiteral("ActionGrupos"));
    ActionEmpresas = acao(AdminModuloIDs::Empresas, QStringLiteral("ActionEmpresas"));
    ActionLogados = acao(AdminModuloIDs::Logados, QStringLiteral("ActionLogados"),
                         QStringLiteral("Mostra os usuários que estão usando o sistema"));
    ActionConfig = acao(AdminModuloIDs::ConfigGeral, QStringLiteral("ActionConfig"));

    QMenu *cadastros = menuBar()->addMenu(QStringLiteral("Cadastros"));
    cadastros->addActions({ActionUsuarios, ActionGrupos, ActionEmpresas});
    menuBar()->addMenu(QStringLiteral("Consultas"))->addAction(ActionLogados);
    menuBar()->addMenu(QStringLiteral("Ferramentas"))->addAction(ActionConfig);
    menuBar()->addMenu(QStringLiteral("Ajuda"));

    QToolBar *barra = addToolBar(QStringLiteral("Principal"));
    barra->setObjectName(QStringLiteral("BarraPrincipal"));
    barra->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    barra->addActions({ActionUsuarios, ActionGrupos});
    barra->addSeparator();
    barra->addAction(ActionLogados);
    barra->addSeparator();
    barra->addAction(ActionConfig);
    statusBar();
    resize(1100, 700);
}

QAction *TFormPrincAdmin::acao(const QString &moduloId, const QString &nome, const QString &dica)
{
    TModule *m = GetModuleManager().FindModule(moduloId);
    auto *a = new QAction(m ? m->Caption() : nome, this);
    a->setObjectName(nome);
    a->setToolTip(dica.isEmpty() ? a->text() : dica);
    a->setEnabled(m != nullptr);
    connect(a, &QAction::triggered, this, [this, moduloId] { ExecutarNaTela([&] { AbrirModulo(moduloId); }); });
    return a;
}

QWidget *TFormPrincAdmin::AbrirModulo(const QString &moduloId)
{
    auto *m = qobject_cast<TVisualModule *>(GetModuleManager().FindModule(moduloId));
    if (!m)
        throw EError(QStringLiteral("Módulo não registrado: %1").arg(moduloId));
    // The companies register has no consult of its own in the module; the administration's
    // companies consult stands for it.
    const QMetaObject *classe = m->FormClass;
    if (!classe && moduloId == AdminModuloIDs::Empresas)
        classe = &TFormEmpresaCon::staticMetaObject;
    ORBENTA_ASSERT_MSG(classe, QStringLiteral("Tela do módulo não definida: ") + m->Caption());
    if (m->Modal) {
        QObject *o = classe->newInstance(Q_ARG(QWidget *, this));
        auto *dialog = qobject_cast<QDialog *>(o);
        ORBENTA_ASSERT(dialog);
        dialog->exec();
        dialog->deleteLater();
        return nullptr;
    }
    QObject *o = classe->newInstance(Q_ARG(QWidget *, Abas));
    auto *w = qobject_cast<QWidget *>(o);
    ORBENTA_ASSERT(w);
    w->setWindowFlags(Qt::Widget);
    Abas->setCurrentIndex(Abas->addTab(w, m->Caption()));
    w->show();
    return w;
}
