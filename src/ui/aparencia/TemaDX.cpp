/*
 * Switches the whole application between its native style and a dark Fusion look, and keeps the
 * name chosen. The current name is read from the stored setting, then from the default skin;
 * CriarMenuTemas ticks its entry and hands it to Aplicar, which sets style and palette and stores
 * the name last. The setting has to be registered and the default set before the menu is built,
 * since building it already applies a skin.
 */
#include "TemaDX.h"

#include "core/SeamRegistry.h"

#include "base/Exceptions.h"
#include "core/ParamManager.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>

namespace {

QString g_padrao;
// Name of the style that ran before the first Aplicar; "Nenhum" is rebuilt from it.
QString g_nativo;

QPalette paletaEscura()
{
    // A colour set without a group goes to all three groups, so the Disabled and Inactive colours
    // must come after the general ones or they would be overwritten.
    QPalette p;
    const QColor base(37, 37, 38), window(45, 45, 48), text(220, 220, 220), highlight(0, 122, 204);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::ToolTipBase, window);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::red);
    p.setColor(QPalette::Highlight, highlight);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::PlaceholderText, QColor(140, 140, 140));
    // The shades the style draws frames, separators and grid lines with; left out, they came from
    // the light palette and drew light on the dark window or not at all.
    p.setColor(QPalette::Light, QColor(90, 90, 95));
    p.setColor(QPalette::Midlight, QColor(70, 70, 74));
    // Lighter than Light and Midlight on purpose of use: TEstiloBlack draws its outlines with this
    // role, so darkening it hides the boxes again.
    p.setColor(QPalette::Mid, QColor(140, 140, 145));
    p.setColor(QPalette::Dark, QColor(25, 25, 26));
    p.setColor(QPalette::Shadow, QColor(10, 10, 10));
    p.setColor(QPalette::Link, QColor(110, 180, 255));
    p.setColor(QPalette::LinkVisited, QColor(190, 150, 255));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(120, 120, 120));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(120, 120, 120));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(120, 120, 120));
    p.setColor(QPalette::Disabled, QPalette::Base, window);
    p.setColor(QPalette::Disabled, QPalette::Highlight, QColor(80, 80, 84));
    // A selected row of a list that has not the focus still reads as selected.
    p.setColor(QPalette::Inactive, QPalette::Highlight, QColor(38, 79, 120));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::white);
    return p;
}

// The dark skin's style: Fusion outlines an unticked check box (and a radio button) a shade
// darker than the window, which the dark window swallows; the box gets a light outline.
class TEstiloBlack : public QProxyStyle
{
public:
    // The proxy takes ownership of the Fusion style it wraps.
    TEstiloBlack() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        // Fusion paints first, tick included; the outline then goes on top of its dark edge.
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        const bool caixa = element == PE_IndicatorCheckBox || element == PE_IndicatorItemViewItemCheck;
        if (!caixa && element != PE_IndicatorRadioButton)
            return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, !caixa);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(option->palette.color(QPalette::Mid), 1));
        // Half a pixel inwards keeps the one-pixel pen inside the indicator: a 13 by 13 box gives
        // edges at 0.5 and 12.5, so the line covers 0 to 13. The circle goes one pixel further in.
        const QRectF r = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
        if (caixa)
            painter->drawRect(r);
        else
            painter->drawEllipse(r.adjusted(1, 1, -1, -1));
        painter->restore();
    }
};

} // namespace

std::function<QString()> &TTemaDX::LerTema()
{
    static std::function<QString()> f = [] {
        TParamManager &m = GetParamManager();
        return m.HasParam(QStringLiteral("Tema")) ? m.GetParamValue(QStringLiteral("Tema")).toString() : QString();
    };
    return f;
}

std::function<void(const QString &)> &TTemaDX::GravarTema()
{
    static std::function<void(const QString &)> f = [](const QString &name) {
        TParamManager &m = GetParamManager();
        // While "Tema" is not registered the name is dropped silently; the skin still applies for
        // this run.
        if (m.HasParam(QStringLiteral("Tema")))
            m.SetParamValue(QStringLiteral("Tema"), name);
    };
    return f;
}

// "Tema" is declared at start-up, or the skin chosen is never kept.
static const TSeamDeclaration seamTema(QStringLiteral("TTemaDX::RegisterSettings"),
                                       [] { return GetParamManager().HasParam(QStringLiteral("Tema")); });

// The guard lets this run more than once. The empty default means "nothing chosen", which lets
// SkinAtual go on to the default skin.
void TTemaDX::RegisterSettings(TParamManager &manager)
{
    if (!manager.HasParam(QStringLiteral("Tema")))
        manager.RegisterParam(QStringLiteral("Tema"), QString(), ssUser, psRemote);
}

// A name added here gets a menu entry at once and needs its own branch in Aplicar, which otherwise
// throws.
QStringList TTemaDX::Skins()
{
    return {QStringLiteral("Black")};
}

QString TTemaDX::SkinPadrao()
{
    return g_padrao;
}

// Only remembers the name; nothing is redrawn until Aplicar runs.
void TTemaDX::SetSkinPadrao(const QString &name)
{
    g_padrao = name;
}

QString TTemaDX::SkinAtual()
{
    // A stored "Nenhum" is not empty, so it wins over a default of "Black"; an empty setting with
    // that default gives "Black".
    QString name = LerTema()();
    if (name.isEmpty())
        name = g_padrao;
    return name.isEmpty() ? QStringLiteral("Nenhum") : name;
}

void TTemaDX::Aplicar(const QString &name)
{
    // Must be read before the first setStyle, which replaces and deletes the running style; later
    // calls keep the first name.
    if (g_nativo.isEmpty())
        g_nativo = QApplication::style()->name();
    if (name == QStringLiteral("Nenhum")) {
        QApplication::setStyle(QStyleFactory::create(g_nativo));
        // Asked of the style just set, so it has to follow setStyle.
        QApplication::setPalette(QApplication::style()->standardPalette());
    } else if (name == QStringLiteral("Black")) {
        QApplication::setStyle(new TEstiloBlack);
        QApplication::setPalette(paletaEscura());
    } else {
        throw EError(QStringLiteral("Skin não encontrado."));
    }
    // Reached only when a skin was applied: an unknown name has thrown and leaves the setting as
    // it was.
    GravarTema()(name);
}

void TTemaDX::CriarMenuTemas(QMenu *menu)
{
    const QString atual = SkinAtual();
    menu->addSeparator();
    QMenu *temas = menu->addMenu(QStringLiteral("&Temas"));
    // The group is exclusive, so ticking one skin unticks the other.
    auto *group = new QActionGroup(temas);
    auto entry = [&](const QString &name) {
        QAction *a = temas->addAction(name);
        a->setCheckable(true);
        a->setChecked(name == atual);
        group->addAction(a);
        // The name is captured by value because the action outlives this call.
        QObject::connect(a, &QAction::triggered, a, [name] { Aplicar(name); });
    };
    entry(QStringLiteral("Nenhum"));
    temas->addSeparator();
    for (const QString &skin : Skins())
        entry(skin);
    // A stored name that is not in Skins() becomes "Nenhum" here instead of making Aplicar throw
    // while the window is being built.
    Aplicar(Skins().contains(atual) ? atual : QStringLiteral("Nenhum"));
}
