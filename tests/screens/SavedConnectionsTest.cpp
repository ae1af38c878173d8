/*
 * Checks how the list of saved connections is kept in the preferences, with an in-memory store in
 * place of a real one. Each test changes the store through Remember, Rename and Forget, or writes
 * raw text under the list's key, and then loads the list again. The order of the calls matters,
 * since the latest connection used comes first and the others are addressed by index.
 */
#include <gtest/gtest.h>

#include "platform/MemoryPreferences.h"
#include "screens/SavedConnections.h"

namespace tally {
namespace {

TEST(SavedConnectionsTest, AnOldStoreOpensAsOneConnectionAndNewOnesComeFirst) {
    MemoryPreferences prefs;
    EXPECT_TRUE(SavedConnections::Load(prefs).empty());
    prefs.SetString("server.ip", "10.0.0.5");
    prefs.SetString("server.port", "4444");
    auto list = SavedConnections::Load(prefs);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], (SavedConnection{"10.0.0.5", "10.0.0.5", "4444"}));

    SavedConnections::Remember(prefs, "10.0.0.5", "4444");
    SavedConnections::Remember(prefs, "studio-pc.local", "4455");
    SavedConnections::Rename(prefs, 0, "  Studio  ");
    // The same address and port move the existing entry to the front instead of adding a second
    // one.
    SavedConnections::Remember(prefs, "10.0.0.5", "4444");  // used again: first
    list = SavedConnections::Load(prefs);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].ip, "10.0.0.5");
    EXPECT_EQ(list[1], (SavedConnection{"Studio", "studio-pc.local", "4455"}));
    EXPECT_EQ(prefs.GetString("server.ip"), "10.0.0.5") << "the current connection's keys stay";

    // A name that is blank after trimming falls back to the address.
    SavedConnections::Rename(prefs, 1, " ");
    EXPECT_EQ(SavedConnections::Load(prefs)[1].name, "studio-pc.local");
    auto gone = SavedConnections::Forget(prefs, 1);
    ASSERT_EQ(gone.size(), 1u);
    EXPECT_EQ(gone[0].ip, "studio-pc.local");
    // An index past the end removes nothing and returns an empty list.
    EXPECT_TRUE(SavedConnections::Forget(prefs, 5).empty());
    EXPECT_EQ(SavedConnections::Load(prefs).size(), 1u);
}

TEST(SavedConnectionsTest, TheListIsBoundedAndHostileValuesAreSkipped) {
    MemoryPreferences prefs;
    for (int i = 0; i < 12; ++i)
        SavedConnections::Remember(prefs, "10.0.0." + std::to_string(i), "4455");
    auto list = SavedConnections::Load(prefs);
    ASSERT_EQ(list.size(), SavedConnections::kMaxCount);
    EXPECT_EQ(list[0].ip, "10.0.0.11");

    for (const char* stored : {"not json", "{}", "[1, \"x\", {\"name\": 5}]", "[{\"ip\": \"\"}]"}) {
        prefs.SetString(SavedConnections::kKey, stored);
        // Load can also build an entry from this key, as the first test shows, so it must be
        // absent for the list to come out empty.
        prefs.DeleteKey("server.ip");
        EXPECT_TRUE(SavedConnections::Load(prefs).empty()) << stored;
    }
    prefs.SetString(SavedConnections::kKey, "[{\"name\": \"" + std::string(1000, 'n') +
                                                "\", \"ip\": \"1.2.3.4\", \"port\": \"4455\"}]");
    EXPECT_EQ(SavedConnections::Load(prefs)[0].name.size(), SavedConnections::kMaxNameLength);
}

}  // namespace
}  // namespace tally
