// Precompiled for targets that link Qt Widgets.
#pragma once
#ifdef __cplusplus
#include "OrbentaCorePch.h"
#include <QWidget>
#include <QDialog>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#endif
