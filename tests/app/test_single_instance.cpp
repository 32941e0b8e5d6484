// A second copy of Korvo sees the first one's mutex and does not start.
#include <gtest/gtest.h>

#include <windows.h>

#include "host/host.h"

TEST(SingleInstance, TheFirstCopyHoldsTheNamedMutexAndASecondCopyFindsIt)
{
    ASSERT_EQ(OpenMutexA(SYNCHRONIZE, FALSE, "Korvo Atari ST Emulator"), nullptr)
        << "no copy should run before the test";

    EXPECT_TRUE(host_first_instance());
    HANDLE held = OpenMutexA(SYNCHRONIZE, FALSE, "Korvo Atari ST Emulator");
    EXPECT_NE(held, nullptr) << "the mutex must stay open after the check";

    EXPECT_FALSE(host_first_instance());
    if (held != nullptr)
        CloseHandle(held);
}
