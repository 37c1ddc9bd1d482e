#include "kestrova/serializer/binary_record.h"

#include <gtest/gtest.h>

#include "kestrova/serializer/utf8.h"

namespace kestrova {
namespace {

// Small records shaped like the level file's own, so that the layout can be checked byte by byte.
struct PhaseRecord {
    std::int32_t phase = 0;
    std::optional<std::string> hp;
    std::optional<std::string> attack;
};
template <class V>
void Fields(V& v, PhaseRecord& r) {
    v("phase", r.phase);
    v("hp", r.hp);
    v("attack", r.attack);
}

struct Probability {
    std::int32_t probability = 0;
};
template <class V>
void Fields(V& v, Probability& r) {
    v("probability", r.probability);
}
// A newer writer's element with one more item.
struct ProbabilityV2 {
    std::int32_t probability = 0;
    std::int32_t weight = 0;
};
template <class V>
void Fields(V& v, ProbabilityV2& r) {
    v("probability", r.probability);
    v("weight", r.weight);
}

struct Mystery {
    std::vector<Probability> outcomes;
};
template <class V>
void Fields(V& v, Mystery& r) {
    v("outcomes", r.outcomes);
}
struct MysteryV2 {
    std::vector<ProbabilityV2> outcomes;
};
template <class V>
void Fields(V& v, MysteryV2& r) {
    v("outcomes", r.outcomes);
}

struct Difficulty {
    bool hard = false;
    bool veryHard = false;
    float expectedFailCount = 0;
    bool isTutorial = false;
};
template <class V>
void Fields(V& v, Difficulty& r) {
    v("Hard", r.hard);
    v("VeryHard", r.veryHard);
    v("ExpectedFailCount", r.expectedFailCount);
    v("IsTutorial", r.isTutorial);
}

enum class Line : std::int32_t { All = -2, Random = -1, Horizontal = 0, Vertical = 1 };

struct Everything {
    bool flag = false;
    Line line = Line::Horizontal;
    std::optional<Bytes> bytes;
    std::optional<std::vector<std::int32_t>> ints;
    std::optional<std::vector<bool>> bools;
    std::optional<PhaseRecord> nested;
    std::vector<Probability> list;
};
template <class V>
void Fields(V& v, Everything& r) {
    v("flag", r.flag);
    v("line", r.line);
    v("bytes", r.bytes);
    v("ints", r.ints);
    v("bools", r.bools);
    v("nested", r.nested);
    v("list", r.list);
}

Bytes B(std::initializer_list<int> values) {
    Bytes out;
    for (int v : values)
        out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

TEST(BinaryRecord, WorkedExamplesAreExactToTheByte) {
    const PhaseRecord phase{2, "150", std::nullopt};
    const auto phaseBytes =
        B({0x13, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 0x31, 0x35, 0x30, 0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(SerializeRecord(phase), phaseBytes);
    const auto phaseBack = DeserializeRecord<PhaseRecord>(phaseBytes);
    EXPECT_EQ(phaseBack.phase, 2);
    EXPECT_EQ(phaseBack.hp, "150");
    EXPECT_FALSE(phaseBack.attack);

    const Mystery mystery{{Probability{50}}};
    EXPECT_EQ(SerializeRecord(mystery), B({0x10, 0, 0, 0, 1, 0, 0, 0, 8, 0, 0, 0, 0x32, 0, 0, 0}));

    const Difficulty difficulty{true, false, 1.5f, true};
    const auto difficultyBytes = B({0x0B, 0, 0, 0, 1, 0, 0, 0, 0xC0, 0x3F, 1});
    EXPECT_EQ(SerializeRecord(difficulty), difficultyBytes);
    const auto back = DeserializeRecord<Difficulty>(difficultyBytes);
    EXPECT_TRUE(back.hard && !back.veryHard && back.isTutorial);
    EXPECT_EQ(back.expectedFailCount, 1.5f);
}

TEST(BinaryRecord, EveryItemTypeSurvivesAWriteAndARead) {
    Everything all;
    all.flag = true;
    all.line = Line::All;
    all.bytes = Bytes{};  // empty and absent are different values
    all.ints = std::vector<std::int32_t>{-1, 0, 0x7FFFFFFF, static_cast<std::int32_t>(0x80000000u)};
    all.bools = std::vector<bool>{true, false, true};
    all.nested = PhaseRecord{7, std::string(), std::nullopt};
    all.list = {Probability{1}, Probability{2}};
    const auto bytes = SerializeRecord(all);
    const auto back = DeserializeRecord<Everything>(bytes);
    EXPECT_TRUE(back.flag);
    EXPECT_EQ(back.line, Line::All);
    ASSERT_TRUE(back.bytes);
    EXPECT_TRUE(back.bytes->empty());
    EXPECT_EQ(back.ints, all.ints);
    EXPECT_EQ(back.bools, all.bools);
    ASSERT_TRUE(back.nested);
    EXPECT_EQ(back.nested->hp, std::string());
    EXPECT_FALSE(back.nested->attack);
    ASSERT_EQ(back.list.size(), 2u);
    EXPECT_EQ(back.list[1].probability, 2);

    Everything empty;
    empty.nested.emplace();
    const auto emptyBack = DeserializeRecord<Everything>(SerializeRecord(empty));
    EXPECT_FALSE(emptyBack.bytes);
    EXPECT_FALSE(emptyBack.ints);
    EXPECT_FALSE(emptyBack.bools);
}

TEST(BinaryRecord, AbsentValuesHaveTheirOwnBytes) {
    struct Case {
        const char* name;
        Bytes bytes;
    };
    PhaseRecord absent{0, std::nullopt, std::string()};
    // The absent string is FF FF FF FF, the empty one 00 00 00 00.
    EXPECT_EQ(SerializeRecord(absent), B({0x10, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}));
    // An absent list is written as an empty one.
    EXPECT_EQ(SerializeRecord(Mystery{}), B({8, 0, 0, 0, 0, 0, 0, 0}));
    // A record item must be present when it is written.
    Everything noNested;
    noNested.nested.reset();
    EXPECT_THROW(SerializeRecord(noNested), BinaryFormatError);
}

TEST(BinaryRecord, ShorterAndLongerRecordsRead) {
    // Stored length 4: every item at zero, whatever follows.
    const auto zero = DeserializeRecord<PhaseRecord>(B({4, 0, 0, 0, 9, 0, 0, 0}));
    EXPECT_EQ(zero.phase, 0);
    EXPECT_FALSE(zero.hp);
    // Length 8: phase only.
    const auto phaseOnly = DeserializeRecord<PhaseRecord>(B({8, 0, 0, 0, 2, 0, 0, 0}));
    EXPECT_EQ(phaseOnly.phase, 2);
    EXPECT_FALSE(phaseOnly.hp);
    // Length 6 ends inside the int: it is read whole, then nothing more.
    const auto inside = DeserializeRecord<PhaseRecord>(B({6, 0, 0, 0, 5, 0, 0, 0, 1, 0, 0, 0, 0x41}));
    EXPECT_EQ(inside.phase, 5);
    EXPECT_FALSE(inside.hp);

    // Elements written by a newer record class with a second item are skipped by their length.
    const auto newer =
        B({2, 0, 0, 0, 12, 0, 0, 0, 50, 0, 0, 0, 7, 0, 0, 0, 12, 0, 0, 0, 30, 0, 0, 0, 9, 0, 0, 0});
    auto budget = BinaryReadBudget::ForInput(newer.size());
    BinaryReader in(newer, budget);
    std::vector<Probability> list;
    detail::ReadItem(in, list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].probability, 50);
    EXPECT_EQ(list[1].probability, 30);
    EXPECT_EQ(in.Position(), 28);

    // And a newer reader leaves what an older writer lacks at zero.
    const auto older = SerializeRecord(Mystery{{Probability{3}, Probability{4}}});
    const auto upgraded = DeserializeRecord<MysteryV2>(older);
    ASSERT_EQ(upgraded.outcomes.size(), 2u);
    EXPECT_EQ(upgraded.outcomes[1].probability, 4);
    EXPECT_EQ(upgraded.outcomes[1].weight, 0);
}

TEST(BinaryRecord, OddButLegalBytesReadAsStated) {
    // A bool byte of 2 is true and is written back as 1; a list count of -5 is an empty list.
    const auto difficulty = DeserializeRecord<Difficulty>(B({0x0B, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(difficulty.hard);
    EXPECT_EQ(SerializeRecord(difficulty)[4], 1);
    const auto negative = DeserializeRecord<Mystery>(B({8, 0, 0, 0, 0xFB, 0xFF, 0xFF, 0xFF}));
    EXPECT_TRUE(negative.outcomes.empty());
    // A stored length below 4 reads no item.
    const auto tiny = DeserializeRecord<PhaseRecord>(B({0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0}));
    EXPECT_EQ(tiny.phase, 0);
    // Malformed UTF-8 reads with replacement characters instead of failing.
    const auto text =
        DeserializeRecord<PhaseRecord>(B({11, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0x41, 0xFF, 0x42}));
    EXPECT_EQ(text.hp,
              "A\xEF\xBF\xBD"
              "B");
}

TEST(BinaryRecord, DamagedAndHostileBytesFailWithAClearError) {
    struct Case {
        const char* what;
        Bytes bytes;
    };
    const std::vector<Case> cases = {
        {"empty", {}},
        {"length cut", B({8, 0})},
        {"item past the end", B({8, 0, 0, 0, 2, 0})},
        {"string past the end", B({12, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0, 0x41})},
        {"string count below -1", B({12, 0, 0, 0, 0, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF})},
        {"two billion records", B({12, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (std::string(c.what) == "two billion records") {
            EXPECT_THROW(DeserializeRecord<Mystery>(c.bytes), BinaryFormatError);
        } else {
            EXPECT_THROW(DeserializeRecord<PhaseRecord>(c.bytes), BinaryFormatError);
        }
    }

    // Records of length 0 do not advance, so a list of them re-reads the same 4 bytes: the count
    // is held to the bytes left, and the read ends.
    Bytes zeros = B({0xFF, 0xFF, 0xFF, 0x7F, 100, 0, 0, 0});
    zeros.resize(8 + 400, 0);
    EXPECT_EQ(DeserializeRecord<Mystery>(zeros).outcomes.size(), 100u);
    // A negative length that points before the buffer is refused.
    EXPECT_THROW(DeserializeRecord<Mystery>(B({0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0, 0xF0, 0xFF, 0xFF, 0xFF})),
                 BinaryFormatError);
}

TEST(BinaryRecord, ArraysAreCappedBeforeAnythingIsMade) {
    const auto array = [](std::int32_t count) {
        Bytes bytes = B({0, 0, 0, 0});
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(count) >> shift));
        return bytes;
    };
    auto budget = BinaryReadBudget(1ull << 40);
    // 16,777,217 ints are refused by size even though the bytes are not there.
    {
        const auto bytes = array(16777217);
        BinaryReader in(std::span(bytes).subspan(4), budget);
        try {
            (void)in.IntArray();
            FAIL();
        } catch (const BinaryFormatError& error) {
            EXPECT_NE(std::string(error.what()).find("refused"), std::string::npos);
        }
    }
    // 16,777,216 ints (64 MiB) pass the cap and are read when present.
    {
        Bytes bytes = array(16777216);
        bytes.resize(bytes.size() + 64 * 1024 * 1024, 1);
        BinaryReader in(std::span(bytes).subspan(4), budget);
        EXPECT_EQ(in.IntArray()->size(), 16777216u);
    }
    for (auto read : {&BinaryReader::ByteArray}) {
        const auto bytes = array(67108865);
        BinaryReader in(std::span(bytes).subspan(4), budget);
        EXPECT_THROW((void)(in.*read)(), BinaryFormatError);
    }
    const auto bytes = array(67108865);
    BinaryReader in(std::span(bytes).subspan(4), budget);
    EXPECT_THROW((void)in.BoolArray(), BinaryFormatError);
}

// Lengths that point back into bytes already read let a small file describe a huge tree. Each
// branch below claims 8 bytes, so the next branch starts at its first leaf, whose bytes read as
// another branch header: 2,000 branches of 2,000 leaves out of 32 KB. The read budget ends it.
struct Leaf {
    std::int32_t value = 0;
};
template <class V>
void Fields(V& v, Leaf& r) {
    v("value", r.value);
}
struct Branch {
    std::vector<Leaf> leaves;
};
template <class V>
void Fields(V& v, Branch& r) {
    v("leaves", r.leaves);
}
struct Tree {
    std::vector<Branch> branches;
};
template <class V>
void Fields(V& v, Tree& r) {
    v("branches", r.branches);
}

TEST(BinaryRecord, OverlappingRecordsCannotMultiplyTheWork) {
    constexpr int kHalf = 2000;
    Bytes bytes;
    const auto put = [&](std::int32_t v) {
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> shift));
    };
    put(0x7FFFFFFF);  // the tree
    put(kHalf);       // its branches
    put(8);           // the first branch, and then its leaves, each also a branch of kHalf leaves
    put(kHalf);
    for (int i = 0; i < 2 * kHalf; ++i) {
        put(8);
        put(kHalf);
    }
    try {
        (void)DeserializeRecord<Tree>(bytes);
        FAIL() << "the overlapping tree was read";
    } catch (const BinaryFormatError& error) {
        EXPECT_NE(std::string(error.what()).find("far more bytes than it holds"), std::string::npos)
            << error.what();
    }
}

TEST(BinaryRecord, EveryCutOfAValidRecordReadsOrFailsCleanly) {
    Everything all;
    all.bytes = Bytes{1, 2, 3};
    all.ints = std::vector<std::int32_t>{4, 5};
    all.bools = std::vector<bool>{true};
    all.nested = PhaseRecord{1, "x", "y"};
    all.list = {Probability{1}, Probability{2}};
    const auto bytes = SerializeRecord(all);
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        const std::span<const std::uint8_t> prefix(bytes.data(), cut);
        EXPECT_THROW(DeserializeRecord<Everything>(prefix), BinaryFormatError) << cut;
    }
}

TEST(Utf8, MalformedSequencesAndSurrogatesAreReplaced) {
    EXPECT_EQ(ValidUtf8("plain \xC3\xA9 \xF0\x9F\x98\x80"), "plain \xC3\xA9 \xF0\x9F\x98\x80");
    EXPECT_EQ(ValidUtf8("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // encoded surrogate
    EXPECT_EQ(ValidUtf8("\xE2\x82"), "\xEF\xBF\xBD");                              // cut sequence
    EXPECT_EQ(ValidUtf8("\xC0\xAF"), "\xEF\xBF\xBD\xEF\xBF\xBD");                  // overlong
}

}  // namespace
}  // namespace kestrova
