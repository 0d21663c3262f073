// What the key/value store hands back for a stored row of any kind: rows as a hand-edited or damaged file
// may hold them (any type code, any SQLite value) and values the store wrote itself, read back as every
// kind. A read never crashes; it gives the stored value only for a row of its own kind that fits (an int
// in 32 bits, text for a string, a number for a float) and the caller's default otherwise; the store's
// own writes read back exactly.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>

#include <sqlite3.h>
#include <unistd.h>

#include "engine/storage/key_value_store.h"
#include "fuzz/fuzz_support.h"

namespace {

namespace fs = std::filesystem;

void Require(bool condition, const char* what) {
    fuzz::Require("store value kind", condition, what);
}

constexpr const char* kKey = "fuzz.key";
constexpr std::int32_t kIntDefaults[2] = {-7, 123456};
constexpr float kFloatDefaults[2] = {-0.5f, 8.25f};
constexpr const char* kStringDefaults[2] = {"", "default"};

fs::path g_folder;
engine::KeyValueStore* g_store = nullptr;
sqlite3* g_raw = nullptr;  // a second connection that writes rows the way an editor of the file could
sqlite3_stmt* g_rawInsert = nullptr;

// The same number: every NaN alike, and a zero of either sign alike, since SQLite compares -0.0 equal to 0.0
// (a set of -0.0 over a stored 0.0 changes nothing and reads back as 0.0).
bool SameFloat(float a, float b) {
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

// The value the store should hand back for the row, read as each kind; a flag says whether it is the
// stored one or the default.
void CheckReads(int type, int column, sqlite3_int64 i, double d, const std::string& text) {
    Require(g_store->HasKey(kKey), "a stored row is a key");
    const bool intFits = type == 1 && column == SQLITE_INTEGER &&
                         i >= std::numeric_limits<std::int32_t>::min() &&
                         i <= std::numeric_limits<std::int32_t>::max();
    const bool isFloat = type == 2 && (column == SQLITE_FLOAT || column == SQLITE_INTEGER);
    const bool isString = type == 3 && column == SQLITE_TEXT;
    for (int k = 0; k < 2; ++k) {
        const std::int32_t gotInt = g_store->GetInt(kKey, kIntDefaults[k]);
        Require(gotInt == (intFits ? static_cast<std::int32_t>(i) : kIntDefaults[k]),
                "an int read gives the stored int or the default");
        const float gotFloat = g_store->GetFloat(kKey, kFloatDefaults[k]);
        const float wantFloat =
            isFloat ? static_cast<float>(column == SQLITE_INTEGER ? static_cast<double>(i) : d)
                    : kFloatDefaults[k];
        Require(SameFloat(gotFloat, wantFloat), "a float read gives the stored number or the default");
        const std::string gotString = g_store->GetString(kKey, kStringDefaults[k]);
        Require(gotString == (isString ? text : std::string(kStringDefaults[k])),
                "a string read gives the stored text or the default");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SilenceLog();
    std::error_code ec;
    fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    g_folder = base / ("peekaboo-store-fuzz-" + std::to_string(::getpid()));
    fs::remove_all(g_folder, ec);
    g_store = new engine::KeyValueStore(g_folder);
    if (!g_store->IsWritable()) {
        std::fprintf(stderr, "store value kind: cannot open a store in %s\n", g_folder.c_str());
        std::abort();
    }
    if (sqlite3_open_v2(g_store->DatabasePath().c_str(), &g_raw, SQLITE_OPEN_READWRITE, nullptr) !=
            SQLITE_OK ||
        sqlite3_exec(g_raw, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(g_raw, "INSERT OR REPLACE INTO prefs(key, type, value) VALUES(?1, ?2, ?3)", -1,
                           &g_rawInsert, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "store value kind: cannot open the raw connection\n");
        std::abort();
    }
    std::atexit([] {
        sqlite3_finalize(g_rawInsert);
        sqlite3_close(g_raw);
        delete g_store;
        std::error_code e;
        fs::remove_all(g_folder, e);
    });
    return 0;
}

// Byte 0: the SQLite kind of the value; byte 1: the type code (signed); the rest: the value.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const int kind = data[0] % 5;
    const int type = static_cast<std::int8_t>(data[1]) % 6;  // mostly the three real codes, a few others
    const char* rest = reinterpret_cast<const char*>(data + 2);
    const std::size_t restSize = size - 2;
    sqlite3_int64 i = 0;
    double d = 0;
    std::memcpy(&i, rest, std::min(restSize, sizeof i));
    std::memcpy(&d, rest, std::min(restSize, sizeof d));
    const std::string text(rest, restSize);

    sqlite3_reset(g_rawInsert);
    sqlite3_bind_text(g_rawInsert, 1, kKey, -1, SQLITE_STATIC);
    sqlite3_bind_int(g_rawInsert, 2, type);
    int column = SQLITE_NULL;
    switch (kind) {
        case 0:
            sqlite3_bind_int64(g_rawInsert, 3, i);
            column = SQLITE_INTEGER;
            break;
        case 1:
            sqlite3_bind_double(g_rawInsert, 3, d);
            // SQLite stores NaN as NULL.
            column = std::isnan(d) ? SQLITE_NULL : SQLITE_FLOAT;
            break;
        case 2:
            sqlite3_bind_text(g_rawInsert, 3, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
            column = SQLITE_TEXT;
            break;
        case 3:
            sqlite3_bind_blob(g_rawInsert, 3, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
            column = SQLITE_BLOB;
            break;
        default:
            sqlite3_bind_null(g_rawInsert, 3);
            break;
    }
    Require(sqlite3_step(g_rawInsert) == SQLITE_DONE, "the raw row is written");
    sqlite3_reset(g_rawInsert);
    CheckReads(type, column, i, d, text);

    // The store's own write of the same bytes, as the kind byte 0 names, reads back exactly.
    bool ok = false;
    switch (data[0] % 3) {
        case 0:
            ok = g_store->SetInt(kKey, static_cast<std::int32_t>(i));
            CheckReads(1, SQLITE_INTEGER, static_cast<std::int32_t>(i), 0, {});
            break;
        case 1: {
            float f = 0;
            std::memcpy(&f, rest, std::min(restSize, sizeof f));
            ok = g_store->SetFloat(kKey, f);
            if (std::isnan(f)) {
                // NaN has no SQLite form: the set is refused and the row before it stays.
                Require(!ok, "a NaN set is refused");
                CheckReads(type, column, i, d, text);
                return 0;
            }
            Require(SameFloat(g_store->GetFloat(kKey, 1.0f), f), "a stored float reads back exactly");
            CheckReads(2, SQLITE_FLOAT, 0, static_cast<double>(f), {});
            break;
        }
        default:
            ok = g_store->SetString(kKey, text);
            CheckReads(3, SQLITE_TEXT, 0, 0, text);
            break;
    }
    Require(ok, "a set on a writable store commits");
    return 0;
}
