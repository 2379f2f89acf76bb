#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QStandardPaths>

#include "UserInterfaceTurn.h"

// The front-end tests share one QApplication; without a display they run offscreen.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Mappings the window remembers go to a test folder, never the user's configuration.
    QStandardPaths::setTestModeEnabled(true);
    // A larger desktop font, as a user may set it: QF_TEST_FONT_SCALE times the default size.
    if (const double dScale = qEnvironmentVariable("QF_TEST_FONT_SCALE").toDouble(); dScale > 0) {
        QFont font = QApplication::font();
        font.setPointSizeF(font.pointSizeF() * dScale);
        QApplication::setFont(font);
    }
    // Or a desktop font of QF_TEST_FONT_POINTS points.
    if (const double dPoints = qEnvironmentVariable("QF_TEST_FONT_POINTS").toDouble(); dPoints > 0) {
        QFont font = QApplication::font();
        font.setPointSizeF(dPoints);
        QApplication::setFont(font);
    }
    QApplication::setQuitOnLastWindowClosed(false);
    CUserInterfaceTurn::SetMinInterval(0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
