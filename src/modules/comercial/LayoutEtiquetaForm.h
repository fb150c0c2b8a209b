#pragma once

// The label sheet chooser: the three sheets of the label module, the one last chosen (the
// company setting "LayoutEtiqueta") selected. OK, or a double click, takes the selected sheet
// and stores its name; closing the window chooses nothing and keeps the setting.
//
//   if (const auto indice = TFormLayoutEtiqueta::ObterLayout(etiquetas, this)) etiquetas.UsarLayout(*indice);

#include <QDialog>

#include <optional>

class QListWidget;
class QPushButton;
class TDmEtiquetaReport;

class TFormLayoutEtiqueta : public QDialog
{
    Q_OBJECT

public:
    explicit TFormLayoutEtiqueta(TDmEtiquetaReport &etiquetas, QWidget *parent = nullptr);

    QListWidget *ListLayouts = nullptr;
    QPushButton *ButtonOk = nullptr;

    // The index of the chosen sheet in the module's layouts; none when the dialog was closed.
    static std::optional<int> ObterLayout(TDmEtiquetaReport &etiquetas, QWidget *parent = nullptr);
};
