#include "ErrorLog.h"

#include <boost/stacktrace.hpp>

#include <ctime>
#include <fstream>
#include <iostream>

#include "GameError.h"
#include "nme/quillmere/NME.h"
#include "platform/Clock.h"
#include "StringTools.h"

std::string ErrorLog::path() { return nme::quillmere::NME::getPath() + "errors.log"; }

std::string ErrorLog::entry(const std::string& text, const std::string& stack) {
  const time_t secs = time_t(platform::Clock::now());
  std::tm local{};
  localtime_r(&secs, &local);
  char date[32];
  std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", &local);
  return std::string("--------------- ") + date + "-----------------\n" + text + "\n" + stack + "\n\n";
}

bool ErrorLog::append(const std::string& text, const std::string& stack) {
  const std::string e = entry(text, stack);
  {
    // Opened after construction: a stream that fails to open in its constructor
    // trips the sanitizers' type checks.
    std::ofstream out;
    out.open(path(), std::ios::app | std::ios::binary);
    if (out) {
      out << e;
      out.flush();
      if (out) return true;
    }
  }
  // The entry must not be lost with the log: standard error is where it can still go.
  std::cerr << "Cannot write " << StringTools::quotePath(path()) << "; the entry follows.\n" << e << std::flush;
  return false;
}

std::string ErrorLog::describe(const std::exception& error) {
  std::string text = error.what();
  if (const auto* game = dynamic_cast<const GameError*>(&error)) {
    if (!game->file().empty()) text += " (in " + StringTools::quotePath(game->file()) + ")";
    if (!game->advice().empty()) text += "\n" + game->advice();
  }
  return text;
}

std::string ErrorLog::stackOf(const std::exception* error) {
  if (const auto* game = dynamic_cast<const GameError*>(error)) return game->stackText();
  std::string out;
  for (const auto& frame : boost::stacktrace::stacktrace(1, 128)) out += "\nCalled from " + boost::stacktrace::to_string(frame);
  return out;
}
