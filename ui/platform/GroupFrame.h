#pragma once

#include <QWidget>

// A group box as dialogs draw it: an etched frame whose top edge runs through the middle of
// the caption. It only frames; it takes no input and holds no controls.
class CGroupFrame : public QWidget {
public:
    CGroupFrame(const QString& strTitle, QWidget* pParent);

    QString Title() const { return m_strTitle; }

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    QString m_strTitle;
};
