/*
 * Keeps a text log of chip counts that grows by appends and is cut back when large. Record
 * compares a new count with the last one held in the session's state, which it first loads through
 * Read when the path has changed. Read hands the file's text to Parse, which drops malformed
 * lines, so a cut-back drops them for good. Exceptions from writing are logged and go no further.
 */
#include "engine/BankrollHistory.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Clock.h"
#include "platform/DataFolder.h"
#include "platform/Session.h"
#include "util/Files.h"
#include "util/Log.h"

namespace lumi {

namespace {

// The last point written, so a repeat is not; read again from the file
// when the data folder changes.
struct BankrollHistoryState {
  int64_t lastRecorded = -1;
  std::string lastPath;
};

bool parse(const std::string& line, BankrollHistory::Point& p) {
  std::istringstream in(line);
  std::string rest;
  // A third word spoils the line: "10 500" gives a point, "10" and "10 500 7" do not.
  return static_cast<bool>(in >> p.time >> p.chips) && !(in >> rest);
}

}  // namespace

std::string BankrollHistory::FilePath() { return DataFolder::PathString() + "/" + FILE_NAME; }

std::vector<BankrollHistory::Point> BankrollHistory::Read() {
  const auto text = files::readWholeText(FilePath());
  return text ? Parse(*text) : std::vector<Point>{};
}

std::vector<BankrollHistory::Point> BankrollHistory::Parse(std::string_view text) {
  std::vector<Point> out;
  while (!text.empty()) {
    const size_t nl = text.find('\n');
    const std::string line(text.substr(0, nl));
    // Without a newline the rest is the last line; npos + 1 would wrap to 0, remove nothing and
    // loop forever.
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    Point p;
    if (parse(line, p)) out.push_back(p);
  }
  return out;
}

void BankrollHistory::Record(int64_t chips) {
  const std::string path = FilePath();
  BankrollHistoryState& last = Session::Current().state<BankrollHistoryState>();
  if (path != last.lastPath) {
    last.lastPath = path;
    const std::vector<Point> points = Read();
    // With no points, -1 lets a first count of 0 still be written.
    last.lastRecorded = points.empty() ? -1 : points.back().chips;
  }
  if (chips == last.lastRecorded) return;
  last.lastRecorded = chips;
  const int64_t t = (Clock::Current().UtcTicks() - Clock::TICKS_AT_UNIX_EPOCH) / Clock::TICKS_PER_SECOND;
  std::error_code ec;
  // On an error, such as no file yet, file_size returns its largest value, so the size test alone
  // would pass; ec rules that out.
  if (std::filesystem::file_size(path, ec) > MAX_BYTES && !ec) {
    const std::vector<Point> points = Read();
    std::string kept;
    for (size_t i = points.size() / 2; i < points.size(); ++i) kept += std::to_string(points[i].time) + ' ' + std::to_string(points[i].chips) + '\n';
    try {
      files::replaceAtomically(path, reinterpret_cast<const uint8_t*>(kept.data()), kept.size(), files::PRIVATE_FILE);
    } catch (const std::exception& e) {
      logging::warning(std::string("the chips over time could not be cut back: ") + e.what());
    }
  }
  // A line is written whole in one go; a cut last line is skipped on reading.
  try {
    files::appendText(path, std::to_string(t) + " " + std::to_string(chips) + "\n");
  } catch (const std::exception& e) {
    logging::warning(std::string("the chips over time could not be recorded: ") + e.what());
  }
}

}  // namespace lumi
