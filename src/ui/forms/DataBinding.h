#pragma once

// The data-aware editors of the screens: each TFieldBinding ties one Qt widget to one field of
// the data set behind a TDataSource, two-way. The widget shows the current record's value;
// what the user changes puts the data set into edit state and is posted into the field when the
// editor finishes (focus out, Enter, UpdateRecord), or at once for choices (check box, combo,
// spin, date). Null is shown empty and an emptied editor writes Null. The binding is a child of
// its widget and goes with it.
//
//   new TEditBinding(editNome, dataSource, "NOME");
//   new TCheckBinding(checkAtivo, dataSource, "ATIVO");      // "1" / "0"
//   new TLookupComboBinding(comboCidade, dataSource, "CIDADE_ID", dmCidade->cdsCidade, "ID", "NOME");

#include "ui/controles/EditData.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QDoubleSpinBox;
class QIcon;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QTimeEdit;
class TDataSet;
class TDataSource;
class TField;
class TVariant;

class TFieldBinding : public QObject
{
    Q_OBJECT

public:
    TFieldBinding(QWidget *editor, TDataSource *source, QString fieldName);
    ~TFieldBinding() override;

    QWidget *Editor() const { return m_editor; }
    TDataSource *DataSource() const { return m_source; }
    const QString &FieldName() const { return m_fieldName; }
    // The bound field; null while the data source has no data set or it lacks the field.
    TField *Field() const { return m_field; }

    // Editors whose content is a text (edits, memos, combos, number and date edits); a check
    // box or an image is not, and is never reported empty.
    virtual bool BaseadoEmTexto() const { return true; }
    // The text the editor shows is empty (required-field check).
    virtual bool TextoVazio() const = 0;
    // Writes a pending change into the field.
    void PostarPendente();
    // Field to widget; drops a pending change.
    void Recarregar();
    void AtualizarSomenteLeitura();
    bool Pendente() const { return m_pendente; }

protected:
    virtual void Mostrar(const TVariant &value) = 0;
    virtual TVariant Ler() const = 0;
    // Editors whose text goes through the field's own OnSetText (a time typed as "hh:mm:ss"
    // into frames) write the text itself instead of Ler's value.
    virtual bool GravaTexto() const { return false; }
    virtual QString Texto() const { return {}; }
    virtual void DefinirSomenteLeitura(bool somenteLeitura);
    // The user changed the editor: begin the edit; `postarJa` posts the value at once.
    void Alterado(bool postarJa);
    bool Carregando() const { return m_carregando; }

private:
    friend class TDataSource;
    void resolveField();

    QPointer<QWidget> m_editor;
    TDataSource *m_source;
    QString m_fieldName;
    TField *m_field = nullptr;
    bool m_carregando = false;
    bool m_pendente = false;
};

// Writes into their fields what the editors of `janela` hold but have not posted yet (typed into
// an editor not yet left): before an inline form opens over the window, which would otherwise
// work on the record without it.
void PostarEdicoesPendentes(QWidget *janela);

// Single-line text, with the field's edit mask when it has one.
class TEditBinding : public TFieldBinding
{
    Q_OBJECT

public:
    TEditBinding(QLineEdit *edit, TDataSource *source, const QString &fieldName);
    bool TextoVazio() const override;
    QLineEdit *Edit() const;

protected:
    void Mostrar(const TVariant &value) override;
    TVariant Ler() const override;
    bool GravaTexto() const override;
    QString Texto() const override;
    void DefinirSomenteLeitura(bool somenteLeitura) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString digitado() const;
    QString m_mascara;
    bool m_salvarLiterais = true;
};

// A "1"/"0" flag (a string field of tag 10), or a Boolean field.
class TCheckBinding : public TFieldBinding
{
    Q_OBJECT

public:
    TCheckBinding(QCheckBox *check, TDataSource *source, const QString &fieldName, QString valorMarcado = "1",
                  QString valorDesmarcado = "0");
    bool BaseadoEmTexto() const override { return false; }
    bool TextoVazio() const override { return false; }

protected:
    void Mostrar(const TVariant &value) override;
    TVariant Ler() const override;
    void DefinirSomenteLeitura(bool somenteLeitura) override;

private:
    QString m_marcado;
    QString m_desmarcado;
};

// Money: two decimals shown, exact four-decimal value stored; limits from the field.
class TCurrencyBinding : public TFieldBinding
{
    Q_OBJECT

public:
    TCurrencyBinding(QDoubleSpinBox *spin, TDataSource *source, const QString &fieldName);
    bool TextoVazio() const override;

protected:
    void Mostrar(const TVariant &value) override;
    TVariant Ler() const override;
    void DefinirSomenteLeitura(bool somenteLeitura) override;
};

// Whole numbers, limits from the field (or its type).
class TSpinBinding : public TFieldBinding
{
    Q_OBJECT

public:
    TSpinBinding(QSpinBox *spin, TDataSource *source, const QString &fieldName);
    bool TextoVazio() const override;

protected:
    void Mostrar(const TVariant &value) override;
    TVariant Ler() const override;
    void DefinirSomenteLeitura(bool somenteLeitura) override;
};

// A date, or a date with time; Null is an empty editor (Delete empties it).
class TDateBinding : public TFieldBinding
{
    Q_OBJECT

public:
    TDateBinding(QDateTimeEdit *edit, TDataSource *source, const QString &fieldName, bool comHora = false);
    bool TextoVazio() const override;
    static QDateTime DataNula();

protected:
    void Mostrar(const TVariant &value) override;
    TVariant Ler() const override;
    void DefinirSomenteLeitura(bool somenteLeitura) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_comHora;
    TDigitacaoData m_digitacao;
};

// A time of day, or none: a Null field shows an empty editor (Delete empties it) and stays Null
// when posted, so an empty time is never stored as midnight.
class TTimeBinding : public TFieldBinding
{
    Q_OBJECT

public:
    TTimeBinding(QTimeEdit *edit, TDataSource *source, const QString &fieldName);
    bool TextoVazio() const override { return m_nulo; }

protected:
    void Mostrar(const TVariant &value) override;
    TVariant Ler() const override;
    void DefinirSomenteLeitura(bool somenteLeitura) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void definirNulo(bool nulo);
    bool m_nulo = false;
    bool m_mostrando = false;
};

// Multi-line text; posted when the memo loses the focus.
class TMemoBinding : public TFieldBinding
{
    Q_OBJECT

public:
    TMemoBinding(QPlainTextEdit *memo, TDataSource *source, const QString &fieldName);
    bool TextoVazio() const override;

protected:
    void Mostrar(const TVariant &value) override;
    TVariant Ler() const override;
    void DefinirSomenteLeitura(bool somenteLeitura) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// The key of a record of a lookup data set, chosen by its description.
class TLookupComboBinding : public TFieldBinding
{
    Q_OBJECT

public:
    TLookupComboBinding(QComboBox *combo, TDataSource *source, const QString &fieldName, TDataSet *lista,
                        QString campoChave, QString campoLista);
    bool TextoVazio() const override;
    void RecarregarLista();

protected:
    void Mostrar(const TVariant &value) override;
    TVariant Ler() const override;
    void DefinirSomenteLeitura(bool somenteLeitura) override;

private:
    QPointer<TDataSet> m_lista;
    QString m_campoChave;
    QString m_campoLista;
};

// A fixed list of values, each with a description and an optional icon.
class TImageComboBinding : public TFieldBinding
{
    Q_OBJECT

public:
    struct TItem
    {
        QString valor;
        QString descricao;
        QString icone; // a resource or file path; empty for none
    };
    TImageComboBinding(QComboBox *combo, TDataSource *source, const QString &fieldName, std::vector<TItem> itens);
    bool TextoVazio() const override;

protected:
    void Mostrar(const TVariant &value) override;
    TVariant Ler() const override;
    void DefinirSomenteLeitura(bool somenteLeitura) override;
};

// An image kept in a blob field, shown scaled in a label.
class TBlobImageBinding : public TFieldBinding
{
    Q_OBJECT

public:
    TBlobImageBinding(QLabel *label, TDataSource *source, const QString &fieldName);
    bool BaseadoEmTexto() const override { return false; }
    bool TextoVazio() const override { return false; }
    // Puts a file's bytes into the field; false when the file is no image or cannot be read.
    bool CarregarArquivo(const QString &path);
    void Limpar();

protected:
    void Mostrar(const TVariant &value) override;
    TVariant Ler() const override;

private:
    QByteArray m_bytes;
};
