#pragma once
// The filter box's text, read as what a row must hold to be shown. The text
// is split into words on spaces; a row matches when it matches every word:
//
// - ":443", a colon and digits: the row's local or remote port is that
//   number;
// - "pid:1234", "pid:" in any case and digits: the row's process ID is that
//   number;
// - any other word: found inside one of the row's texts that the list
//   shows (process name, process ID, protocol, addresses, ports, state,
//   path, description, company), ASCII letters in either case.
//
// There is nothing more to it: no patterns, no operators. A text without
// words matches every row. Matching a row allocates nothing.

#include <string>
#include <string_view>
#include <vector>

#include "mainwindow/my_rec.h"

namespace portolan {

class RowFilter {
 public:
  RowFilter() = default;
  explicit RowFilter(std::string_view text);

  // Whether the text has a word, so that some row may be hidden.
  bool Active() const { return !words_.empty(); }
  bool Matches(const TMyRec& row) const;

 private:
  enum class Kind { Text, Port, Pid };
  struct Word {
    Kind kind;
    // Text: the word with its ASCII letters in capitals; Port and Pid: the
    // number's digits, without leading zeros.
    std::string text;
  };

  static bool MatchesWord(const TMyRec& row, const Word& word);

  std::vector<Word> words_;
};

}  // namespace portolan
