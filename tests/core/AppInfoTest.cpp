/*
 * Holds the version to three dot-separated numbers and the product name to Orbenta.
 */
#include "core/AppInfo.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

TEST(AppInfo, VersionIsDotted)
{
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$")).match(AppInfo::version()).hasMatch());
    EXPECT_EQ(AppInfo::productName(), QStringLiteral("Orbenta"));
}
