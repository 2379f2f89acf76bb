// The export run done literally, step by step, by the plain model from the tests: the baseline
// that the one-pass export replaces. Usage: literal_export IMPORT OUTPUT N=NAME...
// (comma fields, CR LF records). Writes the document to OUTPUT.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "model/ReferenceExport.h"

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: literal_export IMPORT OUTPUT N=NAME...\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), {});
    CReferenceScan scan;
    scan.fieldChoice = "Comma";
    scan.recordChoice = "CR/LF";
    for (int i = 3; i < argc; ++i) {
        const std::string map = argv[i];
        scan.AddMapping(std::atoi(map.c_str()), map.substr(map.find('=') + 1));
    }
    scan.Refresh(file);
    const CReferenceExport::RESULT result = CReferenceExport::Run(scan, file);
    std::ofstream(argv[2], std::ios::binary) << result.document;
    return 0;
}
