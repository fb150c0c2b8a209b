/*
 * Checks one right, given by number, for the company in use.
 */
#include "ComercialDireitos.h"

#include "core/Autorizacao.h"
#include "core/ParamManager.h"

void ComercialExigirDireito(int codigoDireito)
{
    GetAutorizacao().CheckPermission(QString::number(codigoDireito), GetParamManager().CompanyID());
}
