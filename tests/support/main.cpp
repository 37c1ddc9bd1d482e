#include <gtest/gtest.h>

#ifdef GF_SANITIZE
// Keep shared libraries loaded until exit: the GL driver keeps allocations until the process
// ends, and LeakSanitizer can match its suppressions (tests/lsan.supp) only against modules that
// are still mapped.
extern "C" int dlclose(void*) {
    return 0;
}
#endif

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
