#pragma once

// The formatting commands of a rich-text editor (bold, italic, underline, case, font,
// alignment, clipboard, undo) as actions and a context menu, for any QTextEdit the frame serves.
// TDBRichEditFrame brings its own editor bound to a text field holding RTF.
//
//   auto *frame = new TFrameBaseRichEdit(this);
//   frame->setMemo(ui->editTexto);
//   frame->ActionNegrito()->trigger();

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QAction;
class QFont;
class QMenu;
class QTextEdit;
class QUrl;
class TDataSet;

class TFrameBaseRichEdit : public QWidget
{
    Q_OBJECT
public:
    explicit TFrameBaseRichEdit(QWidget *parent = nullptr);

    QTextEdit *Memo() const { return m_memo; }
    // Serves `memo`: its context menu becomes PopupMenuTexto, its links open in the desktop.
    void setMemo(QTextEdit *memo);

    // A clicked link: web and mail addresses (http, https, mailto) go to AbrirEndereco; any
    // other target (a file, a relative path, another scheme) is only logged, since the text
    // comes from stored records and must not start local programs.
    void AbrirLink(const QUrl &url);
    static bool LinkPermitido(const QUrl &url);

    // The font dialog (tests answer it): the chosen font and colour, or nothing on cancel.
    std::function<std::optional<std::pair<QFont, QColor>>(const QFont &atual, const QColor &cor)> EscolherFonte;
    // Opens a clicked address that AbrirLink allowed; the desktop's handler by default.
    std::function<void(const QString &endereco)> AbrirEndereco;

    void AlternarNegrito();
    void AlternarItalico();
    void AlternarSublinhado();
    void Maiusculas();
    void Minusculas();
    void Fonte();
    void Alinhar(Qt::Alignment alinhamento);

    QMenu *PopupMenuTexto() const { return m_popup; }
    QAction *ActionNegrito() const { return m_negrito; }
    QAction *ActionItalico() const { return m_italico; }
    QAction *ActionSublinhado() const { return m_sublinhado; }

private:
    void trocarSelecao(const std::function<QString(const QString &)> &troca);

    QTextEdit *m_memo = nullptr;
    QMenu *m_popup;
    QAction *m_negrito, *m_italico, *m_sublinhado;
};

// The frame with its own editor "MemoTexto" over a field that stores RTF: Carregar reads the
// current record's field into the editor, Gravar writes the editor back (the data set editing).
class TDBRichEditFrame : public TFrameBaseRichEdit
{
    Q_OBJECT
public:
    explicit TDBRichEditFrame(QWidget *parent = nullptr);

    QTextEdit *MemoTexto() const { return Memo(); }
    void setCampo(TDataSet *dataSet, const QString &campo);
    void Carregar();
    void Gravar();

private:
    QPointer<TDataSet> m_dataSet;
    QString m_campo;
};
