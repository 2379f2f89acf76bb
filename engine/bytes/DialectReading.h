#pragma once

#include <cstdint>
#include <string>

#include "Dialect.h"

// What the record scan and the exports read for a dialect. They read double quotes by the
// toggle rule, with the csv rule's "" read as one quote character (CDialect::QuoteEscapes), and
// one record delimiter. A file the csv rule reads alike is read as it stands: its quotes all open
// or close (or are "" in quoted text), and under any line end its line ends are of one kind.
// Any other file is read through a copy in which every run of k quotes that are text is written
// "...", 2k + 2 quotes (a quoted text of k quote characters), and under any line end every line
// end outside quotes is LF. A line end or delimiter between quotes is text.
class CDialectReading {
public:
    struct PLAN {
        bool bCopy = false;     // the file is read through a copy
        std::string strRecord;  // the record delimiter to read with
        int nErrno = 0;         // a read failed: nothing else holds
    };

    // How the file open at fd, from byte nStart on, is read under dialect.
    static PLAN Plan(int fd, int64_t nStart, const CDialect& dialect);

    // Writes the copy of the file at fd from byte nStart to the file at fdTo, which stands at
    // its start; false with errno set on a read or write error.
    static bool Copy(int fd, int64_t nStart, const CDialect& dialect, int fdTo);
};
