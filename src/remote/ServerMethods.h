#pragma once

// IServerMethods names the server's generic operations apart from the remote-call layer; the
// connection hands out a TROServerMethodsAdapter over a fresh data-set service proxy each time
// it is asked. The adapter adds nothing: faults of the remote call reach the caller unchanged.
//
//   std::shared_ptr<IServerMethods> server = connection.DataSnapService();
//   TDateTime agora = server->GetServerDateTime();

#include "LibROProxies.h"

#include <QIODevice>

#include <memory>

class IServerMethods
{
public:
    static inline const QString Identifier = QStringLiteral("{F9CAA7EF-AAF7-4DE4-93FE-88BA44C97A5A}");

    virtual ~IServerMethods() = default;
    virtual qint32 GetGeneratorValue(const QString &GeneratorName) = 0;
    virtual void ExecuteSQL(const QString &SQL) = 0;
    virtual TDateTime GetServerDateTime() = 0;
    virtual TDateTime GetDatabaseDateTime() = 0;
    virtual void DisableNotifications() = 0;
    virtual void EnableNotifications() = 0;
    virtual std::unique_ptr<QIODevice> Baixar(const QString &Arquivo, qint64 Tamanho) = 0;
};

class TROServerMethodsAdapter : public IServerMethods
{
public:
    explicit TROServerMethodsAdapter(std::unique_ptr<IDataSnapService> ROService);

    qint32 GetGeneratorValue(const QString &GeneratorName) override;
    void ExecuteSQL(const QString &SQL) override;
    TDateTime GetServerDateTime() override;
    TDateTime GetDatabaseDateTime() override;
    void DisableNotifications() override;
    void EnableNotifications() override;
    // No stream and no call: nothing in the program downloads this way.
    std::unique_ptr<QIODevice> Baixar(const QString &Arquivo, qint64 Tamanho) override;

    IDataSnapService *service() const { return FROService.get(); }

private:
    std::unique_ptr<IDataSnapService> FROService;
};
