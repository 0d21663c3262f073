#include "engine/base/read_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/test_env.h"

namespace engine {
namespace {

std::string Pattern(std::size_t size) {
    std::string s(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        s[i] = static_cast<char>((i * 131 + i / 251) & 0xff);  // every byte value, no period of a chunk
    }
    return s;
}

// Sizes around the reader's 64 KiB chunk and its one-byte-over first read, and an empty file.
TEST(ReadWholeFile, ReadsEveryByteOfFilesOfAnySize) {
    testsupport::TempDir dir("peekaboo-read");
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{65535}, std::size_t{65536},
                             std::size_t{65537}, std::size_t{3 * 65536 + 17}, std::size_t{6'500'000}}) {
        SCOPED_TRACE(size);
        const std::string bytes = Pattern(size);
        // Appended rather than "f" + std::to_string(size): g++ 12 at -O2 reports a false -Wrestrict on that.
        auto path = dir / (std::to_string(size) + ".bin");
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        std::string text, error;
        ASSERT_TRUE(ReadWholeFile(path, text, error)) << error;
        EXPECT_TRUE(text == bytes);
        std::vector<std::uint8_t> raw{1, 2, 3};  // replaced, not appended to
        ASSERT_TRUE(ReadWholeFile(path, raw, error)) << error;
        EXPECT_TRUE(std::string(raw.begin(), raw.end()) == bytes);
    }
}

TEST(ReadWholeFile, AFileThatCannotBeReadIsAnErrorNamingIt) {
    testsupport::TempDir dir("peekaboo-read");
    std::string text = "old", error;
    EXPECT_FALSE(ReadWholeFile(dir / "missing.wav", text, error));
    EXPECT_TRUE(text.empty());
    EXPECT_NE(error.find("missing.wav"), std::string::npos) << error;
    // A folder opens on some systems but cannot be read.
    error.clear();
    EXPECT_FALSE(ReadWholeFile(dir.Path(), text, error));
    EXPECT_NE(error.find(dir.Path().string()), std::string::npos) << error;
}

}  // namespace
}  // namespace engine
