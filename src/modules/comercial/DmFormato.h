#pragma once

// Commercial formats (the sold lengths of a spot, TEMPO in frames of the frame clock shown as
// hours, minutes and seconds) and the companies each is available in. Every change needs the
// right "Comercial - Alterar Formatos"; a format must stay available in at least one company.
//
//   TDMFormato dm;
//   dm.cdsFormato->Open();
//   dm.CarregarEmpresas(id);        // the company rows of that format

#include "core/CustomDM.h"

#include <vector>

class TDMFormato : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDMFormato(QObject *owner = nullptr);

    TQueryDataSet *cdsFormato = nullptr;
    TQueryDataSet *cdsFormatoEmpresa = nullptr;

    // Reopens the company rows of the format and shows only those. The rows of the other new
    // formats not saved yet stay in the set (they are saved with their formats).
    void CarregarEmpresas(const QString &formatoId);
    // Whether any company row of the format shown is available.
    bool DisponivelEmAlgumaEmpresa();

    void OpenLookups() override;
    void CompanyChanged(bool &Destroy) override;

private:
    struct TEmpresaNova
    {
        QString formato;
        QString empresa;
        QString nome;
        bool disponivel = false;
    };
    void adicionarEmpresa(const QString &formatoId, const QString &empresaId, const QString &nome, bool disponivel);
    // The company rows inserted and not saved yet, whichever format they belong to.
    std::vector<TEmpresaNova> empresasNovas() const;
    // Whether the format is one of cdsFormato's records, or the one being inserted.
    bool formatoNaLista(const QString &formatoId, const QString &novo) const;
    // Drops the company rows of new formats no longer in cdsFormato (an insert cancelled).
    void descartarEmpresasSemFormato();

    // Taken before a new format's record empties the company rows.
    std::vector<TEmpresaNova> m_guardadas;
};
