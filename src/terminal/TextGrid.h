#pragma once
// A screen of character cells, each a UTF-8 glyph one column wide with a
// style. The terminal's pictures are drawn into one of these and only then
// copied to the terminal, so tests read exactly what a player sees.
#include <cstdint>
#include <string>
#include <vector>

namespace lumi::terminal {

enum class Style : uint8_t {
  Normal,
  Dim,
  Bold,
  Title,     // gold headings
  Felt,      // the table's rim
  RedCard,   // hearts and diamonds
  BlackCard, // spades and clubs
  CardBack,
  Turn,      // the seat whose turn it is
  Alert,     // the message box
  Key,       // a key name in the help line
  Win,
};

struct Cell {
  std::string glyph = " ";
  Style style = Style::Normal;
};

class TextGrid {
 public:
  TextGrid(int cols, int rows);
  int cols() const { return cols_; }
  int rows() const { return rows_; }
  // Writes text from (x, y), one column per code point, clipped at the edges.
  // Returns the column after the last one written.
  int put(int x, int y, const std::string& text, Style style = Style::Normal);
  // Centred on column cx.
  void centre(int cx, int y, const std::string& text, Style style = Style::Normal);
  void box(int x, int y, int w, int h, Style style);
  void fill(int x, int y, int w, int h, Style style);
  const Cell& at(int x, int y) const { return cells_[static_cast<size_t>(y * cols_ + x)]; }
  // Row y as plain text, trailing blanks removed.
  std::string line(int y) const;
  std::string text() const;

  // Code points in a UTF-8 text (what it takes in columns here).
  static int width(const std::string& text);
  // At most n columns of text, with "…" when cut.
  static std::string fit(const std::string& text, int n);

 private:
  int cols_, rows_;
  std::vector<Cell> cells_;
};

}  // namespace lumi::terminal
