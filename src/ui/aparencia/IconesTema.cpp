/*
 * Chooses theme icons for actions. Iniciar sets up the search paths and theme that later lookups
 * depend on; AplicarIcones then visits the actions of an object tree, asks NomeIcone for a name
 * from two constant tables and has Icone load it. An action without a known name is left as it is.
 */
#include "IconesTema.h"

#include <QAction>
#include <QDir>
#include <QHash>
#include <QIcon>
#include <QStandardPaths>

namespace {

// Action object names of the form bases and main windows, with the freedesktop icon each gets.
const QHash<QString, QString> &iconesPorAcao()
{
    // Keys are compared exactly, including case, with the action's objectName, so renaming an
    // action means changing its key here. The table is built on the first call and shared
    // afterwards.
    static const QHash<QString, QString> t = {
        {QStringLiteral("ActionNovo"), QStringLiteral("document-new")},
        {QStringLiteral("ActionEditar"), QStringLiteral("document-edit")},
        {QStringLiteral("ActionExcluir"), QStringLiteral("edit-delete")},
        {QStringLiteral("ActionRemover"), QStringLiteral("list-remove")},
        {QStringLiteral("ActionAdicionar"), QStringLiteral("list-add")},
        {QStringLiteral("ActionSelecionar"), QStringLiteral("dialog-ok-apply")},
        {QStringLiteral("ActionRefreshDataSet"), QStringLiteral("view-refresh")},
        {QStringLiteral("ActionPesquisar"), QStringLiteral("edit-find")},
        {QStringLiteral("ActionImprimir"), QStringLiteral("document-print")},
        {QStringLiteral("ActionExportarExcel"), QStringLiteral("x-office-spreadsheet")},
        {QStringLiteral("ActionExportarHtml"), QStringLiteral("text-html")},
        {QStringLiteral("ActionExportarXml"), QStringLiteral("text-xml")},
        {QStringLiteral("ActionExportarTxt"), QStringLiteral("text-plain")},
        {QStringLiteral("ActionExportarHistoricoHTML"), QStringLiteral("document-export")},
        {QStringLiteral("ActionSelecionarTodos"), QStringLiteral("edit-select-all")},
        {QStringLiteral("ActionSelecionarNenhum"), QStringLiteral("edit-select-none")},
        {QStringLiteral("ActionExpandirTodos"), QStringLiteral("view-list-tree")},
        {QStringLiteral("ActionRecolherTodos"), QStringLiteral("view-list-details")},
        {QStringLiteral("ActionOk"), QStringLiteral("dialog-ok")},
        {QStringLiteral("ActionCancelar"), QStringLiteral("dialog-cancel")},
        {QStringLiteral("ActionGravar"), QStringLiteral("document-save")},
        {QStringLiteral("ActionTrocarSenha"), QStringLiteral("dialog-password")},
        {QStringLiteral("ActionEsquecerSenha"), QStringLiteral("edit-clear")},
        {QStringLiteral("ActionNovidades"), QStringLiteral("help-whatsthis")},
        {QStringLiteral("ActionSobre"), QStringLiteral("help-about")},
        {QStringLiteral("ActionHelpCenter"), QStringLiteral("help-contents")},
        {QStringLiteral("ActionAutomacaoLog"), QStringLiteral("text-x-log")},
        {QStringLiteral("ActionLogExportacao"), QStringLiteral("document-export")},
        {QStringLiteral("ActionImportarMusicas"), QStringLiteral("document-import")},
        {QStringLiteral("ActionPalistoParticipacao"), QStringLiteral("document-import")},
        {QStringLiteral("ActionVendasConsolidadas"), QStringLiteral("view-statistics")},
    };
    return t;
}

// Captions of feature entries (menu modules), for actions named after their module's id.
const QHash<QString, QString> &iconesPorCaption()
{
    // Keys must be lower case and without "&", because NomeIcone normalises the caption that way
    // before looking it up. Trailing dots are not removed, hence the separate entry for
    // "configuração...".
    static const QHash<QString, QString> t = {
        {QStringLiteral("configuração"), QStringLiteral("preferences-system")},
        {QStringLiteral("configuração..."), QStringLiteral("preferences-system")},
        {QStringLiteral("usuários"), QStringLiteral("system-users")},
        {QStringLiteral("grupos"), QStringLiteral("system-users")},
        {QStringLiteral("empresas"), QStringLiteral("go-home")},
        {QStringLiteral("logados"), QStringLiteral("user-online")},
        {QStringLiteral("anotações"), QStringLiteral("knotes")},
        {QStringLiteral("temas"), QStringLiteral("preferences-desktop-theme")},
    };
    return t;
}

} // namespace

// Must run before icons are requested, since QIcon::fromTheme searches the paths and theme set
// here.
void TIconesTema::Iniciar()
{
    QStringList caminhos = QIcon::themeSearchPaths();
    const QStringList dados = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    for (const QString &d : dados) {
        const QString pasta = QDir(d).filePath(QStringLiteral("icons"));
        // Existing folders are appended after Qt's own paths, which keep their precedence, and a
        // path already listed is not repeated.
        if (!caminhos.contains(pasta) && QDir(pasta).exists())
            caminhos.append(pasta);
    }
    QIcon::setThemeSearchPaths(caminhos);
    // The fallback theme is consulted for names that the current theme lacks; a theme chosen by
    // the desktop stays in force.
    QIcon::setFallbackThemeName(QString::fromLatin1(TemaReserva));
    // Without a desktop (no platform theme, offscreen) Qt names no theme: the installed one is
    // used then, so the program never shows empty buttons.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
        QIcon::setThemeName(QString::fromLatin1(TemaReserva));
}

QIcon TIconesTema::Icone(const QString &nome)
{
    // Some themes carry an icon only in its symbolic form, so "edit-find" is tried first and
    // "edit-find-symbolic" next. The result is a null icon when neither exists.
    QIcon icone = QIcon::fromTheme(nome);
    if (icone.isNull())
        icone = QIcon::fromTheme(nome + QStringLiteral("-symbolic"));
    return icone;
}

QString TIconesTema::NomeIcone(const QString &nomeAcao, const QString &caption)
{
    // The object name wins over the caption. Both calls return the same static table, so the
    // iterator and cend() belong together.
    if (const auto it = iconesPorAcao().constFind(nomeAcao); it != iconesPorAcao().cend())
        return *it;
    QString texto = caption;
    texto.remove(u'&');
    // "&Configuração..." becomes "configuração..." and yields "preferences-system"; a caption not
    // in the table yields an empty string.
    return iconesPorCaption().value(texto.trimmed().toLower());
}

void TIconesTema::AplicarIcones(QObject *raiz)
{
    if (!raiz)
        return;
    // The search covers all levels below raiz but not raiz itself.
    const QList<QAction *> acoes = raiz->findChildren<QAction *>();
    for (QAction *a : acoes) {
        // Skipping actions that have an icon keeps icons set by the form and makes a second run
        // cheap. An action whose icon was not found still has a null one, so it is tried again on
        // the next run.
        if (a->isSeparator() || !a->icon().isNull())
            continue;
        const QString nome = NomeIcone(a->objectName(), a->text());
        if (!nome.isEmpty())
            a->setIcon(Icone(nome));
    }
}
