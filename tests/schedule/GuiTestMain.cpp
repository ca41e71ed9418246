#include <gtest/gtest.h>

#include <QGuiApplication>

// The schedule tests need an event loop (the tuning command's completion)
// and fonts (the time line's texts), so they run inside a QGuiApplication.
int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
