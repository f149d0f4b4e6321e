/*
 * Builds dated entries and appends them to errors.log, with standard error as the fallback, and
 * turns exceptions into report text and call stacks. A GameError supplies the stack from where it
 * was thrown, along with its file and advice. Any other exception gets the stack of the caller
 * asking for it.
 */
#include "ErrorLog.h"

#include <boost/stacktrace.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <iostream>

#include "GameError.h"
#include "nme/quillmere/NME.h"
#include "platform/Clock.h"
#include "StringTools.h"

std::string ErrorLog::path() { return nme::quillmere::NME::getPath() + "errors.log"; }

std::string ErrorLog::entry(const std::string& text, const std::string& stack) {
  // The clock's seconds are truncated to whole seconds and then written as year-month-day
  // hours:minutes:seconds in local time.
  const time_t secs = time_t(platform::Clock::now());
  std::tm local{};
  localtime_r(&secs, &local);
  char date[32];
  std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", &local);
  return std::string("--------------- ") + date + "-----------------\n" + text + "\n" + stack + "\n\n";
}

bool ErrorLog::append(const std::string& text, const std::string& stack) {
  const std::string e = entry(text, stack);
  // Never waits on what stands at the log's path (a named pipe nobody reads), and
  // writes only into a regular file.
  const int fd = ::open(path().c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
  if (fd >= 0) {
    struct stat info {};
    // Only a file that fstat confirms is regular gets the entry; anything else standing at the
    // path sends it to standard error.
    bool written = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    // write may take only part of the buffer, so the loop goes on until every byte is out; EINTR
    // retries, and a zero or failing write gives up.
    for (size_t done = 0; written && done < e.size();) {
      const ssize_t n = ::write(fd, e.data() + done, e.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) written = false;
      else done += size_t(n);
    }
    ::close(fd);
    if (written) return true;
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
  // Skips the topmost frame and keeps at most 128, naming each frame now, unlike GameError, which
  // names its frames only when asked.
  for (const auto& frame : boost::stacktrace::stacktrace(1, 128)) out += "\nCalled from " + boost::stacktrace::to_string(frame);
  return out;
}
