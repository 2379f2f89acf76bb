#include <gtest/gtest.h>

#include "FieldType.h"

TEST(FieldTypeTable, EndsWithTerminator)
{
    int n = 0;
    while (g_fieldTypes[n].pszName)
        ++n;
    EXPECT_EQ(g_fieldTypes[n].pszType, nullptr);
}
