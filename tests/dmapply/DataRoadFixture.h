/*
 * Puts real client data sets on top of an in-process fake server, so that tests can load, edit and
 * save without a network. SetUp fills the fake's tables first and then binds each data set to the
 * remote provider, copying its fields from those tables. A test opens the data sets, edits them
 * through the helpers and saves through the connection, which shares that provider.
 */
#pragma once

// A client bound to the fake DataSnapService over the in-process channel: a client master with
// two details (contacts and phones), the remote provider and the one-call save.

#include "FakeDataSnap.h"

#include "core/ApplyUpdates.h"
#include "core/RemoteDataSetProvider.h"

#include "base/Guid.h"
#include "data/QueryDataSet.h"
#include "data/SQLUtils.h"
#include "rpc/RpcLocalChannel.h"
#include "rpc/RpcMessage.h"

#include <gtest/gtest.h>

// Builds a 38-character braced key from n, zero-padded to 12 digits. The rows use 1 and 2 for
// clients, 11 for the contact and 21 for the phone, so a key shows its table.
inline QString chave(int n)
{
    return QStringLiteral("{00000000-0000-0000-0000-%1}").arg(n, 12, 10, QChar(u'0'));
}

class DataRoadFixture : public ::testing::Test
{
protected:
    TFakeDataSnap fake;
    TRpcMessage message;
    // The members refer to one another, so their order matters: the server exists before the
    // channel, and both before the provider and the connection. Destruction runs the other way
    // round.
    TRpcLocalChannel channel{fake.server};
    TRpcChannel *active = &channel; // the channel the provider calls through
    // The lambda reads active when it is called, so a test can change the channel after
    // construction and the provider follows.
    TRemoteDataSetProvider provider{message, [this] { return active; }};
    TApplyCDS connection{provider};
    TQueryDataSet cliente, contato, telefone;

    void SetUp() override
    {
        using F = TFakeDataSnap;
        fake.clientChannel = &channel;
        fake.tables[QStringLiteral("dspCliente")] = {
            {F::def("ID", TFieldType::ftFixedChar, 38), F::def("NOME", TFieldType::ftString, 40),
             F::def("QTD", TFieldType::ftInteger)},
            {{TVariant(chave(1)), TVariant(QStringLiteral("Ana")), TVariant(1)},
             {TVariant(chave(2)), TVariant(QStringLiteral("Bruno")), TVariant(2)}}};
        fake.tables[QStringLiteral("dspContato")] = {
            {F::def("ID", TFieldType::ftFixedChar, 38), F::def("CLIENTE_ID", TFieldType::ftFixedChar, 38),
             F::def("NOME", TFieldType::ftString, 40)},
            {{TVariant(chave(11)), TVariant(chave(1)), TVariant(QStringLiteral("Carla"))}}};
        fake.tables[QStringLiteral("dspTelefone")] = {
            {F::def("ID", TFieldType::ftFixedChar, 38), F::def("CLIENTE_ID", TFieldType::ftFixedChar, 38),
             F::def("NUMERO", TFieldType::ftString, 11)},
            {{TVariant(chave(21)), TVariant(chave(1)), TVariant(QStringLiteral("1133334444"))}}};

        bind(cliente, "cdsCliente", "dspCliente");
        bind(contato, "cdsContato", "dspContato");
        bind(telefone, "cdsTelefone", "dspTelefone");
        cliente.AddDetail(contato);
        cliente.AddDetail(telefone);
    }

    void bind(TQueryDataSet &ds, const char *name, const char *providerName)
    {
        ds.setObjectName(QString::fromLatin1(name));
        ds.SetProviderName(QString::fromLatin1(providerName));
        ds.SetProvider(&provider);
        // The provider's table must already be in the fake, which is why SetUp fills the tables
        // before it calls bind.
        for (const TFieldDef &d : fake.tables.at(ds.ProviderName()).defs)
            ds.AddField(d);
        ds.SetPKField(QStringLiteral("ID"));
    }

    void openAll()
    {
        cliente.Open();
        contato.Open();
        telefone.Open();
    }

    // Leaves one insert in contacts and one update in phones, both under client 1. The data sets
    // must be open. ASSERT_TRUE on failure leaves only this helper, and the calling test goes on.
    void editDetails()
    {
        contato.Append();
        contato.FieldByName(QStringLiteral("CLIENTE_ID")).SetAsString(chave(1));
        contato.FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("Daniel"));
        contato.Post();
        ASSERT_TRUE(telefone.Locate(QStringLiteral("ID"), TVariant(chave(21))));
        telefone.Edit();
        telefone.FieldByName(QStringLiteral("NUMERO")).SetAsString(QStringLiteral("11999998888"));
        telefone.Post();
    }

    void editCliente(const QString &key, const char *field, const TVariant &value)
    {
        ASSERT_TRUE(cliente.Locate(QStringLiteral("ID"), TVariant(key)));
        cliente.Edit();
        cliente.FieldByName(QString::fromLatin1(field)).SetValue(value);
        cliente.Post();
    }

    // Sums the changes not yet saved over master and details, so zero means that none of the three
    // has any left.
    int pending() const { return cliente.ChangeCount() + contato.ChangeCount() + telefone.ChangeCount(); }
};
