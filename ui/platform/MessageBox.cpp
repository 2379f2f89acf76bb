/*
 * Builds a QMessageBox from a BOX, runs it modally and translates the pressed button into IDOK,
 * IDYES or IDNO. A hook, when set, replaces all of this, the handing back of focus included.
 */
#include "MessageBox.h"

#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

#include "Dialog.h"
#include "ModalRunner.h"

namespace {

// Makes the box wide enough for the window manager to show its whole caption: the caption in a
// bold title font, and room for an icon and three title-bar buttons.
void KeepCaptionWhole(QMessageBox& msg)
{
    QFont titleFont = msg.font();
    titleFont.setBold(true);
    const QFontMetrics fm(titleFont);
    // A caption 200 pixels wide in a font 16 pixels high asks for 200 + 6 * 16 = 296 pixels.
    const int nWidth = fm.horizontalAdvance(msg.windowTitle()) + 6 * fm.height();
    // The spacer spans all columns of a new last row and has no height, so it sets a minimum width
    // for the layout. The layout takes ownership of it.
    if (auto* pGrid = qobject_cast<QGridLayout*>(msg.layout()))
        pGrid->addItem(new QSpacerItem(nWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                       pGrid->rowCount(), 0, 1, pGrid->columnCount());
}

}  // namespace

CMessageBox::HOOK& CMessageBox::Hook()
{
    static HOOK s_hook;
    return s_hook;
}

void CMessageBox::SetHook(HOOK hook) { Hook() = std::move(hook); }

int CMessageBox::Show(const BOX& box)
{
    if (Hook())
        return Hook()(box);
    QMessageBox msg(box.pOwner ? box.pOwner->GetWindow() : nullptr);
    // The error bit is tested first, so it wins when both icon bits are set.
    msg.setIcon((box.nType & MB_ICONERROR)      ? QMessageBox::Critical
                 : (box.nType & MB_ICONQUESTION) ? QMessageBox::Question
                                                 : QMessageBox::NoIcon);
    msg.setWindowTitle(QString::fromLocal8Bit(box.strCaption));
    msg.setText(QString::fromLocal8Bit(box.strText));
    const bool bAsk = (box.nType & MB_YESNO) != 0;
    msg.setStandardButtons(bAsk ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok);
    if (bAsk) {
        msg.setDefaultButton((box.nType & MB_DEFBUTTON2) ? QMessageBox::No : QMessageBox::Yes);
        msg.setEscapeButton(QMessageBox::No);
    }
    KeepCaptionWhole(msg);
    const int nAnswer = msg.exec();
    CModalRunner::ReturnFocus(msg.parentWidget());
    if (!bAsk)
        return IDOK;
    return nAnswer == QMessageBox::Yes ? IDYES : IDNO;
}
