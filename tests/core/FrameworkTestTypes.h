#pragma once

// Data modules of the screen-framework tests: a register of cities (every editor kind), a
// descendant that replaces it, a clone-only lookup, and a contract with items (master/detail),
// all over one TMemoryProvider.

#include "MemoryProvider.h"

#include "core/CustomDM.h"
#include "core/DataSetAttributes.h"
#include "data/SQLUtils.h"

inline QString guidN(int n)
{
    return QStringLiteral("{00000000-0000-0000-0000-%1}").arg(n, 12, 10, QLatin1Char('0'));
}

class TCidadeDM : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TCidadeDM(QObject *owner = nullptr) : TCustomDM(owner)
    {
        cdsCidade = &AddDataSet(QStringLiteral("cdsCidade"), QStringLiteral("dspCidade"));
        cdsCidade->AddField(QStringLiteral("ID"), TFieldType::ftString, 38).SetVisible(false);
        cdsCidade->AddField(QStringLiteral("NOME"), TFieldType::ftString, 40)
            .SetRequired(true)
            .SetDisplayLabel(QStringLiteral("Nome"));
        cdsCidade->AddField(QStringLiteral("CEP"), TFieldType::ftString, 8).SetDisplayLabel(QStringLiteral("CEP"));
        cdsCidade->AddField(QStringLiteral("CAPITAL"), TFieldType::ftFixedChar, 1)
            .SetTag(10)
            .SetDisplayLabel(QStringLiteral("Capital"));
        cdsCidade->AddField(QStringLiteral("POPULACAO"), TFieldType::ftInteger)
            .SetDisplayLabel(QStringLiteral("População"));
        cdsCidade->AddField(QStringLiteral("TAXA"), TFieldType::ftCurrency).SetDisplayLabel(QStringLiteral("Taxa"));
        cdsCidade->AddField(QStringLiteral("FUNDACAO"), TFieldType::ftDateTime)
            .SetTag(15)
            .SetDisplayLabel(QStringLiteral("Fundação"));
        cdsCidade->AddField(QStringLiteral("ATUALIZADO"), TFieldType::ftDateTime)
            .SetDisplayLabel(QStringLiteral("Atualizado em"));
        cdsCidade->AddField(QStringLiteral("OBS"), TFieldType::ftMemo).SetDisplayLabel(QStringLiteral("Observações"));
        cdsCidade->AddField(QStringLiteral("EXCLUIDO"), TFieldType::ftFixedChar, 1).SetVisible(false);
        cdsCidade->SetPKField(QStringLiteral("ID"));
        cdsCidade->SetExcluidoField(&cdsCidade->FieldByName(QStringLiteral("EXCLUIDO")));
        cdsCidade->OnNewRecord = [](TDataSet &ds) {
            ds.FieldByName(QStringLiteral("EXCLUIDO")).SetAsString(QStringLiteral("0"));
        };
        SetEditMask(cdsCidade->FieldByName(QStringLiteral("CEP")), QStringLiteral("99999-999;_"), false);
        SetDataSet(cdsCidade);
    }
    TQueryDataSet *cdsCidade = nullptr;
};

class TCidadeDMLocal : public TCidadeDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TCidadeDMLocal(QObject *owner = nullptr) : TCidadeDM(owner) {}
};

class TSomenteCloneDM : public TCidadeDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TSomenteCloneDM(QObject *owner = nullptr) : TCidadeDM(owner) {}
    bool SomenteCloneLookup() const override { return true; }
    void OpenLookups() override { cdsCidade->Open(); }
};

class TAbertoDM : public TCidadeDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TAbertoDM(QObject *owner = nullptr) : TCidadeDM(owner) {}
    void OpenLookups() override { cdsCidade->Open(); }
    void CompanyChanged(bool &remover) override { remover = RemoverNaTroca; }
    static inline bool RemoverNaTroca = true;
};

class TContratoDM : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TContratoDM(QObject *owner = nullptr) : TCustomDM(owner)
    {
        cdsContrato = &AddDataSet(QStringLiteral("cdsContrato"), QStringLiteral("dspContrato"));
        cdsContrato->AddField(QStringLiteral("ID"), TFieldType::ftString, 38).SetVisible(false);
        cdsContrato->AddField(QStringLiteral("NUMERO"), TFieldType::ftString, 20)
            .SetRequired(true)
            .SetDisplayLabel(QStringLiteral("Número"));
        cdsContrato->SetPKField(QStringLiteral("ID"));
        cdsItens = &AddDataSet(QStringLiteral("cdsItens"), QStringLiteral("dspItens"));
        cdsItens->AddField(QStringLiteral("ID"), TFieldType::ftString, 38).SetVisible(false);
        cdsItens->AddField(QStringLiteral("CONTRATO_ID"), TFieldType::ftString, 38).SetVisible(false);
        cdsItens->AddField(QStringLiteral("PRODUTO"), TFieldType::ftString, 30)
            .SetDisplayLabel(QStringLiteral("Produto"));
        cdsItens->SetPKField(QStringLiteral("ID"));
        cdsContrato->AddDetail(*cdsItens, &cdsItens->FieldByName(QStringLiteral("CONTRATO_ID")));
        SetDataSet(cdsContrato);
    }
    TQueryDataSet *cdsContrato = nullptr;
    TQueryDataSet *cdsItens = nullptr;
};

// The SQL dialect the data sets build their conditions with, installed once per process.
inline void InstalarDialeto()
{
    try {
        GetSQLUtils();
    } catch (const EError &) {
        TSQLUtils::Install(std::make_unique<TSQLUtilsMSSQL>());
    }
}

// The tables behind the data modules above: two cities, one contract with one item.
inline void PreencherTabelas(TMemoryProvider &p)
{
    InstalarDialeto();
    TCidadeDM modelo;
    TFieldDefs cidade;
    for (int i = 0; i < modelo.cdsCidade->FieldCount(); ++i)
        cidade.append(modelo.cdsCidade->Fields(i).Def());
    TColumnStore &c = p.table(QStringLiteral("dspCidade"), cidade);
    TMemoryProvider::addRow(c, {guidN(1), QStringLiteral("Curitiba"), QStringLiteral("80000000"), QStringLiteral("1"),
                                std::int64_t(1900000), TCurrency::parse(QStringLiteral("12.50")), TVariant::null(),
                                TVariant::null(), TVariant::null(), QStringLiteral("0")});
    TMemoryProvider::addRow(c, {guidN(2), QStringLiteral("Londrina"), TVariant::null(), QStringLiteral("0"),
                                std::int64_t(580000), TVariant::null(), TVariant::null(), TVariant::null(),
                                TVariant::null(), QStringLiteral("0")});
    TContratoDM contrato;
    TFieldDefs ctr, itens;
    for (int i = 0; i < contrato.cdsContrato->FieldCount(); ++i)
        ctr.append(contrato.cdsContrato->Fields(i).Def());
    for (int i = 0; i < contrato.cdsItens->FieldCount(); ++i)
        itens.append(contrato.cdsItens->Fields(i).Def());
    TMemoryProvider::addRow(p.table(QStringLiteral("dspContrato"), ctr), {guidN(10), QStringLiteral("C-001")});
    TMemoryProvider::addRow(p.table(QStringLiteral("dspItens"), itens),
                            {guidN(11), guidN(10), QStringLiteral("Spot 30s")});
}
