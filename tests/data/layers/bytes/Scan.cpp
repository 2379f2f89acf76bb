#include "Shaped.h"
