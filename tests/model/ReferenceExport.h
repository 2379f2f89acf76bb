#pragma once

#include <string>
#include <utility>
#include <vector>

#include "model/ReferenceScan.h"

// The export run written out literally on top of the plain preview model: for every record the
// model's preview is paged to it, every field out of view is brought in by a refresh, and the
// texts are read back out of the rows. It shares no code with the engine and is the oracle for
// the engine's export. The model keeps whole field texts while it runs.
class CReferenceExport {
public:
    struct RESULT {
        int result = 0;        // 1 complete, -1 cancelled (the model has no failures)
        std::string document;  // the file's bytes, line ends stored as CR LF
        std::vector<std::pair<int, std::string>> progress;  // bar position, status text
        int turns = 0;         // user-interface turns given
    };

    // Runs on a model whose settings and mappings are made and that has been refreshed once;
    // a turn numbered cancelTurn (from 0) meets a cancel request. Leaves the counters and the
    // rows as the run leaves them.
    static RESULT Run(CReferenceScan& scan, const std::string& file, int cancelTurn = -1);
};
