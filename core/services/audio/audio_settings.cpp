/*
 * Reads the audio settings out of their JSON record and ties the type to the record name
 * "AudioSettings". Reading starts from the values already in the object, so a partial record
 * changes just the fields it names, and the pitch bounds are put in order at the end.
 */
#include "core/services/audio/audio_settings.h"

#include <nlohmann/json.hpp>
#include <utility>

#include "core/settings/settings_registry.h"
#include "engine/base/format.h"
#include "engine/base/log.h"

namespace Vant::Games::Core::Settings {

void from_json(const nlohmann::json& j, AudioSettings& s) {
    // The fallback covers a missing key only; a key that is present with the wrong type, null
    // included, makes value() throw.
    s.musicChannel = j.value("musicChannel", s.musicChannel);
    s.gameChannel = j.value("gameChannel", s.gameChannel);
    s.uiChannel = j.value("uiChannel", s.uiChannel);
    s.lowPitchRange = j.value("lowPitchRange", s.lowPitchRange);
    s.highPitchRange = j.value("highPitchRange", s.highPitchRange);
    // The check runs on merged values: a record with lowPitchRange 1.2 alone meets the default
    // 1.05 and ends as 1.05 to 1.2.
    if (s.lowPitchRange > s.highPitchRange) {
        // A random value between reversed bounds is undefined; the intended range is plain.
        engine::Log::Warning(engine::Format(
            "AudioSettings: lowPitchRange {0} is above highPitchRange {1}; the two are swapped",
            s.lowPitchRange, s.highPitchRange));
        std::swap(s.lowPitchRange, s.highPitchRange);
    }
}

VANT_SETTINGS_RECORD(AudioSettings, "AudioSettings");

}  // namespace Vant::Games::Core::Settings
