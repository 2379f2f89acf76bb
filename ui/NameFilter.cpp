/*
 * Matches names by a key of their lower-cased letters and digits, so case, spaces and punctuation
 * make no difference.
 */
#include "NameFilter.h"

QString CNameFilter::Key(const QString& strText)
{
    QString strKey;
    for (const QChar c : strText)
        if (c.isLetterOrNumber())
            strKey += c.toLower();
    return strKey;
}

bool CNameFilter::Keeps(const QString& strFilter, const QString& strName)
{
    // A filter without letters or digits has an empty key, which keeps every name.
    return Key(strName).contains(Key(strFilter));
}

int CNameFilter::Best(const QString& strFilter, const QStringList& names)
{
    const QString strKey = Key(strFilter);
    if (strKey.isEmpty())
        return -1;
    int nFirstKept = -1;
    for (int i = 0; i < names.size(); ++i) {
        const QString strName = Key(names[i]);
        // A name that starts with the key wins over an earlier one that only contains it.
        if (strName.startsWith(strKey))
            return i;
        if (nFirstKept < 0 && strName.contains(strKey))
            nFirstKept = i;
    }
    return nFirstKept;
}
