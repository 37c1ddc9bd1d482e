#include "host/core/app.h"

#include <gtest/gtest.h>

namespace {

struct LaterService {
    int value = 7;
};

// Made before LaterService, so destroyed after it; looks it up on the way out.
struct EarlierService {
    static inline bool sawLater = true;
    ~EarlierService() { sawLater = host::App::Get().FindService<LaterService>() != nullptr; }
};

TEST(AppServices, AServiceGoneAtShutdownIsNoLongerFound) {
    {
        host::App app;
        app.Service<EarlierService>();
        EXPECT_EQ(app.Service<LaterService>().value, 7);
    }
    EXPECT_FALSE(EarlierService::sawLater);
}

}  // namespace
