// The text box, menu and button widgets, run headless on the real application
// object with fonts and button images made for the test.
#include <gtest/gtest.h>

#include "Samples.h"

#include <stb_image_write.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <pugixml.hpp>
#include <sstream>

#include "App.h"
#include "AppState.h"
#include "Button.h"
#include "GameError.h"
#include "Harness.h"
#include "Language.h"
#include "Menu.h"
#include "Sound.h"
#include "StateClass.h"
#include "TestFont.h"
#include "TextBox.h"
#include "nme/quillmere/AssetManager.h"
#include "platform/Mixer.h"

using nme::quillmere::AssetManager;
using platform::BitmapData;
using platform::BitmapDataPtr;
using testing_support::Harness;
using testing_support::TempWorkDir;

namespace {

class Blank : public AppState {
public:
  using AppState::AppState;
};

// Records what would play instead of playing it.
class RecordingMixer : public platform::Mixer {
public:
  struct PathClip : Clip {
    std::string path;
  };
  std::vector<std::string> played;

  std::shared_ptr<Clip> load(const std::string& path) override {
    auto c = std::make_shared<PathClip>();
    c->path = path;
    return c;
  }
  Voice play(const Clip& clip, int, double, double) override {
    played.push_back(static_cast<const PathClip&>(clip).path);
    return Voice(played.size());
  }
  void setTransform(Voice, double, double) override {}
  void stop(Voice) override {}
  bool playing(Voice) const override { return false; }

  int count(const std::string& path) const { return int(std::count(played.begin(), played.end(), path)); }
};

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string png(const BitmapData& image) {
  std::vector<unsigned char> rgba;
  for (uint32_t p : image.pixels()) {
    rgba.insert(rgba.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), uint8_t(p >> 24)});
  }
  std::string out;
  stbi_write_png_to_func([](void* ctx, void* data, int size) { static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size_t(size)); },
                         &out, image.width(), image.height(), 4, rgba.data(), image.width() * 4);
  return out;
}

std::string solidPng(int w, int h, uint32_t argb) { return png(BitmapData(w, h, true, argb)); }

// The two-page Trebuchet MS fixture as one white page (second page to the right),
// since the widgets read single-page fonts: it has the French and German letters.
void writeTrebuchetFont(const std::string& fnt, const std::string& page) {
  const std::string dir = std::string(ORVANEL_FIXTURES_DIR) + "/bmfont/cyotek-trebuchet-ms/";
  BitmapDataPtr p0 = BitmapData::fromBytes(readFile(dir + "trebuchet-ms_0.png"));
  BitmapDataPtr p1 = BitmapData::fromBytes(readFile(dir + "trebuchet-ms_1.png"));
  BitmapData merged(512, 256, true, 0);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      merged.setPixel32(x, y, p0->getPixel32(x, y) | 0x00FFFFFF);
      merged.setPixel32(x + 256, y, p1->getPixel32(x, y) | 0x00FFFFFF);
    }
  writeFile(page, png(merged));
  pugi::xml_document doc;
  doc.load_string(readFile(dir + "trebuchet-ms-xml.fnt").c_str());
  for (pugi::xml_node c : doc.child("font").child("chars").children("char")) {
    if (c.attribute("page").as_int() == 1) {
      c.attribute("x").set_value(c.attribute("x").as_int() + 256);
      c.attribute("page").set_value(0);
    }
  }
  std::ostringstream xml;
  doc.save(xml);
  writeFile(fnt, xml.str());
}

constexpr const char* kMenuSound = "assets/sounds/menu.ogg";

// A 1000 x 1000 stage with the application object on a blank screen. The label
// font of the buttons is the merged Trebuchet MS (line height 32); the font
// "numbers" is the block font of TestFont.h (line height 30). Button images:
// background 300 x 40, markers 20 x 20.
class Widgets : public ::testing::Test {
protected:
  void SetUp() override {
    ORVANEL_NEEDS_SAMPLES();
    open(1000, 1000);
  }

  void open(int w, int h) {
    namespace fs = std::filesystem;
    fs::remove(fs::path(dir.path()) / "assets");
    fs::create_directories(fs::path(dir.path()) / "assets/fonts");
    writeTrebuchetFont("assets/fonts/ubuntip.fnt", "assets/fonts/ubuntip_0.png");
    writeFile("assets/fonts/numbers.fnt", widgets_test::kTestFontXml);
    writeFile("assets/fonts/numbers_0.png", png(*widgets_test::testFontPage()));
    AssetManager::reset();
    AssetManager::addBytes("media/gfx/ui/button_back.png", solidPng(300, 40, 0xFF203060));
    AssetManager::addBytes("media/gfx/ui/button_on.png", solidPng(20, 20, 0xFFFF8000));
    AssetManager::addBytes("media/gfx/ui/button_off.png", solidPng(20, 20, 0xFF606060));
    Language::load({{"en", "play=Play\nquit=Quit\nbye=Good/bye\n"}, {"fr", "play=Jouer\nquit=Quitter\n"}});
    platform::Mixer::install(mixer);
    Sound::init(0.1, 0.1, false);
    harness = std::make_unique<Harness>(w, h, [] { App::create(StateClass::of<Blank>()); });
  }

  void TearDown() override {
    App::destroy();
    harness.reset();
    Sound::reset();
    platform::Mixer::install(nullptr);
    AssetManager::reset();
  }

  std::shared_ptr<TextBox> numbersBox() {
    auto box = std::make_shared<TextBox>("assets/fonts/numbers.fnt", "assets/fonts/numbers_0.png");
    App::instance->addChild(box);
    return box;
  }

  std::shared_ptr<Menu> menuOf(const std::vector<std::string>& keys) {
    auto menu = std::make_shared<Menu>();
    for (const auto& k : keys) menu->addEntry(k, [this, k] { fired.push_back(k); });
    App::instance->addChild(menu);
    return menu;
  }

  TempWorkDir dir;
  std::shared_ptr<RecordingMixer> mixer = std::make_shared<RecordingMixer>();
  std::unique_ptr<Harness> harness;
  std::vector<std::string> fired;
};

// `count` times `word`, one `separator` between each two.
std::string words(int count, const std::string& separator, const std::string& word = "a") {
  std::string text = word;
  for (int i = 1; i < count; ++i) text += separator + word;
  return text;
}

void expectGameError(const std::function<void()>& fn, const std::string& message) {
  try {
    fn();
    ADD_FAILURE() << "no error, expected: " << message;
  } catch (const GameError& e) {
    EXPECT_EQ(std::string(e.what()), message);
  }
}

}  // namespace

TEST_F(Widgets, TextBoxWritePlacesTheBox) {
  const struct {
    std::string text;
    double y;
    int width;
    double boxY;
    int fieldWidth;
  } cases[] = {
      {"one\ntwo\nthree", -1, 0, 455, 1000},  // three 30-pixel lines centred: 500 - 45
      {"one", 0, 0, 0, 1000},
      {"one", -1, 1, 485, 1},
      {"one", -7, -3, 485, 1000},
      {"one\n", 120, 400, 120, 400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + " @ " + std::to_string(c.y));
    auto box = numbersBox();
    box->x = 33;
    box->y = 77;
    box->write(c.text, c.y, c.width);
    EXPECT_DOUBLE_EQ(box->y, c.boxY);
    EXPECT_DOUBLE_EQ(box->x, 33);
    ASSERT_TRUE(box->txt);
    EXPECT_EQ(box->txt->fieldWidth(), c.fieldWidth);
    EXPECT_EQ(box->txt->alignment(), platform::PxTextAlign::CENTER);
    EXPECT_TRUE(box->txt->useColor());
    EXPECT_EQ(box->txt->color(), 0xFFFFFFu);
    EXPECT_TRUE(box->txt->multiLine());
  }
}

// A line too wide for its room is broken at a space: after the end of a sentence
// where every line then fits, else after a comma, else where its lines are most
// even; never before a mark that French sets apart from its word, nor inside the
// marks of a quotation.
TEST_F(Widgets, ALineTooWideBreaksAtASentenceEndThenACommaThenEvenly) {
  const auto font = TextBox::loadFont("assets/fonts/ubuntip.fnt", "assets/fonts/ubuntip_0.png");
  const struct {
    std::string line;
    int count;
    std::string roomOf;  // the room is this text's width; none: no room at all
    std::string broken;
  } cases[] = {
      {"Something is strange. The paths may now lead you astray.", 2, "The paths may now lead you astray.",
       "Something is strange.\nThe paths may now lead you astray."},
      // The sentence's end leaves a line too wide: the most even halves.
      {"Something is strange. The paths may now lead you astray.", 2, "paths may now lead you astray.",
       "Something is strange. The\npaths may now lead you astray."},
      {"Once paired, the colours light the way home.", 2, "the colours light the way home.",
       "Once paired,\nthe colours light the way home."},
      {"Look. Once paired, the colours light the way home.", 2, "Once paired, the colours light the way home.",
       "Look.\nOnce paired, the colours light the way home."},
      {"One. Two. Three is last.", 3, "Three is last.", "One.\nTwo.\nThree is last."},
      // Inside a quotation, where no break outside it fits.
      {"\u00ab Partez vite, la nuit tombe \u00bb", 2, "\u00ab Partez vite, la nuit",
       "\u00ab Partez vite,\nla nuit tombe \u00bb"},
      // Where no way fits, a comma does not outweigh even lines.
      {"No, mmmm mmmm", 2, "", "No, mmmm\nmmmm"},
      {"Oui ! Non", 2, "", "Oui !\nNon"},
      {"Vite : va", 2, "", "Vite :\nva"},
      {"One two", 5, "", "One\ntwo"},
      {"Alone", 2, "", "Alone"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line + " in " + std::to_string(c.count));
    const double room = c.roomOf.empty() ? 0 : TextBox::widthOf(font, c.roomOf);
    EXPECT_EQ(TextBox::breakLine(font, c.line, c.count, room), c.broken);
  }
}

// A text is wrapped line by line, its own breaks kept, the widest line first, while
// it has lines to spare.
TEST_F(Widgets, AWrappedTextKeepsItsLinesAndItsLimit) {
  const auto font = TextBox::loadFont("assets/fonts/ubuntip.fnt", "assets/fonts/ubuntip_0.png");
  const std::string angry = "This mask is angry.\nOnce the colours are paired, activate it to take its fire.";
  const double room = TextBox::widthOf(font, "activate it to take its fire.");
  const struct {
    std::string text;
    int maxLines;
    std::string wrapped;
  } cases[] = {
      {"Short.\nNext", 4, "Short.\nNext"},
      {angry, 3, "This mask is angry.\nOnce the colours are paired,\nactivate it to take its fire."},
      {angry, 2, angry},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + " in " + std::to_string(c.maxLines));
    EXPECT_EQ(TextBox::wrap(font, c.text, room, c.maxLines), c.wrapped);
  }
}

// Texts the breaking rules must read as a reader does: two spaces are still a
// place to break, a word too wide for the room does not scatter the rest, a
// sentence's end stays one before a closing quote, and a quotation stays whole where
// a break outside it fits.
TEST_F(Widgets, BreaksFallBetweenSentencesAndOutsideQuotationsWhateverTheSpacesAndWideWords) {
  const auto font = TextBox::loadFont("assets/fonts/ubuntip.fnt", "assets/fonts/ubuntip_0.png");
  const struct {
    std::string text;
    int maxLines;
    std::string roomOf;  // the room is this text's width; none: the widest line wrapped
    std::string wrapped;
  } cases[] = {
      {"One sentence here.  Another one there.", 3, "", "One sentence here.\nAnother one there."},
      {"Look:   the way home is open.", 3, "", "Look:\nthe way home is open."},
      {"Unbreakablewordswiderthantheroom, then a short tail.", 6, "then a short tail.",
       "Unbreakablewordswiderthantheroom,\nthen a short tail."},
      {"A short head, Unbreakablewordswiderthantheroom then a tail.", 6, "A short head,",
       "A short head,\nUnbreakablewordswiderthantheroom\nthen a tail."},
      {"\u00ab Partez. \u00bb Il est parti, sans un mot pour personne.", 3, "",
       "\u00ab Partez. \u00bb\nIl est parti, sans un mot pour personne."},
      {"\"Stop.\" He left, and never came back to the old house.", 3, "",
       "\"Stop.\"\nHe left, and never came back to the old house."},
      {"Il a dit \u00ab Partez vite, la nuit tombe \u00bb et il est parti.", 3, "",
       "Il a dit \u00ab Partez vite, la nuit tombe \u00bb\net il est parti."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    double room = TextBox::widthOf(font, c.roomOf.empty() ? c.wrapped : c.roomOf);
    EXPECT_EQ(TextBox::wrap(font, c.text, room, c.maxLines), c.wrapped);
  }
}

// A sentence's end stays one behind any depth of closing quotes, the spaces French
// sets before them included: with breaks only after sentences, the line breaks
// there, and nowhere when the quotation holds no end of a sentence.
TEST_F(Widgets, ASentenceEndIsFoundBehindAnyDepthOfClosingQuotes) {
  const auto font = TextBox::loadFont("assets/fonts/ubuntip.fnt", "assets/fonts/ubuntip_0.png");
  const auto nested = [](int depth, const std::string& inside) {
    std::string opening, closing;
    for (int i = 0; i < depth; ++i) {
      opening += "\u00ab ";
      closing += " \u00bb";
    }
    return opening + inside + closing;
  };
  for (const int depth : {1, 300}) {
    for (const std::string inside : {"Va.", "Va"}) {
      const std::string quotation = nested(depth, inside);
      const std::string text = quotation + " Il est parti sans un mot.";
      SCOPED_TRACE(std::to_string(depth) + " deep around " + inside);
      const double room = TextBox::widthOf(font, quotation);
      const std::string wrapped = TextBox::wrap(font, text, room, 3, TextBox::BreakAt::SentenceEnd);
      EXPECT_EQ(wrapped, inside == "Va." ? quotation + "\nIl est parti sans un mot." : text);
    }
  }
}

// Texts at the edges of what can be broken, and texts made to cost the breaker
// most, break by the same rules as any other.
TEST_F(Widgets, EdgeAndCostlyTextsBreakByTheSameRules) {
  const auto font = TextBox::loadFont("assets/fonts/ubuntip.fnt", "assets/fonts/ubuntip_0.png");
  const double narrow = TextBox::widthOf(font, "a") - 1;  // narrower than any word
  const struct {
    std::string text;
    double room;
    int maxLines;
    std::string wrapped;
  } cases[] = {
      {"", narrow, 5, ""},
      {"\n\n", narrow, 5, "\n\n"},
      {"   ", narrow, 5, "   "},
      // Spaces before the first word and after the last are no place to break.
      {" a a ", narrow, 5, " a\na "},
      {"a a", narrow, 0, "a a"},
      {"a a", narrow, std::numeric_limits<int>::min(), "a a"},
      // Every word on a line of its own, however many.
      {words(2000, " "), narrow, 1 << 30, words(2000, "\n")},
      {words(6, " "), narrow, 3, "a a\na a\na a"},
      // Too few lines for all: the widest line takes one more at a time, the first
      // of two as wide; then each is as narrow as its lines let it be, the earlier
      // break taken where both are as even.
      {words(6, " ") + "\n" + words(3, " "), narrow, 4, "a a\na a\na a\na a a"},
      {words(3, " ") + "\n" + words(3, " "), narrow, 3, "a\na a\na a a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40) + " in " + std::to_string(c.maxLines));
    EXPECT_EQ(TextBox::wrap(font, c.text, c.room, c.maxLines), c.wrapped);
  }
  for (const int count : {std::numeric_limits<int>::min(), 0, 1}) EXPECT_EQ(TextBox::breakLine(font, "a a a", count, narrow), "a a a");
  EXPECT_EQ(TextBox::breakLine(font, "a a a", 100, 1000), "a\na\na");
}

// Where weighing every way would cost too much (thousands of words with lines to
// spare, or lines that can each end at hundreds of places), a line still takes the
// lines asked, each within the room: the fewest lines that fit, then the widest
// line, the first of two as wide, split at its best place by the same rules.
TEST_F(Widgets, CostlyLinesStillTakeTheLinesAskedWithinTheRoom) {
  const auto font = TextBox::loadFont("assets/fonts/ubuntip.fnt", "assets/fonts/ubuntip_0.png");
  const auto lines = [](const std::string& text) { return 1 + std::count(text.begin(), text.end(), '\n'); };
  const std::string letters = words(2000, " ");
  const struct {
    std::string line;
    int count;
    double room;  // 0: the line's width
    std::string broken;
  } cases[] = {
      // Lines of one word or two, as narrow as 1,400 lines can be: the two-word lines
      // split from the first on.
      {letters, 1400, TextBox::widthOf(font, "a") - 1, words(800, "\n") + "\n" + words(600, "\n", "a a")},
      // A sentence's end first, then the most even halves.
      {words(300, " ") + ". " + words(1700, " "), 3, 0, words(300, " ") + ".\n" + words(850, " ") + "\n" + words(850, " ")},
      // A break outside a quotation wherever one is left, however wide the quotation.
      {words(300, " ") + " \u00ab " + words(1600, " ") + " \u00bb " + words(200, " "), 3, 0,
       words(300, " ") + "\n\u00ab " + words(1600, " ") + " \u00bb\n" + words(200, " ")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line.substr(0, 40) + " in " + std::to_string(c.count));
    const std::string broken = TextBox::breakLine(font, c.line, c.count, c.room > 0 ? c.room : TextBox::widthOf(font, c.line));
    EXPECT_EQ(lines(broken), c.count);
    EXPECT_TRUE(broken == c.broken) << broken.substr(0, 200);
  }
  // Three lines that can each end at hundreds of places, filled in order.
  const double room = 0.49 * TextBox::widthOf(font, letters);
  const std::string wrapped = TextBox::wrap(font, letters, room, 10);
  EXPECT_EQ(lines(wrapped), 3);
  EXPECT_LE(TextBox::widthOf(font, wrapped), room);
  std::string joined = wrapped;
  std::replace(joined.begin(), joined.end(), '\n', ' ');
  EXPECT_TRUE(joined == letters);
}

TEST_F(Widgets, TextBoxWriteReplacesTheFieldAndSetTextKeepsItsPlace) {
  auto box = numbersBox();
  expectGameError([&] { box->setText("A"); }, "TextBox.setText: nothing written yet");
  expectGameError([&] { box->setColor(0xFF0000); }, "TextBox.setColor: nothing written yet");
  box->update();  // nothing to pass the alpha to yet

  box->write("A", 10, 300);
  auto first = box->txt;
  box->write("A\nB", 20, 200);
  EXPECT_FALSE(box->contains(first.get()));
  EXPECT_EQ(box->numChildren(), 1);

  box->setText("AB\nB\nA");
  box->setColor(0xFF6600);
  EXPECT_EQ(box->txt->text(), "AB\nB\nA");
  EXPECT_EQ(box->txt->color(), 0xFF6600u);
  EXPECT_DOUBLE_EQ(box->y, 20);
  EXPECT_EQ(box->txt->fieldWidth(), 200);
}

TEST_F(Widgets, TextBoxAlphaReachesTheTextOnlyThroughUpdate) {
  auto box = numbersBox();
  box->alpha = 0.25;
  box->write("A");
  EXPECT_DOUBLE_EQ(box->txt->alpha, 0.25);  // write takes the box's alpha
  box->alpha = 0.5;
  EXPECT_DOUBLE_EQ(box->txt->alpha, 0.25);
  box->update();
  EXPECT_DOUBLE_EQ(box->txt->alpha, 0.5);
}

TEST_F(Widgets, TextBoxWithAMissingFontSaysWhich) {
  expectGameError([] { TextBox("assets/fonts/info.fnt", "assets/fonts/info_0.png"); },
                  "Font description missing: assets/fonts/info.fnt");
  expectGameError([] { TextBox("assets/fonts/numbers.fnt", "assets/fonts/info_0.png"); },
                  "Font page missing: assets/fonts/info_0.png");
  writeFile("assets/fonts/tip.fnt", "<font><chars>");
  expectGameError([] { TextBox("assets/fonts/tip.fnt", "assets/fonts/numbers_0.png"); },
                  "assets/fonts/tip.fnt: Bad font description: Start-end tags mismatch at offset 12");
}

TEST_F(Widgets, ButtonLaysOutItsImagesAndLabel) {
  Button b("play", nullptr, false);
  ASSERT_EQ(b.numChildren(), 4);
  EXPECT_EQ(b.getChildAt(0), b.back);
  EXPECT_EQ(b.getChildAt(1), b.on);
  EXPECT_EQ(b.getChildAt(2), b.txt);
  EXPECT_EQ(b.getChildAt(3), b.off);
  EXPECT_FALSE(b.on->visible);
  EXPECT_FALSE(b.off->visible);
  EXPECT_DOUBLE_EQ(b.on->x, 140);
  EXPECT_DOUBLE_EQ(b.on->y, 10);
  EXPECT_DOUBLE_EQ(b.off->x, 140);
  EXPECT_DOUBLE_EQ(b.txt->x, 60);
  EXPECT_DOUBLE_EQ(b.txt->y, 4);  // ceil(20 - 32 / 2)
  EXPECT_EQ(b.txt->fieldWidth(), 300);
  EXPECT_EQ(b.txt->alignment(), platform::PxTextAlign::LEFT);
  EXPECT_EQ(b.txt->text(), "Play");
  EXPECT_DOUBLE_EQ(b.height(), 40);

  b.ton();
  EXPECT_TRUE(b.displayed && b.on->visible && !b.off->visible);
  b.toff();
  EXPECT_TRUE(!b.displayed && !b.on->visible && b.off->visible);
}

TEST_F(Widgets, MenuStepsWrapAroundWithOneSoundEach) {
  auto menu = menuOf({"play", "quit", "play", "quit"});
  menu->show(nullptr);
  EXPECT_EQ(mixer->count(kMenuSound), 0);
  const struct {
    bool forward;
    int index;
  } steps[] = {{true, 1}, {true, 2}, {true, 3}, {true, 0}, {false, 3}, {false, 2}, {true, 3}};
  int sounds = 0;
  for (const auto& s : steps) {
    s.forward ? menu->next() : menu->previous();
    EXPECT_EQ(menu->button_index, s.index);
    EXPECT_EQ(menu->curButton, menu->buttons[size_t(s.index)]);
    for (const auto& b : menu->buttons) EXPECT_EQ(b->displayed, b == menu->curButton);
    EXPECT_EQ(mixer->count(kMenuSound), ++sounds);
  }
  menu->previous();
  menu->previous();
  menu->previous();
  EXPECT_EQ(menu->button_index, 0);
  menu->previous();
  EXPECT_EQ(menu->button_index, 3);
}

TEST_F(Widgets, MenuEntriesStartUnseenAndStackDownwards) {
  auto menu = menuOf({"play", "quit"});
  menu->addEntry("play", nullptr, true);
  for (const auto& b : menu->buttons) {
    EXPECT_DOUBLE_EQ(b->alpha, 0);
    EXPECT_DOUBLE_EQ(b->txt->alpha, 0);
  }
  EXPECT_TRUE(menu->buttons[2]->displayed);
  EXPECT_FALSE(menu->buttons[0]->displayed);
  EXPECT_FALSE(menu->curButton);  // selecting only sets the marker
  EXPECT_EQ(menu->button_index, 0);

  menu->setPosition(100, 200);
  const double ys[] = {200, 245, 290};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_DOUBLE_EQ(menu->buttons[i]->x, 100);
    EXPECT_DOUBLE_EQ(menu->buttons[i]->y, ys[i]);
  }
}

TEST_F(Widgets, MenuFadesReachTheirEndAndCallBackOnce) {
  auto menu = menuOf({"play", "quit", "play"});
  int shown = 0, hidden = 0;
  menu->next();  // show starts from the first entry whatever was highlighted
  menu->show([&] { ++shown; });
  EXPECT_EQ(menu->curButton, menu->buttons[0]);
  EXPECT_EQ(menu->numChildren(), 4);  // the guide
  harness->runFor(0.25);
  const double midway = menu->buttons[1]->alpha;
  EXPECT_GT(midway, 0);
  EXPECT_LT(midway, 1);
  EXPECT_DOUBLE_EQ(menu->buttons[1]->txt->alpha, midway);
  harness->runFor(0.5);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(menu->numChildren(), 3);
  for (const auto& b : menu->buttons) {
    EXPECT_DOUBLE_EQ(b->alpha, 1);
    EXPECT_DOUBLE_EQ(b->txt->alpha, 1);
  }

  menu->next();
  menu->hide([&] { ++hidden; });
  harness->runFor(0.7);
  EXPECT_EQ(hidden, 0);
  harness->runFor(0.5);
  EXPECT_EQ(hidden, 1);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(menu->numChildren(), 3);
  for (const auto& b : menu->buttons) {
    EXPECT_DOUBLE_EQ(b->alpha, 0);
    EXPECT_DOUBLE_EQ(b->txt->alpha, 0);
  }
  EXPECT_EQ(menu->button_index, 1);
}

TEST_F(Widgets, MenuRefreshFollowsTheLanguageButKeepsFixedLabels) {
  auto menu = menuOf({"play", "missing"});
  menu->addEntry("Fixed text", nullptr, false, true);
  EXPECT_EQ(menu->buttons[1]->txt->text(), "");  // a key the language lacks
  Language::set("fr");
  menu->refreshTexts();
  EXPECT_EQ(menu->buttons[0]->txt->text(), "Jouer");
  EXPECT_EQ(menu->buttons[2]->txt->text(), "Fixed text");
  menu->buttons[1]->refreshText("quit");
  EXPECT_EQ(menu->buttons[1]->txt->text(), "Quitter");
  menu->buttons[2]->refreshText("quit");
  EXPECT_EQ(menu->buttons[2]->txt->text(), "Fixed text");
}

TEST_F(Widgets, MenuActionRunsTheHighlightedEntry) {
  auto menu = menuOf({"play", "quit"});
  menu->show(nullptr);
  menu->next();
  menu->action();
  EXPECT_EQ(fired, std::vector<std::string>{"quit"});

  // An entry that empties and refills its own menu.
  menu->dispose();
  menu->addEntry("play", [&] {
    menu->dispose();
    menu->addEntry("bye", nullptr);
  });
  menu->show(nullptr);
  menu->action();
  ASSERT_EQ(menu->buttons.size(), 1u);
  menu->show(nullptr);
  expectGameError([&] { menu->action(); }, "Menu.action: the highlighted entry has no action");
}

TEST_F(Widgets, MenuDisposeLeavesNothingBehind) {
  auto menu = menuOf({"play", "quit", "play", "quit"});
  menu->show(nullptr);
  menu->next();
  const auto old = menu->buttons;
  menu->dispose();
  for (const auto& b : old) EXPECT_FALSE(menu->contains(b.get()));
  EXPECT_TRUE(menu->buttons.empty());
  EXPECT_FALSE(menu->curButton);
  EXPECT_EQ(menu->button_index, 0);

  const int sounds = mixer->count(kMenuSound);
  expectGameError([&] { menu->action(); }, "Menu.action: no highlighted entry");
  expectGameError([&] { menu->show(nullptr); }, "Menu.show: the menu has no entries");
  expectGameError([&] { menu->next(); }, "Menu.next: the menu has no entries");
  expectGameError([&] { menu->previous(); }, "Menu.previous: the menu has no entries");
  EXPECT_EQ(mixer->count(kMenuSound), sounds);

  menu->addEntry("quit", [&] { fired.push_back("again"); });
  menu->show(nullptr);
  menu->action();
  EXPECT_EQ(fired, std::vector<std::string>{"again"});
}

// A smaller stage for the golden image.
class WidgetsGolden : public Widgets {
protected:
  void SetUp() override {
    ORVANEL_NEEDS_SAMPLES();
    open(640, 360);
  }
};

TEST_F(WidgetsGolden, MenuWithAHighlightedEntryAndAccentedText) {
  auto menu = std::make_shared<Menu>();
  for (const char* k : {"play", "quit"}) menu->addEntry(k, nullptr);
  menu->addEntry("Noël", nullptr, false, true);
  menu->setPosition(170, 40);
  App::instance->addChild(menu);
  menu->show(nullptr);
  menu->next();
  auto box = std::make_shared<TextBox>("assets/fonts/ubuntip.fnt", "assets/fonts/ubuntip_0.png");
  App::instance->addChild(box);
  box->write("Voilà l'été à Noël, ça déçoit\nGrüße: Straße, Bär, Öl, Übermaß", 240);
  box->setColor(0xFFE0A0);
  harness->runFor(0.6);
  EXPECT_TRUE(testing_support::matchesGolden(*harness, "widgets_menu_text"));
}
