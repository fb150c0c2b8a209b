/*
 * Keeps one yellow note window for the whole process and offers it to the menus as a module.
 * Mostrar creates the window at the first call and later brings the same one back, so its text
 * survives being closed. RegistrarAnotaFlutua ties the module's form class to Mostrar, which is
 * how a menu click reaches the shared window.
 */
#include "AnotaFlutua.h"

#include "BaseMain.h"

#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The QPointer turns null by itself when the window is destroyed, so Mostrar then creates a new
// one instead of using a dead pointer.
QPointer<TFormAnotaFlutua> &instancia()
{
    static QPointer<TFormAnotaFlutua> p;
    return p;
}

} // namespace

TFormAnotaFlutua::TFormAnotaFlutua(QWidget *parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FormAnotaFlutua"));
    setWindowTitle(QStringLiteral("Anotações"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *barra = new QToolBar(this);
    barra->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ActionAumentarFonte = barra->addAction(QStringLiteral("A+"));
    ActionAumentarFonte->setToolTip(QStringLiteral("Aumentar Fonte"));
    ActionDiminuirFonte = barra->addAction(QStringLiteral("A-"));
    ActionDiminuirFonte->setToolTip(QStringLiteral("Diminuir Fonte"));
    connect(ActionAumentarFonte, &QAction::triggered, this, &TFormAnotaFlutua::AumentarFonte);
    connect(ActionDiminuirFonte, &QAction::triggered, this, &TFormAnotaFlutua::DiminuirFonte);
    layout->addWidget(barra);
    MemoAnotacoes = new QPlainTextEdit(this);
    MemoAnotacoes->setObjectName(QStringLiteral("MemoAnotacoes"));
    QPalette p = MemoAnotacoes->palette();
    p.setColor(QPalette::Base, QColor(255, 255, 128));
    // Set together with the light background: the light text of a dark skin would hardly show on
    // it.
    p.setColor(QPalette::Text, Qt::black);
    MemoAnotacoes->setPalette(p);
    QFont fonte(QStringLiteral("Arial"));
    fonte.setPointSize(TamanhoInicial);
    MemoAnotacoes->setFont(fonte);
    layout->addWidget(MemoAnotacoes, 1);
    resize(140, 148);
}

// Null until Mostrar has run for the first time.
TFormAnotaFlutua *TFormAnotaFlutua::Instancia()
{
    return instancia();
}

TFormAnotaFlutua *TFormAnotaFlutua::Mostrar()
{
    if (!instancia()) {
        // Owned by the application: freed when the program ends, kept while it is closed.
        instancia() = new TFormAnotaFlutua(nullptr);
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, instancia(), &QObject::deleteLater);
    }
    instancia()->show();
    instancia()->raise();
    return instancia();
}

int TFormAnotaFlutua::TamanhoFonte() const
{
    return MemoAnotacoes->font().pointSize();
}

void TFormAnotaFlutua::definirTamanho(int pontos)
{
    QFont fonte = MemoAnotacoes->font();
    // At 72 a further "A+" asks for 74 and stays at 72; at 2 a further "A-" asks for 0, which
    // QFont does not accept, and stays at 2.
    fonte.setPointSize(std::clamp(pontos, TamanhoMinimo, TamanhoMaximo));
    MemoAnotacoes->setFont(fonte);
}

void TFormAnotaFlutua::AumentarFonte()
{
    definirTamanho(TamanhoFonte() + 2);
}

void TFormAnotaFlutua::DiminuirFonte()
{
    definirTamanho(TamanhoFonte() - 2);
}

TAnotaFlutuaModule::TAnotaFlutuaModule(QObject *parent) : TVisualModule(parent)
{
    ID = IdModulo;
    MenuCategory = QStringLiteral("F&erramentas");
    MenuCaption = QStringLiteral("Anotação");
    FormClass = &TFormAnotaFlutua::staticMetaObject;
    Modal = true;
}

void RegistrarAnotaFlutua()
{
    TModuleManager &manager = GetModuleManager();
    if (manager.FindModule(TAnotaFlutuaModule::IdModulo))
        return;
    manager.RegisterModule(new TAnotaFlutuaModule);
    // TBaseMainForm::AbrirModulo looks for a registered opening before it looks at Modal, so the
    // menu entry shows the shared window without blocking the others.
    TBaseMainForm::RegistrarAbertura(&TFormAnotaFlutua::staticMetaObject, [] { TFormAnotaFlutua::Mostrar(); });
}

#include "moc_AnotaFlutua.cpp"
