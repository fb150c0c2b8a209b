// Test main of the screen libraries: a QApplication on the offscreen platform.
#include "ui/forms/BaseEditForm.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLocale>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QApplication app(argc, argv);
    // A test that cancels a changed form means to drop it; the tests of the question itself
    // answer it themselves.
    TFormBaseEdit::SetPerguntaDescartar([](QWidget *) { return true; });
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
