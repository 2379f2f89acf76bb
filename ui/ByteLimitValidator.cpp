#include "ByteLimitValidator.h"

#include <QLineEdit>

#include "Constants.h"

QValidator::State CByteLimitValidator::validate(QString& strInput, int&) const
{
    // A NUL would end the delimiter there (it is a C string), as if the rest were not typed.
    return strInput.toLocal8Bit().size() <= m_nBytes && !strInput.contains(QChar(0)) ? Acceptable : Invalid;
}

void CByteLimitValidator::LimitToDelimiter(QWidget* pControl)
{
    if (auto* pEdit = qobject_cast<QLineEdit*>(pControl)) {
        pEdit->setMaxLength(MAX_DELIMITER);
        pEdit->setValidator(new CByteLimitValidator(MAX_DELIMITER, pEdit));
    }
}
