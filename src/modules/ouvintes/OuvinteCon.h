#pragma once

// The listener consult ("Ouvintes") with its filters: the search box, city, zone, the chosen
// city's neighbourhoods, sex, age range (`TIdadeFrame`), banned phones and registration period,
// all sent to the server as typed conditions. New and edited listeners open in the generic edit
// form of the module.
//
//   auto *con = new TFormOuvinteCon;
//   con->SetDataModule(new TDmOuvinte(con));

#include "OuvinteData.h"

#include "ui/consulta/BaseConsultaCadastro.h"

class QCheckBox;
class QComboBox;
class QSpinBox;
class TLookupComboBox;
class TPeriodoFrame;

// Two spin boxes of ages, 0 and 999 at start; the birth dates they mean, from today.
class TIdadeFrame : public QWidget
{
    Q_OBJECT

public:
    explicit TIdadeFrame(QWidget *parent = nullptr);

    QSpinBox *EditIdadeInicio = nullptr;
    QSpinBox *EditIdadeFim = nullptr;

    int GetIdadeMinima() const;
    int GetIdadeMaxima() const;
    QDate GetDataNascInicio() const;
    QDate GetDataNascFim() const;
    bool DataNascimentoInicioVazia() const { return Faixa().DataNascimentoInicioVazia(); }
    bool DataNascimentoFimVazia() const { return Faixa().DataNascimentoFimVazia(); }
    // "Intervalo de idade inválido!" when the minimum is above the maximum.
    void Validar() const { Faixa().Validar(); }
    TIdadeFaixa Faixa() const { return {GetIdadeMinima(), GetIdadeMaxima()}; }
};

class TFormOuvinteCon : public TFormBaseConsultaCadastro
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormOuvinteCon(QWidget *parent = nullptr);

    void SetDataModule(TCustomDM *value) override;
    TDmOuvinte *DmOuvinte() const { return m_dm; }

    TLookupComboBox *ComboCidade = nullptr;
    TLookupComboBox *ComboZona = nullptr;
    TLookupComboBox *ComboBairro = nullptr;
    QComboBox *ComboSexo = nullptr;
    TIdadeFrame *IdadeFrame = nullptr;
    QCheckBox *CheckBanidos = nullptr;
    TPeriodoFrame *PeriodoCadastro = nullptr;

protected:
    void AplicarFiltros() override;
    void FiltroPadrao() override;

private:
    // The neighbourhood box only while a city is chosen, the zone box only while none is.
    void cidadeAlterada();
    TDmOuvinte *m_dm = nullptr;
};
