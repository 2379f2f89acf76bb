#include "ResourceData.h"

// Hands the string table and the icons to the platform layer as the program starts.
namespace {

[[maybe_unused]] const bool g_bRegistered = (CResources::Register(g_stringTable, g_iconTable), true);

}  // namespace
