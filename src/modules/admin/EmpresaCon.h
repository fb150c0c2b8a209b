#pragma once

// The companies consult ("Empresas"): the companies the user may work with, edited through the
// company form.

#include "ui/consulta/BaseConsultaCadastro.h"

class TDmEmpresa;

class TFormEmpresaCon : public TFormBaseConsultaCadastro, private IEditorCadastro
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormEmpresaCon(QWidget *parent = nullptr);
    ~TFormEmpresaCon() override;

    TDmEmpresa *DmEmpresa() const { return m_dm; }
    bool RegistroCancelado(int record) override;

private:
    bool Novo(TQueryDataSet &dataSet) override;
    bool Editar(TQueryDataSet &dataSet) override;
    TDmEmpresa *m_dm = nullptr;
};
