#pragma once

#include <QString>
#include <QStringList>

// Which catalogue names the picker's filter text keeps: a name is kept when its letters and
// digits contain the filter's, case ignored ("email" keeps "To:Email", "to name" keeps
// "To:Name"); an empty filter keeps every name.
class CNameFilter {
public:
    // The letters and digits of strText, lower case: what is compared.
    static QString Key(const QString& strText);
    static bool Keeps(const QString& strFilter, const QString& strName);
    // The index in names of the name that Enter picks: the first that starts with the filter,
    // else the first kept; -1 when the filter is empty or keeps none.
    static int Best(const QString& strFilter, const QStringList& names);
};
