#include "ByteLimitValidator.h"

#include <QLineEdit>

#include "Constants.h"

QValidator::State CByteLimitValidator::validate(QString& strInput, int&) const
{
    return strInput.toLocal8Bit().size() <= m_nBytes ? Acceptable : Invalid;
}

void CByteLimitValidator::LimitToDelimiter(QWidget* pControl)
{
    if (auto* pEdit = qobject_cast<QLineEdit*>(pControl)) {
        pEdit->setMaxLength(MAX_DELIMITER);
        pEdit->setValidator(new CByteLimitValidator(MAX_DELIMITER, pEdit));
    }
}
