// Precompiled for the test executables.
#pragma once
#ifdef __cplusplus
#include "OrbentaCorePch.h"
#include <QTemporaryDir>
#include <QCoreApplication>
#include <gtest/gtest.h>
#endif
