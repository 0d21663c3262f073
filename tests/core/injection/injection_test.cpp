/*
 * Builds an injection map from sample services and settings records, then lets an injector fill
 * consumer objects from it and checks the values, the order of requests and the error texts. A
 * service is stored under the interface that its alias names, a record under its own class. For
 * each registered member the injector asks a resolver for the member's type, going from the
 * object's class up through its bases. The sample types come first, because their printed names
 * are registered at global scope before the tests compare messages that contain them.
 */
#include <gtest/gtest.h>

#include <string>
#include <typeindex>
#include <vector>

#include "core/injection/inject.h"
#include "core/injection/injection_aliases_parser.h"
#include "core/injection/injection_exception.h"
#include "core/injection/injection_map.h"
#include "core/injection/injector.h"
#include "engine/base/type_name.h"

namespace Vant::Games::Core::InjectionTests {
namespace {

// Contracts and services, shaped like the host's: a service base, interfaces, multiple inheritance.
struct IUi {
    virtual ~IUi() = default;
    virtual std::string Name() const = 0;
};
struct IAudio {
    virtual ~IAudio() = default;
    virtual int Volume() const = 0;
};
struct ServiceBase {
    virtual ~ServiceBase() = default;
    int status = 0;  // puts IAudio at a non-zero offset in the services below
};

class AudioService : public ServiceBase, public IAudio {
  public:
    int Volume() const override { return 7; }

  private:
    VANT_INJECTION_ALIAS(IAudio);
    // Registers the class with its base but without members. The alias above is what decides the
    // key in the map.
    VANT_INJECT(AudioService, ServiceBase);
};
class LoudAudioService : public AudioService {  // no registration of its own: inherits the alias
  public:
    int Volume() const override { return 11; }
};
class QuietAudioService : public AudioService {
  public:
    int Volume() const override { return 1; }
    // Gives no alias, so the map builder has to reach IAudio through the base named here.
    VANT_INJECT(QuietAudioService, AudioService);
};
class UIServiceStub : public ServiceBase, public IUi {
  public:
    std::string Name() const override { return "ui"; }
    VANT_INJECTION_ALIAS(IUi);
    VANT_INJECT(UIServiceStub, ServiceBase);
};
class BrokenService : public ServiceBase {  // names an interface it does not implement
    VANT_INJECTION_ALIAS(IUi);
    VANT_INJECT(BrokenService, ServiceBase);
};

struct ISettings {
    virtual ~ISettings() = default;
};
struct AudioSettings : ISettings {
    int level = 3;
};
struct UISettingsStub : ISettings {};

// Consumers: a root without registration, then registered classes, one unregistered class in between.
struct Behaviour {
    virtual ~Behaviour() = default;
};
class BaseView : public Behaviour {
  public:
    IUi* Ui() const { return _ui; }
    IAudio* Audio() const { return _audio; }

  private:
    // A pointer to a data member registers a field, a pointer to a setter registers a property.
    // The injector treats the two kinds in separate passes, so _audio is filled by Inject but not
    // by InjectFields.
    VANT_INJECT(BaseView, Behaviour, &BaseView::_ui, &BaseView::SetAudio);
    void SetAudio(IAudio* audio) { _audio = audio; }
    IUi* _ui = nullptr;
    IAudio* _audio = nullptr;
};
class PanelView : public BaseView {
  public:
    IAudio* PanelAudio() const { return _panelAudio; }

  protected:
    IAudio* _panelAudio = nullptr;
    // Has the same type as the audio property of BaseView, so a full injection asks for IAudio
    // twice, once for each member.
    VANT_INJECT(PanelView, BaseView, &PanelView::_panelAudio);
};
class MiddleView : public PanelView {};  // no members of its own, no registration
class GameView : public MiddleView {
  public:
    const AudioSettings* Settings() const { return _settings; }
    const UISettingsStub* UIRecord() const { return _uiSettings; }

  private:
    // MiddleView has no registration, and the walk still has to pass through it to reach the
    // members of PanelView and BaseView.
    VANT_INJECT(GameView, MiddleView, &GameView::_settings, &GameView::SetUISettings);
    // Since C++17 noexcept is part of the function's type, so this setter also checks that the
    // registration accepts that form.
    void SetUISettings(const UISettingsStub* s) noexcept { _uiSettings = s; }
    const AudioSettings* _settings = nullptr;
    const UISettingsStub* _uiSettings = nullptr;
};
class FinishView : public BaseView {};  // unregistered subclass of a registered class
class Unmarked : public Behaviour {};

class Trio {
  public:
    IUi* first = nullptr;
    IAudio* second = nullptr;
    const AudioSettings* third = nullptr;
    // void ends the chain of bases. The order of the members is the order of injection, which the
    // test with the unresolvable second member relies on.
    VANT_INJECT(Trio, void, &Trio::first, &Trio::second, &Trio::third);
};
// Asks for the class instead of the interface. The fixture's map holds the audio service under
// IAudio alone, so this request can't be resolved.
struct WantsConcrete {
    AudioService* audio = nullptr;
    VANT_INJECT(WantsConcrete, void, &WantsConcrete::audio);
};

}  // namespace
}  // namespace Vant::Games::Core::InjectionTests

// #T turns the argument into text, so TEST_TYPE(IUi) registers "Tests.IUi". The expected messages
// below depend on these names.
#define TEST_TYPE(T) ENGINE_TYPE_NAME(Vant::Games::Core::InjectionTests::T, "Tests." #T)
TEST_TYPE(IUi);
TEST_TYPE(IAudio);
TEST_TYPE(AudioService);
TEST_TYPE(LoudAudioService);
TEST_TYPE(QuietAudioService);
TEST_TYPE(UIServiceStub);
TEST_TYPE(BrokenService);
TEST_TYPE(AudioSettings);
TEST_TYPE(UISettingsStub);
TEST_TYPE(GameView);
TEST_TYPE(Trio);
TEST_TYPE(WantsConcrete);

namespace Vant::Games::Core::InjectionTests {
namespace {

using engine::TypeName;

std::string MessageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    // Differs from the expected messages, so an action that doesn't throw fails the comparison
    // with a readable text.
    return "(no error)";
}

class InjectionTest : public ::testing::Test {
  protected:
    InjectionTest() {
        // The final true lets objects without an alias go in under their own class, which the two
        // records need.
        map = InjectionAliasesParser::GenerateInjectionMap({&audio, &ui, &audioSettings, &uiSettings}, true);
    }
    // A resolver that also records what was asked, in order.
    MappingResolverDelegate RecordingResolver() {
        // Notes the type before looking it up, so failed requests are listed too. The lambda holds
        // this, so the resolver must not outlive the fixture.
        return MappingResolverDelegate([this](std::type_index type) {
            asked.push_back(engine::TypeNames::Of(type));
            return GetInjectionBinding(map, type);
        });
    }

    // These objects stand before the map, which keeps pointers to them, and are therefore
    // destroyed after it.
    AudioService audio;
    UIServiceStub ui;
    AudioSettings audioSettings;
    UISettingsStub uiSettings;
    InjectionMap map;
    std::vector<std::string> asked;
};

TEST_F(InjectionTest, ServicesGoUnderTheirAliasAndRecordsUnderTheirClass) {
    EXPECT_EQ(map.Size(), 4u);
    // Stored as the alias type: usable through the interface despite the multiple inheritance.
    ASSERT_NE(map.Get<IAudio>(), nullptr);
    EXPECT_EQ(map.Get<IAudio>(), static_cast<IAudio*>(&audio));
    EXPECT_EQ(map.Get<IAudio>()->Volume(), 7);
    EXPECT_EQ(map.Get<IUi>()->Name(), "ui");
    EXPECT_EQ(map.Get<AudioSettings>(), &audioSettings);
    EXPECT_EQ(map.Get<UISettingsStub>(), &uiSettings);
    // Not under their own classes as well.
    EXPECT_EQ(map.Get<AudioService>(), nullptr);
    EXPECT_EQ(GetInjectionBinding(map, typeid(UIServiceStub)), nullptr);
}

TEST_F(InjectionTest, AliasIsInheritedBySubclasses) {
    LoudAudioService loud;    // not registered itself
    QuietAudioService quiet;  // registered without an alias of its own
    auto loudMap = InjectionAliasesParser::GenerateInjectionMap({&loud}, false);
    ASSERT_NE(loudMap.Get<IAudio>(), nullptr);
    EXPECT_EQ(loudMap.Get<IAudio>()->Volume(), 11);
    // Passed as its base, which has no alias, so the builder has to go by the object's real class.
    auto quietMap = InjectionAliasesParser::GenerateInjectionMap({static_cast<ServiceBase*>(&quiet)}, false);
    ASSERT_NE(quietMap.Get<IAudio>(), nullptr);
    EXPECT_EQ(quietMap.Get<IAudio>()->Volume(), 1);
}

TEST_F(InjectionTest, MapBuildingErrorsNameTheTypesAndStopTheWalk) {
    LoudAudioService loud;
    BrokenService broken;
    AudioSettings secondRecord;
    struct Case {
        const char* what;
        std::vector<InjectionObject> objects;
        std::string message;
    };
    // In the first case both services claim IAudio, the second through its inherited alias, and
    // the message names the one already stored before the newcomer. Each list ends with ui, which
    // would add IUi if the walk went on after the error.
    const std::vector<Case> cases = {
        {"duplicate alias",
         {&audio, &loud, &ui},
         "Alias type 'Tests.IAudio' is duplicated in classes 'Tests.AudioService' and "
         "'Tests.LoudAudioService'"},
        {"wrong alias",
         {&broken, &ui},
         "Alias type 'Tests.IUi' is not assignable from 'Tests.BrokenService'"},
        {"two records of one class",
         {&audioSettings, &secondRecord, &ui},
         "Type 'Tests.AudioSettings' is already in the injection map"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        InjectionMap partial;
        EXPECT_EQ(MessageOf([&] { InjectionAliasesParser::AppendInjectionMap(c.objects, partial, true); }),
                  c.message);
        EXPECT_FALSE(partial.Contains(typeid(IUi))) << "objects after the failing one stay out";
    }
}

TEST_F(InjectionTest, WithoutDefaultObjectsWithoutAliasAreSkipped) {
    // The record has no alias and the flag is false, so one of the two objects goes in. With true,
    // as in the fixture, it would be stored under its own class.
    auto aliased = InjectionAliasesParser::GenerateInjectionMap({&audio, &audioSettings}, false);
    EXPECT_EQ(aliased.Size(), 1u);
    EXPECT_TRUE(aliased.Contains(typeid(IAudio)));
}

TEST_F(InjectionTest, HostMapTakesServicesThenRecordsSkippingNone) {
    InjectionMap hostMap;
    // A null pointer that still has a type, like the empty slot of a record that wasn't found. It
    // must add no entry, so five inputs give four.
    UISettingsStub* missing = nullptr;
    GenerateInjectionsMap({&audio, &ui}, {&audioSettings, missing, &uiSettings}, hostMap);
    EXPECT_EQ(hostMap.Size(), 4u);
    EXPECT_EQ(hostMap.Get<UISettingsStub>(), &uiSettings);
}

TEST_F(InjectionTest, FieldsOwnFirstThenEachBaseNearestFirst) {
    Injector injector(RecordingResolver());
    GameView view;
    injector.InjectFields(&view, true);
    // GameView asks for its settings, MiddleView adds nothing, PanelView asks for its audio and
    // BaseView for its UI. The two setters are missing from the list because this pass covers
    // fields alone.
    EXPECT_EQ(asked, (std::vector<std::string>{"Tests.AudioSettings", "Tests.IAudio", "Tests.IUi"}));
    EXPECT_EQ(view.Settings(), &audioSettings);
    EXPECT_EQ(view.PanelAudio()->Volume(), 7);
    EXPECT_EQ(view.Ui()->Name(), "ui");
    EXPECT_EQ(view.Audio(), nullptr) << "a property is not a field";
    EXPECT_EQ(view.UIRecord(), nullptr);
}

TEST_F(InjectionTest, InjectDoesPropertiesThenFields) {
    Injector injector(RecordingResolver());
    GameView view;
    injector.Inject(&view, true);
    // Two walks over the same chain. The property pass yields UISettingsStub from GameView and
    // IAudio from BaseView; the field pass then yields the three requests of the test above.
    EXPECT_EQ(asked, (std::vector<std::string>{"Tests.UISettingsStub", "Tests.IAudio", "Tests.AudioSettings",
                                               "Tests.IAudio", "Tests.IUi"}));
    EXPECT_EQ(view.UIRecord(), &uiSettings);
    EXPECT_EQ(view.Audio()->Volume(), 7);
}

TEST_F(InjectionTest, ObjectInjectedThroughABasePointerGetsAllItsMembers) {
    Injector injector(map.Resolver());
    struct Case {
        const char* what;
        Behaviour* object;
    };
    GameView game;
    FinishView finish;  // unregistered: its nearest registered class decides
    for (const auto& c : {Case{"registered", &game}, Case{"unregistered subclass", &finish}}) {
        SCOPED_TRACE(c.what);
        // The static type is just Behaviour, so the members have to be found from the object's
        // real class.
        injector.Inject(c.object, true);
        auto* view = dynamic_cast<BaseView*>(c.object);
        ASSERT_NE(view->Ui(), nullptr);
        EXPECT_EQ(view->Ui()->Name(), "ui");
        EXPECT_EQ(view->Audio()->Volume(), 7);
    }
    EXPECT_EQ(game.Settings(), &audioSettings);
}

TEST_F(InjectionTest, SecondOfThreeUnresolvable) {
    InjectionMap noAudio = InjectionAliasesParser::GenerateInjectionMap({&ui, &audioSettings}, true);
    Injector injector(noAudio.Resolver());
    Trio trio;
    try {
        injector.InjectFields(&trio, true);
        FAIL() << "expected an injection error";
    } catch (const InjectionException& e) {
        EXPECT_STREQ(e.what(), "Injection Error: Can't inject 'Tests.IAudio' into 'Tests.Trio'");
        EXPECT_EQ(e.InnerMessage(), "Could not resolve value for type: Tests.IAudio");
        try {
            // An exception_ptr can't be inspected directly, so it is thrown again to read it. The
            // resolver's error is the innermost one and carries no further cause.
            std::rethrow_exception(e.InnerException());
        } catch (const InjectionException& inner) {
            EXPECT_FALSE(inner.InnerException());
        }
    }
    // Nothing is rolled back: a member set before the failure keeps its value, so whoever catches
    // the error holds a partly filled object.
    EXPECT_EQ(trio.first, static_cast<IUi*>(&ui));
    EXPECT_EQ(trio.second, nullptr);
    EXPECT_EQ(trio.third, nullptr) << "members after the failing one are left alone";

    Trio lenient;
    // With false, a member that can't be resolved is passed over and keeps its null, and the walk
    // goes on to the third.
    EXPECT_NO_THROW(injector.InjectFields(&lenient, false));
    EXPECT_NE(lenient.first, nullptr);
    EXPECT_EQ(lenient.second, nullptr);
    EXPECT_EQ(lenient.third, &audioSettings);
}

TEST_F(InjectionTest, ConcreteServiceClassCannotBeResolved) {
    Injector injector(map.Resolver());
    WantsConcrete consumer;
    EXPECT_EQ(MessageOf([&] { injector.Inject(&consumer, true); }),
              "Injection Error: Can't inject 'Tests.AudioService' into 'Tests.WantsConcrete'");
}

TEST_F(InjectionTest, EmptyMapFailsTheFirstMember) {
    InjectionMap empty;
    Injector injector(empty.Resolver());
    GameView view;
    EXPECT_THROW(injector.InjectFields(&view, true), InjectionException);
    // The delegate has no target. Using it has to end in the same kind of error as an empty map,
    // not in a call through nothing.
    Injector noResolver{MappingResolverDelegate()};
    EXPECT_THROW(noResolver.InjectFields(&view, true), InjectionException);
    // A null object is a mistake by the caller, not a failed lookup, hence the different exception
    // type. The cast gives the null pointer its class.
    EXPECT_THROW(injector.InjectFields(static_cast<GameView*>(nullptr), true), std::invalid_argument);
}

TEST_F(InjectionTest, MemberSearchRunsOncePerClassAndKind) {
    Injector injector(map.Resolver());
    Unmarked a, b;
    injector.Inject(&a, true);
    EXPECT_EQ(injector.SearchCount(), 2u);  // fields and properties, both cached as none
    injector.Inject(&b, true);
    EXPECT_EQ(injector.SearchCount(), 2u);

    GameView v1, v2;
    injector.Inject(&v1, true);
    injector.Inject(static_cast<Behaviour*>(&v2), true);
    // The first GameView adds one search for each kind, 2 + 2 = 4. The second adds none although
    // it comes in as Behaviour, so the cache goes by the object's real class.
    EXPECT_EQ(injector.SearchCount(), 4u);
    EXPECT_EQ(v2.Settings(), &audioSettings);
}

TEST_F(InjectionTest, InjectingTwiceStoresTheSameValuesAgain) {
    Injector injector(map.Resolver());
    Trio trio;
    injector.InjectFields(&trio, true);
    const Trio first = trio;
    // Cleared first, so that equal pointers afterwards prove a second store and not values left
    // from the first.
    trio = Trio{};
    injector.InjectFields(&trio, true);
    EXPECT_EQ(trio.first, first.first);
    EXPECT_EQ(trio.second, first.second);
    EXPECT_EQ(trio.third, first.third);
}

}  // namespace
}  // namespace Vant::Games::Core::InjectionTests
