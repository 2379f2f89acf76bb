/*
 * Counts the leading digits up in place when k grows by one under the same count, and otherwise
 * builds the text anew.
 */
#include "ProgressText.h"

const std::string& CProgressText::For(int64_t k, int64_t nCount)
{
    if (m_k > 0 && k == m_k + 1 && nCount == m_nCount) {
        std::size_t i = m_nDigits;
        while (i > 0 && m_strText[i - 1] == '9')
            m_strText[--i] = '0';
        if (i > 0) {
            ++m_strText[i - 1];
        } else {
            // All digits were 9: 99 became 00, and the 1 in front makes 100.
            m_strText.insert(m_strText.begin(), '1');
            ++m_nDigits;
        }
    } else {
        const std::string strK = std::to_string(k);
        m_strText = strK + " of " + std::to_string(nCount);
        m_nDigits = strK.size();
    }
    m_k = k;
    m_nCount = nCount;
    return m_strText;
}
