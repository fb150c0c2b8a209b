#pragma once

// Fixtures shared by the data-set tests: a small typed table and an in-memory provider that
// serves packets and records the deltas it is asked to apply.

#include "data/ClientDataSet.h"
#include "data/ColumnStore.h"
#include "data/DataPacket.h"
#include "data/Delta.h"
#include "data/QueryDataSet.h"

#include <map>

// ID (GUID text 38), NOME (string 40), QTD (integer), VALOR (money), DATA (date-time), ATIVO (bool).
TFieldDefs sampleDefs();
// Rows: (id, nome, qtd, valor, data) for a few names; ids are fixed braced GUIDs.
TColumnStore sampleStore();
QString fixedGuid(int n);

class TFakeProvider : public IDataSetProvider
{
public:
    struct Table
    {
        TColumnStore store;
    };

    std::map<QString, TColumnStore> tables;
    // Errors to answer per provider: record id to message; cleared after one apply.
    std::map<QString, std::vector<TReconcileError>> errorsToReport;
    // Server values to answer per provider on success (e.g. a generated column).
    std::map<QString, std::vector<TAppliedRecord>> appliedToReport;

    int getRecordsCalls = 0;
    int applyCalls = 0;
    QString lastOwnerData;
    QString lastProvider;
    TParams lastParams;
    std::vector<TProviderDelta> lastDeltas;

    QByteArray GetRecords(const QString &provider, const TParams &params, const QString &ownerData) override;
    std::vector<TProviderUpdateResult> ApplyDeltas(const std::vector<TProviderDelta> &deltas, int maxErrors) override;
};
