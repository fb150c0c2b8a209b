/*
 * Moves records between the data set and its provider as encoded packets: opening decodes the
 * provider's answer into the store, and applying sends the encoded change log and hands the
 * returned packet to Reconcile. The empty hooks run around both requests, so a subclass can fill
 * in or read the owner data. An empty change log never reaches the provider.
 */
#include "ClientDataSet.h"

#include "DataPacket.h"

TClientDataSet::TClientDataSet(QObject *parent) : TDataSet(parent) {}

void IDataSetProvider::Execute(const QString &provider, const QString &command, TParams &)
{
    throw EError(QStringLiteral("O comando %1 de %2 precisa do servidor.").arg(command, provider));
}

void TClientDataSet::OpenCursor()
{
    if (!m_fetchOnOpen || !m_provider || m_providerName.isEmpty()) {
        TDataSet::OpenCursor();
        return;
    }
    QString ownerData;
    DoBeforeGetRecords(ownerData);
    const QByteArray packet = m_provider->GetRecords(m_providerName, m_params, ownerData);
    AttachStore(TDataPacket::decode(packet));
    DoAfterGetRecords();
}

void TClientDataSet::DoBeforeGetRecords(QString &) {}
void TClientDataSet::DoAfterGetRecords() {}
void TClientDataSet::DoBeforeApplyUpdates(TVariant &) {}
void TClientDataSet::DoAfterApplyUpdates(TVariant &) {}

int TClientDataSet::ApplyUpdates(int maxErrors)
{
    ORBENTA_ASSERT_MSG(m_provider, QStringLiteral("Provedor não definido: ") + Name());
    if (!Active())
        return 0;
    CheckBrowseMode();
    if (ChangeCount() == 0)
        return 0;
    // The change log is encoded before the hook runs, so the hook can still set the owner data but
    // not the rows sent.
    TProviderDelta d{m_providerName, Delta().encode(), TVariant()};
    DoBeforeApplyUpdates(d.ownerData);
    const std::vector<TProviderUpdateResult> answer = m_provider->ApplyDeltas({d}, maxErrors);
    ORBENTA_ASSERT(answer.size() == 1);
    TVariant ownerData = answer[0].ownerData;
    if (answer[0].errorCount > 0) {
        // Refused records still need reconciling, but DoAfterApplyUpdates is skipped: it runs only
        // when no error was counted.
        Reconcile(answer[0].data);
        return answer[0].errorCount;
    }
    Reconcile(answer[0].data);
    DoAfterApplyUpdates(ownerData);
    return 0;
}

void TClientDataSet::Refresh()
{
    CheckBrowseMode();
    if (ChangeCount() > 0)
        throw EError(QStringLiteral("%1: Aplique as alterações antes de atualizar os dados.").arg(Name()));
    // The position is kept as a row number, not as a key, so after the reload it may hold another
    // record.
    const int row = RecNo();
    Close();
    Open();
    if (row > 1)
        SetRecNo(row);
}

#include "moc_ClientDataSet.cpp"
