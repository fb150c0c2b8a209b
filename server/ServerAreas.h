#pragma once

// The feature areas of the server (commercial, music, playout ...), each a library of its own
// over this core: an area brings its migrations and declares its providers. The core knows no
// area; the program registers each one once at start, before the database is migrated or a
// server instance is made.
//
//   TServerAreas::add({QStringLiteral("comercial"), comercialMigrations(), registerComercialProviders});

#include "Migrations.h"

#include <functional>
#include <vector>

class TProviderRegistry;
class TRpcService;
class TServerInstance;

struct TServerArea
{
    QString name;
    std::vector<TMigration> migrations;
    std::function<void(TProviderRegistry &)> registerProviders;
    // Named operations the area adds to a feature service ("MusicalService" ...); may be empty.
    std::function<void(TServerInstance &, const QString &serviceName, TRpcService &)> registerOperations = {};
};

namespace TServerAreas {

// A second area of the same name is ignored, so registering twice is harmless.
void add(TServerArea area);
const std::vector<TServerArea> &all();

} // namespace TServerAreas
