#pragma once

// The listener's edit form ("Ouvinte"): the listener's fields as the generated form makes them,
// with the city, the city's neighbourhoods and its praça; saving asks about a listener below
// the minimum age and stays open when the user says no.
//
// `TFormBairroMan` ("Bairro") edits a neighbourhood's name and zone.
//
// The neighbourhoods of a city ("Bairros"): `TFormBairroCon` lists them for the city chosen
// in its filter; "Novo" is offered only while a city is chosen, and the new one takes it.

#include "ui/consulta/BaseConsultaCadastro.h"
#include "ui/forms/AutoEdit.h"

#include "core/CustomDM.h"

class QLineEdit;
class TDmOuvinte;
class TLookupComboBox;

class TFormOuvinteMan : public TFormAutoEdit
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormOuvinteMan(QWidget *owner = nullptr);

    TLookupComboBox *ComboCidade = nullptr;
    TLookupComboBox *ComboBairro = nullptr;
    QLineEdit *EditPraca = nullptr;

    void CriarEditores() override;

protected:
    void IniciarEdicao() override;
    void Validar() override;

private:
    void cidadeAlterada();
    TDmOuvinte *dm() const;
};

class TFormBairroMan : public TFormAutoEdit
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormBairroMan(QWidget *owner = nullptr);

    TLookupComboBox *ComboZona = nullptr;

    void CriarEditores() override;
};

// The neighbourhoods register on its own data module: "dspBairros" as the main data set.
class TBairroDM : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TBairroDM(QObject *owner = nullptr);

    TQueryDataSet *cdsBairros = nullptr;
    // The city a new neighbourhood takes.
    QString Cidade;
    // The code of the last neighbourhood posted as new; empty when none.
    QString NovoBairroID;
};

class TFormBairroCon : public TFormBaseConsultaCadastro
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormBairroCon(QWidget *parent = nullptr);

    void SetDataModule(TCustomDM *value) override;
    QString CidadeID() const;
    void SetCidadeID(const QString &cidade);
    // The code of the neighbourhood created in this screen; empty when none.
    QString FNovoBairroID() const;

    TLookupComboBox *ComboCidade = nullptr;

protected:
    void AplicarFiltros() override;
    void AposPesquisar() override;

private:
    void atualizarAcoes();
    TBairroDM *m_dm = nullptr;
};
