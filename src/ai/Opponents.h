#pragma once
// The opponent characters: a picture and a name each, in eight categories,
// and the draw of characters for the seats of each lobby table (the cheapest
// table plays against cats, the dearest against aliens and energy beings).
// The content comes from the text resource "roster", one character a line:
//   category <TAB> picture <TAB> emoji <TAB> display name
// with categories cats, dogs, women, men, presidents, humanoids, aliens and
// energy, in that order. The portrait generator reads the same file (its
// first three fields) to draw "portraits/<picture>" from the emoji.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/TableSetup.h"
#include "platform/SceneObject.h"

namespace lumi {

class Opponents : public ComponentOf<Opponents> {
 public:
  static constexpr const char* RESOURCE = "roster";
  static constexpr const char* PICTURE_FOLDER = "portraits/";
  static constexpr int CATEGORIES = 8;
  static constexpr const char* CATEGORY_NAMES[CATEGORIES] = {"cats",       "dogs",      "women",  "men",
                                                             "presidents", "humanoids", "aliens", "energy"};
  // Room in the per-table used-flags and the tournaments' per-character counts.
  static constexpr int MAX_CHARACTERS = 200;
  static constexpr int OTHER_TABLE_INDEX = 100;
  static constexpr int SEATS = 5;

  struct Character {
    int category = 0;
    std::string picture, emoji, name;
  };

  // Pictures ("portraits/cat_00") and display names, per category.
  std::vector<std::string> cats, dogs, women, men, presidents, humanoids, aliens, energyBeings;
  std::vector<std::string> catNames, dogNames, menNames, womenNames, presidentNames, humanoidNames, alienNames,
      energyBeingNames;

  // The live roster of the running session and its number of characters,
  // set when the roster's scene starts.
  struct Live {
    Opponents* singleton = nullptr;
    int numOpponents = 0;
  };
  static Live& live();
  static Opponents*& singleton() { return live().singleton; }
  static int& numOpponents() { return live().numOpponents; }

  Opponents() = default;
  Opponents(const Opponents&) = default;
  ~Opponents() override;

  // Becomes the live roster, with the shipped one if no content was set (a
  // roster that cannot be read is logged; the scene goes on without one).
  void Start() override;

  // Reads the "roster" resource as the shipped roster (with the rest of the
  // opponents' data at start-up); throws std::runtime_error as loadContent.
  static void LoadShipped();
  // The shipped roster (read at the first ask unless start-up read it);
  // nullptr when it could not be read.
  static const Opponents* Shipped();

  // Reads roster text. Throws std::runtime_error naming the line at fault, or
  // when the roster cannot seat every lobby table with five characters.
  static std::vector<Character> parseRoster(const std::string& text);
  void setContent(const std::vector<Character>& characters);
  // The content as characters (without their emoji).
  std::vector<Character> characters() const;
  // The "roster" resource; throws std::runtime_error when missing or wrong.
  void loadContent();
  bool hasContent() const;

  // Throw std::out_of_range past the last character.
  const std::string& ReturnSprite(int index) const;
  const std::string& ReturnName(int index) const;
  // A character for a seat at lobby table 0..7 (Game::random); 100 otherwise.
  int RandomOpponentIndex(int tableNum) const;

  // The table's candidates (repeats make a character likelier); table 0 is
  // drawn among the cats directly.
  std::vector<int> candidateList(int tableNum) const;
  // Five different characters for a classic table's opponent seats.
  std::array<int, SEATS> seatTable(int tableNum) const;

  int total() const;

  // The roster a cash table's seats are drawn from: the live roster, or the
  // shipped one when no scene holds it. Portraits are named
  // without their folder, as the table's pictures are.
  static TableRoster Roster();

 private:
  std::array<const std::vector<std::string>*, CATEGORIES> pictureLists() const;
  std::array<const std::vector<std::string>*, CATEGORIES> nameLists() const;
  int firstIndexOf(int category) const;
};

}  // namespace lumi
