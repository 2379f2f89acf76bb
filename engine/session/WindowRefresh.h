#pragma once

#include "ConvertWindow.h"
#include "DelimitedConverter.h"

// The main window's refresh, the same for every front end: reopen the import file and check
// that it has content, enable the controls that need a file, hand the stream to the converter,
// set the two "Other" edits, then scan and show the mapped names. What differs between front
// ends is left to the window's hooks (Trace, EnableImportControls, ImportFileOpened).
class CWindowRefresh {
public:
    // Every step. Returns false, with the controls disabled and nothing scanned, when the
    // import file cannot be opened or has no content. pConverter may be null only while no
    // import path is set (a window refreshing before it has made its converter).
    static bool Run(CConvertWindow& window, CDelimitedConverter* pConverter);

    // The steps up to setting the "Other" edits, for a caller that scans by itself; same result.
    static bool Open(CConvertWindow& window, CDelimitedConverter* pConverter);

private:
    // Opens the import path into window.m_pImportFile: its size in bytes (below 1: no content,
    // stream closed), or -1 when the path is empty or cannot be opened.
    static long OpenImportFile(CConvertWindow& window);
};
