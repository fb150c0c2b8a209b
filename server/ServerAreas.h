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
class TRpcCall;
class TServerContext;

// An operation an area adds to one of the feature services ("ComercialService" ...): it reads
// its parameters from the call and writes its answer there; the session is the call's.
struct TAreaOperation
{
    QString service;
    QString name;
    std::function<void(TServerContext &, TRpcCall &)> run;
};

struct TServerArea
{
    QString name;
    std::vector<TMigration> migrations;
    std::function<void(TProviderRegistry &)> registerProviders;
    std::vector<TAreaOperation> operations = {};
};

namespace TServerAreas {

// A second area of the same name is ignored, so registering twice is harmless.
void add(TServerArea area);
const std::vector<TServerArea> &all();

} // namespace TServerAreas
