/*
 * Draws text, lines and boxes into a row-major array of styled character cells and reads them back
 * as plain strings. Every drawing method ends in put, which does the clipping, so callers may pass
 * coordinates outside the grid. The measuring helpers count one column per code point, as put
 * does, which keeps centring and cutting in step with what is drawn.
 */
#include "terminal/TextGrid.h"

#include <algorithm>

namespace lumi::terminal {
namespace {

// Length of the UTF-8 sequence that starts with byte c.
size_t sequenceLength(unsigned char c) {
  // The lead byte's high bits give the length. A stray continuation byte counts as one, so loops
  // over damaged text still advance.
  if (c < 0x80) return 1;
  if ((c >> 5) == 0x6) return 2;
  if ((c >> 4) == 0xE) return 3;
  if ((c >> 3) == 0x1E) return 4;
  return 1;
}

}  // namespace

// Negative sizes become an empty grid, in which put writes nothing. The cell count uses the
// clamped members, so cols_ and rows_ must stay declared before cells_.
TextGrid::TextGrid(int cols, int rows)
    : cols_(std::max(cols, 0)), rows_(std::max(rows, 0)), cells_(static_cast<size_t>(cols_ * rows_)) {}

int TextGrid::put(int x, int y, const std::string& text, Style style) {
  size_t i = 0;
  while (i < text.size()) {
    const size_t n = std::min(sequenceLength(static_cast<unsigned char>(text[i])), text.size() - i);
    if (x >= 0 && x < cols_ && y >= 0 && y < rows_) {
      Cell& cell = cells_[static_cast<size_t>(y * cols_ + x)];
      cell.glyph.assign(text, i, n);
      // A control character would move the terminal's cursor.
      if (n == 1 && static_cast<unsigned char>(text[i]) < 0x20) cell.glyph = " ";
      cell.style = style;
    }
    // The column advances for clipped glyphs too, so text starting left of the grid shows its tail
    // in the right place.
    ++x;
    i += n;
  }
  return x;
}

void TextGrid::centre(int cx, int y, const std::string& text, Style style) { put(cx - width(text) / 2, y, text, style); }

void TextGrid::box(int x, int y, int w, int h, Style style) {
  if (w < 2 || h < 2) return;
  for (int i = 1; i < w - 1; ++i) {
    put(x + i, y, "─", style);
    put(x + i, y + h - 1, "─", style);
  }
  for (int j = 1; j < h - 1; ++j) {
    put(x, y + j, "│", style);
    put(x + w - 1, y + j, "│", style);
  }
  put(x, y, "┌", style);
  put(x + w - 1, y, "┐", style);
  put(x, y + h - 1, "└", style);
  put(x + w - 1, y + h - 1, "┘", style);
}

void TextGrid::fill(int x, int y, int w, int h, Style style) {
  for (int j = y; j < y + h; ++j) {
    for (int i = x; i < x + w; ++i) put(i, j, " ", style);
  }
}

std::string TextGrid::line(int y) const {
  std::string out;
  for (int x = 0; x < cols_; ++x) out += at(x, y).glyph;
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::string TextGrid::text() const {
  std::string out;
  for (int y = 0; y < rows_; ++y) out += line(y) + "\n";
  return out;
}

int TextGrid::width(const std::string& text) {
  int n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

std::string TextGrid::fit(const std::string& text, int n) {
  if (width(text) <= n) return text;
  if (n <= 0) return {};
  std::string out;
  int used = 0;
  for (size_t i = 0; i < text.size();) {
    const size_t len = std::min(sequenceLength(static_cast<unsigned char>(text[i])), text.size() - i);
    // One column is kept for the ellipsis: "abcdef" fitted to 4 becomes "abc…".
    if (used == n - 1) break;
    out += text.substr(i, len);
    ++used;
    i += len;
  }
  out.append("…");
  return out;
}

}  // namespace lumi::terminal
