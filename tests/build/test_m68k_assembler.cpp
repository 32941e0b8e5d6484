// The 68000 test programs are assembled while the tests are built; this
// checks that the bytes that arrive are the ones the source describes.
#include <gtest/gtest.h>

#include "m68k/assembler_check.h"

TEST(M68kAssembler, ProgramBytesMatchTheSource)
{
    const std::uint8_t expected[] = {0x70, 0x01, 0x4e, 0x71, 0x60, 0xfa};
    ASSERT_EQ(k_m68k_assembler_check_size, sizeof expected);
    for (std::size_t i = 0; i < sizeof expected; ++i)
        EXPECT_EQ(k_m68k_assembler_check[i], expected[i]) << "byte " << i;
    EXPECT_EQ(k_m68k_assembler_check_org, 0x1000u);
}
