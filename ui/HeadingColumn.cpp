/*
 * Splits each preview row's data box between a heading label and the field text. Attach has to run
 * while the boxes stand at their full places, since it stores each geometry as the one Show
 * divides and later gives back. Show finds a row's heading by the field number the grid holds, so
 * the labels follow the grid as it scrolls.
 */
#include "HeadingColumn.h"

#include <QLabel>
#include <QLineEdit>
#include <cstdlib>

#include "Dialog.h"
#include "Resource.h"

void CHeadingColumn::Attach(const CDialog& dlg)
{
    for (int r = 0; r < PREVIEW_ROWS; ++r) {
        ROW& row = m_rows[r];
        row.pData = qobject_cast<QLineEdit*>(dlg.GetDlgItem(IDC_FIELD_DATA1 + r));
        if (!row.pData)
            continue;
        row.place = row.pData->geometry();
        row.pHeading = new QLabel(row.pData->parentWidget());
        row.pHeading->setTextFormat(Qt::PlainText);
        row.pHeading->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        row.pHeading->hide();
    }
}

// Only the pointers are dropped; the labels belong to their Qt parent, which deletes them.
void CHeadingColumn::Detach() { m_rows = {}; }

QString CHeadingColumn::Text(const std::string& strBytes)
{
    const QByteArray bytes(strBytes.data(), static_cast<qsizetype>(strBytes.size()));
    const QString strUtf8 = QString::fromUtf8(bytes);
    // fromUtf8 puts U+FFFD in place of bytes that are not UTF-8, so finding one sends the whole
    // heading to Latin-1.
    return strUtf8.contains(QChar::ReplacementCharacter) ? QString::fromLatin1(bytes) : strUtf8;
}

void CHeadingColumn::Show(const CPreviewGrid& grid, const std::vector<std::string>& headings)
{
    for (int r = 0; r < PREVIEW_ROWS; ++r) {
        const ROW& row = m_rows[r];
        if (!row.pData || !row.pHeading)
            continue;
        // A row without a number gives 0 here, which bHas turns down.
        const long long nField = std::atoll(grid.m_rows[r].strNumber.c_str());
        const bool bHeadings = !headings.empty();
        const bool bHas = nField >= 1 && static_cast<std::size_t>(nField) <= headings.size();
        const QString strHeading = bHas ? Text(headings[static_cast<std::size_t>(nField - 1)]) : QString();
        const QString strField = QStringLiteral("field ") + QString::fromLatin1(grid.m_rows[r].strNumber.c_str());
        if (bHeadings) {
            // Of a box 200 pixels wide the label's share is 90: 88 for its text and a gap of 2,
            // leaving 110 for the data.
            const int nLabel = row.place.width() * 9 / 20;
            row.pHeading->setGeometry(row.place.x(), row.place.y(), nLabel - 2, row.place.height());
            row.pData->setGeometry(row.place.adjusted(nLabel, 0, 0, 0));
            row.pHeading->setText(row.pHeading->fontMetrics().elidedText(strHeading, Qt::ElideMiddle, nLabel - 2));
            row.pHeading->setToolTip(strHeading);
            row.pData->setAccessibleName(bHas ? strField + QStringLiteral(", heading ") + strHeading : strField);
        } else if (!row.pHeading->isHidden()) {
            row.pData->setGeometry(row.place);
            row.pData->setAccessibleName(strField);
        }
        row.pHeading->setVisible(bHeadings);
    }
}
