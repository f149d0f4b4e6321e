// The content check: the game's shipped assets, read back with the game's own readers.
// Every id the code asks for, every tile it names, every language key it looks up (the
// keys the game builds at run time are listed here by hand), every font against the
// texts drawn with it, every particle description and every chapter file. Golden images
// of each sheet's tiles and each font's alphabet show any change to the art.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <stdexcept>

#include <pugixml.hpp>
#include <unistd.h>
#include <sstream>

#include "ASParticleSystem.h"
#include "Assets.h"
#include "Chapter.h"
#include "EmbeddedTexts.h"
#include "Harness.h"
#include "Language.h"
#include "Map.h"
#include "NSDictionary.h"
#include "ParticleSystem.h"
#include "StringTools.h"
#include "TextBox.h"
#include "nme/quillmere/AssetManager.h"
#include "platform/Lib.h"
#include "platform/PxBitmapFont.h"
#include "platform/PxTextField.h"
#include "platform/SparrowTilesheet.h"
#include "platform/TileLayer.h"

using nme::quillmere::AssetManager;

namespace {

const std::vector<std::string> kPacks = {"assets/sprites_misc.sfk", "assets/ui.sfk",       "assets/sprites_sd.sfk",
                                         "assets/sprites_hd.sfk",   "assets/chapters.sfk", "assets/particles.sfk"};
// Icon names of every kind but the colour, then the face every colour cell wears.
const std::vector<std::string> kIcons = {"start", "neutral", "teleport", "broken", "weird", "backtostart", "iron", "rainbow",
                                         "eject", "rotate", "shadow", "madteleport", "auto", "mean", "pause"};
const std::vector<std::string> kKinds = {"start", "neutral", "color", "teleport", "broken", "weird", "backtostart", "iron",
                                         "rainbow", "eject", "rotate", "shadow", "madteleport", "auto", "mean", "pause"};
const std::vector<std::string> kLanguages = {"en", "fr", "de"};

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string text(const std::string& id) { return AssetManager::get(id); }

std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (c == sep) {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  out.push_back(cur);
  return out;
}

class Content : public testing::Test {
protected:
  static void SetUpTestSuite() {
    AssetManager::reset();
    for (const auto& pack : kPacks) AssetManager::load(pack);
    std::vector<Language::LangFile> files;
    for (const auto& code : kLanguages) files.push_back({code, readFile("assets/lang/" + code + ".lang")});
    Language::load(files);
  }

  // Every colour the levels of the three chapter files use, in first-seen order.
  static std::vector<std::string> colours() {
    std::vector<std::string> out;
    for (const char* file : {"chapters", "rainbow", "shadow"})
      for (const auto& chapter : Chapter::getChapters(file, text(std::string("media/levels/") + file + ".chap")))
        for (const auto& level : chapter.levels.value_or(std::vector<LevelRecord>{})) {
          Map map("check");
          map.load(level.data);
          for (const auto& c : map.getColors())
            if (std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
        }
    return out;
  }
};

TEST_F(Content, EveryIdTheCodeAsksForIsInAPackOrTheCatalogue) {
  std::vector<std::string> ids = {"media/levels/chapters.chap", "media/levels/rainbow.chap", "media/levels/shadow.chap",
                                  "media/particles/plist/system.part", "media/particles/plist/timer.plist"};
  for (const char* ui : {"error", "button_back", "button_on", "button_off", "timer_rainbow", "timer_blackborder",
                         "timer_whiteborder", "steps", "title_back", "vantorlogo", "quillmere", "title_mask", "title",
                         "byquillmere", "HD_endmask", "endmask_hd"})
    ids.push_back(std::string("media/gfx/ui/") + ui + ".png");
  for (const char* part : {"front", "gray", "selected", "arrow", "labyrinth", "rainbow", "shadow", "replay", "gallery", "back"})
    for (const char* suffix : {"", "_hd"}) ids.push_back(std::string("media/gfx/ui/gamemenu_") + part + suffix + ".png");
  for (const char* sheet : {"sprites/sd/sd", "sprites/hd/hd", "sprites/misc/map", "sprites/misc/texture"})
    for (const char* ext : {".png", ".xml"}) ids.push_back(std::string("media/gfx/") + sheet + ext);
  for (const auto& c : colours())
    for (const char* ext : {".plist", "HD.plist"}) ids.push_back("media/particles/plist/" + c + ext);
  for (const auto& id : ids) {
    ASSERT_TRUE(AssetManager::exists(id)) << id;
    if (id.ends_with(".png")) EXPECT_TRUE(AssetManager::getBitmapData(id)) << id;
  }

  // The paper texture is in the first pack the loading screen opens.
  AssetManager::reset();
  AssetManager::load("assets/sprites_misc.sfk");
  EXPECT_TRUE(AssetManager::exists("media/gfx/sprites/misc/texture.png"));
  for (const auto& pack : kPacks) AssetManager::load(pack);

  for (const auto& id : {"assets/sounds/flame.ogg", "assets/sounds/haiku.ogg", "assets/sounds/ShowMask.ogg",
                         "assets/sounds/start.ogg", "assets/sounds/lose.ogg", "assets/sounds/mean.ogg",
                         "assets/sounds/menu.ogg", "assets/sounds/flameup.ogg", "assets/music/space_kanun.ogg",
                         "assets/music/time_to_wake_up.ogg", "assets/music/main.ogg", "assets/music/angelos_lament.ogg",
                         "assets/music/end_of_war.ogg", "assets/lang/README.txt"}) {
    ASSERT_TRUE(Assets::kindOf(id)) << id;
    EXPECT_TRUE(Assets::getBytes(id) && !Assets::getBytes(id)->empty()) << id;
  }
}

TEST_F(Content, EveryTileTheCodeNamesIsInItsSheet) {
  auto sheet = [](const std::string& id) {
    return std::make_shared<platform::SparrowTilesheet>(AssetManager::getBitmapData(id + ".png"), text(id + ".xml"));
  };
  std::map<std::string, std::vector<std::string>> wanted;
  auto& sd = wanted["media/gfx/sprites/sd/sd"];
  auto& hd = wanted["media/gfx/sprites/hd/hd"];
  std::vector<std::string> faces = kIcons;
  faces.push_back("happy");
  for (const auto& icon : faces) {
    sd.push_back(icon + "_mask_hd");
    hd.push_back("HD_" + icon + "_mask");
  }
  for (auto* list : {&sd, &hd}) {
    for (const char* t : {"hblock", "vblock", "flame", "auto"}) list->push_back(t);
    for (const auto& c : colours()) list->push_back("done_" + c);
  }
  auto& map = wanted["media/gfx/sprites/misc/map"];
  map = {"mapdot", "mapdot_red", "target_1", "target_12", "target_2", "target_22", "target_3", "goal_rainbow",
         "goal_shadow"};
  for (const char* t : {"dotmappath", "hmappath", "vmappath", "upmappath", "downmappath"}) {
    map.push_back(t);
    map.push_back(std::string(t) + "_red");
  }
  wanted["media/gfx/sprites/misc/texture"] = {"papertexture"};
  for (const auto& [id, tiles] : wanted) {
    auto s = sheet(id);
    for (const auto& t : tiles) EXPECT_GE(s->tileId(t), 0) << id << ": " << t;
  }
}

// Keys the game builds while it runs, and the keys it names directly.
std::vector<std::string> languageKeys() {
  std::vector<std::string> keys = {
      "loading", "error", "subtitle", "menu_play", "menu_options", "menu_credits", "menu_quit", "menu_back", "menu_reset",
      "option_lang", "confirm", "difficulty_easy", "difficulty_medium", "visual_mode_easy", "visual_mode_medium",
      "visual_mode_hard", "play_choice", "play_help", "replay_choose", "help_replay", "performance_current",
      "performance_better", "performance_same", "performance_worse", "escape_continue", "escape_back", "escape_abandon",
      "escape_quit", "activate", "activate_pair", "activate_instead", "find_pair", "found_all_masks", "gather", "backtostart", "timeup",
      "access_rainbow", "access_shadow", "introducing", "gallery_add", "tutorial_firstStep", "tutorial_seenStartActive",
      "tutorial_seenStartNoFire", "tutorial_seenColorTwin", "tutorial_seenColorOther", "mode_weird", "mode_backtostart",
      "mode_pause", "mode_pause_timeless", "mode_iron", "mode_iron_ok", "mode_eject", "goal_rainbow", "goal_shadow",
      "default_layout", "default_key_mute"};
  for (const char* level : {"easy", "medium", "hard"}) {
    keys.push_back(std::string("difficulty_") + level);
    keys.push_back(std::string("visual_mode_help_") + level);
  }
  for (const char* name : {"labyrinth", "rainbow", "shadow", "replay", "gallery", "back"})
    keys.push_back(std::string("play_") + name);
  for (const auto& icon : kIcons)
    for (const char* prefix : {"gallery_", "desc_", "gallery_desc_"}) keys.push_back(prefix + icon);
  return keys;
}

std::vector<std::string> listKeys() {
  std::vector<std::string> keys = {"game_intro", "it", "win", "end", "intro_rainbow", "intro_shadow", "outro_rainbow",
                                   "outro_shadow", "tutorial_seenStart", "tutorial_seenNeutral", "tutorial_seenColor",
                                   "tutorial_seenMean", "mode_broken"};
  for (const auto& icon : kIcons) keys.push_back("gallery_desc_" + icon);
  return keys;
}

TEST_F(Content, LanguageFilesHoldEveryKeyInEveryLanguage) {
  auto keys = languageKeys();
  auto lists = listKeys();
  for (const auto& c : colours()) {
    keys.push_back("gallery_" + c);
    keys.push_back("gallery_desc_" + c);
    lists.push_back("gallery_desc_" + c);
  }
  // Level texts: every level key a level of the chapter game names, where it has texts.
  std::set<std::string> levelTexts;
  for (const auto& chapter : Chapter::getChapters("chapters", text("media/levels/chapters.chap")))
    for (const auto& level : chapter.levels.value_or(std::vector<LevelRecord>{}))
      for (const auto& k : {level.intro, level.outro})
        if (Language::langs.at("en").count(k)) levelTexts.insert(k);
  EXPECT_FALSE(levelTexts.empty());

  for (const auto& code : kLanguages) {
    SCOPED_TRACE(code);
    Language::set(code);
    const auto& table = Language::langs.at(code);
    for (const auto& k : keys) EXPECT_TRUE(Language::get(k) && !Language::get(k)->empty()) << k;
    for (const auto& k : lists) EXPECT_FALSE(Language::getArray(k).value_or(std::vector<std::string>{}).empty()) << k;
    for (const auto& k : levelTexts) EXPECT_FALSE(Language::getArray(k).value_or(std::vector<std::string>{}).empty()) << k;
    for (const char* k : {"introducing", "performance_current", "performance_better", "performance_worse"})
      EXPECT_NE(Language::get(k)->find("::n::"), std::string::npos) << k;
    // A level text must belong to a level that exists.
    for (const auto& [k, v] : table)
      if (k.starts_with("intro/") || k.starts_with("outro/")) {
        std::string base = k.substr(0, k.find('-'));
        EXPECT_TRUE(levelTexts.count(base)) << k << " names no level of the chapter game";
      }
    EXPECT_EQ(Language::get("default_layout")->size(), 4u);
    // Saved direction keys are lower-case characters; key codes of letters are upper case.
    for (char c = 'a'; c <= 'z'; ++c) EXPECT_EQ(Language::get(std::string(1, c)), std::to_string(c - 'a' + 'A')) << c;
    // Characters of the fixed bindings (arrows, space, enter, escape) must stay unmapped.
    for (const char* fixed : {"&", "(", "%", "'", " ", "\r", "\x1b"}) EXPECT_FALSE(table.count(fixed)) << int(fixed[0]);
  }
  std::set<std::string> en;
  for (const auto& [k, v] : Language::langs.at("en")) en.insert(k);
  for (const auto& code : kLanguages) {
    std::set<std::string> mine;
    for (const auto& [k, v] : Language::langs.at(code)) mine.insert(k);
    EXPECT_EQ(mine, en) << code << " and en differ in their keys";
  }
}

// Texts a player compares or reads with a number: each option has a name of its own,
// and a count stands after a colon, where "1" reads as well as "12".
TEST_F(Content, OptionNamesDifferAndCountsReadWellForAnyNumber) {
  for (const auto& code : kLanguages) {
    SCOPED_TRACE(code);
    Language::set(code);
    for (const char* group : {"difficulty_", "visual_mode_", "visual_mode_help_"}) {
      std::set<std::string> names;
      for (const char* level : {"easy", "medium", "hard"}) names.insert(*Language::get(group + std::string(level)));
      EXPECT_EQ(names.size(), 3u) << group << " names a mode twice";
    }
    for (const char* k : {"performance_current", "performance_better", "performance_worse"}) {
      const std::string t = *Language::get(k);
      EXPECT_TRUE(t.ends_with(": ::n::")) << k << ": " << t;
    }
  }
}

// One word for one mask: only the pause mask sleeps. The quiet mask waits, and
// turns angry rather than waking.
TEST_F(Content, OnlyThePauseMaskSleeps) {
  struct Words {
    const char* code;
    std::vector<std::string> sleep, wake;
  };
  const Words words[] = {{"en", {"sleep", "asleep"}, {"wake", "woke"}},
                         {"fr", {"dort", "dorm", "endormi"}, {"veill"}},
                         {"de", {"schlaf", "schläf"}, {"weck", "erwach"}}};
  const std::set<std::string> pause = {"gallery_pause", "desc_pause", "gallery_desc_pause-1", "gallery_desc_pause-2",
                                       "intro/5/3", "mode_pause", "mode_pause_timeless"};
  auto quiet = [](const std::string& key) {
    return key.starts_with("tutorial_seenNeutral") || key.starts_with("intro/2/1") || key.ends_with("_neutral") ||
           key.starts_with("gallery_desc_neutral") || key == "gather";
  };
  for (const auto& [code, sleep, wake] : words) {
    SCOPED_TRACE(code);
    for (const auto& [key, value] : Language::langs.at(code)) {
      std::string lower = value;
      for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
      if (!pause.count(key))
        for (const auto& w : sleep) EXPECT_EQ(lower.find(w), std::string::npos) << key << "=" << value;
      if (quiet(key))
        for (const auto& w : wake) EXPECT_EQ(lower.find(w), std::string::npos) << key << "=" << value;
    }
  }
}

// One rule for every text: a mask named after a definite article is named as the
// gallery writes it ("the Iron Mask", "l'Arc-en-ciel", "die eiserne Maske"), never
// by a name of the text's own ("the sun mask", "le masque arc-en-ciel", "die
// Sonnenmaske"); a mask spoken of as one of many ("a spiral", "this mask") stays a
// common noun, and so does the thing a mask is named after where a line means the
// thing itself. The Sun is never one of many ("a sun", "un soleil", "einer Sonne"),
// though a level may hold several: every way leads back to the Sun.
TEST_F(Content, EveryTextWritesMaskNamesAsTheGalleryDoes) {
  struct Articles {
    const char* code;
    std::vector<std::u32string> ofNames;  // as a gallery name begins
    std::vector<std::u32string> inText;   // before a name in a sentence, in lower case
    // A name of the text's own: the word for a mask written before or after a
    // gallery name, in lower case.
    std::vector<std::u32string> maskBefore, maskAfter;
  };
  const Articles languages[] = {
      {"en", {U"The "}, {U"the "}, {}, {U" mask"}},
      {"fr",
       {U"Le ", U"La ", U"L'"},
       {U"le ", U"la ", U"l'", U"au ", U"du "},
       {U"masque ", U"masque du ", U"masque de la ", U"masque de l'", U"masque de "},
       {}},
      {"de",
       {U"Der ", U"Die ", U"Das "},
       {U"der ", U"die ", U"das ", U"den ", U"dem ", U"des ", U"zum ", U"zur ", U"vom ", U"beim ", U"im ", U"am "},
       {},
       {U"maske", U"nmaske", U" maske"}}};
  // Lines that mean the thing itself, in lower case after an article: the arrow
  // keys, the light of a rainbow and its shadow, the way home.
  const std::set<std::pair<std::string, std::string>> things = {
      {"en", "tutorial_firstStep"}, {"en", "outro_rainbow-1"}, {"en", "access_shadow"},
      {"fr", "outro_rainbow-1"},    {"fr", "access_shadow"},   {"fr", "outro_shadow-1"},
      {"fr", "play_shadow"},        {"fr", "outro/6/1"}};
  // Lines that name their mask, by its kind.
  const std::vector<std::pair<std::string, std::string>> naming = {
      {"tutorial_seenStartActive", "start"}, {"tutorial_seenStartNoFire", "start"},
      {"desc_backtostart", "start"},         {"gallery_desc_backtostart-2", "start"},
      {"goal_rainbow", "rainbow"},           {"goal_shadow", "shadow"},
      {"intro_rainbow-2", "rainbow"},        {"intro_shadow-2", "shadow"}, {"desc_rotate", "rotate"},
      {"desc_auto", "auto"},                 {"desc_iron", "iron"},       {"desc_rainbow", "rainbow"},
      {"desc_shadow", "shadow"},             {"desc_eject", "eject"},     {"desc_pause", "pause"}};
  const auto isLetter = [](char32_t c) { return ((c | 0x20) >= U'a' && (c | 0x20) <= U'z') || c >= 0xC0; };
  // Lower case for the letters the three languages use.
  const auto lower = [](std::u32string s) {
    for (char32_t& c : s) {
      if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) c += 0x20;
      if (c == 0x152) c = 0x153;
    }
    return s;
  };
  const auto decode = [](const std::string& text) { return platform::PxBitmapFont::decodeUtf8(text); };

  for (const auto& [code, ofNames, inText, maskBefore, maskAfter] : languages) {
    SCOPED_TRACE(code);
    const auto& table = Language::langs.at(code);
    std::vector<std::pair<std::string, std::u32string>> names;  // by kind
    for (const auto& icon : kIcons) {
      const std::u32string name = decode(table.at("gallery_" + icon));
      const auto article = std::find_if(ofNames.begin(), ofNames.end(),
                                        [&](const std::u32string& a) { return name.starts_with(a); });
      ASSERT_NE(article, ofNames.end()) << "gallery_" << icon;
      names.emplace_back(icon, name.substr(article->size()));
    }
    // A definite article ends where `lowered` reaches `at`.
    const auto afterArticle = [&](const std::u32string& lowered, size_t at) {
      const std::u32string before = lowered.substr(0, at);
      return std::any_of(inText.begin(), inText.end(), [&](const std::u32string& a) {
        const size_t from = before.size() - a.size();
        return before.ends_with(a) && (from == 0 || !isLetter(before[from - 1]));
      });
    };
    std::set<std::pair<std::string, std::string>> named;
    for (const auto& [key, value] : table) {
      const std::u32string text = decode(value);
      const std::u32string lowered = lower(text);
      for (const auto& [kind, name] : names) {
        const std::u32string sought = lower(name);
        for (size_t at = lowered.find(sought); at != std::u32string::npos; at = lowered.find(sought, at + 1)) {
          const size_t end = at + name.size();
          const bool word = (at == 0 || !isLetter(text[at - 1])) && (end == text.size() || !isLetter(text[end]));
          if (kind == "start" && word && !afterArticle(lowered, at))
            ADD_FAILURE() << key << "=" << value << " speaks of the Sun as one of many";
          if (!afterArticle(lowered, at) || (end < text.size() && isLetter(text[end]))) continue;
          if (things.count({code, key})) continue;
          named.insert({key, kind});
          EXPECT_EQ(text.compare(at, name.size(), name), 0) << key << "=" << value;
        }
        for (const auto& word : maskBefore)
          for (size_t at = lowered.find(word + sought); at != std::u32string::npos;
               at = lowered.find(word + sought, at + 1))
            EXPECT_FALSE(afterArticle(lowered, at)) << key << "=" << value << " names the " << kind << " mask its own way";
        for (const auto& word : maskAfter)
          for (size_t at = lowered.find(sought + word); at != std::u32string::npos;
               at = lowered.find(sought + word, at + 1))
            EXPECT_FALSE(afterArticle(lowered, at)) << key << "=" << value << " names the " << kind << " mask its own way";
      }
    }
    for (const auto& [key, kind] : naming)
      EXPECT_TRUE(named.count({key, kind})) << key << " does not name the " << kind << " mask as the gallery does";
  }
}

TEST_F(Content, LanguageFilesAreWrittenTheWayTheReaderTakesThem) {
  for (const auto& code : kLanguages) {
    std::string file = readFile("assets/lang/" + code + ".lang");
    EXPECT_EQ(file.find('\r'), std::string::npos) << code << ": carriage returns would stay in the values";
    int lineNo = 0;
    for (const auto& line : split(file, '\n')) {
      ++lineNo;
      auto first = line.find_first_not_of(" \t");
      if (first == std::string::npos || line[first] == '#') continue;
      EXPECT_EQ(std::count(line.begin(), line.end(), '='), 1) << code << ":" << lineNo << ": " << line;
      EXPECT_EQ(line.find('#'), std::string::npos) << code << ":" << lineNo << ": " << line;
      auto value = line.substr(line.find('=') + 1);
      EXPECT_EQ(value, value.substr(0, value.find_last_not_of(' ') + 1)) << code << ":" << lineNo << " ends in a blank";
    }
  }
}

// A font as the game ships it; "chapter" is the one spread over two pages.
platform::PxBitmapFontPtr shippedFont(const std::string& name) {
  std::vector<platform::BitmapDataPtr> pages;
  for (int p = 0; p < (name == "chapter" ? 2 : 1); ++p) {
    pages.push_back(Assets::getBitmapData("assets/fonts/" + name + "_" + std::to_string(p) + ".png"));
    if (!pages.back()) throw std::runtime_error(name + ": page " + std::to_string(p) + " missing");
  }
  return platform::PxBitmapFont::loadAngelCode(pages, *Assets::getText("assets/fonts/" + name + ".fnt"));
}

const std::vector<std::string> kTextFonts = {"ubuntu_big", "ubuntu_big_lowres", "ubuntip", "ubuntip_lowres",
                                             "libertine",  "tip",               "info",    "chapter"};

// Each font against every text drawn with it.
TEST_F(Content, FontsCoverTheirTexts) {
  std::string allTexts;
  for (const auto& code : kLanguages)
    for (const auto& [k, v] : Language::langs.at(code)) allTexts += v;
  allTexts += EmbeddedTexts::get("credits").value_or("") + EmbeddedTexts::get("version").value_or("") + "v Orvanel XXX";
  std::erase(allTexts, '/');
  std::erase(allTexts, '\n');
  std::map<std::string, std::string> fonts = {{"numbers", "-0123456789"}};
  for (const auto& name : kTextFonts) fonts[name] = allTexts;
  for (const auto& [name, texts] : fonts) {
    SCOPED_TRACE(name);
    auto font = shippedFont(name);
    EXPECT_GT(font->lineHeight(), 0);
    std::set<char32_t> missing;
    for (char32_t c : platform::PxBitmapFont::decodeUtf8(texts))
      if (!font->glyph(c)) missing.insert(c);
    for (char32_t c : missing) ADD_FAILURE() << "no glyph for U+" << std::hex << uint32_t(c);
  }
}

// The lines a text box shows of `text` that start with a sign French keeps on the line
// before it, or with the narrow no-break space that holds it there.
std::vector<std::u32string> linesStartingWithASign(TextBox& box, const std::string& text) {
  static const std::u32string kSigns = U"\u202F:;!?\u00BB";
  // As narrow as a field can be: a box that wrapped at its width would break
  // everywhere it could.
  box.write(text, 0, 1);
  std::vector<std::u32string> out;
  for (const std::u32string& line : box.txt->lines())
    if (!line.empty() && kSigns.find(line.front()) != std::u32string::npos) out.push_back(line);
  return out;
}

// French sets a narrow no-break space before ":", ";", "!", "?" and "»" and after
// "«", so that the sign never starts a line on its own. Lines break where a value
// holds "/", which the language tables turn into a line break, and at every line
// break the text field meets: each French text is laid out as the game writes it,
// and no line may start with the space or a sign. Every font must draw the space,
// or it would vanish from the line.
TEST_F(Content, FrenchSignsKeepTheirNarrowNoBreakSpace) {
  const std::string narrow = "\u202F";
  const std::vector<std::string> after = {":", ";", "!", "?", "\u00BB"};
  std::vector<platform::PxBitmapFontPtr> fonts;
  for (const auto& name : kTextFonts) fonts.push_back(shippedFont(name));
  // A text box as the game writes with, in each one-page font. First, the check
  // must catch a bad break.
  std::map<std::string, std::unique_ptr<TextBox>> boxes;
  for (const auto& name : kTextFonts)
    if (name != "chapter")
      boxes[name] = std::make_unique<TextBox>("assets/fonts/" + name + ".fnt", "assets/fonts/" + name + "_0.png");
  for (const char* bad : {"Attention\n\u202F: un masque", "Bravo\u202F\n!", "Oui\n\u00BB"})
    EXPECT_EQ(linesStartingWithASign(*boxes.at("ubuntip"), bad).size(), 1u) << bad;

  Language::set("fr");
  int spaced = 0;
  for (const auto& [key, value] : Language::langs.at("fr")) {
    SCOPED_TRACE(key + "=" + value);
    // As the file writes it: the space before each sign, after "«"; placeholders
    // are no signs.
    const std::string written = StringTools::replaceAll(
        StringTools::replaceAll(StringTools::replaceAll(value, "::n::", "9"), "::reason::", "le disque est plein"),
        "::file::", "~/jeu.sol");
    for (const auto& sign : after)
      for (size_t at = written.find(sign); at != std::string::npos; at = written.find(sign, at + 1))
        EXPECT_TRUE(at >= narrow.size() && written.compare(at - narrow.size(), narrow.size(), narrow) == 0)
            << sign << " without the narrow no-break space before it";
    for (size_t at = written.find("\u00AB"); at != std::string::npos; at = written.find("\u00AB", at + 1))
      EXPECT_EQ(written.compare(at + 2, narrow.size(), narrow), 0)
          << "\u00AB without the narrow no-break space after it";
    // As the player sees it: looked up, its placeholders filled, laid out.
    const std::string shown = Language::format(Language::get(key).value_or(""),
                                               Language::Values{{"n", "9"}, {"reason", "le disque est plein"},
                                                                {"file", "~/jeu.sol"}});
    for (auto& [name, box] : boxes) EXPECT_TRUE(linesStartingWithASign(*box, shown).empty()) << name;
    for (const auto& line : split(shown, '\n')) {
      if (line.find(narrow) == std::string::npos) continue;
      ++spaced;
      for (size_t f = 0; f < fonts.size(); ++f) {
        SCOPED_TRACE(kTextFonts[f]);
        platform::PxTextField field(fonts[f]), bare(fonts[f]);
        field.setText(line);
        bare.setText(StringTools::replaceAll(line, narrow, ""));
        EXPECT_GT(field.textWidth(), bare.textWidth()) << "the narrow space takes no room";
      }
    }
  }
  Language::set("en");
  EXPECT_GT(spaced, 10);
}

// Lettering drawn into a picture (logos, title, by-line) must lie inside its frame:
// each such source is drawn again on a canvas with a wide margin, with the same
// renderer the build uses, and nothing may be drawn in that margin.
TEST_F(Content, PicturesWithLetteringKeepItInsideTheFrame) {
  namespace fs = std::filesystem;
  constexpr int M = 200;
  const fs::path scratch = fs::temp_directory_path() / ("orvanel-lettering-" + std::to_string(getpid()));
  fs::create_directories(scratch);
  int pictures = 0;
  for (const auto& e : fs::directory_iterator(ORVANEL_SOURCE_DIR "/media/gfx/ui")) {
    const std::string source = readFile(e.path().string());
    if (e.path().extension() != ".svg" || source.find("<text") == std::string::npos) continue;
    SCOPED_TRACE(e.path().filename().string());
    ++pictures;
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(source.c_str()));
    pugi::xml_node root = doc.child("svg");
    const int w = root.attribute("width").as_int(), h = root.attribute("height").as_int();
    const auto built = AssetManager::getBitmapData("media/gfx/ui/" + e.path().stem().string() + ".png");
    EXPECT_EQ(built->width(), w) << "the build draws the picture at another size than its frame";
    EXPECT_EQ(built->height(), h);
    ASSERT_EQ(std::string(root.attribute("viewBox").value()), "0 0 " + std::to_string(w) + " " + std::to_string(h));
    root.attribute("viewBox").set_value(("-" + std::to_string(M) + " -" + std::to_string(M) + " " +
                                         std::to_string(w + 2 * M) + " " + std::to_string(h + 2 * M)).c_str());
    root.attribute("width").set_value(w + 2 * M);
    root.attribute("height").set_value(h + 2 * M);
    const fs::path svg = scratch / e.path().filename(), png = scratch / (e.path().stem().string() + ".png");
    doc.save_file(svg.c_str());
    ASSERT_EQ(std::system(("rsvg-convert -o '" + png.string() + "' '" + svg.string() + "'").c_str()), 0);
    const auto image = platform::BitmapData::fromBytes(readFile(png.string()));
    int outside = 0;
    for (int y = 0; y < image->height(); ++y)
      for (int x = 0; x < image->width(); ++x)
        if ((x < M || x >= M + w || y < M || y >= M + h) && (image->getPixel32(x, y) >> 24) != 0) ++outside;
    EXPECT_EQ(outside, 0) << "pixels drawn outside the " << w << " x " << h << " frame";
  }
  EXPECT_GE(pictures, 4);
  fs::remove_all(scratch);
}

TEST_F(Content, EveryParticleDescriptionBuildsAnEmitter) {
  ParticleSystem::load(text("media/particles/plist/system.part"));
  std::vector<std::string> files = {"timer.plist"};
  for (const auto& kind : kKinds)
    for (const auto& key : {kind, "HD_" + kind}) {
      ASSERT_TRUE(ParticleSystem::systems->count(key)) << key;
      files.push_back(ParticleSystem::systems->at(key)->file);
    }
  for (const auto& c : colours()) {
    files.push_back(c + ".plist");
    files.push_back(c + "HD.plist");
  }
  for (const auto& file : files) {
    SCOPED_TRACE(file);
    auto dict = NSDictionary::dictionaryWithContentsFromFile(text("media/particles/plist/" + file));
    auto emitter = ASParticleSystem::particleWithDictionnary(dict, "assets/particles/");
    ASSERT_TRUE(emitter);
    EXPECT_TRUE(emitter->particleBMD) << "texture missing";
    EXPECT_GT(emitter->totalParticles, 0);
    emitter->destroy();
  }
}

// What the level checker prints of each level: its cells and the fewest moves of any win.
struct LevelFigures {
  int cells = 0;
  int fewestMoves = -1;
};

TEST_F(Content, ChapterFilesArePlayable) {
  std::string checker = std::string(ORVANEL_BINARY_DIR) + "/tools/levelcheck";
  std::string command = checker;
  for (const char* file : {"chapters", "rainbow", "shadow"})
    command += std::string(" ") + ORVANEL_SOURCE_DIR + "/media/levels/" + file + ".chap";
  command += " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_TRUE(pipe);
  std::string output;
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  EXPECT_EQ(pclose(pipe), 0) << output;

  // "FILE chapter C level L: WxH, N cells, ... (at best M), ..."
  std::map<std::string, LevelFigures> figures;
  for (const auto& line : split(output, '\n')) {
    auto colon = line.find(": ");
    auto cells = line.find(" cells, ");
    auto best = line.find("(at best ");
    if (colon == std::string::npos || cells == std::string::npos || best == std::string::npos) continue;
    std::string where = line.substr(line.rfind('/', colon) + 1, colon - line.rfind('/', colon) - 1);
    LevelFigures f;
    f.cells = std::atoi(line.c_str() + line.rfind(' ', cells - 1) + 1);
    f.fewestMoves = std::atoi(line.c_str() + best + 9);
    figures[where] = f;
  }
  // The climax: true labyrinths, long from every start.
  for (const char* file : {"rainbow", "shadow"}) {
    SCOPED_TRACE(file);
    const LevelFigures& f = figures[std::string(file) + ".chap chapter 1 level 0"];
    EXPECT_GE(f.cells, 60);
    EXPECT_GE(f.fewestMoves, 25);
    // Dead ends (cells with one way out) and loops (more links than a tree of its cells has).
    auto chapters = Chapter::getChapters(file, text(std::string("media/levels/") + file + ".chap"));
    ASSERT_FALSE(chapters.empty());
    Map map(file, [](int) { return 0; });
    map.load(chapters.front().levels.value_or(std::vector<LevelRecord>{}).at(0).data);
    int deadEnds = 0, links = 0;
    for (const auto& [idx, e] : map.indexTable) {
      int ways = (e.left >= 0) + (e.right >= 0) + (e.up >= 0) + (e.down >= 0);
      deadEnds += ways == 1;
      links += ways;
    }
    EXPECT_GE(deadEnds, 3);
    EXPECT_GE(links / 2, int(map.indexTable.size()) + 2);
  }
  // The chapter game counts fifty levels; its last chapter has the longest roads.
  auto game = Chapter::getChapters("chapters", text("media/levels/chapters.chap"));
  size_t count = 0;
  for (const auto& chapter : game) count += chapter.levels.value_or(std::vector<LevelRecord>{}).size();
  EXPECT_EQ(count, size_t(Com::LEVELS));
  ASSERT_FALSE(game.empty());
  for (const auto& level : game.back().levels.value_or(std::vector<LevelRecord>{})) {
    std::string where = "chapters.chap chapter " + std::to_string(*game.back().key) + " level " + std::to_string(*level.key);
    SCOPED_TRACE(where);
    ASSERT_TRUE(figures.count(where));
    EXPECT_GE(figures[where].cells, 30);
    EXPECT_GE(figures[where].fewestMoves, 40);
  }

  struct Special {
    const char* file;
    const char* exitCode;
  };
  for (auto [file, exitCode] : {Special{"rainbow", "XX"}, Special{"shadow", "AZ"}}) {
    auto chapters = Chapter::getChapters(file, text(std::string("media/levels/") + file + ".chap"));
    ASSERT_FALSE(chapters.empty()) << file;
    ASSERT_EQ(chapters.front().key, Chapter::FIRSTCHAPTER) << file;
    const auto& levels = chapters.front().levels.value_or(std::vector<LevelRecord>{});
    auto level0 = std::find_if(levels.begin(), levels.end(), [](const LevelRecord& l) { return l.key == 0; });
    ASSERT_NE(level0, levels.end()) << file << " has no level 0";
    EXPECT_NE(level0->data.find(exitCode), std::string::npos) << file << " has no exit cell";
  }
  // Each level of the chapter game starts somewhere and pairs every colour.
  auto chapters = Chapter::getChapters("chapters", text("media/levels/chapters.chap"));
  ASSERT_FALSE(chapters.empty());
  for (const auto& chapter : chapters) {
    const auto& levels = chapter.levels.value_or(std::vector<LevelRecord>{});
    ASSERT_FALSE(levels.empty());
    for (size_t i = 0; i < levels.size(); ++i) {
      SCOPED_TRACE("chapter " + std::to_string(chapter.key.value_or(-1)) + " level " + std::to_string(i + 1));
      EXPECT_EQ(levels[i].key, int(i + 1));
      Map map("check");
      EXPECT_TRUE(map.load(levels[i].data));
      std::map<std::string, int> count;
      for (const auto& c : map.getColors()) ++count[c];
      EXPECT_FALSE(count.empty());
      for (const auto& [c, n] : count) EXPECT_EQ(n % 2, 0) << c << " has no twin";
    }
  }
}

// Each kind is brought in by a level with an intro text, and every kind of a level can be
// reached on foot from a start (a cell reached only by teleport never enters the gallery).
TEST_F(Content, ChaptersBringInEachKindOnFoot) {
  Language::set("en");
  std::set<int> met;
  for (const char* file : {"chapters", "rainbow", "shadow"})
    for (const auto& chapter : Chapter::getChapters(file, text(std::string("media/levels/") + file + ".chap"))) {
      EXPECT_FALSE(chapter.name.value_or("").empty()) << file;
      for (const auto& level : chapter.levels.value_or(std::vector<LevelRecord>{})) {
        SCOPED_TRACE(std::string(file) + " " + level.intro);
        Map map("check", [](int) { return 0; });
        map.load(level.data);
        std::set<int> kinds, onFoot;
        std::vector<int> todo;
        for (const auto& [idx, entry] : map.indexTable) kinds.insert(entry.cell->type.index());
        for (CellRecord* s : map.starts) todo.push_back(s->idx);
        std::set<int> seen(todo.begin(), todo.end());
        while (!todo.empty()) {
          NeighbourEntry* e = map.getCell(todo.back());
          todo.pop_back();
          onFoot.insert(e->cell->type.index());
          if (e->cell->type == CellType::EJECT) continue;
          for (int n : {e->left, e->right, e->up, e->down})
            if (n >= 0 && seen.insert(n).second) todo.push_back(n);
        }
        EXPECT_EQ(onFoot, kinds);
        bool brings = false;
        for (int k : kinds) brings |= met.insert(k).second;
        if (brings && std::string(file) == "chapters") {
          EXPECT_FALSE(Language::getArray(level.intro).value_or(std::vector<std::string>{}).empty())
              << "brings in a kind without an intro text";
        }
      }
    }
  EXPECT_EQ(met.size(), size_t(CellType::KIND_COUNT));
}

// Golden images: every tile of each sheet laid out in rows, and each font's alphabet.
class ContentGolden : public Content {
protected:
  void SetUp() override { harness = std::make_unique<testing_support::Harness>(960, 540); }
  void TearDown() override {
    harness.reset();
  }
  std::unique_ptr<testing_support::Harness> harness;
};

TEST_F(ContentGolden, SheetTiles) {
  struct SheetView {
    const char* id;
    double scale;
  };
  for (auto [id, scale] : {SheetView{"media/gfx/sprites/sd/sd", 0.45}, SheetView{"media/gfx/sprites/hd/hd", 0.28},
                           SheetView{"media/gfx/sprites/misc/map", 1.0}, SheetView{"media/gfx/sprites/misc/texture", 0.25}}) {
    SCOPED_TRACE(id);
    std::string sid = id;
    auto sheet = std::make_shared<platform::SparrowTilesheet>(AssetManager::getBitmapData(sid + ".png"), text(sid + ".xml"));
    auto layer = std::make_shared<platform::TileLayer>(sheet);
    std::vector<std::string> names;
    std::string xml = text(sid + ".xml");
    for (size_t at = xml.find("name=\""); at != std::string::npos; at = xml.find("name=\"", at + 1))
      names.push_back(xml.substr(at + 6, xml.find('"', at + 6) - at - 6));
    double x = 0, y = 0, rowHeight = 0;
    for (const auto& n : names) {
      auto tile = std::make_shared<platform::TileSprite>(*layer, n);
      tile->scaleX = tile->scaleY = scale;
      if (x + tile->width() > 960) {
        x = 0;
        y += rowHeight + 4;
        rowHeight = 0;
      }
      tile->x = x + tile->width() / 2;
      tile->y = y + tile->height() / 2;
      x += tile->width() + 4;
      rowHeight = std::max(rowHeight, tile->height());
      layer->addChild(tile);
    }
    layer->render();
    platform::Lib::stage().addChild(layer->view());
    harness->step();
    std::string golden = "content_sheet_" + sid.substr(sid.rfind('/') + 1);
    EXPECT_TRUE(testing_support::matchesGolden(*harness, golden));
    platform::Lib::stage().removeChild(layer->view());
  }
}

TEST_F(ContentGolden, FontAlphabets) {
  const std::string alphabet = "AaBbCcDdEeFfGgHhIiJjKkLlMmNnOoPpQqRrSsTtUuVvWwXxYyZz 0123456789 ÀÂÄÇÉÈÊËÎÏÔÖÙÛÜŒàâäçéèêëîïôöùûüœß «»…’!?.,:;";
  double y = 2;
  for (const char* name : {"ubuntip_lowres", "ubuntip", "info", "tip", "ubuntu_big_lowres", "ubuntu_big", "libertine",
                           "chapter", "numbers"}) {
    std::string n = name;
    auto font = shippedFont(n);
    auto field = std::make_shared<platform::PxTextField>(font);
    field->setText(n == "numbers" ? "0123456789-" : alphabet);
    field->y = y;
    double scale = n == "numbers" ? 0.4 : 0.6;
    field->scaleX = field->scaleY = scale;
    y += font->lineHeight() * scale;
    platform::Lib::stage().addChild(field);
  }
  harness->step();
  EXPECT_TRUE(testing_support::matchesGolden(*harness, "content_fonts"));
}

}  // namespace
