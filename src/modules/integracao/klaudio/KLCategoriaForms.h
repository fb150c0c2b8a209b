#pragma once

// The KL Áudio categories as a feature: the module "KL Áudio - Categorias" (not in the menus;
// the song screen's category look-up creates and edits through it) and its edit form
// "Categoria KL Áudio". Saving a folder that cannot be reached asks first.

#include "ui/forms/BaseEditDx.h"
#include "ui/forms/EntityModule.h"

#include <functional>

class QLineEdit;

class TFormKLCategoriaMan : public TFormBaseEditDx
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormKLCategoriaMan(QWidget *owner = nullptr, bool destruirAoFechar = true);

    QLineEdit *EditDescricao = nullptr;
    QLineEdit *EditCaminho = nullptr;
    // The question about an unreachable folder (tests answer it).
    std::function<bool(const QString &)> Perguntar;

    void SetDataModule(TCustomDM *value) override;
    void Validar() override;
};

class TKLCategoriaModule : public TEntityModule
{
    Q_OBJECT

public:
    static inline const QString IdModulo = QStringLiteral("{F19A5551-F64A-478E-9A33-4558B513BA6B}");
    TKLCategoriaModule();
};
