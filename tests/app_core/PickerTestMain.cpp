// The picker is a window: a QApplication must exist before any test runs. CTest sets
// QT_QPA_PLATFORM=offscreen; the test discovery at build time does not, so it is the
// default here too.
#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
