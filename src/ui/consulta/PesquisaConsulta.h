#pragma once

// The search pipeline of every consult screen, apart from the screen: the steps a consult
// overrides, run in a fixed order. The filters are turned into conditions before the data set
// is closed, so a filter the user must correct (a validation error) leaves the grid with the
// rows it showed and the data set with the conditions of that search.
//
//   ExecutarPesquisa(*dataSet, *this);   // this: the consult, implementing IEtapasPesquisa

#include <QString>

class QObject;
class TQueryDataSet;

class IEtapasPesquisa
{
public:
    virtual ~IEtapasPesquisa() = default;
    virtual void AntesDePesquisar() = 0;
    virtual void AplicarFiltros() = 0;
    virtual void AbrirDataSet() = 0;
    virtual void AposAbrir() = 0;
    virtual void AposPesquisar() = 0;
};

// 1 AntesDePesquisar; 2 conditions and 3 parameter values cleared; 4 AplicarFiltros (a failure
// puts the previous conditions and parameters back and ends the search with the data set
// untouched); 5 the data set closed; 6 AbrirDataSet; 7 AposAbrir; 8 AposPesquisar.
void ExecutarPesquisa(TQueryDataSet &dataSet, IEtapasPesquisa &etapas);

// The free-text step of the grid consults: nothing for a blank text; over all searchable fields
// ("[ Todos ]", `campo` null) a text over `limiteTodos` characters raises EValidationError
// "O texto a ser pesquisado é muito longo." naming `controle`; on one field an automatic
// condition (qcAuto) with the text.
void AplicarPesquisaTexto(TQueryDataSet &dataSet, const QString &texto, const QString &campo, QObject *controle,
                          int limiteTodos = 100);
