#pragma once

#include <QString>

// The version of this server, which is also the client version it requires by default.
QString orbentaServerVersion();
