#pragma once

// The Sagax registries in the "&Cadastros" menu of the music and commercial modules: content
// types, producers and content classes, each over its own Sagax data module.

#include "SagaxDM.h"

#include "ui/forms/EntityModule.h"

class TSagaxTipoDM : public TSagaxDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TSagaxTipoDM(QObject *owner = nullptr);
};

class TSagaxProdutoraDM : public TSagaxDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TSagaxProdutoraDM(QObject *owner = nullptr);
};

class TSagaxClasseDM : public TSagaxDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TSagaxClasseDM(QObject *owner = nullptr);
};

class TSagaxTipoModule : public TEntityModule
{
    Q_OBJECT

public:
    TSagaxTipoModule();
};

class TSagaxProdutoraModule : public TEntityModule
{
    Q_OBJECT

public:
    TSagaxProdutoraModule();
};

class TSagaxClasseModule : public TEntityModule
{
    Q_OBJECT

public:
    TSagaxClasseModule();
};

namespace SagaxModuloIDs {
inline const QString Tipo = QStringLiteral("{400BB648-C817-4B18-A763-E209E15C699B}");
inline const QString Produtora = QStringLiteral("{5B3816B3-B247-41F5-8521-71A7C5734A0B}");
inline const QString Classe = QStringLiteral("{49CF5C0E-3613-412A-9F38-FE31FD67A3B0}");
} // namespace SagaxModuloIDs

// Registers the three modules (once).
void RegistrarModulosSagax();
