#include "Commands.h"

int RunCatalogue(const std::vector<std::string>&) { return 0; }
