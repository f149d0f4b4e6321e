#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "AppState.h"
#include "CellType.h"
#include "Chapter.h"
#include "Map.h"
#include "StateClass.h"
#include "platform/Bitmap.h"
#include "platform/PxBitmapFont.h"
#include "platform/Sprite.h"
#include "platform/TileLayer.h"

class ColorBar;
class Flame;
class LevelTimer;
class Menu;
class MiniMap;
class SmallMap;
class StepsBar;
class TextBox;

// The game screen: one level of the chapter game, a replay of a level already won,
// or one of the two special labyrinths. Other screens reach it by class after
// setting its statics; each level gets a new screen, built from the statics and the
// save slot. The player sees only the mask of the cell it stands on, with its flame,
// the overlays that hint at the way on, the colour bar, the fire counter and, in the
// gather phase, the timer bar.
//
// The class is the largest of the game, so its members live in several sources:
// AppStateGame.cpp (set-up and the opening), AppStateGameStates.cpp (the state
// machine), AppStateGameInput.cpp, AppStateGameMoves.cpp (moves, the mask and its
// flame, the overlays), AppStateGameArrival.cpp, AppStateGameActivation.cpp and
// AppStateGamePlay.cpp (the states of play proper and of the level's end).
class AppStateGame : public AppState {
public:
  using AppState::AppState;
  ~AppStateGame() override;

  // One value of the screen's state machine. A value carries its arguments, the
  // state that follows included, so a whole sequence is built as one value. The
  // screen compares states by kind (`is<T>()`); `==` compares the arguments too,
  // callbacks by presence only.
  class States {
  public:
    struct Continue;
    struct RestartTimer;
    struct ShowFace;
    struct NextIntro;
    struct WaitIron;
    struct AutoMove;
    struct ChooseMove;
    struct FlameUp;
    struct Teleport;
    struct BlankFlash;
    struct BackToStart;
    struct Eject;
    struct ShowText;
    struct WaitText;
    struct HideText;
    struct RemoveCurtain;
    struct Start;
    struct StartGather;
    struct Gather;
    struct DisplayInfo;
    struct Win;
    struct EndGame;
    struct DoNothing;
    struct VoidState;
    struct NewMaskIntro;
    struct LevelNumber;
    struct TimeUp;
    struct EndTimeUp;
    struct WaitExitMenu;
    struct ExitMenu;
    struct ResumeGame;
    struct AbandonGame;
    struct ExitApp;

    template <class... A>
    struct KindList {
      using Variant = std::variant<A...>;
      template <class T>
      static constexpr bool has = (std::is_same_v<T, A> || ...);
    };
    // Every state, in declaration order.
    using Kinds = KindList<Continue, RestartTimer, ShowFace, NextIntro, WaitIron, AutoMove, ChooseMove, FlameUp,
                           Teleport, BlankFlash, BackToStart, Eject, ShowText, WaitText, HideText, RemoveCurtain,
                           Start, StartGather, Gather, DisplayInfo, Win, EndGame, DoNothing, VoidState,
                           NewMaskIntro, LevelNumber, TimeUp, EndTimeUp, WaitExitMenu, ExitMenu, ResumeGame,
                           AbandonGame, ExitApp>;

    // The state that follows another; never empty once built from a state.
    class Next {
    public:
      Next() = default;
      template <class T>
        requires(Kinds::has<std::decay_t<T>> || std::is_same_v<std::decay_t<T>, States>)
      Next(T state) : ptr_(std::make_shared<const States>(std::move(state))) {}

      const States& operator*() const { return *ptr_; }
      const States* operator->() const { return ptr_.get(); }
      explicit operator bool() const { return ptr_ != nullptr; }
      bool operator==(const Next& o) const;

    private:
      std::shared_ptr<const States> ptr_;
    };
    using Callback = std::function<void()>;

    struct Continue { Next next; };
    struct RestartTimer { Next next; };
    struct ShowFace { std::string face; Next next; Callback done; };
    // No list (nullopt) goes straight to next.
    struct NextIntro { std::optional<std::vector<std::string>> texts; Next next; };
    struct WaitIron {};
    struct AutoMove { MOVE direction; int target; };
    struct ChooseMove {};
    struct FlameUp { bool confirmed; Next next; };
    struct Teleport { int number; };
    struct BlankFlash { Callback done; };
    struct BackToStart {};
    struct Eject {};
    struct ShowText { std::string text; Next next; };
    struct WaitText { Next next; };
    struct HideText { Next next; };
    struct RemoveCurtain { Next next; double seconds; };
    struct Start {};
    struct StartGather {};
    struct Gather { std::string text; };
    struct DisplayInfo { std::string text; Next next; double delay; };
    struct Win {};
    struct EndGame { StateClass screen; };
    struct DoNothing {};
    struct VoidState {};
    struct NewMaskIntro { CellType kind; };
    struct LevelNumber { Next next; };
    struct TimeUp {};
    struct EndTimeUp {};
    struct WaitExitMenu {};
    struct ExitMenu {};
    struct ResumeGame {};
    struct AbandonGame {};
    struct ExitApp {};

    using Value = Kinds::Variant;

    template <class T>
      requires Kinds::has<std::decay_t<T>>
    States(T state) : value(std::move(state)) {}

    template <class T>
    bool is() const { return std::holds_alternative<T>(value); }
    template <class T>
    const T* get() const { return std::get_if<T>(&value); }
    // The value's name ("ChooseMove", ...), for messages.
    const char* name() const;
    bool operator==(const States& o) const;

    Value value;
  };

  // The state of the cell being left, which sets the flame's height while the mask
  // slides away.
  enum class OldMaskState { WasActive, WasMean, WasLucky, WasNothing };

  // A uniform random integer from 0 to bound - 1.
  using Random = Map::Random;

  // Play the chapter-game level at levelIdx again.
  inline static bool replay = false;
  // Play the special labyrinth chosen with Chapter::use instead of the chapter game.
  inline static bool playRainbow = false;
  // Position of the replayed level in the level index of "chapters" (from 0).
  inline static int levelIdx = 0;
  inline static int TIMEBOX_Y = 60;
  // How far the upper and lower path sketches stand from the top and bottom edges.
  static constexpr int SKETCH_EDGE = 30;
  // Every draw that decides play (the start cell, the weird detour and the weird
  // cell, a mad teleport's target, an automatic cell's direction, back-to-start's
  // target) comes from here; empty means the game's seeded `RandomSource`. Tests and
  // recorded runs set it before the screen is built.
  inline static Random random;

  std::shared_ptr<TextBox> rqText;
  std::shared_ptr<TextBox> levelnumber;
  std::shared_ptr<TextBox> timeBox;
  std::shared_ptr<TextBox> textBox;
  platform::BitmapPtr blank;
  platform::BitmapPtr hide;
  LevelRecord curLevel;
  ChapterRecord chapter;
  std::unique_ptr<Map> map;
  std::shared_ptr<Flame> flame;
  std::shared_ptr<StepsBar> stepsBar;
  std::shared_ptr<ColorBar> colorBar;
  platform::TileGroupPtr colorGroup;
  platform::TileLayerPtr uilayer;
  platform::TileLayerPtr chaplayer;
  bool haikuPlayed = false;
  bool launchedTimeUp = false;
  bool timeUp = false;
  std::shared_ptr<LevelTimer> timer;
  std::shared_ptr<SmallMap> smallMap;
  platform::TileGroupPtr minimapGroup;
  platform::TileGroupPtr mapGroup;
  platform::TileLayerPtr maplayer;
  platform::SparrowTilesheetPtr mapsheet;
  std::shared_ptr<TextBox> help;
  std::shared_ptr<TextBox> curTargetText;
  platform::TileSpritePtr target_3;
  platform::TileSpritePtr target_22;
  platform::TileSpritePtr target_2;
  platform::TileSpritePtr target_1;
  // Cells of the grid (or the fake cell of a weird detour) are not owned here.
  CellRecord* lastActivated = nullptr;
  CellRecord* storedCell = nullptr;
  CellRecord* curCell = nullptr;
  platform::TileSpritePtr hblock;
  platform::TileSpritePtr vblock;
  platform::TileSpritePtr curMask;
  platform::TileGroupPtr chapGroup;
  platform::TileGroupPtr maskGroup;
  platform::SparrowTilesheetPtr tilesheet;
  States state = States::DoNothing{};
  std::shared_ptr<MiniMap> mm_down;
  std::shared_ptr<MiniMap> mm_up;
  std::shared_ptr<MiniMap> mm_right;
  std::shared_ptr<MiniMap> mm_left;
  bool weirdMode = false;
  bool currentlyPlayingAction = false;
  bool gathering = false;
  bool canDisplayInfo = true;
  bool bypassTexts = false;
  std::shared_ptr<Menu> escapeMenu;
  int steps = 0;
  int requiredFire = 0;

  void onButton(int id) override;
  void onDown() override;
  void onUp() override;
  void onRight() override;
  void onLeft() override;
  void onMouseUp(const platform::MouseEvent& e) override;
  void onKeyDown(const platform::KeyboardEvent& event) override;
  void update() override;
  void init() override;

  virtual void activateCell();
  virtual void updateCurrentFlame(double x, double y);
  virtual void removeCurrentFlame();
  virtual void activateFlame(double x, double y, const std::string& file);
  virtual void drawCell(double x = 0, double y = 0, bool withFlame = true);
  virtual void cleanup();
  virtual void moveMask(double outX, double outY, double inX, double inY, OldMaskState old);
  virtual void updateSmallMap(bool red = false);
  virtual void showBlock(const platform::TileSpritePtr& block);
  virtual void moveRight(int target);
  virtual void moveLeft(int target);
  virtual void moveUp(int target);
  virtual void moveDown(int target);
  virtual void playAction();
  virtual void move(int target, double outX, double outY, double inX, double inY);
  virtual CellRecord* getRandomCell();
  virtual void getNextCell(int target);
  virtual States getStartState();
  virtual void setStartState();

  // A draw from `random`, or from the seeded `RandomSource` when none is set.
  static int randomInt(int bound);
  // True when the special labyrinth in use is the shadow one: decided by the chapter
  // file the start-game menu chose, not by the progress flags.
  static bool playingShadow();
  // The seconds a level of the chapter game allows: its "t" in units of Com::TIMER, or
  // the grid's own figure, cut to 95 % with a gamepad and raised by 4 s on easy. The
  // level checker proves the shipped levels against this same figure.
  static int timeBudget(const LevelRecord& level, Map& grid, bool gamepad, bool easy);

private:
  // A new invisible sprite on the screen's layer at `alpha`: the target of a tween
  // whose callbacks copy its values onto tiles and text boxes.
  platform::SpritePtr addProxy(double alpha = 0);
  void clearHelp();
  // Writes the help line at its place.
  void writeHelp(const std::string& text);
  // Clears the help line but for the pair's line, which stays while a beginner's
  // first colour waits for its twin.
  void restHelp();
  // Writes a text on black, centred on the stage.
  void writeOnBlack(const std::string& text);
  // The info line at its own fade, under the curtain.
  void showInfo();
  // Writes the line at the top, within the room the goal in the corner and the mask
  // below leave, with whole sentences to a line (a line may end after a colon too):
  // in the font chosen for the line in this language, or a smaller one where that
  // font cannot hold the text so; where no font can, broken into as many lines as
  // the room holds in the chosen font, or a smaller one when it cannot hold them;
  // made smaller only when even the smallest font's lines do not fit.
  void writeInfo(const std::string& text);
  // One font for every line of play, so the line keeps its size from hint to hint:
  // the largest in which each of them that any font holds with whole sentences to a
  // line is held so. Chosen again when the language changes.
  void chooseInfoFont();
  // The texts the top shows in play: the hints, the cells' effects, the gallery's
  // news, in the current language.
  static std::vector<std::string> linesOfPlay();
  // `text` with whole sentences to a line in `font`, when its lines then fit the
  // line's room and depth.
  std::optional<std::string> wholeLines(const platform::PxBitmapFontPtr& font, const std::string& text) const;
  // How many lines of `font` the room above the mask holds (at least one).
  int infoLinesIn(const platform::PxBitmapFontPtr& font) const;
  // The width the line at the top may take, centred between the goal's icon, label
  // and fire count and their mirror image.
  double infoRoom() const;
  // Every label the goal under its icon may show, in the current language.
  static std::vector<std::string> goalLabels();
  // The keyboard's and the stick's step towards one side.
  void directionStep(MOVE direction);
  // One stick direction: a step in play, or through the escape menu.
  void stickStep(MOVE direction);
  // The flame's height above the mask for a cell, from the effect catalogue.
  double flameOffset(const CellRecord& cell) const;

  // The arrival on a cell, run when the mask's slide-in ends.
  void arrive(const platform::SpritePtr& slide);

  // One handler per state; each gets the value it runs for.
  void runContinue(const States::Continue& s);
  void runRestartTimer(const States::RestartTimer& s);
  void runShowFace(const States::ShowFace& s);
  void runNextIntro(const States::NextIntro& s);
  void runWaitIron();
  void runAutoMove(const States::AutoMove& s);
  void runFlameUp(const States::FlameUp& s);
  void runTeleport(const States::Teleport& s);
  void runBlankFlash(const States::BlankFlash& s);
  void runBackToStart();
  void runEject();
  void runShowText(const States::ShowText& s);
  void runHideText(const States::HideText& s);
  void runRemoveCurtain(const States::RemoveCurtain& s);
  void runStart();
  void runStartGather();
  void runGather(const States::Gather& s);
  void runDisplayInfo(const States::DisplayInfo& s);
  void runWin();
  void runEndGame(const States::EndGame& s);
  void runNewMaskIntro(const States::NewMaskIntro& s);
  void runLevelNumber(const States::LevelNumber& s);
  void runTimeUp();
  void runEndTimeUp();
  void runExitMenu();
  void runResumeGame();
  void runAbandonGame();
  void runExitApp();

  // The fake cells of weird detours; kept for the screen's life.
  std::vector<std::unique_ptr<CellRecord>> fakeCells_;
  // The escape menu's quit entry has faded out: end the program next frame.
  bool quitRequested_ = false;
  // The y of the help line, clear of the lower path sketch, and of the line at the
  // top, clear of the upper one.
  double helpY_ = 0;
  double infoY_ = 0;
  // The lowest the line at the top may reach: above the mask, and the larger face
  // of a new mask's introduction.
  double infoBottom_ = 0;
  // The fonts the line at the top may take, the screen's large font first, and the
  // one chosen for the lines of play, for the language and room it was chosen in.
  std::vector<platform::PxBitmapFontPtr> infoFonts_;
  size_t infoFont_ = 0;
  std::optional<std::string> infoLanguage_;
  double infoRoom_ = 0;
  // The proxy whose alpha fades the info line on show; null when none shows.
  platform::SpritePtr infoFade_;
};
