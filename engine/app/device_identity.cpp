/*
 * Produces the device id as 32 hex digits, trying the machine id files first, then the id stored
 * in the data folder, then a new random one. Compute does this without touching any member; Id
 * caches its answer, and a changed salt drops that cache. A data folder set after the first Id
 * call does not drop it, so the folder should be set before.
 */
#include "engine/app/device_identity.h"

#include <cctype>
#include <fstream>
#include <random>
#include <system_error>

#include "engine/app/sha256.h"
#include "engine/base/format.h"
#include "engine/base/log.h"
#include "engine/storage/key_value_store.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

bool IsHex(std::string_view text) {
    for (char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

std::string Trimmed(std::string text) {
    const char* space = " \t\r\n";
    std::size_t begin = text.find_first_not_of(space);
    if (begin == std::string::npos) {
        return {};
    }
    return text.substr(begin, text.find_last_not_of(space) - begin + 1);
}

// A file that is absent or unreadable gives an empty string, which IsValidId refuses, so callers
// need no separate check for existence.
std::string ReadFirstLine(const fs::path& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return Trimmed(line);
}

// A machine id is 32 hex digits; a freshly installed image may hold "uninitialized" or zeros.
bool IsValidId(const std::string& id) {
    return id.size() == 32 && IsHex(id) && id.find_first_not_of('0') != std::string::npos;
}

}  // namespace

// The salt enters only the machine id branch; a stored or random id is used as it is. The hash is
// cut to 32 digits so each source gives the same length.
std::string DeviceIdentity::Compute(const std::string& salt, const std::vector<fs::path>& machineIdFiles,
                                    const fs::path& dataFolder) {
    // Hashed so the id handed to analytics does not reveal the machine id itself.
    for (const auto& file : machineIdFiles) {
        std::string id = ReadFirstLine(file);
        if (IsValidId(id)) {
            return Sha256::Hex(salt + id).substr(0, 32);
        }
    }
    fs::path stored = dataFolder / ID_FILE_NAME;
    std::string id = ReadFirstLine(stored);
    if (IsValidId(id)) {
        return id;
    }
    std::random_device random;
    std::string fresh;
    static constexpr char DIGITS[] = "0123456789abcdef";
    // The empty string is invalid, so the loop runs at least once. It repeats only for all zeros,
    // which would be refused when read back on the next launch.
    while (!IsValidId(fresh)) {
        fresh.clear();
        for (int i = 0; i < 32; ++i) {
            fresh += DIGITS[random() % 16];
        }
    }
    // Written beside and renamed so a crash never leaves half an id behind.
    std::error_code ec;
    fs::create_directories(dataFolder, ec);
    fs::path temporary = stored.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << fresh << '\n';
        // Flushed before the check, since a full disk may show only when the buffer is written.
        // The enclosing scope closes the file before the rename.
        out.flush();
        if (!out) {
            ec = std::make_error_code(std::errc::io_error);
        }
    }
    if (!ec) {
        fs::rename(temporary, stored, ec);
    }
    // A failed write or rename costs only persistence: the fresh id is still returned and serves
    // this run.
    if (ec) {
        fs::remove(temporary, ec);
        Log::Warning(
            Format("Application: cannot keep the device id in '{0}'; it will change on the next launch",
                   stored.string()));
    }
    return fresh;
}

void DeviceIdentity::SetSalt(std::string salt) {
    // Setting the same salt again keeps the cached id and avoids reading the files once more.
    if (salt != _salt) {
        _salt = std::move(salt);
        _id.reset();
    }
}

fs::path DeviceIdentity::DataFolder() const {
    return _dataFolder ? *_dataFolder : KeyValueStore::DefaultDataFolder();
}

// The reference points into the cache, so it must not be held across a SetSalt call that changes
// the salt.
const std::string& DeviceIdentity::Id() {
    if (!_id) {
        _id = Compute(_salt, {"/etc/machine-id", "/var/lib/dbus/machine-id"}, DataFolder());
    }
    return *_id;
}

}  // namespace engine
