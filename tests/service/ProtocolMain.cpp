#include <QCoreApplication>

#include <gtest/gtest.h>

// The job wait pumps the Qt event queue, so these tests run inside an application object.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
