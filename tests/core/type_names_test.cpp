// The dotted names the framework's logs and injection errors print come from the C++ names; a rename of a
// namespace or class shows here before it changes a log line.
#include "engine/base/type_name.h"

#include <gtest/gtest.h>

#include <string>
#include <typeindex>

#include "core/app.h"
#include "core/commands.h"
#include "core/injection/injection_exception.h"
#include "core/injection/injection_map.h"
#include "core/injection/injector.h"
#include "core/service.h"
#include "core/services/contracts/i_ads_service.h"
#include "core/services/contracts/shared_types.h"
#include "core/settings/core_settings.h"
#include "core/signals_broker.h"
#include "core/storage/player_data_service.h"
#include "core/storage/player_prefs_service.h"
#include "core/time_utils.h"

namespace {

using namespace Vant::Games::Core;

// The full name keeps every namespace level, so moving a class into or out of Services changes its
// printed name even when the class name stays the same.
TEST(FrameworkTypeNames, AreTheDottedNamesTheLogsUse) {
    struct Case {
        // type_info cannot be copied, so the rows hold type_index, which wraps it and can be
        // stored by value.
        std::type_index type;
        const char* name;
    };
    // typeid needs a complete class type, so a new row also needs the header that defines its
    // type; a forward declaration is not enough. The rows cover interfaces, plain classes and
    // types in nested namespaces, since each must follow the same rule.
    const Case cases[] = {
        {typeid(App), "Vant.Games.Core.App"},
        {typeid(Service), "Vant.Games.Core.Service"},
        {typeid(IService), "Vant.Games.Core.IService"},
        {typeid(SignalsBroker), "Vant.Games.Core.SignalsBroker"},
        {typeid(ISignalsBroker), "Vant.Games.Core.ISignalsBroker"},
        {typeid(SequenceCommand), "Vant.Games.Core.SequenceCommand"},
        {typeid(InjectionException), "Vant.Games.Core.InjectionException"},
        {typeid(InjectionMap), "Vant.Games.Core.InjectionMap"},
        {typeid(Injector), "Vant.Games.Core.Injector"},
        {typeid(TimeUtils), "Vant.Games.Core.TimeUtils"},
        {typeid(LanguageChanged), "Vant.Games.Core.LanguageChanged"},
        {typeid(Services::IAdsService), "Vant.Games.Core.Services.IAdsService"},
        {typeid(Services::LocaleData), "Vant.Games.Core.Services.LocaleData"},
        {typeid(Services::PlayerPrefsService), "Vant.Games.Core.Services.PlayerPrefsService"},
        {typeid(Services::IPlayerDataService), "Vant.Games.Core.Services.IPlayerDataService"},
        {typeid(Settings::CoreSettings), "Vant.Games.Core.Settings.CoreSettings"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(engine::TypeNames::Of(c.type), c.name);
    }
    // The short form drops all namespaces and leaves the text after the last dot.
    EXPECT_EQ(engine::TypeNames::ShortOf(typeid(Services::PlayerPrefsService)), "PlayerPrefsService");
}

}  // namespace
