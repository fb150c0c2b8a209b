#pragma once

// One billing link of a company: the company it bills under (active companies only), the
// receivable account category and the four commission flags. It edits one row of the company
// form's link data set; with applying on, OK stores the link on the server at once, and a link
// that exists already is refused with "Esta categoria já está vinculada com a empresa
// selecionada!".
//
//   TFormEmpresaCategoriaSelecao dialogo(nullptr);
//   dialogo.Novo(links, true);

#include "ui/forms/BaseEditForm.h"

#include <QList>
#include <QPair>

#include <functional>

class QCheckBox;
class QComboBox;
class TDmEmpresa;

class TFormEmpresaCategoriaSelecao : public TFormBaseEdit
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormEmpresaCategoriaSelecao(QWidget *owner = nullptr);
    ~TFormEmpresaCategoriaSelecao() override;

    QComboBox *ComboEmpresa = nullptr;
    QComboBox *ComboCategoria = nullptr;
    QCheckBox *CheckAgencia = nullptr;
    QCheckBox *CheckContato = nullptr;
    QCheckBox *CheckGerente = nullptr;
    QCheckBox *CheckRepresentante = nullptr;

    void SetDataSet(TDataSet *value) override;

    // The receivable categories (id, full description) without transfers; the finance ledger
    // plugs its account categories in. Empty until it does.
    using TFonteCategorias = std::function<QList<QPair<QString, QString>>()>;
    static TFonteCategorias SetFonteCategorias(TFonteCategorias fonte);
    // The categories the plugged source gives now.
    static QList<QPair<QString, QString>> Categorias();

private:
    TDmEmpresa *m_empresas = nullptr;
};
