#pragma once

#include <QValidator>

class QWidget;

// Refuses input whose local 8-bit form is longer than a number of bytes, or that holds a NUL.
class CByteLimitValidator : public QValidator {
public:
    CByteLimitValidator(int nBytes, QObject* pParent) : QValidator(pParent), m_nBytes(nBytes) {}
    State validate(QString& strInput, int& nPos) const override;

    // Limits a line edit (anything else is left alone) to what a delimiter can hold; the edit
    // owns the validator.
    static void LimitToDelimiter(QWidget* pControl);

private:
    int m_nBytes;
};
