#pragma once

// TBaseEditViewModel holds the data handling of an edit form: inserting or editing the record,
// saving (post, then apply to the server unless the caller applies), and cancelling back to the
// state at the start of the edit through the save points of the master and of every open
// detail. Changes saved earlier in the same form (GravarEContinuar) survive a later cancel.
//
//   TBaseEditViewModel vm;
//   vm.SetDataSet(&dm->cdsContrato);
//   vm.OnApplyUpdates = [&] { return dm->ApplyUpdates() == 0; };
//   vm.Editar(); ... vm.SaveChanges();   // or vm.Cancel()

#include "data/QueryDataSet.h"

#include <functional>
#include <map>

class TBaseEditViewModel
{
public:
    virtual ~TBaseEditViewModel() = default;

    TDataSet *DataSet() const { return m_dataSet; }
    void SetDataSet(TDataSet *dataSet);

    bool ApplyUpdates = true;
    bool CloseDetails = false;
    std::function<bool()> OnApplyUpdates;

    void Inserir();
    void Editar();
    // Posts, applies (when ApplyUpdates), and takes new save points. A refused apply puts the
    // record back into edit state and aborts silently.
    virtual void SaveChanges();
    void Cancel();
    void SetSavePoints();
    void FecharDetalhes();
    bool IsNovo() const;

private:
    TQueryDataSet *query() const { return qobject_cast<TQueryDataSet *>(m_dataSet); }
    void cancelDetail(TQueryDataSet &detail, bool masterIsNew);

    TDataSet *m_dataSet = nullptr;
    int m_savePoint = 0;
    std::map<TDataSet *, int> m_detailSavePoints;
};
