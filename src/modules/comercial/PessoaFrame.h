#pragma once

// The person lookup through which screens pick a client, agency, supplier or seller by typing
// part of a name, a code or a tax id.
//
// TPessoaLookupModel (Qt Core) holds the persons of a clients data set once, as plain columns
// with the names already in lower case, and filters them in place: one pass over those columns
// per search, no filter text built, the data set itself untouched. TFramePessoa is the frame:
// an editable combo whose typing restarts a 750 ms timer; when it fires the list closes, is
// filtered and opens again. Its "..." menu creates, edits or searches a person through the
// clients feature.
//
//   auto *frame = new TFramePessoa(this);
//   frame->SetDataBinding(&dm->cdsContatos->FieldByName("PESSOA_ID"));

#include "ClienteRegras.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QAction;
class QComboBox;
class QTableView;
class QTimer;
class QToolButton;
class TClienteDM;
class TDataSet;
class TEntityModule;
class TField;
class TQueryDataSet;

class TPessoaLookupModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit TPessoaLookupModel(QObject *parent = nullptr);

    // Reads every record the data set holds (its own filter aside), in its order.
    void Carregar(TDataSet &clientes);
    // Keeps the rows the typed text accepts (see TFiltroPessoa); empty: every row.
    void Filtrar(const QString &texto);
    int Total() const { return int(m_codigo2.size()); }

    // The row of a key among the shown rows, -1 when not shown.
    int LinhaDe(const QString &codigo) const;
    QString CodigoDaLinha(int linha) const;
    // The text the closed combo shows for a key (the company name), empty when unknown.
    QString TextoDe(const QString &codigo) const;
    bool Contem(const QString &codigo) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    // One text column: every row's text one after the other, and where each starts (one more
    // entry than rows), so reading 50 000 persons makes no string per cell.
    struct TColunaTexto
    {
        std::u16string texto;
        std::vector<std::uint32_t> inicio;
        void limpar(std::size_t linhas, std::size_t caracteres);
        void adicionar(QStringView valor);
        QStringView em(std::size_t linha) const;
    };

    std::size_t linhaDoCodigo(const QString &codigo) const;

    TColunaTexto m_codigo;
    TColunaTexto m_razao;
    TColunaTexto m_fantasia;
    TColunaTexto m_cgc;
    // Every row's two names in lower case, one after the other in one text ("fantasia" U+001F
    // "razão" U+001E), and where each row starts: a search runs over the whole text at once.
    std::u16string m_texto;
    std::vector<std::size_t> m_inicio;
    std::vector<std::int64_t> m_codigo2;
    std::vector<int> m_linhas; // shown rows
};

class TFramePessoa : public QWidget
{
    Q_OBJECT

public:
    explicit TFramePessoa(QWidget *parent = nullptr);
    ~TFramePessoa() override;

    QComboBox *Combo = nullptr;
    QToolButton *ButtonAcoes = nullptr;
    QAction *ActionNovo = nullptr;
    QAction *ActionEditar = nullptr;
    QAction *ActionPesquisar = nullptr;
    QTimer *Timer = nullptr;
    static constexpr int IntervaloMs = 750;

    bool SelecionarAutomaticamenteQuandoApenasUm = false;
    std::function<void(TFramePessoa *)> AfterEdit;

    // Binds the combo to the person field of the using screen.
    void SetDataBinding(TField *field);
    TField *DataBinding() const { return m_field; }
    // For screens without a data set of their own for the person: the frame's one-record ID.
    void ConfigureInMemoryDataSource();
    TDataSet *InMemoryDataSet() const;

    QString Valor() const { return m_valor; }
    void SetValor(const QString &codigo);
    TPessoaLookupModel &Modelo() { return m_modelo; }
    TClienteDM *ClienteDM() const { return m_clienteDM; }
    TEntityModule *Module() const { return m_module; }

    // The timer's step: the list closes, is filtered by the combo's text and opens again.
    void FiltrarAgora();
    void Novo();
    void Editar();
    void Pesquisar();
    // Reads the shared persons again (after a person was saved elsewhere).
    void Recarregar();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void escolher(const QString &codigo);
    void escrever(const QString &codigo);
    void mostrarValor();
    void atualizarAcoes();

    TPessoaLookupModel m_modelo;
    QTableView *m_lista = nullptr;
    QPointer<TEntityModule> m_module;
    QPointer<TClienteDM> m_clienteDM;
    TQueryDataSet *m_memData = nullptr;
    TField *m_field = nullptr;
    QString m_valor;
    bool m_mostrando = false;
    QMetaObject::Connection m_conexoes[2];
};
