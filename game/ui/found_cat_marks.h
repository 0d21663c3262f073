#pragma once
// Puts a check badge on every found cat of the picture being played, so a found cat differs from a
// hidden one by more than its colour. Follows the "found_marks" option (FoundMarksOption) at once when
// the settings switch changes it; badges belong to their cats and go with the picture.

#include <set>

#include "core/di_behaviour.h"
#include "core/storage/i_player_prefs_service.h"
#include "engine/scene/weak.h"
#include "game/i_game_play_data_service.h"
#include "game/level_image.h"
#include "game/ui/found_marks_option.h"

class FoundCatMarks : public Vant::Games::Core::DIBehaviour {
    VANT_INJECT(FoundCatMarks, Vant::Games::Core::DIBehaviour, &FoundCatMarks::_gamePlayDataService,
                &FoundCatMarks::_playerPrefsService);

  public:
    static constexpr const char* MARK_NAME = "FoundMark";
    static constexpr float MARK_SHARE = 0.6f;  // of the smaller side of the cat's picture
    static constexpr float MARK_MAX = 0.9f;    // world units

    bool Enabled() const { return _enabled; }
    int MarkCount() const { return static_cast<int>(_marked.size()); }

  protected:
    void OnAppInitialized() override;
    void LateTick() override;

  private:
    void OnFoundMarksChanged(const FoundMarksChanged& signal);
    void Mark(LevelItem& item);

    IGamePlayDataService* _gamePlayDataService = nullptr;
    Vant::Games::Core::Services::IPlayerPrefsService* _playerPrefsService = nullptr;
    engine::Weak<LevelImage> _image;
    std::set<int> _marked;  // ids of the current picture's marked items
    bool _enabled = true;
};
