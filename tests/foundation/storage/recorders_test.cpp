#include "foundation/storage/recorders.h"

#include <gtest/gtest.h>

#include "foundation/storage/player_prefs.h"
#include "foundation/support/app_run.h"

namespace {

using foundation::PlayerPrefsDocument;
using foundation::PlayerPrefsRecorder;

struct ClearInfo {
    int level = 0;
    std::vector<int> stars;
    template <class V>
    void Fields(V& v) {
        v("level", level);
        v("stars", stars);
    }
};

TEST(Recorders, StoredFormsReadBackAndMismatchesGiveTheDefault) {
    test::AppRun run;
    PlayerPrefsRecorder prefs;
    foundation::MemoryRecorder memory;
    for (foundation::IRecorder* recorder :
         {static_cast<foundation::IRecorder*>(&prefs), static_cast<foundation::IRecorder*>(&memory)}) {
        recorder->Set("flag", true);
        recorder->Set("count", 2);
        recorder->Set("rate", 0.5f);
        recorder->Set("name", std::string("kim"));
        recorder->Set("when", host::DateTime(2024, 3, 5, 7, 8, 9));
        recorder->Set("info", ClearInfo{12, {1, 3}});
        EXPECT_TRUE(recorder->Get("flag", false));
        EXPECT_FALSE(recorder->Get("count", false));  // only 1 reads as true
        EXPECT_EQ(recorder->Get("count", 0), 2);
        EXPECT_EQ(recorder->Get("rate", 0.0f), 0.5f);
        EXPECT_EQ(recorder->Get("name", std::string()), "kim");
        EXPECT_EQ(recorder->Get("when", host::DateTime()), host::DateTime(2024, 3, 5, 7, 8, 9));
        EXPECT_EQ(recorder->Get("info", ClearInfo{}).stars, (std::vector<int>{1, 3}));
        EXPECT_EQ(recorder->Get("count", std::string("none")), "none");
        EXPECT_EQ(recorder->Get("name", host::DateTime(2000, 1, 1)), host::DateTime(2000, 1, 1));
        EXPECT_EQ(recorder->Get("missing", 7), 7);
    }
    EXPECT_EQ(foundation::IntPlayerPrefs{"flag"}.Get(), 1);
    EXPECT_EQ(foundation::StringPlayerPrefs{"when"}.Get(), "2024-03-05 07:08:09");

    foundation::StringPlayerPrefs{"other"}.Set("x");
    prefs.DeleteAll();  // the whole store
    EXPECT_FALSE(foundation::StoredPreferences().HasKey("other"));
}

TEST(PlayerPrefsDocument, VersionKeysAndSerializeByStoredKind) {
    test::AppRun run;
    {
        PlayerPrefsDocument document("a_");
        EXPECT_EQ(document.Version(), 0);
        document.Set("coins", 120);
        document.Set("speed", 1.5f);
        document.Set("nick", std::string("kim"));
        document.Set("info", ClearInfo{3, {2}});
        document.SaveAll();
        EXPECT_EQ(document.Version(), 1);
        EXPECT_EQ(foundation::IntPlayerPrefs{"a_PlayerPrefsDocument_Version"}.Get(), 1);
    }
    run.Relaunch();
    PlayerPrefsDocument document("a_");
    EXPECT_EQ(document.GetKeys(),
              (std::vector<std::string>{"coins", "speed", "nick", "info", "a_PlayerPrefsDocument_Version",
                                        "a_PlayerPrefsDocument_Keys"}));
    const auto text = foundation::DocumentJsonSerializer::Serialize(document);
    EXPECT_EQ(
        text.substr(0, text.find(",\"a_PlayerPrefsDocument_Keys\"")),
        R"({"coins":120,"speed":1.5,"nick":"kim","info":{"level":3,"stars":[2]},"a_PlayerPrefsDocument_Version":1)");

    auto copy = foundation::DocumentJsonSerializer::Deserialize<foundation::MemoryDocument>(text);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->Get("coins", 0), 120);
    EXPECT_EQ(copy->Get("info", ClearInfo{}).level, 3);
    EXPECT_EQ(foundation::DocumentJsonSerializer::Deserialize<foundation::MemoryDocument>("null"), nullptr);
    EXPECT_THROW(foundation::DocumentJsonSerializer::Deserialize<foundation::MemoryDocument>("[1]"),
                 foundation::JsonError);

    document.DeleteAll();
    EXPECT_FALSE(foundation::StoredPreferences().HasKey("coins"));
    EXPECT_FALSE(foundation::StoredPreferences().HasKey("a_PlayerPrefsDocument_Keys"));
}

struct ClearRecord : foundation::RecordBase<ClearInfo> {
    using RecordBase::RecordBase;
    std::string Key() const override { return "LEVEL_CLEAR"; }
};

TEST(RecordBase, LivesAsJsonUnderItsKey) {
    test::AppRun run;
    PlayerPrefsRecorder prefs;
    {
        ClearRecord record(prefs);
        EXPECT_EQ(record.Record().level, 0);
        record.Record().level = 9;
        record.Save();
    }
    EXPECT_EQ(foundation::StringPlayerPrefs{"LEVEL_CLEAR"}.Get(), R"({"level":9,"stars":[]})");
    ClearRecord again(prefs);
    EXPECT_EQ(again.Record().level, 9);
}

TEST(DictionaryRecorder, OneValuePerKeyAndType) {
    foundation::DictionaryRecorder recorder;
    recorder.Set("k", 1);
    recorder.Set("k", std::string("x"));
    EXPECT_EQ(recorder.Get("k", 0), 1);
    EXPECT_EQ(recorder.Get("k", std::string()), "x");
    EXPECT_EQ(recorder.Get("k", 2.0f), 2.0f);
    EXPECT_TRUE(recorder.DeleteKey("k"));
    EXPECT_FALSE(recorder.HasKey("k"));
    EXPECT_FALSE(recorder.DeleteKey("k"));
}

}  // namespace
