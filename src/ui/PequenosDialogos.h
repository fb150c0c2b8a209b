#pragma once

// Small dialogs shared by several screens: a date, the additional information of a song, and
// the choice of a client by part of its name. The data they show comes through small
// functions, so each screen (or a test) hands over the data sets its data module opens.
//
//   const TDateTime d = TFormDialogData::ObterData("Data de início", hoje);   // aborts on cancel
//   TFormEscolherCliente::Executar(abrirClientes, abrirCliente);

#include "base/DateTime.h"

#include <QDialog>

#include <functional>
#include <optional>

class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class TDataSet;

class TFormDialogData : public QDialog
{
    Q_OBJECT
public:
    static constexpr double DataVazia = -700000.0;

    explicit TFormDialogData(QWidget *parent = nullptr);

    QDateEdit *Editor() const { return m_data; }
    // The editor's date; DataVazia when empty.
    TDateTime Data() const;
    void setData(TDateTime data);
    void accept() override;

    // The chosen date; a cancelled dialog aborts silently (EAbort). `executar` shows the dialog
    // modally (tests replace it).
    static TDateTime ObterData(const QString &titulo, TDateTime data = TDateTime(DataVazia),
                               const std::function<int(TFormDialogData &)> &executar = {});

private:
    QDateEdit *m_data;
};

class TFormInfoAdicionais : public QDialog
{
    Q_OBJECT
public:
    explicit TFormInfoAdicionais(QWidget *parent = nullptr);

    // Fills the dialog from the current record of `info` (CODIGO, INTERPRETE, TITULO, AUTOR,
    // INFORMACOES, NOME, INTERPRETE_1).
    void Carregar(const TDataSet &info);
    QString Campo(const QString &nome) const;

    // `abrir` opens "dspInfoAdicionais" with PCODMUSICA = the song and returns its data set.
    static void Executar(int codMusica, const std::function<TDataSet *(int codMusica)> &abrir,
                         const std::function<int(TFormInfoAdicionais &)> &executar = {});
    // The song of that key (a braced GUID), read from "dspInfoAdicionais" on the session's server.
    static void Executar(const QString &musicaId, const std::function<int(TFormInfoAdicionais &)> &executar = {});

private:
    QList<QLineEdit *> m_campos;
    QPlainTextEdit *m_informacoes;
};

class TFormEscolherCliente : public QDialog
{
    Q_OBJECT
public:
    static inline const QString NenhumCliente = QStringLiteral("Nenhum cliente encontrado!");

    explicit TFormEscolherCliente(QWidget *parent = nullptr);

    QListWidget *Lista() const { return m_lista; }
    void Carregar(TDataSet &clientes);
    // The CODIGO of the chosen row; empty when none is.
    QString Escolhido() const;

    struct THooks
    {
        std::function<std::optional<QString>()> pesquisar; // the input box; nothing on cancel
        std::function<TDataSet *(const QString &pdesc)> abrirClientes; // "dspClientes" with PDESC
        std::function<void(const QString &codigo)> abrirCliente; // the client edit form, editing
        std::function<int(TFormEscolherCliente &)> executar; // shows the list modally
        std::function<void(const QString &)> informar; // message box
    };
    static void Executar(THooks hooks);

private:
    QListWidget *m_lista;
    QStringList m_codigos;
};
