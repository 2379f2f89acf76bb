/*
 * Measures a font to get a dialog's base units and scales template coordinates by them, all
 * through one rounding helper.
 */
#include "DialogUnits.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <algorithm>

// The product is 64-bit so that it cannot overflow before the division. c must be positive. 7 * 6
// / 4 is 10.5 and gives (42 + 2) / 4 = 11; with -7 it gives -11.
int MulDiv(int a, int b, int c)
{
    const long long p = static_cast<long long>(a) * b;
    const long long half = c / 2;
    return static_cast<int>(p >= 0 ? (p + half) / c : (p - half) / c);
}

CDialogUnits CDialogUnits::FromFont(const QFont& font)
{
    const QFontMetrics fm(font);
    const int nWidth = fm.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Halving the width per letter pair rounds up: 390 / 26 = 15, and (15 + 1) / 2 = 8.
    return CDialogUnits((nWidth / 26 + 1) / 2, fm.height());
}

QFont CDialogUnits::DialogFont(int nPointSize)
{
    const QString strFamily = QFontDatabase::hasFamily(DIALOG_FAMILY) ? QString(DIALOG_FAMILY)
                                                                      : QApplication::font().family();
    QFont font(strFamily);
    // A font sized in pixels reports -1 points, so the template's size then wins.
    font.setPointSizeF(std::max<qreal>(nPointSize, QApplication::font().pointSizeF()));
    return font;
}

int CDialogUnits::ToPixelsX(int x) const { return MulDiv(x, m_nBaseX, 4); }

int CDialogUnits::ToPixelsY(int y) const { return MulDiv(y, m_nBaseY, 8); }

QRect CDialogUnits::ToPixels(int x, int y, int cx, int cy) const
{
    return QRect(ToPixelsX(x), ToPixelsY(y), ToPixelsX(cx), ToPixelsY(cy));
}
