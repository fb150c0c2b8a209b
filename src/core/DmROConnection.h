#pragma once

// One data-set connection per product service: data modules whose providers live in a product
// service ("AdminService", "ComercialService" ...) bind their data sets to the matching one.
// Records are read through that service's AS_GetRecords; saves go through the connection's one
// ApplyDeltas, which spans every provider of the server, so a save stays one transaction.
//
//   TDmROConnection ro(connection);              // after the connection, before the login
//   cdsContratos.SetProvider(&ro.RODataSnapComercial);

#include "data/DataSetProvider.h"

#include <QObject>
#include <QString>

class TClientConnection;
class TRpcChannel;

class TRODataSnapConnection : public IDataSetProvider
{
public:
    TRODataSnapConnection(TClientConnection &connection, QString serviceName);

    const QString &ServiceName() const { return m_serviceName; }
    // The channel the reads go through; the connection's active one until set.
    void SetChannel(TRpcChannel *channel) { m_channel = channel; }
    TRpcChannel &Channel() const;

    QByteArray GetRecords(const QString &provider, const TParams &params, const QString &ownerData) override;
    std::vector<TProviderUpdateResult> ApplyDeltas(const std::vector<TProviderDelta> &deltas, int maxErrors) override;

private:
    TClientConnection &m_connection;
    QString m_serviceName;
    TRpcChannel *m_channel = nullptr;
};

class TDmROConnection : public QObject
{
    Q_OBJECT

public:
    explicit TDmROConnection(TClientConnection &connection, QObject *owner = nullptr);
    ~TDmROConnection() override;

    // The program's module (the last one made, until it is destroyed).
    static TDmROConnection *Current();

    // Binds every data-set connection to the channel (null: the connection's active one).
    void SetChannel(TRpcChannel *channel);

    TRODataSnapConnection RODataSnapAdmin;
    TRODataSnapConnection RODataSnapComercial;
    TRODataSnapConnection RODataSnapFinanceiro;
    TRODataSnapConnection RODataSnapMusical;
    TRODataSnapConnection RODataSnapOuvintes;
};
