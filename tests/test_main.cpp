// The main of every test program: GoogleTest's run with one exit status
// more. A program in which nothing failed but a test skipped itself (its
// data was not there) exits with 77, which CTest reports as a skip, so that
// a missing file can never pass as green; scripts/test.sh fails a run with
// a skip.
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const int failed = RUN_ALL_TESTS();
    if (failed == 0 && ::testing::UnitTest::GetInstance()->skipped_test_count() > 0)
        return 77;
    return failed;
}
