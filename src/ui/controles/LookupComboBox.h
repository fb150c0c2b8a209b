#pragma once

// TLookupComboBox picks the key of a record of a list data set: the drop-down shows the list
// fields (a header and grid lines when there are several), sorted by the first one with the
// Portuguese collation; the closed combo shows the chosen record's first list field, or the
// "display empty" text ("[ Todos ]") when it has no value. While the list is open only active
// records (field "ATIVO", else "ATIVA", equal to 1) are offered, so an inactive record stays
// displayable for values already stored but cannot be chosen anew. A combo bound to a field
// writes the chosen key into it.
//
// TConfiguradorLookupComboBox configures one from a TQueryDataSet: key = the primary key, list
// fields = the data set's lookup fields (the "camposLookup" property of the data set, a list
// of names), else "DESCRICAO" or "NOME".
//
//   TConfiguradorLookupComboBox::Executar(combo, dm->cdsCidades, {ocComboListaFixa});

#include "data/DataSet.h"

#include <QAbstractTableModel>
#include <QCollator>
#include <QComboBox>
#include <QPointer>

#include <set>

class TLookupListModel;

enum TOpcaoConfigurador { ocComboListaFixa, ocComboListaEditavel, ocExibirItemTodas };
using TOpcoesConfigurador = std::set<TOpcaoConfigurador>;

class TLookupComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit TLookupComboBox(QWidget *parent = nullptr);

    void SetListSource(TDataSet *dataSet);
    TDataSet *ListSource() const { return m_list; }
    QString KeyFieldNames() const { return m_keyField; }
    void SetKeyFieldNames(const QString &name) { m_keyField = name; }
    QStringList ListFieldNames() const { return m_listFields; }
    void SetListFieldNames(const QStringList &names);
    QString DisplayEmpty() const { return m_displayEmpty; }
    void SetDisplayEmpty(const QString &text);
    // Fixed list: only list values, Delete clears. Editable list: the user may type.
    void SetListaFixa(bool fixa);
    bool ListaFixa() const { return m_fixa; }
    int DropDownRows() const { return maxVisibleItems(); }
    bool CabecalhoVisivel() const;

    TVariant Valor() const { return m_value; }
    void SetValor(const TVariant &key);
    void Limpar() { SetValor(TVariant::null()); }
    // Binds the combo to a field: choosing writes the key into it (the data set is put into
    // edit state when browsing).
    void SetDataBinding(TField *field);
    TField *DataBinding() const { return m_field; }
    // A combo bound to a record's field edits it: an empty value shows blank and the list
    // offers no "[ Todos ]" row, which belongs to filters. A filter bound to a field of its own
    // (the lookup frame's in-memory record) says so here.
    void SetFiltro(bool filtro);
    bool ExibeVazio() const { return !m_field || m_filtro; }

    // Rows the open list offers, as texts of the first list field (tests and the frame).
    QStringList TextosDaLista() const;

    void showPopup() override;
    void hidePopup() override;

signals:
    void valorAlterado(const TVariant &key);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void escolhido(int row);
    void mostrarValor();

    QPointer<TDataSet> m_list;
    QString m_keyField;
    QStringList m_listFields;
    QString m_displayEmpty;
    bool m_fixa = true;
    TVariant m_value = TVariant::null();
    TField *m_field = nullptr;
    TLookupListModel *m_model;
    bool m_aberta = false;
    // The list's own filter while the pop-up shows only its active records, put back when it
    // closes. Each combo keeps its own: several combos of a form share no list.
    QString m_filtroAntes;
    bool m_filtradoAntes = false;
    bool m_restaurando = false;
    bool m_filtro = false;
};

class TConfiguradorLookupComboBox
{
public:
    virtual ~TConfiguradorLookupComboBox() = default;
    static void Executar(TLookupComboBox &combo, TDataSet &dataSet, const TOpcoesConfigurador &opcoes = {});
    // The list field names of a data set: its lookup fields, else DESCRICAO or NOME.
    static QStringList CamposLista(const TDataSet &dataSet);
    virtual void ConfigurarPropriedades(TLookupComboBox &combo, const TOpcoesConfigurador &opcoes);
    void Configurar(TLookupComboBox &combo, TDataSet &dataSet, const TOpcoesConfigurador &opcoes);
};
