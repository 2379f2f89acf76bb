#include "MessageBox.h"

#include <QMessageBox>

#include "Dialog.h"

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
    msg.setIcon((box.nType & MB_ICONERROR) ? QMessageBox::Critical : QMessageBox::NoIcon);
    msg.setWindowTitle(QString::fromLocal8Bit(box.strCaption));
    msg.setText(QString::fromLocal8Bit(box.strText));
    msg.setStandardButtons(QMessageBox::Ok);
    msg.exec();
    return IDOK;
}
