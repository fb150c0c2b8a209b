/*
 * Lets the user pick a label sheet in a modal dialog and remembers the pick by name. ObterLayout
 * builds the dialog, runs it and turns the selected row into an index; the constructor fills the
 * list and preselects the sheet named by the stored setting.
 */
#include "LayoutEtiquetaForm.h"

#include "EtiquetaReport.h"

#include "core/ParamManager.h"

#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TFormLayoutEtiqueta::TFormLayoutEtiqueta(TDmEtiquetaReport &etiquetas, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFormLayoutEtiqueta"));
    setWindowTitle(QStringLiteral("Impressão de Etiquetas"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Escolha o modelo das etiquetas:"), this));
    ListLayouts = new QListWidget(this);
    ListLayouts->setObjectName(QStringLiteral("ListLayouts"));
    layout->addWidget(ListLayouts);
    ButtonOk = new QPushButton(QStringLiteral("&OK"), this);
    ButtonOk->setObjectName(QStringLiteral("ButtonOk"));
    ButtonOk->setDefault(true);
    layout->addWidget(ButtonOk, 0, Qt::AlignRight);
    connect(ButtonOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(ListLayouts, &QListWidget::itemDoubleClicked, this, &QDialog::accept);

    const TParamManager &params = GetParamManager();
    const QString ultimo = params.HasParam(TDmEtiquetaReport::NomeParametro)
                               ? params.GetParamValue(TDmEtiquetaReport::NomeParametro).toString()
                               : QString();
    // Row 0 stays selected when the setting is missing or names no listed sheet. Rows are added in
    // layout order, so a row number is also the layout's index.
    int selecionado = 0;
    for (int i = 0; i < etiquetas.Layouts().size(); ++i) {
        ListLayouts->addItem(etiquetas.Layouts()[i].nome);
        if (etiquetas.Layouts()[i].nome == ultimo)
            selecionado = i;
    }
    ListLayouts->setCurrentRow(selecionado);
    // The size is fixed first because the centring below uses rect().
    setFixedSize(320, 200);
    if (const QScreen *tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());
}

std::optional<int> TFormLayoutEtiqueta::ObterLayout(TDmEtiquetaReport &etiquetas, QWidget *parent)
{
    TFormLayoutEtiqueta form(etiquetas, parent);
    // With no layouts there is no current row, so even an accepted dialog gives nothing.
    if (form.exec() != QDialog::Accepted || form.ListLayouts->currentRow() < 0)
        return std::nullopt;
    const int indice = form.ListLayouts->currentRow();
    TParamManager &params = GetParamManager();
    // The name is stored only where the setting already exists; the index is returned either way.
    if (params.HasParam(TDmEtiquetaReport::NomeParametro))
        params.SetParamValue(TDmEtiquetaReport::NomeParametro, etiquetas.Layouts()[indice].nome);
    return indice;
}
