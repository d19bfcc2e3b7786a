#include <QApplication>
#include <gtest/gtest.h>

// Widget tests drive real widgets without a display: the offscreen platform is forced
// before the application object exists.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
