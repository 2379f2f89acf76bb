/*
 * Finds strings and icons by id with a linear scan of two registered tables, which are kept by
 * pointer and not copied. Before Register both pointers are null and each lookup gives an empty
 * result.
 */
#include "Resources.h"

#include <QPixmap>

namespace {

const STRING_RESOURCE* g_pStrings = nullptr;
const ICON_RESOURCE* g_pIcons = nullptr;

}  // namespace

void CResources::Register(const STRING_RESOURCE* pStrings, const ICON_RESOURCE* pIcons)
{
    g_pStrings = pStrings;
    g_pIcons = pIcons;
}

std::string CResources::LoadString(int nId)
{
    for (const STRING_RESOURCE* p = g_pStrings; p && p->pszText; ++p)
        if (p->nId == nId)
            return p->pszText;
    return {};
}

QIcon CResources::LoadIcon(int nId)
{
    for (const ICON_RESOURCE* p = g_pIcons; p && p->ppszXpm; ++p)
        if (p->nId == nId)
            return QIcon(QPixmap(p->ppszXpm));
    return {};
}
