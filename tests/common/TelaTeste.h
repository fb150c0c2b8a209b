#pragma once

// Helpers of the widget tests that drive screens as their user does: let the event loop run
// until something the screen does has happened, and keep a screenshot of a step.
//
//   ASSERT_TRUE(telaTeste::processarAte([&] { return grid.rowCount() > 0; }));
//   telaTeste::salvarTela(form, QStringLiteral(ORBENTA_BUILD_DIR "/screenshots/TFormX.png"));

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QWidget>

#include <functional>

namespace telaTeste {

// False when the condition still does not hold after ms milliseconds.
inline bool processarAte(const std::function<bool()> &condicao, int ms = 10'000)
{
    QDeadlineTimer prazo(ms);
    while (!condicao()) {
        if (prazo.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// The widget as it is on screen now, saved as a PNG at caminho (its folder made when missing).
inline void salvarTela(QWidget &w, const QString &caminho)
{
    QCoreApplication::processEvents();
    const QImage imagem = w.grab().toImage();
    ASSERT_FALSE(imagem.isNull());
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    EXPECT_TRUE(imagem.save(caminho));
}

} // namespace telaTeste
