#pragma once

// The registers that place listeners and the banned phones: cities (the commercial register's
// "DSPCidades", with their praça), zones ("dspZona"), praças ("dspPracas") and banned phones
// ("DSPBanido"). A city, zone or praça is posted or deleted only with its right (27, 33, 35),
// which the server checks too.
//
//   TBanidoDM banidos;
//   banidos.OpenLookups();
//   banidos.IncluirTelefone("(11) 98765-4321");   // stores "11987654321" once

#include "core/CustomDM.h"

namespace OuvintesDireitos {
inline constexpr int AlterarCidades = 27;
inline constexpr int AlterarPracas = 33;
inline constexpr int AlterarZonas = 35;
} // namespace OuvintesDireitos

class TCadastroOuvintesDM : public TCustomDM
{
    Q_OBJECT

public:
    explicit TCadastroOuvintesDM(QObject *owner = nullptr) : TCustomDM(owner) {}

    TQueryDataSet *cds = nullptr;

    void OpenLookups() override;
    const TLookupItemPadrao *DefaultLookupItem() const override { return &m_lookupItem; }

protected:
    // The main data set on `provider`, keyed by `chave`, shown by `exibicao`.
    TQueryDataSet &Criar(const QString &provider, const QString &chave, const QStringList &exibicao);
    // Once the fields are made: the key and the main data set.
    void Concluir();
    TLookupItemPadrao m_lookupItem;
};

class TCidadeDM : public TCadastroOuvintesDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TCidadeDM(QObject *owner = nullptr);
};

class TZonaDM : public TCadastroOuvintesDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TZonaDM(QObject *owner = nullptr);
};

class TDmPraca : public TCadastroOuvintesDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmPraca(QObject *owner = nullptr);
};

class TBanidoDM : public TCadastroOuvintesDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TBanidoDM(QObject *owner = nullptr);

    // The number's digits, once: nothing for a number without digits or one already listed.
    void IncluirTelefone(const QString &telefone);
    // Deletes the number's digits from the list when listed.
    void RemoverTelefone(const QString &telefone);
};
