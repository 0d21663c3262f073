/*
 * Checks the reader and writer of the locale table as conversions between JSON text and a map,
 * with a messy array and a round trip.
 */
#include "core/services/locale/locale_table.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using Vant::Games::Core::Services::ReadLocaleTable;
using Vant::Games::Core::Services::WriteLocaleTable;

TEST(LocaleTable, ReadsEntriesLeavesOutTheMisshapenAndPassesOverTheUnnamed) {
    std::string error;
    auto table = ReadLocaleTable(R"([
        {"id":"a","text":"A"}, {"id":"b"}, {"text":"no id"}, {"id":"","text":"empty id"},
        42, {"id":7,"text":"x"}, {"id":"c","text":[1]}, {"id":"a","text":"later A"}
    ])",
                                 error);
    ASSERT_TRUE(table) << error;
    // "b" has no text and gets a single space; the second "a" replaces the first.
    EXPECT_EQ(table->texts, (std::map<std::string, std::string>{{"a", "later A"}, {"b", " "}}));
    // Counts 42, the numeric id and the array as text; entries with a missing or empty id are
    // skipped uncounted.
    EXPECT_EQ(table->leftOut, 3u);
}

TEST(LocaleTable, TheWrittenFormReadsBackTheSame) {
    const std::map<std::string, std::string> texts{
        {"quote\"d", "line\nbreak"}, {"ids_x", "Привет {0}"}, {"z", ""}};
    std::string error;
    auto again = ReadLocaleTable(WriteLocaleTable(texts), error);
    ASSERT_TRUE(again) << error;
    // An empty text stays empty, unlike a missing one.
    EXPECT_EQ(again->texts, texts);
    EXPECT_EQ(again->leftOut, 0u);
    EXPECT_EQ(WriteLocaleTable({}), "[\n]\n");
}

}  // namespace
