#pragma once

// The small registries the songs refer to, each a data module over one server provider with a
// client-made GUID key, opened by OpenLookups and shared through TLookup: music groups, styles
// ("Estilo já cadastrado!"), origins, record labels, CD categories, execution hours (with
// HoraValida), the performers of the catalogue, CDs ("CD já cadastrado!", numbered by the
// server), music profiles (clone only, rebuilt on a company change, with the typed conditions
// of their candidate songs) and performer groups.
//
//   auto *horas = GetLookup().Obter<THorasExecDM>();
//   if (!horas->HoraValida(musica.HORASEXEC, 8, data)) ...

#include "core/CustomDM.h"

#include <QStringList>

#include <vector>

// A registry of one key and one description: the combo preset lists the description.
class TMusicalRegistroDM : public TCustomDM
{
    Q_OBJECT

public:
    using TCustomDM::TCustomDM;
    void OpenLookups() override;
    const TLookupItemPadrao *DefaultLookupItem() const override { return &m_lookupItem; }

protected:
    TQueryDataSet &CriarRegistro(const QString &nome, const QString &provider, const QString &campo, int tamanho,
                                 const QString &rotulo);
    TLookupItemPadrao m_lookupItem;
};

class TDMGrupoMusical : public TMusicalRegistroDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDMGrupoMusical(QObject *owner = nullptr);
    TQueryDataSet *cdsGrupoMusical = nullptr;
};

class TDmEstilo : public TMusicalRegistroDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmEstilo(QObject *owner = nullptr);
    TQueryDataSet *cdsEstilo = nullptr;
};

class TDmOrigem : public TMusicalRegistroDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmOrigem(QObject *owner = nullptr);
    TQueryDataSet *cdsOrigem = nullptr;
};

class TDmGravadora : public TMusicalRegistroDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmGravadora(QObject *owner = nullptr);
    TQueryDataSet *cdsGravadora = nullptr;
};

class TDMCategCD : public TMusicalRegistroDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDMCategCD(QObject *owner = nullptr);
    TQueryDataSet *cdsCateg = nullptr;
};

class THorasExecDM : public TMusicalRegistroDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit THorasExecDM(QObject *owner = nullptr);
    TQueryDataSet *cdsHorasExec = nullptr;

    void OpenLookups() override;
    // True when the record `codigo` is not found (also for an empty key); otherwise true
    // exactly when the hour (0 to 23) of the date's weekday holds "X".
    bool HoraValida(const QString &codigo, int hora, const QDate &data);
};

// The performers of the company's songs: the list the performer frame offers.
class TDmInterprete : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmInterprete(QObject *owner = nullptr);
    TQueryDataSet *cds = nullptr;
    void OpenLookups() override;
    const TLookupItemPadrao *DefaultLookupItem() const override { return &m_lookupItem; }

private:
    TLookupItemPadrao m_lookupItem;
};

class TDMCD : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDMCD(QObject *owner = nullptr);
    TQueryDataSet *cdsCD = nullptr;
    void OpenLookups() override;
    static QString MensagemExclusao();
};

// The typed form of a profile's candidate songs: conditions on fields of the song data set,
// and the named filters the server runs (the songs of a group, of a work list).
struct TCondicaoMusica
{
    QString campo;
    int operacao = 0; // TQueryCondition
    QString valor;
    bool operator==(const TCondicaoMusica &) const = default;
};

struct TCondicoesPerfil
{
    std::vector<TCondicaoMusica> condicoes;
    QString grupo; // "PGRUPO"
    QString listaTrabalho; // "PLISTA"
};

class TDMPerfilMusical : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDMPerfilMusical(QObject *owner = nullptr);
    TQueryDataSet *cdsPerfilMusica = nullptr;

    void OpenLookups() override;
    bool SomenteCloneLookup() const override { return true; }
    void CompanyChanged(bool &Destroy) override;

    // The candidate songs of the current profile; a work-list profile without a list raises
    // "Este perfil requer uma lista de trabalho só disponível durante a geração da programação!".
    TCondicoesPerfil CondicoesCandidatas(const QString &listaTrabalhoId) const;
};

// The performer groups: one row per performer of a group; a performer is in one group only.
class TGrupoInterpreteDM : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TGrupoInterpreteDM(QObject *owner = nullptr);
    TQueryDataSet *cdsGrupoInterprete = nullptr;

    void OpenLookups() override;
    // Shows only the rows of the group; new rows get its key.
    void CarregarGrupo(const QString &codigo);
    QString GrupoCarregado() const { return m_grupo; }
    // The group's performers, the given one among them (the performer alone when in none).
    QStringList InterpretesDoGrupo(const QString &interprete);

private:
    QString m_grupo;
};

// Registers the modules above with TLookup (once).
void RegistrarLookupsMusical();

struct TSettingDeclaration;
// The settings the catalogue reads that no other unit declares.
const QList<TSettingDeclaration> &DeclaracoesCatalogoMusical();
