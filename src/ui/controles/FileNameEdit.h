#pragma once

// A file-name editor: a line edit with a browse button that opens a file dialog; the chosen
// file becomes the editor's text. The playout settings frames use it for their files and
// folders (`SetModo(mdPasta)` picks a folder).
//
//   auto *arquivo = new TcxFileNameEdit(this);
//   arquivo->SetFiltro(QStringLiteral("Banco de dados (*.fdb)"));
//   connect(arquivo, &TcxFileNameEdit::textChanged, ...);

#include <QWidget>

#include <functional>

class QLineEdit;
class QToolButton;

class TcxFileNameEdit : public QWidget
{
    Q_OBJECT

public:
    enum TModo { mdAbrir, mdSalvar, mdPasta };

    explicit TcxFileNameEdit(QWidget *parent = nullptr);

    QString Text() const;
    void SetText(const QString &texto);
    void SetFiltro(const QString &filtro) { m_filtro = filtro; }
    void SetTitulo(const QString &titulo) { m_titulo = titulo; }
    void SetModo(TModo modo) { m_modo = modo; }
    // Where the dialog starts while the editor is empty.
    void SetPastaInicial(const QString &pasta) { m_pastaInicial = pasta; }
    void SetReadOnly(bool value);
    QLineEdit *Edit() const { return m_edit; }
    QToolButton *Botao() const { return m_botao; }

    // The click of the button: asks the dialog and takes a chosen name.
    void Procurar();

    // The dialog, replaced by tests: (parent, title, start, filter, mode) -> chosen name or empty.
    using TDialogo = std::function<QString(QWidget *, const QString &, const QString &, const QString &, TModo)>;
    static TDialogo SetDialogo(TDialogo dialogo);

signals:
    void textChanged(const QString &texto);

private:
    QLineEdit *m_edit = nullptr;
    QToolButton *m_botao = nullptr;
    QString m_filtro;
    QString m_titulo;
    TModo m_modo = mdAbrir;
    QString m_pastaInicial;
};
