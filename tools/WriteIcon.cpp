// Writes the program's icon (IDR_MAINFRAME, compiled in from res/) as a PNG file, so that the
// installed desktop entry shows the same picture as the program's windows.
// Usage: qf-write-icon OUTPUT.png; exit 0 when written, 1 otherwise.
#include <QImage>

#include "Resource.h"
#include "ResourceData.h"

int main(int argc, char** argv)
{
    if (argc != 2)
        return 1;
    for (const ICON_RESOURCE* pIcon = g_iconTable; pIcon->ppszXpm; ++pIcon)
        if (pIcon->nId == IDR_MAINFRAME)
            return QImage(pIcon->ppszXpm).save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
    return 1;
}
