#include "foundation/scene/singleton_component.h"

#include <gtest/gtest.h>

#include "support/log_capture.h"

namespace {

struct Fader : foundation::SingletonComponent<Fader> {
    int inits = 0;
    void Init() override { ++inits; }
};

class SingletonComponentTest : public testing::Test {
  protected:
    host::App app{{.virtualClock = true}};
    host::SceneManager& scenes = app.Service<host::SceneManager>();
};

TEST_F(SingletonComponentTest, TheFirstIsTheInstanceAndASecondGoes) {
    test::LogCapture capture;
    auto first = host::Node::Create("First");
    auto& one = first->AddComponent<Fader>();
    auto second = host::Node::Create("Second");
    auto& two = second->AddComponent<Fader>();
    EXPECT_EQ(Fader::Instance(), &one);
    EXPECT_EQ(one.inits, 1);
    EXPECT_EQ(two.inits, 0);
    EXPECT_TRUE(capture.Contains("Destory for SingletonComponent"));
    EXPECT_EQ(second->GetScene(), &scenes.PersistentScene());  // marked before the test
    EXPECT_TRUE(one.IsValid());
    EXPECT_FALSE(two.IsValid());
}

TEST_F(SingletonComponentTest, MissingInstanceIsMadeOnceWithAWarning) {
    test::LogCapture capture;
    Fader* made = Fader::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->GetNode().name.starts_with("Temp Instance of "));
    EXPECT_EQ(Fader::Instance(), made);
    const auto warnings = [&] {
        int count = 0;
        for (const auto& line : capture.Lines())
            count += line.message.starts_with("No instance of");
        return count;
    };
    EXPECT_EQ(warnings(), 1);

    made->GetNode().Destroy();
    app.RunFrame();
    EXPECT_NE(Fader::Instance(), nullptr);
    EXPECT_EQ(warnings(), 2);  // a destroyed instance is replaced

    app.Quit();  // forgets the instance; the next access finds the live one again
    EXPECT_TRUE(Fader::Instance()->IsValid());
    EXPECT_EQ(warnings(), 2);
}

}  // namespace
