// Renders the program's scalable icon (ui/res/qfconvert.svg) as PNG files in the hicolor theme's
// layout, so that the desktop shows a sharp picture at every size it asks for.
// Usage: qf-write-icon ICON.svg OUTPUT_DIR; writes OUTPUT_DIR/NxN/apps/qfconvert.png for each
// size; exit 0 when all are written, 1 otherwise.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 1;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    if (!renderer.isValid())
        return 1;
    for (const int nSize : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString strDir = QString("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[2])).arg(nSize);
        QImage image(nSize, nSize, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter);
        painter.end();
        if (!QDir().mkpath(strDir) || !image.save(strDir + "/qfconvert.png", "PNG"))
            return 1;
    }
    return 0;
}
