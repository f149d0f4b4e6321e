/*
 * Builds one level screen from the statics and the save: the chapter and level come from a replay,
 * a special labyrinth or the save slot. The Map's draws go through `randomInt`, and the layers,
 * bars, texts and escape menu are then laid out from the bottom edge up. `init` ends by choosing
 * the opening sequence. `setStartState` prefers the first-play intro, then the intro of the first
 * kind the save has not yet seen, and otherwise `getStartState`. `getStartState` starts the theme
 * music and returns the intro, level-number and curtain sequence. `timeBudget` gives the gather
 * phase's seconds.
 */
#include "AppStateGame.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "App.h"
#include "ColorBar.h"
#include "Com.h"
#include "Flame.h"
#include "GameError.h"
#include "RandomSource.h"
#include "Language.h"
#include "LevelTimer.h"
#include "Menu.h"
#include "MiniMap.h"
#include "Save.h"
#include "SmallMap.h"
#include "Sound.h"
#include "StepsBar.h"
#include "TextBox.h"
#include "nme/quillmere/AssetManager.h"

using nme::quillmere::AssetManager;

namespace {

std::shared_ptr<TextBox> fontBox(const std::string& font) {
  return std::make_shared<TextBox>("assets/fonts/" + font + ".fnt", "assets/fonts/" + font + "_0.png");
}

}  // namespace

AppStateGame::~AppStateGame() = default;

int AppStateGame::randomInt(int bound) {
  // A bound of zero or less returns 0 without drawing. A set `random` wins over the seeded source.
  if (bound <= 0) return 0;
  if (random) return random(bound);
  return RandomSource::below(bound);
}

bool AppStateGame::playingShadow() { return Chapter::currentFile == std::string("shadow"); }

void AppStateGame::init() {
  canDisplayInfo = true;
  currentlyPlayingAction = false;
  Save::load();

  // A replay always plays a chapter level, even if the special labyrinth flag was left set.
  if (replay) playRainbow = false;
  int levelKey = 0;
  // The lambda captures nothing: each draw reads the static `random` when it is made, not when the
  // map is built.
  auto draw = [](int bound) { return randomInt(bound); };
  if (replay) {
    const auto info = Chapter::getChapterInfo(levelIdx);
    // An index the chapters do not know throws. A chapter or level missing from the info counts as
    // 0.
    if (!info) throw GameError("unknown level " + std::to_string(levelIdx));
    chapter = Chapter::load(info->chapter.value_or(0));
    levelKey = info->level.value_or(0);
    map = std::make_unique<Map>(chapter.name.value_or(""), draw);
  } else if (playRainbow) {
    chapter = Chapter::load(Chapter::FIRSTCHAPTER);
    map = std::make_unique<Map>(playingShadow() ? "shadow" : "rainbow", draw);
  } else {
    chapter = Chapter::load(Save::slot().getInt("curChapter"));
    levelKey = Save::slot().getInt("curLevel");
    map = std::make_unique<Map>(chapter.name.value_or(""), draw);
  }

  curLevel = Chapter::getLevel(chapter, levelKey);
  curCell = map->load(curLevel.data);
  // `load` returns the start cell; a grid without one cannot be played.
  if (!curCell) throw GameError("No Start Cell found !");

  tilesheet = spriteSheet();
  mapsheet = loadSheet("media/gfx/sprites/misc/map");

  maplayer = std::make_shared<platform::TileLayer>(mapsheet);
  addChild(maplayer->view());
  flame = std::make_shared<Flame>();
  addChild(flame);
  uilayer = std::make_shared<platform::TileLayer>(tilesheet);
  addChild(uilayer->view());
  maskGroup = std::make_shared<platform::TileGroup>();
  uilayer->addChild(maskGroup);
  colorGroup = std::make_shared<platform::TileGroup>();
  uilayer->addChild(colorGroup);

  // Along the bottom, from the edge up: the lower path sketch, reaching a path
  // segment up from its cell; the help line; the row of colours, whose place the
  // timer bar takes in the gather phase; the fire counter. Each stands clear of the
  // one under it, moved up as far as it must.
  constexpr double clearance = 8;
  const bool tall = app->stageHeight > 700;
  help = fontBox(tall ? "ubuntip" : "ubuntip_lowres");
  const double segment = platform::TileSprite(*maplayer, "vmappath").height();
  const double sketchTop = app->stageHeight - SKETCH_EDGE - segment;
  // Worked example: stage 720 px, segment 40 and line height 20 give sketchTop 650. 650 - 8 - 20 =
  // 622, below 720 - 50 = 670, so helpY_ is 622.
  helpY_ = std::min(app->stageHeight - 50.0, std::floor(sketchTop - clearance - help->font->lineHeight()));
  // The upper sketch reaches as far down: the line at the top stands under it.
  infoY_ = std::max(double(TIMEBOX_Y), std::ceil(SKETCH_EDGE + segment + clearance));

  colorBar = std::make_shared<ColorBar>(map->getColors(), colorGroup, !playRainbow);
  colorBar->bottom = helpY_ - clearance;
  colorBar->draw();

  vblock = std::make_shared<platform::TileSprite>(*uilayer, "vblock");
  vblock->alpha = 0;
  maskGroup->addChild(vblock);
  hblock = std::make_shared<platform::TileSprite>(*uilayer, "hblock");
  hblock->alpha = 0;
  maskGroup->addChild(hblock);

  const int difficulty = Save::settings().getInt("difficultyLevel");
  // A level's own mask count wins when positive. Easy lowers the count only above 3: 4 becomes 3,
  // while 3 stays 3.
  requiredFire = curLevel.masks.value_or(0) > 0 ? *curLevel.masks : map->getRequiredFire();
  if (difficulty == Com::EASY && requiredFire > 3) --requiredFire;

  stepsBar = std::make_shared<StepsBar>(requiredFire);
  stepsBar->x = app->centerAsset(stepsBar->width());
  stepsBar->y = app->stageHeight - stepsBar->height() - (tall ? 95 : 75);
  stepsBar->visible = false;
  addChild(stepsBar);

  mapGroup = std::make_shared<platform::TileGroup>();
  maplayer->addChild(mapGroup);
  // A special labyrinth holds no colours to pair: its goal is its own mask.
  const char* goalTile = playRainbow ? (playingShadow() ? "goal_shadow" : "goal_rainbow")
                         : requiredFire < 1 ? "target_12"
                                            : "target_1";
  target_1 = std::make_shared<platform::TileSprite>(*maplayer, goalTile);
  target_1->alpha = 0;
  target_1->x = 200;
  target_1->y = 100;
  mapGroup->addChild(target_1);

  curTargetText = fontBox("ubuntip_lowres");
  curTargetText->write("", target_1->y + target_1->height() + 5, 200);
  curTargetText->x = target_1->x;
  addChild(curTargetText);

  rqText = fontBox("ubuntu_big");
  rqText->write("", target_1->y + target_1->height() + 5, 200);
  addChild(rqText);

  // The other target tiles share target_1's spot and start invisible.
  for (auto* target : {&target_2, &target_22, &target_3}) {
    const char* name = target == &target_2 ? "target_2" : target == &target_22 ? "target_22" : "target_3";
    *target = std::make_shared<platform::TileSprite>(*maplayer, name);
    (*target)->alpha = 0;
    (*target)->x = target_1->x;
    (*target)->y = target_1->y;
    mapGroup->addChild(*target);
  }

  minimapGroup = std::make_shared<platform::TileGroup>();
  maplayer->addChild(minimapGroup);
  smallMap = std::make_shared<SmallMap>(mapGroup, difficulty == Com::MEDIUM);
  smallMap->reset();
  mm_left = std::make_shared<MiniMap>(minimapGroup);
  mm_right = std::make_shared<MiniMap>(minimapGroup);
  mm_up = std::make_shared<MiniMap>(minimapGroup);
  mm_down = std::make_shared<MiniMap>(minimapGroup);
  uilayer->render();
  lastActivated = nullptr;

  // The special labyrinths get a budget of 0.
  const int budget = playRainbow ? 0 : timeBudget(curLevel, *map, App::USING_JOYSTICK, difficulty == Com::EASY);

  timer = std::make_shared<LevelTimer>(budget);
  addChild(timer);
  timer->x = app->centerAsset(timer->width());
  // The timer takes the colour row's place, 20 px lower on a short stage.
  timer->y = tall ? colorBar->y : colorBar->y + 20;
  timer->alpha = 0;
  const platform::Rectangle bar = timer->getLocalBounds();
  // Both are raised only when needed: the timer's drawn bottom stays 8 px above the help line, and
  // the steps bar stays 8 px above the timer's drawn top.
  timer->y = std::min(timer->y, std::floor(helpY_ - clearance - bar.bottom()));
  stepsBar->y = std::min(stepsBar->y, std::floor(timer->y + bar.y - clearance - stepsBar->height()));

  hide = stageCover(0xFF000000, 1);
  addChild(hide);

  // Stages wider than 1300 px use the large font's full-size version.
  const std::string bigFont = app->stageWidth > 1300 ? "ubuntu_big" : "ubuntu_big_lowres";

  clearHelp();
  addChild(help);
  timeBox = fontBox(bigFont);
  // The line at the top stands above the mask; where the large font's lines do not
  // fit there, it takes the smaller ones.
  const double mask = platform::TileSprite(*uilayer, App::HD ? "HD_neutral_mask" : "neutral_mask_hd").height();
  // With centerY 360 and a mask 200 px tall, lines at the top may reach down to 360 - 100 - 8 =
  // 252.
  infoBottom_ = std::floor(app->centerY - mask / 2 - clearance);
  infoFonts_ = {timeBox->font};
  // Only fonts other than the big one are added. If bigFont is "ubuntu_big_lowres", only "ubuntip"
  // is added; otherwise both are.
  for (const char* smaller : {"ubuntu_big_lowres", "ubuntip"})
    if (smaller != bigFont)
      infoFonts_.push_back(TextBox::loadFont("assets/fonts/" + std::string(smaller) + ".fnt",
                                             "assets/fonts/" + std::string(smaller) + "_0.png"));
  timeBox->write("", infoY_);
  timeBox->visible = false;
  addChild(timeBox);
  textBox = fontBox(bigFont);
  textBox->y = app->centerY;
  addChild(textBox);

  blank = stageCover(0xFFFFFFFF, 0);
  addChild(blank);

  chaplayer = std::make_shared<platform::TileLayer>(tilesheet);
  addChild(chaplayer->view());
  chapGroup = std::make_shared<platform::TileGroup>();
  chaplayer->addChild(chapGroup);

  levelnumber = fontBox("numbers");
  const int won = Save::slot().getInt("levelCount");
  // Players count levels from 1; the replayed level's position counts from 0.
  levelnumber->write(std::to_string(replay ? levelIdx + 1 : won == INT_MAX ? won : won + 1));
  levelnumber->alpha = 0;
  levelnumber->update();
  addChild(levelnumber);

  escapeMenu = std::make_shared<Menu>();
  addChild(escapeMenu);
  escapeMenu->addEntry("escape_continue", [this] { state = States::ResumeGame{}; });
  escapeMenu->addEntry(playRainbow ? "escape_abandon" : "escape_back", [this] { state = States::AbandonGame{}; });
  escapeMenu->addEntry("escape_quit", [this] { state = States::ExitApp{}; });
  // Centred on what the player sees of it: the highlight fades out long before
  // the end of its picture, and the labels' fields reach past their letters.
  escapeMenu->setPosition(0, 0);
  const platform::Rectangle seen = escapeMenu->seenBounds();
  escapeMenu->setPosition(std::round(app->centerX - seen.x - seen.width / 2),
                          std::round(app->centerY - seen.y - seen.height / 2));

  setStartState();
}

void AppStateGame::setStartState() {
  if (Save::isVeryFirstPlay()) {
    auto texts = Language::getArray("it").value_or(std::vector<std::string>{});
    if (texts.empty()) {
      state = getStartState();
      return;
    }
    const std::string face = App::HD ? "HD_neutral_mask" : "neutral_mask_hd";
    // getStartState runs here already, so the theme starts with the intro. The callback clears
    // firstPlay only after the face has been shown.
    state = States::NextIntro{std::move(texts), States::ShowFace{face, getStartState(), [] {
                                                                    Save::slot().set("firstPlay", false);
                                                                    Save::saveSettings();
                                                                  }}};
    return;
  }
  // Only the first kind of the map that the save lacks gets an introduction in this level.
  for (const CellType& kind : map->getTypes()) {
    if (!Save::existMask(kind)) {
      state = States::NewMaskIntro{kind};
      return;
    }
  }
  state = getStartState();
}

AppStateGame::States AppStateGame::getStartState() {
  // Each opening ends by lifting the curtain over 1 s and then starting.
  const States opening = States::RemoveCurtain{States::Start{}, 1.0};
  if (playRainbow) {
    Sound::playTheme("main", 0);
    Sound::fadeInTheme();
    // The language's optional array is passed as it is: no array skips straight to the curtain.
    return States::NextIntro{Language::getArray(playingShadow() ? "intro_shadow" : "intro_rainbow"), opening};
  }
  Sound::playTheme("space_kanun", 0);
  Sound::fadeInTheme();
  std::vector<std::string> texts;
  // A level without intro text goes to the level number and then the curtain.
  if (!curLevel.intro.empty()) texts = Language::getArray(curLevel.intro).value_or(std::vector<std::string>{});
  if (texts.empty()) return States::LevelNumber{opening};
  const auto tutorial = Save::tutorial();
  // A random hint is appended only once seenStart is set and still below Com::TUTORIAL.
  if (!tutorial.isNull("seenStart") && tutorial.getInt("seenStart") < Com::TUTORIAL) {
    if (auto hint = Language::getRandomValue("tutorial_seenStart")) texts.push_back(*hint);
  }
  return States::NextIntro{std::move(texts), States::LevelNumber{opening}};
}

int AppStateGame::timeBudget(const LevelRecord& level, Map& grid, bool gamepad, bool easy) {
  // Level times are written in units of Com::TIMER; the small margin keeps a value
  // such as 10 x 1.1 from rounding up a whole second on the binary product.
  constexpr double rounding = 1e-9;
  // Worked example: a level time of 11 s becomes ceil(10.45) = 11 with a gamepad, then 15 on easy.
  // The margin keeps a product such as 11.000000000000002 from rounding up to 12.
  double t = level.time.value_or(0) > 0 ? *level.time * Com::TIMER : grid.getTime();
  if (gamepad) t = std::ceil(t * 0.95 - rounding);
  if (easy) t += 4;
  // A damaged level's time beyond the int range keeps the longest budget, not a
  // wrapped-around negative one that would end the gather phase at once.
  const double seconds = std::ceil(t - rounding);
  // Any value at or past INT_MAX is clamped there instead of being converted.
  return seconds >= INT_MAX ? INT_MAX : int(seconds);
}
