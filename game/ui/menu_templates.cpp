/*
 * Builds the object trees of the lobby, its level rows, the menu dialogs and the loading overlay,
 * and registers a builder for each under a view name. A builder receives a root object, adds the
 * view component to it, creates the children, and stores in the view's fields the pieces the view
 * will later show, hide or fill. Buttons are bound straight to methods of that view, so control
 * passes from a click to the view with nothing in between. The dialogs share one root setup,
 * panel, title and button helpers; the lobby refers to its row templates by name, so those names
 * must be registered too.
 */
#include "game/ui/menu_templates.h"

#include <string>

#include "core/services/locale/localized_item.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/templates.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/opacity_group.h"
#include "engine/ui/recycling_list_view.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_rect.h"
#include "game/game_look.h"
#include "game/ui/level_list_item.h"
#include "game/ui/level_list_item_row.h"
#include "game/ui/loading_wheel.h"
#include "game/ui/lobby_screen.h"
#include "game/ui/no_internet_dialog.h"
#include "game/ui/not_enough_stars_dialog.h"
#include "game/ui/rate_us_dialog.h"
#include "game/ui/settings_dialog.h"
#include "game/ui/special_images_dialog.h"
#include "game/ui/wheel_loader.h"

using namespace GameLook;
using engine::Color;
using engine::SceneObject;
using engine::Vector2;
using Vant::Games::Core::BaseViewController;
using Vant::Games::Core::ViewType;

namespace {
// A plain rectangle of the image's colour: no picture.
const std::shared_ptr<engine::Sprite> kPlain;

// Used for both the header's height and the list's inset, so the list keeps starting exactly where
// the bar ends.
constexpr float kHeaderHeight = 240;  // units, the lobby's top bar
constexpr float kListMargin = 20;     // units on each side of the level list
constexpr float kPanelWidth = 920;    // units, every dialog's panel
// Also the step from one row to the next, so rows touch without a gap and a touch between two
// labels still lands on a row.
constexpr float kRowHeight = 150;     // units, a settings row (the whole row is the switch's target)
constexpr float kPanelRadius = 56;    // units
constexpr float kCardRadius = 40;     // units

// Attaches a string id to the text's object instead of writing words here, so the wording stays
// out of the layout. Symbols such as the close cross and the gear are set directly and get no id.
void Localized(engine::Text& text, const char* id) {
    text.Object().AddComponent<Vant::Games::Core::Services::LocalizedItem>().StringId = id;
}

// Makes a label in body ink, or in the softer ink for secondary text, and ties it to the dark-mode
// option. The light and dark colours must be chosen by the same flag, or a label would change its
// weight on the page when the theme changes.
engine::Text& ThemedLabel(SceneObject& o, float size, bool bold, bool soft = false) {
    auto& t = Label(o, size, bold, soft ? Light().softInk : Light().ink);
    Themed(t, soft ? Light().softInk : Light().ink, soft ? Dark().softInk : Dark().ink);
    return t;
}

// Opening and closing shared by the dialogs: a quick scale-up with a fade, a shorter fade-out.
void DialogRoot(SceneObject& root, BaseViewController& view) {
    // The view component must already be on the root when this is called, since its fields are
    // filled in here.
    Stretched(root);
    auto& group = root.AddComponent<engine::OpacityGroup>();
    group.SetInteractable(false);  // until it has opened
    view.viewType = ViewType::Dialog;
    // The view gets the group that covers the whole root, so fading or blocking it affects the
    // shadow, the panel and the buttons together.
    view.viewGroup = &group;
    view.inDuration = 0.25f;   // seconds
    view.outDuration = 0.18f;  // seconds
    // Each key gives a time, a value and the slopes before and after it. Opening leaves zero
    // steeply and arrives flat, so it settles gently; closing mirrors this, starting flat and
    // leaving steeply.
    view.inCurve = engine::EasingCurve({{0, 0, 0, 2.2f}, {1, 1, 0, 0}});
    view.outCurve = engine::EasingCurve({{0, 0, 0, 0}, {1, 1, 2.2f, 0}});
}

// A rounded panel centred on the screen, with a soft shadow; returns the panel.
SceneObject& Panel(SceneObject& root, float height, Color light = Light().panel) {
    // Created before the panel so that it is drawn beneath it.
    auto& shadow = root.CreateChild("PanelShadow");
    // The shadow is 16 units larger, thus 8 on each side, and sits 12 lower. Its top edge is
    // therefore 4 units below the panel's top and hidden, while its bottom edge shows 20 units
    // below the panel.
    Placed(shadow, {0.5f, 0.5f}, {0, -12}, {kPanelWidth + 16, height + 16});
    // The radius grows by the same 8 units as each side, which keeps the shadow's corners parallel
    // to the panel's. The sprite size must match the placed size, or the corners would be
    // stretched.
    Picture(shadow, RoundedSprite({kPanelWidth + 16, height + 16}, kPanelRadius + 8), {0, 0, 0, 0.22f})
        .SetRaycastTarget(false);
    auto& panel = root.CreateChild("Panel");
    Placed(panel, {0.5f, 0.5f}, {0, 0}, {kPanelWidth, height});
    // The caller may choose another light colour, but the dark theme uses the common panel colour
    // whichever was passed.
    Themed(Picture(panel, RoundedSprite({kPanelWidth, height}, kPanelRadius), light), light, Dark().panel);
    return panel;
}

// Places a bold heading whose centre is y units from the panel's top edge; y is negative because
// it points down. The box is 920 - 260 = 660 units wide, leaving 130 at each side.
engine::Text& Title(SceneObject& panel, const char* id, float y = -120) {
    auto& o = panel.CreateChild("Title");
    Placed(o, {0.5f, 1}, {0, y}, {kPanelWidth - 260, 170});
    auto& t = ThemedLabel(o, MenuTitleSize, true);
    Localized(t, id);
    return t;
}

// Places secondary text centred y units below the panel's top, in a box 780 units wide that leaves
// 70 at each side. With y = -310 and the default height it covers 210 to 410 units below the top,
// which sets how high the first button may go.
engine::Text& Message(SceneObject& panel, const char* id, float y, float height = 200) {
    auto& o = panel.CreateChild("Message");
    Placed(o, {0.5f, 1}, {0, y}, {kPanelWidth - 140, height});
    auto& t = ThemedLabel(o, MenuBodySize, false, true);
    Localized(t, id);
    return t;
}

// A pill button of `width` at `y` below the panel's top; returns its container, button and label.
struct Made {
    // Parent of the button, holding its place and size; a view that swaps or hides a pill is given
    // this object, so the button and label go with it.
    SceneObject* container;
    engine::Button* button;
    engine::Text* label;
};
// The container carries the position and the button fills it. The default anchor is the middle of
// the panel's top edge, so y is negative and marks the pill's centre.
Made Pill(SceneObject& panel, const char* name, float y, float width, Color color, const char* textId,
          Vector2 anchor = {0.5f, 1}, float x = 0) {
    auto& container = panel.CreateChild(std::string(name) + "Container");
    Placed(container, anchor, {x, y}, {width, MenuButtonHeight});
    auto [button, label] = PillButton(container, name, color, "");
    // A null id leaves the label without a localized string, for a caller whose view supplies the
    // text itself; such a caller must pass the returned label on to the view.
    if (textId != nullptr) {
        Localized(*label, textId);
    }
    return {&container, button, label};
}

// A text-only button (links, "maybe later"): a transparent target as tall as a button.
Made TextButton(SceneObject& panel, const char* name, Vector2 anchor, Vector2 pos, float width,
                const char* textId, Color light, Color dark) {
    auto& o = panel.CreateChild(name);
    Placed(o, anchor, pos, {width, MenuButtonHeight - 10});
    // The image is fully transparent and gives the button a surface to touch across its whole
    // rectangle, not just on the letters.
    o.AddComponent<engine::Image>().SetColor({0, 0, 0, 0});
    auto& button = o.AddComponent<engine::Button>();
    auto& labelObject = o.CreateChild("Text");
    Stretched(labelObject);
    auto& label = Label(labelObject, MenuBodySize, true, light);
    Themed(label, light, dark);
    Localized(label, textId);
    // A pressed text button darkens its label.
    button.SetTargetGraphic(&label);
    // The tint acts on the target graphic, which is the label here; tinting the transparent image
    // would show nothing.
    button.SetPressedTint(PressedTint);
    return {&o, &button, &label};
}

// The round close button in a panel's top-right corner.
engine::Button& CloseCross(SceneObject& panel) {
    auto& o = panel.CreateChild("CloseButton");
    // The centre lies 90 units in from the panel's top and right edges, so the 130-unit disc keeps
    // 25 units clear of both.
    Placed(o, {1, 1}, {-90, -90}, {130, 130});
    Themed(Picture(o, CircleSprite(), Light().line), Light().line, Dark().line);
    auto& button = o.AddComponent<engine::Button>();
    button.SetPressedTint(PressedTint);
    auto& cross = o.CreateChild("Text");
    Stretched(cross);
    ThemedLabel(cross, 72, true, true).SetText("\xC3\x97");  // multiplication sign
    return button;
}

// Binds a view's method, named at compile time, to a button's click. A null button is skipped
// without an error, so a missing button shows up as a click that does nothing. The target is
// passed as a plain pointer and must live as long as the button can be clicked; here it sits on
// the root above the button.
template <auto Method, typename T>
void On(engine::Button* button, T* target) {
    if (button != nullptr) {
        button->AddListener(engine::Delegate<void()>::Bind<Method>(target));
    }
}

// ---- Level list ----

void BuildLevelItem(SceneObject& item, LevelListItem& view) {
    // Children are created from back to front: shadow, card, contents, then the lock cover.
    // Changing that order changes what covers what.
    auto& content = item.CreateChild("Content");
    Stretched(content);
    view.content = &content;

    auto& square = content.CreateChild("ContentRect");
    // The card has a fixed size inside a column of any width. The sprites below are made for 450
    // by 450, so a new size here must be carried over to them.
    auto& squareRect = Placed(square, {0.5f, 0.5f}, {0, 0}, {450, 450});
    view.contentRect = &squareRect;
    auto& button = square.AddComponent<engine::Button>();
    button.AddListener(engine::Delegate<void()>::Bind<&LevelListItem::OnLevelImageButtonClick>(&view));

    auto& shadow = square.CreateChild("Shadow");
    auto& shadowRect = Stretched(shadow);
    // Ten units more than the 450-unit card gives 460, the size the sprite is made for. With the
    // shift of 8 down, the shadow stays 3 units inside the card's top edge and shows 13 below its
    // bottom edge.
    shadowRect.SetSizeDelta({10, 10});
    shadowRect.SetAnchoredPosition({0, -8});
    Picture(shadow, RoundedSprite({460, 460}, kCardRadius + 4), {0, 0, 0, 0.18f}).SetRaycastTarget(false);

    auto& background = square.CreateChild("Background");
    Stretched(background);
    auto& card = Picture(background, RoundedSprite({450, 450}, kCardRadius), Light().panel);
    Themed(card, Light().panel, Dark().panel);
    // The button sits on the square, which has no picture of its own, so the card is named as the
    // part that darkens when pressed.
    button.SetTargetGraphic(&card);
    button.SetPressedTint(PressedTint);
    view.background = &background;

    auto& holder = square.CreateChild("ContentHolder");
    Stretched(holder);
    view.contentHolder = &holder;

    // The preview fills the card above a strip with the level's name and progress.
    auto& preview = holder.CreateChild("Preview");
    auto& previewRect = preview.AddComponent<engine::UIRect>();
    // Anchors are fractions of the card: on 450 units the picture runs from 27 to 423 across and
    // from 108 to 423 up, 396 by 315 units. The zero size delta below makes the rectangle follow
    // the anchors exactly.
    previewRect.SetAnchors({0.06f, 0.24f}, {0.94f, 0.94f});
    previewRect.SetSizeDelta({0, 0});
    previewRect.SetAnchoredPosition({0, 0});
    view.preview = &Picture(preview, kPlain, Color::White());

    auto& label = holder.CreateChild("LevelLabel");
    auto& labelRect = label.AddComponent<engine::UIRect>();
    labelRect.SetAnchors({0.07f, 0.02f}, {0.62f, 0.22f});
    labelRect.SetSizeDelta({0, 0});
    labelRect.SetAnchoredPosition({0, 0});
    view.levelLabel = &label;
    auto& labelText = ThemedLabel(label, 42, true);
    labelText.SetAlignment(engine::HorizontalAlign::Left, engine::VerticalAlign::Middle);
    view.levelLabelText = &labelText;

    auto& progress = holder.CreateChild("Progress");
    auto& progressRect = progress.AddComponent<engine::UIRect>();
    // This box and the name's box share the band from 0.55 to 0.62 of the width. The name is
    // aligned left and the progress right, so short texts stay apart; a longer text in either uses
    // up that shared room.
    progressRect.SetAnchors({0.55f, 0.02f}, {0.93f, 0.22f});
    progressRect.SetSizeDelta({0, 0});
    progressRect.SetAnchoredPosition({0, 0});
    auto& progressText = ThemedLabel(progress, 40, false, true);
    progressText.SetAlignment(engine::HorizontalAlign::Right, engine::VerticalAlign::Middle);
    view.progressText = &progressText;

    // A complete level is marked by a check as well as by its dimmed preview.
    auto& done = holder.CreateChild("DoneMark");
    Placed(done, {1, 1}, {-58, -58}, {84, 84});
    Picture(done, CircleSprite(), Go).SetRaycastTarget(false);
    auto& check = done.CreateChild("Check");
    auto& checkRect = Stretched(check);
    // Shrinks the check by 8 units on each side, from 84 to 68, so a green rim remains around it.
    checkRect.SetSizeDelta({-16, -16});
    Picture(check, CheckSprite(), Color::White()).SetRaycastTarget(false);
    view.doneMark = &done;

    // The level the game offers next wears a pill where a done level has its check (never both).
    auto& next = holder.CreateChild("NextMark");
    // Set in the same corner as the check: the pill's right edge is 18 units from the card's and
    // its top edge 16, the same top margin as the check's disc. The two would overlap if both were
    // shown.
    Placed(next, {1, 1}, {-128, -56}, {220, 80});
    Picture(next, PillSprite({220, 80}), Accent).SetRaycastTarget(false);
    auto& nextLabel = next.CreateChild("Text");
    auto& nextLabelRect = Stretched(nextLabel);
    // Keeps 12 units free at each end, so the text stays off the pill's rounded ends.
    nextLabelRect.SetSizeDelta({-24, 0});
    Localized(Label(nextLabel, 38, true, Color::White()), "ids_lobby_next");
    // Starts hidden, so a card wears the pill only after its view turns it on; the lock below
    // starts hidden for the same reason.
    next.SetActive(false);
    view.nextMark = &next;

    auto& lock = square.CreateChild("LockImage");
    Stretched(lock);
    // A half-dark sheet with the card's own corner radius, laid over the contents so that the
    // preview still shows through faintly.
    Picture(lock, RoundedSprite({450, 450}, kCardRadius), {0, 0, 0, 0.45f});
    view.lockImage = &lock;
    lock.SetActive(false);
}

// Builds one list row with the given number of cards side by side. The count must be at least 1
// for any card to appear; with 0 the row holds just the "coming soon" text.
void BuildLevelRow(SceneObject& root, int items) {
    root.AddComponent<engine::UIRect>();
    auto& row = root.AddComponent<LevelListItemRow>();
    for (int k = 0; k < items; ++k) {
        auto& item = root.CreateChild("Item" + std::to_string(k));
        auto& r = item.AddComponent<engine::UIRect>();
        float w = 1.0f / static_cast<float>(items);
        // Column k covers the fraction from k/items to (k+1)/items of the row. With three items,
        // the middle one runs from 1/3 to 2/3, so the columns fill the row at any width.
        r.SetAnchors({w * static_cast<float>(k), 0}, {w * static_cast<float>(k + 1), 1});
        r.SetSizeDelta({0, 0});
        r.SetAnchoredPosition({0, 0});
        auto& view = item.AddComponent<LevelListItem>();
        BuildLevelItem(item, view);
        // Added from left to right, so the index in this list is the column number.
        row.levelListItems.emplace_back(&view);
    }
    // Spans the whole row rather than one column, and comes after the cards so that it is drawn
    // over them.
    auto& soon = root.CreateChild("ComingSoon");
    Stretched(soon);
    auto& soonText = ThemedLabel(soon, 52, true, true);
    Localized(soonText, "ids_coming_soon");
    row.comingSoonText = &soonText;
}

void BuildLobby(SceneObject& root) {
    Stretched(root);
    auto& group = root.AddComponent<engine::OpacityGroup>();
    auto& lobby = root.AddComponent<LobbyScreen>();
    lobby.viewType = ViewType::Screen;
    lobby.viewGroup = &group;
    // These must be the names the row builders are registered under at the end of the file; the
    // lobby holds names, not the templates themselves.
    lobby.levelList2ItemRowTemplate = MenuViewNames::LevelListItemRow2;
    lobby.levelList3ItemRowTemplate = MenuViewNames::LevelListItemRow3;

    auto& background = root.CreateChild("Background");
    Stretched(background);
    Themed(Picture(background, kPlain, Light().screen), Light().screen, Dark().screen);

    // The list lies under the header in draw order, so rows scrolled up slide beneath it.
    auto& list = root.CreateChild("LevelList");
    auto& listRect = list.AddComponent<engine::UIRect>();
    listRect.SetAnchors({0, 0}, {1, 1});
    // On a 1080 by 1920 screen this leaves 1040 by 1680 units. Moving the centre down by half the
    // header's height, 120, puts the top edge 240 below the screen's top and the bottom edge on
    // the screen's bottom.
    listRect.SetSizeDelta({-2 * kListMargin, -kHeaderHeight});
    listRect.SetAnchoredPosition({0, -kHeaderHeight / 2});
    list.AddComponent<engine::Image>().SetColor({0, 0, 0, 0});  // catches drags between the cards
    lobby.levelListView = &list.AddComponent<engine::RecyclingListView>();
    lobby.scrollPlaceholder = &listRect;

    auto& header = root.CreateChild("Header");
    auto& headerRect = header.AddComponent<engine::UIRect>();
    headerRect.SetAnchors({0, 1}, {1, 1});
    // With the pivot on the top edge the bar hangs down from the top of the screen; with a centred
    // pivot half of it would lie above the screen.
    headerRect.SetPivot({0.5f, 1});
    headerRect.SetSizeDelta({0, kHeaderHeight});
    headerRect.SetAnchoredPosition({0, 0});
    Themed(Picture(header, kPlain, Light().header), Light().header, Dark().header);
    auto& title = header.CreateChild("Title");
    auto& titleRect = title.AddComponent<engine::UIRect>();
    titleRect.SetAnchors({0, 0}, {1, 1});
    // Leaves 210 units at each side. The settings button reaches 185 units in from the right edge
    // (110 to its centre plus half of 150), so the title ends 25 units before it and stays
    // centred.
    titleRect.SetSizeDelta({-420, 0});
    titleRect.SetAnchoredPosition({0, -10});
    Localized(ThemedLabel(title, 76, true), "ids_lobby_title");

    auto& settings = header.CreateChild("SettingsButton");
    Placed(settings, {1, 0.5f}, {-110, -10}, {150, 150});
    Picture(settings, CircleSprite(), Accent);
    auto& settingsButton = settings.AddComponent<engine::Button>();
    settingsButton.SetPressedTint(PressedTint);
    On<&LobbyScreen::OnSettingsButtonClick>(&settingsButton, &lobby);
    auto& gear = settings.CreateChild("Icon");
    Stretched(gear);
    Label(gear, 96, false, Color::White(), "\xE2\x9A\x99");  // gear
}

// ---- Dialogs ----

void BuildSettings(SceneObject& root) {
    // The view is added first because the shared dialog setup and the rows below write into it.
    auto& view = root.AddComponent<SettingsDialog>();
    DialogRoot(root, view);
    const float height = 1490;
    auto& panel = Panel(root, height);
    Title(panel, "ids_settings_title");
    On<&SettingsDialog::OnBackButtonClick>(&CloseCross(panel), &view);

    struct Row {
        const char* name;
        const char* textId;
        engine::Weak<engine::Toggle>* field;
    };
    // Each entry holds the address of the view's field that will receive its switch, so the order
    // here sets the order on screen without affecting which option a switch belongs to. The
    // panel's height is a fixed number, so a further row needs 150 units more.
    const Row rows[] = {
        {"SoundRow", "ids_sound", &view.soundToggle},
        {"MusicRow", "ids_music", &view.musicToggle},
        {"VibrationRow", "ids_vibration", &view.vibrationToggle},
        {"DarkModeRow", "ids_dark_mode", &view.darkModeToggle},
        {"FoundMarksRow", "ids_found_marks", &view.foundMarksToggle},
    };
    // Centre of the first row. The five rows stand at -260, -410, -560, -710 and -860, and y
    // leaves the loop at -1010.
    float y = -260;
    for (const Row& r : rows) {
        auto& row = panel.CreateChild(r.name);
        Placed(row, {0.5f, 1}, {0, y}, {kPanelWidth - 80, kRowHeight});
        auto& label = row.CreateChild("Label");
        auto& labelRect = label.AddComponent<engine::UIRect>();
        labelRect.SetAnchors({0, 0}, {1, 1});
        // In a row 840 units wide the label is 580 wide and moved 100 to the left: it starts 30
        // units from the row's left edge and ends 230 before the right edge, leaving that end to
        // the switch.
        labelRect.SetSizeDelta({-260, 0});
        labelRect.SetAnchoredPosition({-100, 0});
        auto& text = ThemedLabel(label, MenuBodySize, false);
        text.SetAlignment(engine::HorizontalAlign::Left, engine::VerticalAlign::Middle);
        Localized(text, r.textId);
        *r.field = &Switch(row);
        auto& line = row.CreateChild("Line");
        auto& lineRect = line.AddComponent<engine::UIRect>();
        // Anchored to the row's bottom edge at full width, so the size delta's 3 is the line's
        // whole thickness.
        lineRect.SetAnchors({0, 0}, {1, 0});
        lineRect.SetSizeDelta({0, 3});
        lineRect.SetAnchoredPosition({0, 0});
        auto& lineImage = Picture(line, kPlain, Light().line);
        lineImage.SetRaycastTarget(false);
        Themed(lineImage, Light().line, Dark().line);
        y -= kRowHeight;
    }

    y -= 50;
    // The pill's top edge stays 70 units above y whatever the button height is, since half the
    // height is taken off its centre. For a height of 140 the centre is y itself, -1060.
    On<&SettingsDialog::OnRateUsButtonClick>(
        Pill(panel, "RateUsButton", y - MenuButtonHeight / 2 + 70, 720, Accent, "ids_settings_rate_us")
            .button,
        &view);
    // A button height plus 30 leaves a gap of exactly 30 between the two pills, even if the shared
    // button height changes.
    y -= MenuButtonHeight + 30;
    On<&SettingsDialog::OnConnectToGpButtonClick>(
        Pill(panel, "ConnectButton", y - MenuButtonHeight / 2 + 70, 720, Go, "ids_settings_connect").button,
        &view);

    // Link colours are kept here because the palettes have none; the dark theme gets a lighter
    // blue to stay readable.
    const Color link{0.33f, 0.42f, 0.78f, 1}, darkLink{0.62f, 0.70f, 1.0f, 1};
    // Anchored to the panel's bottom edge, so y is positive here. Two links 420 wide, centred 215
    // to either side, leave 10 units between them.
    On<&SettingsDialog::OnPolicyButtonClick>(
        TextButton(panel, "PolicyButton", {0.5f, 0}, {-215, 95}, 420, "ids_privacy_policy", link, darkLink)
            .button,
        &view);
    On<&SettingsDialog::OnTermsButtonClick>(
        TextButton(panel, "TermsButton", {0.5f, 0}, {215, 95}, 420, "ids_terms_of_use", link, darkLink)
            .button,
        &view);
}

void BuildRateUs(SceneObject& root) {
    auto& view = root.AddComponent<RateUsDialog>();
    DialogRoot(root, view);
    // Cream, as the finish dialog it follows over the game; as tall as its content and a margin.
    auto& panel = Panel(root, 1000, Light().paper);
    Title(panel, "ids_rate_us_title");
    Message(panel, "ids_rate_us_message", -300, 150);

    constexpr int kStars = 5;
    constexpr float kStarStep = 160;  // units between star centres
    for (int i = 0; i < kStars; ++i) {
        auto& star = panel.CreateChild("Star" + std::to_string(i));
        // Subtracting 2 centres five stars: they stand at -320, -160, 0, 160 and 320, each 150
        // wide with 10 between. A different star count needs a different middle index.
        Placed(star, {0.5f, 1}, {(static_cast<float>(i) - 2) * kStarStep, -470}, {150, 150});
        Themed(Picture(star, StarSprite(), Light().line), Light().line, Dark().line);
        auto& button = star.AddComponent<engine::Button>();
        button.SetPressedTint(PressedTint);
        // The index is captured by value, since the loop variable is gone by the time of a click;
        // the view is captured by reference and must outlive the button.
        button.AddListener([&view, i] { view.OnStarClick(i); });
        auto& lit = star.CreateChild("Lit");
        Stretched(lit);
        Picture(lit, StarSprite(), Star).SetRaycastTarget(false);
        // Stored in the order of creation, so position i here matches the number passed to the
        // click handler, counting from 0.
        view.stars.emplace_back(&lit);
    }

    auto rate = Pill(panel, "RateButton", -700, 600, Go, "ids_rate_us_rate");
    On<&RateUsDialog::OnRateUsClick>(rate.button, &view);
    view.buttonRate = rate.container;
    // Lies exactly over the active pill, with the same size and text. The view receives both
    // containers so that it can show one in place of the other; this one has no listener and takes
    // no presses.
    auto disabled = Pill(panel, "RateButtonDisabled", -700, 600, Muted, "ids_rate_us_rate");
    disabled.button->SetInteractable(false);
    view.buttonRateDisabled = disabled.container;

    auto later = TextButton(panel, "MaybeLaterButton", {0.5f, 1}, {0, -880}, 560, "ids_rate_us_later",
                            Light().softInk, Dark().softInk);
    // This dialog has no close cross, so this is the button that leaves it without rating.
    On<&RateUsDialog::OnExitClick>(later.button, &view);
    view.buttonMaybeLater = later.container;
}

void BuildNoInternet(SceneObject& root) {
    auto& view = root.AddComponent<NoInternetDialog>();
    DialogRoot(root, view);
    // The message box ends 410 units down and the pill is centred at 560, so 760 leaves 200 units
    // from the pill's centre to the panel's bottom. The other message dialogs with a close cross
    // keep the same 200.
    auto& panel = Panel(root, 760);
    Title(panel, "ids_no_internet_title");
    Message(panel, "ids_no_internet_message", -310);
    On<&NoInternetDialog::OnRetryClick>(
        Pill(panel, "RetryButton", -560, 600, Go, "ids_no_internet_retry").button, &view);
    On<&NoInternetDialog::OnCloseClick>(&CloseCross(panel), &view);
}

void BuildNotEnoughStars(SceneObject& root) {
    auto& view = root.AddComponent<NotEnoughStarsDialog>();
    DialogRoot(root, view);
    auto& panel = Panel(root, 920);
    Title(panel, "ids_no_coins_title");
    Message(panel, "ids_no_coins_message", -310);
    // No string id is given, so the label stays without a localized string and is handed to the
    // view two lines below.
    auto get = Pill(panel, "GetButton", -540, 600, Accent, nullptr);
    On<&NotEnoughStarsDialog::OnGetButtonClick>(get.button, &view);
    view.getButtonText = get.label;
    On<&NotEnoughStarsDialog::OnPlayButtonClick>(
        Pill(panel, "PlayButton", -720, 600, Go, "ids_no_coins_play").button, &view);
    On<&NotEnoughStarsDialog::OnCloseButtonClick>(&CloseCross(panel), &view);
}

void BuildSpecialImages(SceneObject& root) {
    auto& view = root.AddComponent<SpecialImagesDialog>();
    DialogRoot(root, view);
    auto& panel = Panel(root, 760);
    Title(panel, "ids_special_images_title");
    Message(panel, "ids_special_images_message", -310);
    On<&SpecialImagesDialog::OnGoClick>(
        Pill(panel, "GoButton", -560, 600, Go, "ids_special_images_go").button, &view);
    On<&SpecialImagesDialog::OnCloseClick>(&CloseCross(panel), &view);
}

void BuildWheelLoader(SceneObject& root) {
    // Set up without the shared dialog root: this view is a loader, gets no opening curves here,
    // and its group is not switched off to wait for an opening.
    Stretched(root);
    auto& group = root.AddComponent<engine::OpacityGroup>();
    auto& view = root.AddComponent<WheelLoader>();
    view.viewType = ViewType::Loader;
    view.viewGroup = &group;
    // The dark sheet is on the root itself, so it lies behind the star, the bar and the button
    // created as its children.
    Picture(root, kPlain, {0, 0, 0, 0.6f});

    auto& wheel = root.CreateChild("Wheel");
    Placed(wheel, {0.5f, 0.5f}, {0, 120}, {180, 180});
    Picture(wheel, StarSprite(), Star).SetRaycastTarget(false);
    // The component sits on the root and is pointed at the star, so the bar and the cancel button
    // are not part of what it is given.
    auto& turning = root.AddComponent<LoadingWheel>();
    turning._wheel = &wheel;

    auto& track = root.CreateChild("ProgressTrack");
    Placed(track, {0.5f, 0.5f}, {0, -80}, {640, 36});
    Picture(track, PillSprite({640, 36}), {1, 1, 1, 0.25f}).SetRaycastTarget(false);
    auto& bar = track.CreateChild("ProgressBar");
    Stretched(bar);
    auto& fill = Picture(bar, PillSprite({640, 36}), Accent);
    // The bar keeps its full size and shows a horizontal part of its picture. Resizing the
    // rectangle instead would squash the pill's round ends.
    fill.SetFillMethod(engine::FillMethod::Horizontal);
    fill.SetRaycastTarget(false);
    view.progressBar = &fill;

    auto& cancelContainer = root.CreateChild("CancelContainer");
    Placed(cancelContainer, {0.5f, 0.5f}, {0, -280}, {480, MenuButtonHeight});
    auto [cancel, cancelText] = PillButton(cancelContainer, "CancelButton", Muted, "");
    Localized(*cancelText, "ids_cancel");
    On<&WheelLoader::OnCancelButtonClick>(cancel, &view);
    // The view receives the button itself here, not its container as the rating dialog does.
    view.cancelButton = cancel;
}

}  // namespace

// With replace false, a name that already has a template keeps it, so templates registered earlier
// win; with replace true the builders here take over.
void RegisterMenuTemplates(engine::Templates& templates, bool replace) {
    auto add = [&](const char* name, engine::TemplateBuilder builder) {
        if (replace || !templates.Has(name)) {
            templates.Register(name, std::move(builder));
        }
    };
    add(MenuViewNames::LobbyScreen, &BuildLobby);
    // The row builder needs a column count while a template builder takes just the root, so these
    // two wrap it with the count their names promise.
    add(MenuViewNames::LevelListItemRow2, [](SceneObject& root) { BuildLevelRow(root, 2); });
    add(MenuViewNames::LevelListItemRow3, [](SceneObject& root) { BuildLevelRow(root, 3); });
    add(MenuViewNames::SettingsDialog, &BuildSettings);
    add(MenuViewNames::RateUsDialog, &BuildRateUs);
    add(MenuViewNames::NoInternetDialog, &BuildNoInternet);
    add(MenuViewNames::NotEnoughStarsDialog, &BuildNotEnoughStars);
    add(MenuViewNames::SpecialImagesDialog, &BuildSpecialImages);
    add(MenuViewNames::WheelLoader, &BuildWheelLoader);
}
