#pragma once

// A folder editor for the playout settings: a line edit with an ellipsis button. The button
// opens the folder dialog (title `Caption`, starting at the current text), or, for a folder list
// (`DirectoryList`: the text is a comma-separated list of folders), the "Pastas" dialog, which
// edits the list one folder at a time. A list editor is read-only once loaded: the list changes
// only through its dialog.
//
//   auto *pastas = new TcxDirectoryEdit(this);
//   pastas->SetDirectoryList(true);
//   pastas->SetPath(params.GetParamValue("CAMINHO_EXPORTACAO").toString());

#include "ui/forms/BaseDialog.h"

#include <QWidget>

#include <functional>

class QLineEdit;
class QListWidget;
class QToolButton;

class TcxDirectoryEdit : public QWidget
{
    Q_OBJECT

public:
    explicit TcxDirectoryEdit(QWidget *parent = nullptr);

    QString Caption() const { return m_caption; }
    void SetCaption(const QString &caption) { m_caption = caption; }
    bool DirectoryList() const { return m_directoryList; }
    // Also makes the edit read-only, as loading a list editor does.
    void SetDirectoryList(bool lista);
    QString Path() const;
    void SetPath(const QString &path);
    QLineEdit *Edit() const { return m_edit; }
    QToolButton *Botao() const { return m_botao; }

    // The button's click.
    void Procurar();

    // The folder dialog, replaced by tests: (parent, title, start folder) -> chosen or empty.
    using TDialogoPasta = std::function<QString(QWidget *, const QString &, const QString &)>;
    static TDialogoPasta SetDialogoPasta(TDialogoPasta dialogo);

signals:
    void pathChanged(const QString &path);

private:
    QLineEdit *m_edit;
    QToolButton *m_botao;
    QString m_caption;
    bool m_directoryList = false;
};

// "Pastas": a list of folders, an edit for one folder, "Adicionar", "Remover", OK and Cancelar.
// A click on an entry copies it into the edit; "Adicionar" appends the edit's text unless it is
// blank; "Remover" deletes the selected entries.
class TFolderListForm : public TFormBaseDialog
{
    Q_OBJECT

public:
    explicit TFolderListForm(QWidget *owner = nullptr);

    // Shows the comma-separated list; on OK replaces it and answers true.
    static bool Executar(QString &pastas, QWidget *owner = nullptr);
    // Replaces the modal run (tests drive the dialog and answer OK or Cancel).
    using TExecucao = std::function<int(TFolderListForm &)>;
    static TExecucao SetExecucao(TExecucao execucao);

    void SetPastas(const QString &pastas);
    QString Pastas() const;
    void Adicionar();
    void Remover();

    QListWidget *ListaPastas = nullptr;
    QLineEdit *EditPasta = nullptr;
    QPushButton *ButtonAdicionar = nullptr;
    QPushButton *ButtonRemover = nullptr;
};
