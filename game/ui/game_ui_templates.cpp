#include "game/ui/game_ui_templates.h"

#include <optional>
#include <string>

#include "core/services/locale/localized_item.h"
#include "core/ui/view_type.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/templates.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/opacity_group.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_rect.h"
#include "game/game_look.h"
#include "game/loading_logo.h"
#include "game/ui/chip_image.h"
#include "game/ui/finish_dialog.h"
#include "game/ui/game_screen.h"
#include "game/ui/privacy_dialog.h"
#include "game/views_container.h"

using engine::Color;
using engine::SceneObject;
using engine::Vector2;
using namespace GameLook;

namespace {

// Sorting orders of the canvases of the start-up (the views container is 1, or 10 while consent is asked).
constexpr int kSplashOrder = 4;
// The logo covers the splash when both exist. Both orders lie between 1 and 10, so the views
// container is below them normally and above them while consent is asked.
constexpr int kLogoOrder = 5;

// A HUD chip of `size` (corners of `radius`; round when < 0) on `o`: a soft shadow, a rim that reads over
// white art and over dark art alike, and a face of `face` (the theme's chip colour when none), baked into
// one picture (GameLook::Chip) that follows the dark theme.
ChipImage& ChipFace(SceneObject& o, Vector2 size, float radius, std::optional<Color> face = std::nullopt) {
    auto& chip = o.AddComponent<ChipImage>();
    chip.SetChips({size, radius, face.value_or(Light().chip), Light().chipRim},
                  {size, radius, face.value_or(Dark().chip), Dark().chipRim});
    o.AddComponent<ChipThemeController>().chip = &chip;
    return chip;
}

engine::Text& Localized(SceneObject& o, const char* key, float size, bool bold, Color colour) {
    auto& text = Themed(Label(o, size, bold, colour));
    text.SetWrap(true);
    o.AddComponent<Vant::Games::Core::Services::LocalizedItem>().StringId = key;
    return text;
}

// A drawing of a cat's head: the game's emblem on the loading screen.
void CatEmblem(SceneObject& parent, Vector2 pos, float size, Color colour) {
    auto& cat = parent.CreateChild("Cat");
    Placed(cat, {0.5f, 0.5f}, pos, {size, size});
    auto& head = cat.CreateChild("Head");
    Placed(head, {0.5f, 0.5f}, {0, -size * 0.08f}, {size * 0.82f, size * 0.72f});
    Picture(head, RoundedRectTexture({size * 0.82f, size * 0.72f}, size * 0.34f), colour)
        .SetRaycastTarget(false);
    for (float side : {-1.0f, 1.0f}) {
        auto& ear = cat.CreateChild(side < 0 ? "LeftEar" : "RightEar");
        Placed(ear, {0.5f, 0.5f}, {side * size * 0.25f, size * 0.27f}, {size * 0.32f, size * 0.36f});
        ear.GetTransform().SetLocalRotation(-side * 14);
        Picture(ear, TriangleTexture(), colour).SetRaycastTarget(false);
        auto& eye = cat.CreateChild(side < 0 ? "LeftEye" : "RightEye");
        Placed(eye, {0.5f, 0.5f}, {side * size * 0.16f, -size * 0.04f}, {size * 0.1f, size * 0.13f});
        Picture(eye, CircleTexture(), Light().paper).SetRaycastTarget(false);
    }
}

// A round button with a glyph, on a chip over the picture.
engine::Button& ChipButton(SceneObject& parent, const char* name, Vector2 anchor, Vector2 pivot, Vector2 pos,
                           const char* glyph) {
    // A holder places it; the chip (the button) fills it.
    auto& holder = parent.CreateChild(std::string(name) + "Holder");
    Placed(holder, anchor, pos, {RoundButton, RoundButton}, pivot);
    auto& o = holder.CreateChild(name);
    Stretched(o);
    ChipFace(o, {RoundButton, RoundButton}, -1);
    auto& button = o.AddComponent<engine::Button>();
    button.SetPressedTint(Color{0.85f, 0.85f, 0.85f, 1});
    auto& g = o.CreateChild("Glyph");
    Stretched(g);
    Themed(Label(g, 76, true, Light().playInk)).SetText(glyph);
    return button;
}

// A labelled on/off switch in a column of the settings card.
engine::Toggle& Switch(SceneObject& card, const char* name, const char* key, float x) {
    auto& column = card.CreateChild(name);
    Placed(column, {0.5f, 0.5f}, {x, 0}, {290, 210});
    auto& label = column.CreateChild("Label");
    Placed(label, {0.5f, 1}, {0, -45}, {290, 70});
    Localized(label, key, BodySize, true, Light().playInk);

    auto& track = column.CreateChild("Track");
    Placed(track, {0.5f, 0}, {0, 70}, {170, 96});
    auto& trackImage = Picture(track, RoundedRectTexture({170, 96}, 48), SwitchOff);
    auto& toggle = track.AddComponent<engine::Toggle>();
    toggle.SetPressedTint(Color{0.9f, 0.9f, 0.9f, 1});
    auto& knob = track.CreateChild("Knob");
    auto& knobRect = Placed(knob, {0.5f, 0.5f}, {-37, 0}, {80, 80});
    Picture(knob, CircleTexture(), Color::White()).SetRaycastTarget(false);
    auto& look = track.AddComponent<SwitchLook>();
    look.toggle = &toggle;
    look.track = &trackImage;
    look.knob = &knobRect;
    // The column's name is the one a script taps.
    track.SetName(name);
    column.SetName(std::string(name) + "Column");
    return toggle;
}

void BuildViewsContainer(SceneObject& root) {
    auto& canvas = root.AddComponent<engine::Canvas>();
    canvas.SetSortingOrder(1);
    root.AddComponent<engine::UIRect>();
    auto& group = root.AddComponent<engine::OpacityGroup>();
    group.SetOpacity(0);  // the loader shows it
    auto& views = root.AddComponent<ViewsContainer>();
    views.canvas = &canvas;
    views.containerGroup = &group;
    auto layer = [&root](const char* name) {
        auto& o = root.CreateChild(name);
        Stretched(o);
        return &o;
    };
    // The order of these calls is the stacking order: screens lowest, then widgets, dialogs,
    // loaders, and lockers over everything.
    views.screensLayer = layer("ScreensLayer");
    views.widgetsLayer = layer("WidgetsLayer");
    views.dialogsLayer = layer("DialogsLayer");
    views.loadersLayer = layer("LoadersLayer");
    views.lockersLayer = layer("LockersLayer");
}

void BuildLoadingLogo(SceneObject& root) {
    root.AddComponent<engine::Canvas>().SetSortingOrder(kLogoOrder);
    root.AddComponent<engine::UIRect>();
    auto& group = root.AddComponent<engine::OpacityGroup>();
    auto& logo = root.AddComponent<LoadingLogo>();
    logo.logoGroup = &group;

    auto& backdrop = root.CreateChild("Backdrop");
    Stretched(backdrop);
    Picture(backdrop, SolidTexture(), Light().paper);

    auto& content = root.CreateChild("Content");
    Stretched(content);
    logo.contentGroup = &content.AddComponent<engine::OpacityGroup>();
    CatEmblem(content, {0, 260}, 360, Light().playInk);
    auto& title = content.CreateChild("Title");
    Placed(title, {0.5f, 0.5f}, {0, -40}, {960, 130});
    Localized(title, "ids_loading_logo_title", DisplaySize, true, Light().playInk);

    auto& bar = content.CreateChild("ProgressBar");
    Placed(bar, {0.5f, 0.5f}, {0, -240}, {720, 44});
    Picture(bar, RoundedRectTexture({720, 44}, 22), Color{0.88f, 0.85f, 0.90f, 1});
    auto& fill = bar.CreateChild("Fill");
    Stretched(fill);
    auto& fillImage = Picture(fill, RoundedRectTexture({720, 44}, 22), Brand);
    fillImage.SetFillMethod(engine::FillMethod::Horizontal);
    fillImage.SetFillAmount(0);
    logo.loadingProgressBar = &fillImage;

    auto& percent = content.CreateChild("Percentage");
    Placed(percent, {0.5f, 0.5f}, {0, -320}, {400, 80});
    auto& percentText = Label(percent, BodySize, true, Light().playSoftInk);
    percentText.SetText("0%");
    logo.loadingPercentage = &percentText;
}

void BuildSplash(SceneObject& root) {
    root.AddComponent<engine::Canvas>().SetSortingOrder(kSplashOrder);
    root.AddComponent<engine::UIRect>();
    auto& backdrop = root.CreateChild("Backdrop");
    Stretched(backdrop);
    Picture(backdrop, SolidTexture(), Brand);
    CatEmblem(root, {0, 120}, 520, Light().paper);
    auto& studio = root.CreateChild("Studio");
    Placed(studio, {0.5f, 0}, {0, 220}, {900, 90});
    Label(studio, TitleSize, true, Light().paper).SetText("Vant Games");
}

void BuildGameScreen(SceneObject& root) {
    Stretched(root);
    auto& group = root.AddComponent<engine::OpacityGroup>();
    auto& screen = root.AddComponent<GameScreen>();
    screen.viewType = Vant::Games::Core::ViewType::Screen;
    screen.viewGroup = &group;

    auto& content = root.CreateChild("Content");
    Stretched(content);
    screen.content = &content;

    // Top row: back and the level with its counter (settings comes last, above the panel).
    ChipButton(content, "BackButton", {0, 1}, {0, 1}, {32, -32}, "\xE2\x86\x90")  // leftwards arrow
        .AddListener(engine::Delegate<void()>::Bind<&GameScreen::OnBackButtonClick>(&screen));

    auto& top = content.CreateChild("LevelChip");
    Placed(top, {0.5f, 1}, {0, -32}, {440, 150}, {0.5f, 1});
    ChipFace(top, {440, 150}, 56);
    auto& level = top.CreateChild("LevelNumber");
    Placed(level, {0.5f, 1}, {0, -36}, {400, 56});
    screen.levelNumberText = &Themed(Label(level, CaptionSize, true, Light().playSoftInk));
    auto& counter = top.CreateChild("LevelProgress");
    Placed(counter, {0.5f, 0}, {0, 44}, {400, 80});
    auto& counterText = Themed(Label(counter, TitleSize, true, Light().playInk));
    counterText.SetRichTextEnabled(true);
    screen.levelProgressText = &counterText;

    // The hint button, bottom right above the banner.
    auto& help = content.CreateChild("HelpButton");
    auto& helpRect = Placed(help, {1, 0}, {GameScreen::HELP_SHOWN_X, 360}, {210, 210});
    screen.helpButton = &helpRect;
    // The chip is the button's target and its pressed tint's.
    ChipFace(help, {210, 210}, -1, Reward);
    auto& helpButton = help.AddComponent<engine::Button>();
    helpButton.SetPressedTint(Color{0.85f, 0.85f, 0.85f, 1});
    helpButton.AddListener(engine::Delegate<void()>::Bind<&GameScreen::OnHelpButtonClick>(&screen));
    auto& helpLabel = help.CreateChild("Label");
    Placed(helpLabel, {0.5f, 0.5f}, {0, -6}, {200, 80});
    Localized(helpLabel, "ids_game_hint", LabelSize, true, OnColour);

    auto& countBadge = help.CreateChild("HelpCount");
    Placed(countBadge, {0.5f, 0.5f}, {74, 74}, {96, 96});
    Picture(countBadge, CircleTexture(), Light().playInk).SetRaycastTarget(false);
    auto& countText = countBadge.CreateChild("Count");
    Stretched(countText);
    screen.helpCountText = &Label(countText, BodySize, true, OnColour);
    screen.helpCountIcon = &countBadge;

    auto& videoBadge = help.CreateChild("HelpVideo");
    Placed(videoBadge, {0.5f, 0.5f}, {74, 74}, {96, 96});
    Picture(videoBadge, CircleTexture(), Light().playInk).SetRaycastTarget(false);
    auto& play = videoBadge.CreateChild("Play");
    Placed(play, {0.5f, 0.5f}, {4, 0}, {56, 56});
    Picture(play, PlayTexture(), OnColour).SetRaycastTarget(false);
    videoBadge.SetActive(false);
    screen.helpVideoIcon = &videoBadge;

    // Taps outside the open settings panel close it instead of reaching the picture.
    auto& shroud = content.CreateChild("SettingsShroud");
    Stretched(shroud);
    Picture(shroud, SolidTexture(), Color{0, 0, 0, 0.25f});
    shroud.AddComponent<engine::Button>().AddListener(
        engine::Delegate<void()>::Bind<&GameScreen::OnSettingsButtonClick>(&screen));
    shroud.SetActive(false);
    screen.blockingShroud = &shroud;

    // The settings panel drops over the top of the screen, as wide as the screen (a tall phone's UI is
    // narrower than 1080 units); the settings button stays above it.
    auto& panel = content.CreateChild("SettingsPanel");
    auto& panelRect = Placed(panel, {0.5f, 1}, {0, GameScreen::PANEL_CLOSED_Y}, {0, 400}, {0.5f, 1});
    panelRect.SetAnchors({0, 1}, {1, 1});
    panel.AddComponent<engine::OpacityGroup>();  // taps pass through it while it slides away
    screen.settingsPanel = &panelRect;
    auto& shadow = panel.CreateChild("Shadow");
    Placed(shadow, {0.5f, 1}, {0, 40}, {0, 426}, {0.5f, 1}).SetAnchors({0, 1}, {1, 1});
    Picture(shadow, RoundedRectTexture({1080, 426}, 72), Shadow).SetRaycastTarget(false);
    auto& card = panel.CreateChild("Card");
    Placed(card, {0.5f, 1}, {0, 40}, {0, 420}, {0.5f, 1}).SetAnchors({0, 1}, {1, 1});
    Themed(Picture(card, RoundedRectTexture({1080, 420}, 72), Light().paper));
    auto& heading = card.CreateChild("Title");
    Placed(heading, {0, 1}, {60, -118}, {600, 90}, {0, 0.5f});
    Localized(heading, "ids_settings_title", TitleSize, true, Light().playInk)
        .SetAlignment(engine::HorizontalAlign::Left, engine::VerticalAlign::Middle);
    auto& row = card.CreateChild("Switches");
    Placed(row, {0.5f, 0}, {0, 90}, {0, 210}).SetAnchors({0, 0}, {1, 0});
    auto& sound = Switch(row, "SoundToggle", "ids_sound", -310);
    auto& music = Switch(row, "MusicToggle", "ids_music", 0);
    auto& vibration = Switch(row, "VibrationToggle", "ids_vibration", 310);
    sound.OnValueChanged().Subscribe(
        engine::Delegate<void(bool)>::Bind<&GameScreen::OnSoundToggleChanged>(&screen));
    music.OnValueChanged().Subscribe(
        engine::Delegate<void(bool)>::Bind<&GameScreen::OnMusicToggleChanged>(&screen));
    vibration.OnValueChanged().Subscribe(
        engine::Delegate<void(bool)>::Bind<&GameScreen::OnVibrationToggleChanged>(&screen));
    screen.soundToggle = &sound;
    screen.musicToggle = &music;
    screen.vibrationToggle = &vibration;

    // Above the open panel, so the same button closes it.
    ChipButton(content, "SettingsButton", {1, 1}, {1, 1}, {-32, -32}, "\xE2\x9A\x99")  // gear
        .AddListener(engine::Delegate<void()>::Bind<&GameScreen::OnSettingsButtonClick>(&screen));
}

// A centred dialog panel with a shadow; returns the panel. It follows the dark theme with the text on it
// (Localized themes the text), so the text stays readable in either.
SceneObject& DialogPanel(SceneObject& root, Vector2 size) {
    PanelShadow(root, {0.5f, 0.5f}, {0, 0}, size);
    auto& panel = root.CreateChild("Panel");
    Placed(panel, {0.5f, 0.5f}, {0, 0}, size);
    // Themed like the texts on it: a light panel under dark mode's light texts would hide them.
    Themed(Picture(panel, RoundedRectTexture(size, 64), Light().paper));
    return panel;
}

// Common base of the dialogs. View must offer the type, group, duration and curve fields set
// below. The caller adds its panel afterwards and connects the buttons to the returned view.
template <typename View>
View& DialogRoot(SceneObject& root) {
    Stretched(root);
    auto& group = root.AddComponent<engine::OpacityGroup>();
    // Keeps taps from landing on buttons that are still moving or fading in.
    group.SetInteractable(false);  // until it has opened
    auto& view = root.AddComponent<View>();
    view.viewType = Vant::Games::Core::ViewType::Dialog;
    view.viewGroup = &group;
    view.inDuration = 0.3f;   // seconds
    view.outDuration = 0.2f;  // seconds
    // Quick start, soft landing.
    view.inCurve = engine::EasingCurve({{0, 0, 0, 2.2f}, {1, 1, 0, 0}});
    // The opening curve turned round: the steep slope of 2.2 is now at the end, so closing starts
    // gently and finishes fast.
    view.outCurve = engine::EasingCurve({{0, 0, 0, 0}, {1, 1, 2.2f, 0}});
    return view;
}

engine::Button& WideButton(SceneObject& panel, const char* name, const char* key, Color colour, Vector2 pos,
                           Vector2 size = {720, ButtonHeight}) {
    // The holder carries the position and size, and the button fills it as a child under the plain
    // name. To show or hide the whole button, a dialog therefore keeps the button's parent.
    auto& holder = panel.CreateChild(std::string(name) + "Holder");
    Placed(holder, {0.5f, 0}, pos, size);
    auto [button, label] = FilledButton(holder, name, colour, size);
    label->Object().AddComponent<Vant::Games::Core::Services::LocalizedItem>().StringId = key;
    return *button;
}

void BuildFinishDialog(SceneObject& root) {
    auto& dialog = DialogRoot<FinishDialog>(root);
    auto& panel = DialogPanel(root, {920, 1040});

    CatEmblem(panel, {0, 300}, 260, Brand);
    auto& title = panel.CreateChild("Title");
    Placed(title, {0.5f, 1}, {0, -380}, {820, 110});
    Localized(title, "ids_finish_title", DisplaySize, true, Light().playInk);
    dialog.titleText = title.GetComponent<Vant::Games::Core::Services::LocalizedItem>();
    auto& caption = panel.CreateChild("LevelCompleted");
    Placed(caption, {0.5f, 1}, {0, -480}, {820, 80});
    auto& captionText = Themed(Label(caption, LabelSize, true, Light().playSoftInk));
    dialog.levelNumberText = &captionText;
    // Room for two lines: the message that every picture is done is longer than the usual one.
    auto& message = panel.CreateChild("Message");
    Placed(message, {0.5f, 1}, {0, -590}, {820, 120});
    Localized(message, "ids_finish_all_found", BodySize, false, Light().playSoftInk);
    dialog.messageText = message.GetComponent<Vant::Games::Core::Services::LocalizedItem>();

    auto& reward = WideButton(panel, "Reward2xButton", "ids_finish_double_hints", Reward, {0, 300});
    reward.AddListener(engine::Delegate<void()>::Bind<&FinishDialog::OnReward2xButtonClick>(&dialog));
    auto& play = reward.Object().CreateChild("Play");
    Placed(play, {0, 0.5f}, {80, 0}, {56, 56});
    // The label keeps clear of the icon: it centres in the button's width right of it.
    if (SceneObject* label = reward.Object().Find("Text")) {
        if (auto* rect = label->GetComponent<engine::UIRect>()) {
            rect->SetSizeDelta({-120, 0});
            rect->SetAnchoredPosition({60, 0});
        }
    }
    Picture(play, PlayTexture(), OnColour).SetRaycastTarget(false);
    dialog.reward2XButton = reward.Object().Parent();

    auto& go = WideButton(panel, "GoButton", "ids_finish_go", Primary, {0, 130});
    go.AddListener(engine::Delegate<void()>::Bind<&FinishDialog::OnGoButtonClick>(&dialog));
    if (SceneObject* label = go.Object().Find("Text")) {
        dialog.goButtonText = label->GetComponent<Vant::Games::Core::Services::LocalizedItem>();
    }
}

engine::Button& LinkButton(SceneObject& panel, const char* name, const char* key, Vector2 pos) {
    constexpr Vector2 kSize{720, 132};
    auto& o = panel.CreateChild(name);
    Placed(o, {0.5f, 0}, pos, kSize);
    // A transparent target of full button height around the underlined-looking link text.
    Picture(o, RoundedRectTexture(kSize, 40), Color{0.33f, 0.42f, 0.78f, 0.08f});
    auto& button = o.AddComponent<engine::Button>();
    button.SetPressedTint(Color{0.8f, 0.8f, 0.8f, 1});
    auto& label = o.CreateChild("Text");
    Stretched(label);
    Localized(label, key, BodySize, true, Link);
    return button;
}

void BuildPrivacyDialog(SceneObject& root) {
    auto& dialog = DialogRoot<PrivacyDialog>(root);
    // No shroud: a dim backdrop of its own keeps the loading screen behind it quiet.
    auto& dim = root.CreateChild("Dim");
    Stretched(dim);
    Picture(dim, SolidTexture(), Color{0.20f, 0.16f, 0.26f, 0.55f});

    // Top to bottom: the emblem, the title, the message, the two links one above the other (each as wide
    // as the accept button, so a long name such as Russian's keeps its words whole), accept.
    auto& panel = DialogPanel(root, {920, 1280});
    CatEmblem(panel, {0, 450}, 200, Brand);
    auto& title = panel.CreateChild("Title");
    Placed(title, {0.5f, 1}, {0, -330}, {820, 110});
    Localized(title, "ids_privacy_title", TitleSize, true, Light().playInk);
    auto& message = panel.CreateChild("Message");
    Placed(message, {0.5f, 1}, {0, -565}, {800, 330});
    Localized(message, "ids_privacy_message", BodySize, false, Light().playSoftInk);

    LinkButton(panel, "PrivacyButton", "ids_privacy_policy", {0, 470})
        .AddListener(engine::Delegate<void()>::Bind<&PrivacyDialog::OnPrivacyClick>(&dialog));
    LinkButton(panel, "TermsButton", "ids_terms_of_use", {0, 325})
        .AddListener(engine::Delegate<void()>::Bind<&PrivacyDialog::OnTermsClick>(&dialog));
    WideButton(panel, "AcceptButton", "ids_privacy_accept", Primary, {0, 140})
        .AddListener(engine::Delegate<void()>::Bind<&PrivacyDialog::OnAcceptClick>(&dialog));
}

}  // namespace

void GameUITemplates::Register(engine::Templates& templates) {
    templates.Register(VIEWS_CONTAINER, &BuildViewsContainer);
    templates.Register(LOADING_LOGO, &BuildLoadingLogo);
    templates.Register(SPLASH_SCREEN, &BuildSplash);
    templates.Register(GAME_SCREEN, &BuildGameScreen);
    templates.Register(FINISH_DIALOG, &BuildFinishDialog);
    templates.Register(PRIVACY_DIALOG, &BuildPrivacyDialog);
}
