/*
 * Paints a titled frame: two rectangles one pixel apart, then a patch of window colour over the
 * top edge, then the caption on that patch. The order matters, as each step covers part of the one
 * before.
 */
#include "GroupFrame.h"

#include <QPainter>
#include <QStyle>

CGroupFrame::CGroupFrame(const QString& strTitle, QWidget* pParent)
    : QWidget(pParent), m_strTitle(strTitle)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CGroupFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QFontMetrics fm(font());
    // With a font height of 16 the top edge lies at y = 8, half way down the caption.
    const QRect frame = rect().adjusted(0, fm.height() / 2, -1, -1);
    painter.setPen(palette().color(QPalette::Light));  // etched: a light line inside a dark one
    painter.drawRect(frame.adjusted(1, 1, 0, 0));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
    if (m_strTitle.isEmpty())
        return;
    const int nIndent = fm.averageCharWidth();
    const QRect title(nIndent, 0, fm.horizontalAdvance(m_strTitle) + nIndent, fm.height());
    painter.fillRect(title, palette().window());
    style()->drawItemText(&painter, title, Qt::AlignCenter | Qt::TextShowMnemonic, palette(),
                          isEnabled(), m_strTitle, QPalette::WindowText);
}
