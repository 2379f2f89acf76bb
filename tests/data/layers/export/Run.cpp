#include "Owner.h"
#include "Shaped.h"
