// Test main of the journey: the program's own application object on the offscreen platform,
// with nothing set up beyond what a fresh machine has (its locale is the one CTest gives).
#include "app/FiltroExcecoes.h"

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TOrbentaApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
