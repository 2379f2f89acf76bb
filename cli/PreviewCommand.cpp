#include "Commands.h"

int RunPreview(const std::vector<std::string>&) { return 2; }
