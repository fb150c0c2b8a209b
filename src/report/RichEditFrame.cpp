/*
 * Gives a text editor its formatting commands, shared between a context menu and keyboard
 * shortcuts. The actions act on whichever editor was last passed to setMemo, and do nothing while
 * there is none. Clicked links are filtered by scheme before being handed to a replaceable opener.
 * The derived frame creates its own editor and follows a data set: its signals lead to Carregar,
 * which replaces the text, while writing back happens only through a call to Gravar.
 */
#include "RichEditFrame.h"

#include "RtfReader.h"
#include "RtfWriter.h"

#include "core/Logging.h"
#include "data/DataSet.h"
#include "ui/ShellUtils.h"

#include <QAction>
#include <QColorDialog>
#include <QContextMenuEvent>
#include <QFontDialog>
#include <QMenu>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The action is a child of `owner`, which also serves as the connection's context, so both end
// with it. The shortcut fires only while the focus is in a widget holding the action or in one of
// its children.
QAction *acao(QWidget *owner, const QString &texto, const QKeySequence &atalho, std::function<void()> fn)
{
    auto *a = new QAction(texto, owner);
    if (!atalho.isEmpty()) {
        a->setShortcut(atalho);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    QObject::connect(a, &QAction::triggered, owner, std::move(fn));
    return a;
}

} // namespace

TFrameBaseRichEdit::TFrameBaseRichEdit(QWidget *parent) : QWidget(parent), m_popup(new QMenu(this))
{
    // Wraps a QTextEdit slot so that the editor is looked up when the action fires. None exists
    // yet while this constructor runs, and setMemo may change it later.
    auto edit = [this](void (QTextEdit::*fn)()) {
        return [this, fn] {
            if (m_memo)
                (m_memo->*fn)();
        };
    };
    // These three are kept as members because the accessors hand them out, for instance to toolbar
    // buttons. The shortcut letters follow the Portuguese labels: Ctrl+N is bold and Ctrl+S
    // underline.
    m_negrito =
        acao(this, QStringLiteral("Negrito"), QKeySequence(Qt::CTRL | Qt::Key_N), [this] { AlternarNegrito(); });
    m_italico =
        acao(this, QStringLiteral("Itálico"), QKeySequence(Qt::CTRL | Qt::Key_I), [this] { AlternarItalico(); });
    m_sublinhado =
        acao(this, QStringLiteral("Sublinhado"), QKeySequence(Qt::CTRL | Qt::Key_S), [this] { AlternarSublinhado(); });
    m_popup->addAction(
        acao(this, QStringLiteral("Desfazer"), QKeySequence(Qt::CTRL | Qt::Key_Z), edit(&QTextEdit::undo)));
    m_popup->addSeparator();
    m_popup->addAction(
        acao(this, QStringLiteral("Recor&tar"), QKeySequence(Qt::CTRL | Qt::Key_X), edit(&QTextEdit::cut)));
    m_popup->addAction(
        acao(this, QStringLiteral("&Copiar"), QKeySequence(Qt::CTRL | Qt::Key_C), edit(&QTextEdit::copy)));
    m_popup->addAction(
        acao(this, QStringLiteral("C&olar"), QKeySequence(Qt::CTRL | Qt::Key_V), edit(&QTextEdit::paste)));
    // Works on the selection alone; without one removeSelectedText changes nothing.
    m_popup->addAction(acao(this, QStringLiteral("&Excluir"), QKeySequence(Qt::Key_Delete), [this] {
        if (m_memo)
            m_memo->textCursor().removeSelectedText();
    }));
    m_popup->addSeparator();
    m_popup->addActions({m_negrito, m_italico, m_sublinhado});
    m_popup->addSeparator();
    m_popup->addAction(acao(this, QStringLiteral("Maiúsculas"), {}, [this] { Maiusculas(); }));
    m_popup->addAction(acao(this, QStringLiteral("Minúsculas"), {}, [this] { Minusculas(); }));
    m_popup->addSeparator();
    m_popup->addAction(acao(this, QStringLiteral("Fonte"), {}, [this] { Fonte(); }));
    m_popup->addSeparator();
    m_popup->addAction(acao(this, QStringLiteral("Alinhar a Esquerda"), {}, [this] { Alinhar(Qt::AlignLeft); }));
    m_popup->addAction(acao(this, QStringLiteral("Alinha a Direita"), {}, [this] { Alinhar(Qt::AlignRight); }));
    m_popup->addAction(acao(this, QStringLiteral("Centralizar"), {}, [this] { Alinhar(Qt::AlignHCenter); }));
    m_popup->addAction(acao(this, QStringLiteral("Selecion&ar Tudo"), QKeySequence(Qt::CTRL | Qt::Key_A),
                            edit(&QTextEdit::selectAll)));
    // A menu does not have the focus while the user types, so the frame must hold the actions too
    // for their shortcuts to work.
    addActions(m_popup->actions());

    // Cancelling the font dialog abandons the whole choice, but cancelling the colour dialog still
    // returns the new font, with the colour the text already had.
    EscolherFonte = [this](const QFont &atual, const QColor &cor) -> std::optional<std::pair<QFont, QColor>> {
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, atual, this, QStringLiteral("Fonte"));
        if (!ok)
            return std::nullopt;
        const QColor c = QColorDialog::getColor(cor, this, QStringLiteral("Cor"));
        return std::make_pair(f, c.isValid() ? c : cor);
    };
    AbrirEndereco = [](const QString &endereco) { TShellUtils::Executar(endereco); };
}

// The frame does not own `memo` and keeps a plain pointer to it, so call setMemo(nullptr) before
// destroying an editor that is still served. Null leaves the commands without effect.
void TFrameBaseRichEdit::setMemo(QTextEdit *memo)
{
    m_memo = memo;
    if (!memo)
        return;
    memo->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports this position in viewport coordinates, so the viewport has to do the
    // mapping; the editor's own mapping would be off by its frame.
    connect(memo, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { m_popup->popup(m_memo->viewport()->mapToGlobal(pos)); });
    // A QTextBrowser would otherwise load the clicked target in place of the text. With openLinks
    // off it only emits anchorClicked, and AbrirLink decides.
    if (auto *browser = qobject_cast<QTextBrowser *>(memo)) {
        browser->setOpenLinks(false);
        connect(browser, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) { AbrirLink(url); });
    }
}

// Accepts by list, so an unlisted scheme is refused. A relative path has an empty scheme and fails
// too, as does "C:/a.txt", whose drive letter parses as the scheme "c".
bool TFrameBaseRichEdit::LinkPermitido(const QUrl &url)
{
    const QString esquema = url.scheme().toLower();
    return url.isValid()
           && (esquema == QLatin1String("http") || esquema == QLatin1String("https")
               || esquema == QLatin1String("mailto"));
}

void TFrameBaseRichEdit::AbrirLink(const QUrl &url)
{
    if (!LinkPermitido(url)) {
        // User info and query are cut from the logged address because either may carry
        // credentials.
        TLog::Instance().LogWarning(QStringLiteral("Link do texto não aberto (só http, https e mailto): %1")
                                        .arg(url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery)));
        return;
    }
    // The opener can be replaced or emptied by the owner. It receives the encoded form, with a
    // space as %20.
    if (AbrirEndereco)
        AbrirEndereco(url.toString(QUrl::FullyEncoded));
}

// The format at the cursor decides the direction for the whole selection. Any weight from Bold up
// counts as bold, so Black (900) goes to Normal. Only the weight is set in `f`, and merging leaves
// font, size and colour as they were.
void TFrameBaseRichEdit::AlternarNegrito()
{
    if (!m_memo)
        return;
    QTextCharFormat f;
    f.setFontWeight(m_memo->currentCharFormat().fontWeight() >= QFont::Bold ? QFont::Normal : QFont::Bold);
    m_memo->mergeCurrentCharFormat(f);
}

void TFrameBaseRichEdit::AlternarItalico()
{
    if (!m_memo)
        return;
    QTextCharFormat f;
    f.setFontItalic(!m_memo->currentCharFormat().fontItalic());
    m_memo->mergeCurrentCharFormat(f);
}

// As with bold and italic, without a selection the merged format applies to what is typed next.
void TFrameBaseRichEdit::AlternarSublinhado()
{
    if (!m_memo)
        return;
    QTextCharFormat f;
    f.setFontUnderline(!m_memo->currentCharFormat().fontUnderline());
    m_memo->mergeCurrentCharFormat(f);
}

// Replaces the selected text by `troca` of it and selects the result again, so that commands can
// be chained. Does nothing without a selection.
void TFrameBaseRichEdit::trocarSelecao(const std::function<QString(const QString &)> &troca)
{
    if (!m_memo)
        return;
    // textCursor returns a copy; the editor's own selection moves only with setTextCursor at the
    // end.
    QTextCursor c = m_memo->textCursor();
    if (!c.hasSelection())
        return;
    const int inicio = c.selectionStart();
    const QString texto = troca(c.selectedText());
    c.insertText(texto); // keeps the format of the selection's first character
    c.setPosition(inicio);
    // The new length is used because changing case can lengthen the text: "ß" selected at 3
    // becomes "SS", and the selection then runs from 3 to 5.
    c.setPosition(inicio + int(texto.size()), QTextCursor::KeepAnchor);
    m_memo->setTextCursor(c);
}

void TFrameBaseRichEdit::Maiusculas()
{
    trocarSelecao([](const QString &s) { return s.toUpper(); });
}

void TFrameBaseRichEdit::Minusculas()
{
    trocarSelecao([](const QString &s) { return s.toLower(); });
}

// setFont fills in every font property, so the merge also overrides bold, italic and underline
// across the selection with what the dialog returned.
void TFrameBaseRichEdit::Fonte()
{
    if (!m_memo || !EscolherFonte)
        return;
    const auto escolha = EscolherFonte(m_memo->currentFont(), m_memo->textColor());
    if (!escolha)
        return;
    QTextCharFormat f;
    f.setFont(escolha->first);
    f.setForeground(escolha->second);
    m_memo->mergeCurrentCharFormat(f);
}

// Alignment belongs to paragraphs: it changes each one the selection touches, or the cursor's own.
void TFrameBaseRichEdit::Alinhar(Qt::Alignment alinhamento)
{
    if (m_memo)
        m_memo->setAlignment(alinhamento);
}

// A QTextBrowser is used for its anchorClicked signal, which a plain QTextEdit lacks, and is then
// made editable.
TDBRichEditFrame::TDBRichEditFrame(QWidget *parent) : TFrameBaseRichEdit(parent)
{
    auto *memo = new QTextBrowser(this);
    memo->setObjectName(QStringLiteral("MemoTexto"));
    memo->setReadOnly(false);
    // Must follow setReadOnly, which resets the interaction flags and would drop the mouse access
    // to links.
    memo->setTextInteractionFlags(Qt::TextEditorInteraction | Qt::LinksAccessibleByMouse);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(memo);
    setMemo(memo);
}

// Binds the editor to a field and loads it at once. A null data set unbinds it, and Carregar then
// clears the text.
void TDBRichEditFrame::setCampo(TDataSet *dataSet, const QString &campo)
{
    if (m_dataSet && m_dataSet != dataSet)
        disconnect(m_dataSet.data(), nullptr, this, nullptr);
    m_dataSet = dataSet;
    m_campo = campo;
    if (dataSet) {
        // Moving to another record reloads in any state, unlike the two signals below, which are
        // ignored during editing.
        connect(dataSet, &TDataSet::scrolled, this, &TDBRichEditFrame::Carregar, Qt::UniqueConnection);
        // Opened, closed, reloaded or emptied: the text follows the current record, if any.
        // While a record is edited the editor keeps what is being typed.
        const auto seguir = [this] {
            const TDataSetState estado = m_dataSet->State();
            if (estado == TDataSetState::dsBrowse || estado == TDataSetState::dsInactive)
                Carregar();
        };
        connect(dataSet, &TDataSet::dataSetChanged, this, seguir);
        connect(dataSet, &TDataSet::stateChanged, this, seguir);
    }
    Carregar();
}

// Replaces the editor's whole content, so text not yet passed to Gravar is lost. With no data set,
// a closed one or no records, the editor is emptied.
void TDBRichEditFrame::Carregar()
{
    if (!m_dataSet || !m_dataSet->Active() || m_dataSet->IsEmpty()) {
        MemoTexto()->clear();
        return;
    }
    const QByteArray dados = m_dataSet->FieldByName(m_campo).Value().toBytes();
    // Plain text must be caught here because it is read as UTF-8, whereas TRtfReader would decode
    // it as Windows-1252.
    if (TRtfReader::isRtf(dados))
        TRtfReader::read(dados, *MemoTexto()->document());
    else
        MemoTexto()->setPlainText(QString::fromUtf8(dados));
}

// Stores the whole document as RTF, even where the field held plain text before. Without a data
// set it does nothing.
void TDBRichEditFrame::Gravar()
{
    if (!m_dataSet)
        return;
    m_dataSet->FieldByName(m_campo).SetAsString(QString::fromLatin1(TRtfWriter::write(*MemoTexto()->document())));
}

#include "moc_RichEditFrame.cpp"
