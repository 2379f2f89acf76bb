#pragma once

#include <QFont>
#include <QRect>

// Converts dialog units into pixels with a dialog font's base units: x_px = x * baseX / 4 and
// y_px = y * baseY / 8, rounded to the nearest pixel.
class CDialogUnits {
public:
    CDialogUnits(int nBaseX, int nBaseY) : m_nBaseX(nBaseX), m_nBaseY(nBaseY) {}

    // baseX: the average width of "A".."Z" and "a".."z" in the font; baseY: its line height.
    static CDialogUnits FromFont(const QFont& font);
    // The dialog font: DIALOG_FAMILY, whose letters are as wide as the templates' layout was
    // drawn for, or the application's default family without it; at the size of the desktop's
    // font (the application font), or at the template's point size where that is larger.
    static QFont DialogFont(int nPointSize);
    static constexpr const char* DIALOG_FAMILY = "Liberation Sans";

    int ToPixelsX(int x) const;
    int ToPixelsY(int y) const;
    QRect ToPixels(int x, int y, int cx, int cy) const;

private:
    int m_nBaseX;
    int m_nBaseY;
};

// a * b / c rounded to the nearest integer, halves away from zero.
int MulDiv(int a, int b, int c);
