/*
 * Reads the roster text into characters, keeps them as parallel picture and name lists per
 * category, and draws them for table seats. A character's index is its position with the
 * categories laid end to end, so draws, look-ups and used flags all depend on one category order.
 * Text is parsed and checked before it replaces a roster's content. Start makes an object the
 * session's live roster, and the callbacks from Roster ask that one, or the shipped one, at each
 * call.
 */
#include "ai/Opponents.h"

#include <set>
#include <stdexcept>
#include <string_view>

#include "engine/Game.h"
#include "platform/Session.h"
#include "platform/Util.h"
#include "util/Log.h"

namespace lumi {

Opponents::Live& Opponents::live() { return Session::Current().state<Live>(); }

// The comparison with this matters because short-lived rosters, such as the probe in parseRoster,
// are destroyed while another one is live and must not clear its pointer.
Opponents::~Opponents() {
  // Only a roster of a session still running can be its live one.
  if (Session::Current().has<Live>() && singleton() == this) singleton() = nullptr;
}

namespace {

// Empty fields are kept, so two tabs in a row give an empty field between them and the caller's
// count of four stays exact. The views point into the caller's text and must not outlive it.
std::vector<std::string_view> splitTabs(std::string_view line) {
  std::vector<std::string_view> fields;
  for (;;) {
    const size_t tab = line.find('\t');
    fields.push_back(line.substr(0, tab));
    if (tab == std::string_view::npos) return fields;
    line.remove_prefix(tab + 1);
  }
}

bool plainName(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  }
  return true;
}

// Table 1 and 2 favour a few men and women; table 5 takes the others.
constexpr int TABLE1_MEN[] = {0, 2, 7, 9, 11, 14};
// These numbers are positions within a category, not roster indexes; candidateList adds the
// category's first index.
constexpr int TABLE2_WOMEN[] = {2, 4, 5, 7, 8, 13, 15, 20};
constexpr int TABLE5_WOMEN[] = {0, 1, 3, 6, 9, 10, 11, 12, 14, 16, 17, 18, 19};
constexpr int TABLE5_MEN[] = {1, 3, 4, 5, 6, 8, 10, 12, 13};
constexpr int TABLE5_PRESIDENTS[] = {1, 7};
// Each minimum is one more than the highest position listed above: 20 for women, 14 for men, 7 for
// presidents. A higher position in a list needs a higher minimum here, as candidateList does not
// check positions against the category's size.
constexpr int MIN_WOMEN = 21, MIN_MEN = 15, MIN_PRESIDENTS = 8;

}  // namespace

std::vector<Opponents::Character> Opponents::parseRoster(const std::string& text) {
  std::vector<Character> characters;
  std::set<std::string, std::less<>> pictures;
  int lastCategory = 0;
  std::string_view rest(text);
  int lineNumber = 0;
  while (!rest.empty()) {
    const size_t eol = rest.find('\n');
    std::string_view line = rest.substr(0, eol);
    rest.remove_prefix(eol == std::string_view::npos ? rest.size() : eol + 1);
    // Counted before blank lines and comments are skipped, so that an error names the line as an
    // editor shows it.
    ++lineNumber;
    // Text with Windows line ends would otherwise carry the carriage return into the name.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    const std::string where = "roster line " + std::to_string(lineNumber) + ": ";
    const auto fields = splitTabs(line);
    if (fields.size() != 4) throw std::runtime_error(where + "expected category, picture, emoji and name separated by tabs");
    int category = -1;
    for (int c = 0; c < CATEGORIES; ++c) {
      if (fields[0] == CATEGORY_NAMES[c]) category = c;
    }
    if (category < 0) throw std::runtime_error(where + "unknown category '" + std::string(fields[0]) + "'");
    // A category may be left out here but not returned to, so the order of the lines is also the
    // order of the indexes.
    if (category < lastCategory) throw std::runtime_error(where + "categories must come in roster order");
    lastCategory = category;
    if (!plainName(fields[1])) throw std::runtime_error(where + "a picture name is lower-case letters, digits and _");
    if (!pictures.insert(std::string(fields[1])).second) {
      throw std::runtime_error(where + "the picture '" + std::string(fields[1]) + "' is used twice");
    }
    if (fields[2].empty() || fields[2].find(' ') != std::string_view::npos) {
      throw std::runtime_error(where + "the emoji field is one emoji without spaces");
    }
    if (fields[3].empty()) throw std::runtime_error(where + "the character has no name");
    characters.push_back(Character{category, std::string(fields[1]), std::string(fields[2]), std::string(fields[3])});
  }
  // At most 199 characters pass, so their indexes 0 to 198 fit the used flags of seatTable.
  if (characters.size() >= MAX_CHARACTERS) throw std::runtime_error("the roster holds 200 characters or more");
  // Every lobby table must be able to seat five different characters.
  Opponents probe;
  probe.setContent(characters);
  int counts[CATEGORIES] = {};
  for (const auto& c : characters) ++counts[c.category];
  // This check must come before the table check below, whose candidate lists take the fixed
  // positions for granted.
  if (counts[2] < MIN_WOMEN || counts[3] < MIN_MEN || counts[4] < MIN_PRESIDENTS) {
    throw std::runtime_error("the roster needs at least 21 women, 15 men and 8 presidents");
  }
  for (int table = 0; table <= 7; ++table) {
    const auto list = probe.candidateList(table);
    // The set drops repeats: a table may list one character several times to make it likelier, yet
    // still lack five different faces.
    if (std::set<int>(list.begin(), list.end()).size() < SEATS) {
      throw std::runtime_error("the roster cannot seat five different characters at table " + std::to_string(table));
    }
  }
  return characters;
}

std::vector<Opponents::Character> Opponents::characters() const {
  std::vector<Character> out;
  const auto pics = pictureLists();
  const auto names = nameLists();
  const std::string folder = PICTURE_FOLDER;
  for (int c = 0; c < CATEGORIES; ++c) {
    const auto& p = *pics[static_cast<size_t>(c)];
    const auto& n = *names[static_cast<size_t>(c)];
    for (size_t i = 0; i < p.size(); ++i) {
      // The folder is taken off because setContent puts it on again; this lets the result be
      // passed from one roster to another without doubling the prefix.
      const std::string picture = p[i].rfind(folder, 0) == 0 ? p[i].substr(folder.size()) : p[i];
      out.push_back(Character{c, picture, std::string(), i < n.size() ? n[i] : std::string()});
    }
  }
  return out;
}

// Replaces the whole content. Each category must be 0 to 7, and the two arrays must keep the order
// of CATEGORY_NAMES, pictureLists and nameLists, or pictures and names would belong to different
// characters. Pushing to both lists together keeps them equally long, which the look-up by index
// needs.
void Opponents::setContent(const std::vector<Character>& characters) {
  std::array<std::vector<std::string>*, CATEGORIES> pics = {&cats,       &dogs,      &women,  &men,
                                                          &presidents, &humanoids, &aliens, &energyBeings};
  std::array<std::vector<std::string>*, CATEGORIES> names = {&catNames,       &dogNames,      &womenNames,
                                                           &menNames,       &presidentNames, &humanoidNames,
                                                           &alienNames,     &energyBeingNames};
  for (auto* list : pics) list->clear();
  for (auto* list : names) list->clear();
  for (const auto& c : characters) {
    pics[static_cast<size_t>(c.category)]->push_back(PICTURE_FOLDER + c.picture);
    names[static_cast<size_t>(c.category)]->push_back(c.name);
  }
}

void Opponents::loadContent() {
  const auto text = Util::LoadResourceString(RESOURCE);
  if (!text) throw std::runtime_error(std::string("the opponent roster \"") + RESOURCE + "\" is missing");
  // If parsing throws, setContent is not reached and the content from before stays.
  setContent(parseRoster(*text));
}

bool Opponents::hasContent() const { return total() > 0; }

namespace {

// The roster read with the rest of the opponents' data at start-up, or at
// the first ask by a tool or test that never loads the data.
struct ShippedRoster {
  Opponents roster;
  bool read = false;
};

ShippedRoster& shippedRoster() {
  static ShippedRoster shipped;
  return shipped;
}

}  // namespace

void Opponents::LoadShipped() {
  ShippedRoster& shipped = shippedRoster();
  // Set before the load, so that after a failure Shipped does not read and log the same bad roster
  // at each ask.
  shipped.read = true;
  // Emptied first, so a failed load leaves no older roster behind and Shipped returns nullptr. The
  // new content is read into a separate object and copied over once it has passed the checks.
  shipped.roster.setContent({});
  Opponents fresh;
  fresh.loadContent();
  shipped.roster.setContent(fresh.characters());
}

const Opponents* Opponents::Shipped() {
  ShippedRoster& shipped = shippedRoster();
  if (!shipped.read) {
    try {
      LoadShipped();
    } catch (const std::exception& e) {
      logging::error(std::string("the opponents' roster could not be loaded: ") + e.what());
    }
  }
  return shipped.roster.hasContent() ? &shipped.roster : nullptr;
}

void Opponents::Start() {
  if (!hasContent()) {
    // A scene never stops on a bad roster: start-up has already shown it.
    if (const Opponents* shipped = Shipped()) setContent(shipped->characters());
  }
  // The content is settled before the roster goes live, so the count that follows matches it. With
  // no readable roster this object still becomes the live one, with a count of 0.
  singleton() = this;
  numOpponents() = total();
  Util::Log("Opponents: " + std::to_string(numOpponents()) + " characters");
}

std::array<const std::vector<std::string>*, Opponents::CATEGORIES> Opponents::pictureLists() const {
  return {&cats, &dogs, &women, &men, &presidents, &humanoids, &aliens, &energyBeings};
}

std::array<const std::vector<std::string>*, Opponents::CATEGORIES> Opponents::nameLists() const {
  return {&catNames, &dogNames, &womenNames, &menNames, &presidentNames, &humanoidNames, &alienNames, &energyBeingNames};
}

int Opponents::total() const {
  int n = 0;
  for (const auto* list : pictureLists()) n += static_cast<int>(list->size());
  return n;
}

namespace {

// Walks the lists in category order; past the aliens everything lands in
// the energy beings, where an index past the end is out of range.
const std::string& lookUp(const std::array<const std::vector<std::string>*, Opponents::CATEGORIES>& lists, int index) {
  if (index < 0) throw std::out_of_range("no character " + std::to_string(index));
  int i = index;
  for (size_t c = 0; c + 1 < lists.size(); ++c) {
    const int n = static_cast<int>(lists[c]->size());
    // With 10 cats and 12 dogs, index 13 passes the cats, becomes 3 and picks the fourth dog.
    if (i < n) return (*lists[c])[static_cast<size_t>(i)];
    i -= n;
  }
  const auto& last = *lists.back();
  if (i >= static_cast<int>(last.size())) throw std::out_of_range("no character " + std::to_string(index));
  return last[static_cast<size_t>(i)];
}

}  // namespace

const std::string& Opponents::ReturnSprite(int index) const { return lookUp(pictureLists(), index); }

// Walks the lengths of the name lists, not of the picture lists, so an index means the same
// character in both only while the lists of each category are equally long.
const std::string& Opponents::ReturnName(int index) const { return lookUp(nameLists(), index); }

int Opponents::firstIndexOf(int category) const {
  int first = 0;
  const auto lists = pictureLists();
  for (int c = 0; c < category; ++c) first += static_cast<int>(lists[static_cast<size_t>(c)]->size());
  return first;
}

// An entry's repeats are its weight in the draw. At table 1 the six men appear three times each
// and the dogs once: with 12 dogs that is 30 entries, so a given man has 3 chances in 30 and a
// given dog 1.
std::vector<int> Opponents::candidateList(int tableNum) const {
  std::vector<int> list;
  const auto lists = pictureLists();
  auto every = [&](int category, int times = 1) {
    const int first = firstIndexOf(category);
    const int n = static_cast<int>(lists[static_cast<size_t>(category)]->size());
    for (int i = 0; i < n; ++i) {
      for (int t = 0; t < times; ++t) list.push_back(first + i);
    }
  };
  auto some = [&](int category, const auto& positions, int times) {
    const int first = firstIndexOf(category);
    for (int p : positions) {
      for (int t = 0; t < times; ++t) list.push_back(first + p);
    }
  };
  switch (tableNum) {
    case 0:
      every(0);
      break;
    case 1:
      some(3, TABLE1_MEN, 3);
      every(1);
      break;
    case 2:
      some(2, TABLE2_WOMEN, 3);
      every(3);
      break;
    case 3:
      every(2);
      every(3);
      break;
    case 4:
      every(2);
      every(3);
      every(4);
      break;
    case 5:
      some(2, TABLE5_WOMEN, 1);
      some(3, TABLE5_MEN, 1);
      some(4, TABLE5_PRESIDENTS, 1);
      // The fixed picks above make 13 + 9 + 2 = 24 entries. With 10 humanoids, seven entries each
      // add 70, so about three draws in four give a humanoid.
      every(5, 7);
      break;
    case 6:
      every(5);
      every(6);
      break;
    case 7:
      every(6);
      every(7);
      break;
    default:
      break;
  }
  return list;
}

int Opponents::RandomOpponentIndex(int tableNum) const {
  if (tableNum < 0 || tableNum > 7) return OTHER_TABLE_INDEX;
  const double u = Game::random().random0();
  // Cats come first in the roster, so a position among them is already the index.
  if (tableNum == 0) return static_cast<int>(u * static_cast<double>(cats.size()));
  const auto list = candidateList(tableNum);
  if (list.empty()) return OTHER_TABLE_INDEX;
  // The draw has to stay below 1 for this to remain inside the list.
  return list[static_cast<size_t>(u * static_cast<double>(list.size()))];
}

std::array<int, Opponents::SEATS> Opponents::seatTable(int tableNum) const {
  std::array<bool, MAX_CHARACTERS> used{};
  std::array<int, SEATS> seats{};
  for (int seat = 0; seat < SEATS; ++seat) {
    int index = RandomOpponentIndex(tableNum);
    // A roster checked at load seats five at every lobby table; elsewhere the
    // drawing may never find a new face, so it stops after a bounded number
    // of tries and takes the next unused character.
    for (int tries = 0; index >= 0 && index < MAX_CHARACTERS && used[static_cast<size_t>(index)] && tries < 10000; ++tries) {
      index = RandomOpponentIndex(tableNum);
    }
    if (index >= 0 && index < MAX_CHARACTERS && used[static_cast<size_t>(index)]) {
      // Takes the lowest unused index. If the whole roster is already seated, the repeated index
      // stands.
      for (int i = 0; i < total(); ++i) {
        if (!used[static_cast<size_t>(i)]) {
          index = i;
          break;
        }
      }
    }
    if (index >= 0 && index < MAX_CHARACTERS) used[static_cast<size_t>(index)] = true;
    seats[static_cast<size_t>(seat)] = index;
  }
  return seats;
}

namespace {

// A live roster without content is passed over, so a table still gets characters when the shipped
// roster can be read.
const Opponents* liveRoster() {
  if (Opponents* live = Opponents::singleton(); live != nullptr && live->hasContent()) return live;
  return Opponents::Shipped();
}

}  // namespace

TableRoster Opponents::Roster() {
  TableRoster r;
  // The callbacks hold no pointer to a roster but look it up at each call, so they may outlive the
  // scene. An index has meaning just for the roster it was drawn from.
  r.RandomOpponentIndex = [](int tableNum) {
    const Opponents* o = liveRoster();
    return o != nullptr ? o->RandomOpponentIndex(tableNum) : 0;
  };
  r.ReturnSprite = [](int index) -> std::string {
    const Opponents* o = liveRoster();
    // An index outside the roster gives an empty string here, where the member function would
    // throw. The text is returned by value, so the table keeps no reference into a roster that may
    // go away.
    if (o == nullptr || index < 0 || index >= o->total()) return {};
    const std::string& picture = o->ReturnSprite(index);
    const std::string folder = PICTURE_FOLDER;
    return picture.rfind(folder, 0) == 0 ? picture.substr(folder.size()) : picture;
  };
  r.ReturnName = [](int index) -> std::string {
    const Opponents* o = liveRoster();
    if (o == nullptr || index < 0 || index >= o->total()) return {};
    return o->ReturnName(index);
  };
  return r;
}

}  // namespace lumi
