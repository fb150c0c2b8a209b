#pragma once

// Commercial formats (the sold lengths of a spot, TEMPO in frames of the frame clock shown as
// hours, minutes and seconds) and the companies each is available in. Every change needs the
// right "Comercial - Alterar Formatos"; a format must stay available in at least one company.
//
//   TDMFormato dm;
//   dm.cdsFormato->Open();
//   dm.CarregarEmpresas(id);        // the company rows of that format

#include "core/CustomDM.h"

class TDMFormato : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDMFormato(QObject *owner = nullptr);

    TQueryDataSet *cdsFormato = nullptr;
    TQueryDataSet *cdsFormatoEmpresa = nullptr;

    // Reopens the company rows of the format.
    void CarregarEmpresas(const QString &formatoId);
    // Whether any company row is available.
    bool DisponivelEmAlgumaEmpresa();

    void OpenLookups() override;
    void CompanyChanged(bool &Destroy) override;

private:
    void adicionarEmpresa(const QString &formatoId, const QString &empresaId, const QString &nome, bool disponivel);
};
