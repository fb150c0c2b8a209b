/*
 * Drives the editing of one record and its details: begin, save, or cancel back to where it began.
 * Editar and each completed save to the server or locally posted record with ApplyUpdates on mark
 * save points, and Cancel returns to them. A new record has no earlier state, so cancelling
 * removes it together with its detail rows.
 */
#include "BaseEditViewModel.h"

#include "Abort.h"

void TBaseEditViewModel::SetDataSet(TDataSet *dataSet)
{
    m_dataSet = dataSet;
    // The old points belong to the previous data set and mean nothing in the new one.
    m_detailSavePoints.clear();
    m_savePoint = 0;
}

void TBaseEditViewModel::Inserir()
{
    ORBENTA_ASSERT(m_dataSet);
    if (m_dataSet->State() != TDataSetState::dsInsert)
        m_dataSet->Append();
}

void TBaseEditViewModel::Editar()
{
    ORBENTA_ASSERT(m_dataSet);
    // Taken before Edit, so that Cancel returns to the state before the first change.
    SetSavePoints();
    m_dataSet->Edit();
}

void TBaseEditViewModel::SetSavePoints()
{
    m_savePoint = m_dataSet->SavePoint();
    m_detailSavePoints.clear();
    if (TQueryDataSet *q = query())
        for (int i = 0; i < q->DetailsCount(); ++i) {
            TQueryDataSet &detail = q->GetDetail(i);
            // A detail that is closed now gets no point; cancelDetail treats it separately if it
            // is opened later.
            if (detail.Active())
                m_detailSavePoints[&detail] = detail.SavePoint();
        }
}

void TBaseEditViewModel::SaveChanges()
{
    ORBENTA_ASSERT(m_dataSet);
    const TDataSetState state = m_dataSet->State();
    if (state == TDataSetState::dsEdit || state == TDataSetState::dsInsert)
        m_dataSet->Post();
    // The record is posted locally only. The save points stay where they were, so Cancel can still
    // undo the posted changes.
    if (!ApplyUpdates)
        return;
    // Bound to the server: a provider name, reached through its provider or the connection.
    auto *client = qobject_cast<TClientDataSet *>(m_dataSet);
    const bool remote = client && !client->ProviderName().isEmpty()
                        && (client->Provider() || TQueryDataSet::Services().clientConnection);
    if (remote) {
        ORBENTA_ASSERT_MSG(bool(OnApplyUpdates), QStringLiteral("OnApplyUpdates não definido"));
        // A refused save leaves the user editing his values: whether the count of refused records
        // says so or the reconcile handler raised the user's message.
        bool applied = false;
        try {
            applied = OnApplyUpdates();
        } catch (...) {
            // Post has ended the edit state, so it is entered again before the exception goes on.
            m_dataSet->Edit();
            throw;
        }
        if (!applied) {
            m_dataSet->Edit();
            Abort();
        }
    }
    // From here on Cancel goes back to the saved state, not to the one before the save.
    SetSavePoints();
}

void TBaseEditViewModel::cancelDetail(TQueryDataSet &detail, bool masterIsNew)
{
    if (!detail.Active())
        return;
    if (masterIsNew) {
        detail.Cancel();
        detail.First();
        // No row of a new master existed before, so all are deleted, posted ones included.
        while (!detail.IsEmpty())
            detail.Delete();
        return;
    }
    const auto saved = m_detailSavePoints.find(&detail);
    if (saved != m_detailSavePoints.end()) {
        detail.Cancel();
        // Goes back only if changes came after the point: saved at 3 and now at 5 returns to 3,
        // while still at 3 needs nothing.
        if (detail.SavePoint() > saved->second)
            detail.SetSavePoint(saved->second);
    } else {
        detail.Cancel();
        // This detail has no save point, so all its pending changes are dropped.
        detail.CancelUpdates();
    }
}

void TBaseEditViewModel::Cancel()
{
    ORBENTA_ASSERT(m_dataSet);
    // Read before anything is cancelled, because cancelling changes the state IsNovo looks at.
    const bool novo = IsNovo();
    if (TQueryDataSet *q = query())
        for (int i = 0; i < q->DetailsCount(); ++i)
            cancelDetail(q->GetDetail(i), novo);
    if (novo) {
        // A new record already posted has no insert left to cancel and must be deleted.
        if (m_dataSet->State() == TDataSetState::dsInsert)
            m_dataSet->Cancel();
        else if (!m_dataSet->IsEmpty())
            m_dataSet->Delete();
        return;
    }
    m_dataSet->Cancel();
    if (m_dataSet->SavePoint() > m_savePoint)
        m_dataSet->SetSavePoint(m_savePoint);
}

void TBaseEditViewModel::FecharDetalhes()
{
    if (!ApplyUpdates || !CloseDetails)
        return;
    if (TQueryDataSet *q = query())
        q->CloseDetails();
}

bool TBaseEditViewModel::IsNovo() const
{
    if (!m_dataSet || !m_dataSet->Active())
        return false;
    if (m_dataSet->State() == TDataSetState::dsInsert)
        return true;
    // A record posted but not yet applied still counts as new.
    return !m_dataSet->IsEmpty() && m_dataSet->UpdateStatus() == TUpdateStatus::usInserted;
}
