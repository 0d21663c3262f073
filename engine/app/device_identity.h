#pragma once
// A stable id for this device and user: a salted hash of the machine id, else a random id kept in the data
// folder. The program names its own salt, so two programs on one machine hand out different ids.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class DeviceIdentity {
  public:
    static constexpr const char* ID_FILE_NAME = "device_id";

    static std::string Compute(const std::string& salt,
                               const std::vector<std::filesystem::path>& machineIdFiles,
                               const std::filesystem::path& dataFolder);

    void SetSalt(std::string salt);
    const std::string& Salt() const { return _salt; }
    // Where the store and other per-player files live; defaults to the store's default folder.
    std::filesystem::path DataFolder() const;
    void SetDataFolder(std::optional<std::filesystem::path> folder) { _dataFolder = std::move(folder); }
    // Computed on first use, from the system's machine id files and the data folder.
    const std::string& Id();

  private:
    std::string _salt;
    std::optional<std::filesystem::path> _dataFolder;
    std::optional<std::string> _id;
};

}  // namespace engine
