#include "Resources.h"

#include <QPixmap>

#include "ResourceData.h"

std::string CResources::LoadString(int nId)
{
    for (const STRING_RESOURCE* p = g_stringTable; p->pszText; ++p)
        if (p->nId == nId)
            return p->pszText;
    return {};
}

QIcon CResources::LoadIcon(int nId)
{
    for (const ICON_RESOURCE* p = g_iconTable; p->ppszXpm; ++p)
        if (p->nId == nId)
            return QIcon(QPixmap(p->ppszXpm));
    return {};
}
