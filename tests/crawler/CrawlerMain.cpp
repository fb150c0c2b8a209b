// Test main of the crawler: the program's application object on the offscreen platform, the Qt
// warnings of the whole run collected from the start.
#include "Rastreador.h"

#include "app/FiltroExcecoes.h"

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    rastreio::InstalarCapturaAvisos();
    TOrbentaApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
