#pragma once

// What the standard report header needs of the companies data module: the data set of the
// current company, with the fields NOME and LOGO. The companies module registers itself under
// this interface; without it the header prints without company data.
//
//   TAppRegistry::Instance().AddInterface<IDadosEmpresaReport>(dmEmpresa);

#include <QtPlugin>

class TDataSet;

class IDadosEmpresaReport
{
public:
    virtual ~IDadosEmpresaReport() = default;
    virtual TDataSet *DataSetEmpresa() = 0;
};

#define IDadosEmpresaReport_iid "{5B0F3D6E-2C41-4B8A-9E57-8D1A6F2C4E90}"
Q_DECLARE_INTERFACE(IDadosEmpresaReport, IDadosEmpresaReport_iid)
