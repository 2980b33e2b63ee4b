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
//
// A pass over many rows goes through a Pass: the texts a row shares with
// the other rows of its process (ID, name, path, description, company) are
// looked through once per process in the pass, not once per row.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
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
  // Whether every row this filter matches is matched by `older` too, as
  // when a word was typed on: each word of `older` is asked for by a word
  // of this one (a text word by a word that holds it, a port or process ID
  // by the same one).
  bool Narrows(const RowFilter& older) const;

  // One pass over rows with the filter, which must outlive it. The rows
  // must stay as they are, and alive, while the pass is used.
  class Pass {
   public:
    explicit Pass(const RowFilter& filter) : filter_(filter) {}
    bool Matches(const TMyRec& row);

   private:
    // The shared texts of one process, by the identity of each.
    struct Process {
      std::array<const void*, 5> texts;
      bool operator==(const Process&) const = default;
    };
    struct ProcessHash {
      std::size_t operator()(const Process& process) const;
    };
    // Which text words the process's texts hold, a bit for each word.
    std::uint64_t ProcessWords(const TMyRec& row);

    const RowFilter& filter_;
    std::unordered_map<Process, std::uint64_t, ProcessHash> processes_;
    // The process last asked about, as rows of one process often follow
    // each other.
    Process last_{};
    std::uint64_t lastWords_ = 0;
  };

 private:
  enum class Kind { Text, Port, Pid };
  struct Word {
    Kind kind;
    // Text: the word with its ASCII letters in capitals; Port and Pid: the
    // number's digits, without leading zeros.
    std::string text;
  };

  static bool MatchesWord(const TMyRec& row, const Word& word);
  // Whether a row matches, given which text words its process's texts hold.
  bool MatchesWithProcess(const TMyRec& row, std::uint64_t processWords) const;

  std::vector<Word> words_;
  bool hasTextWord_ = false;  // a word of Kind::Text, looked for in texts
  // A pass looks words up in a process's texts once where there are at most
  // this many words; with more, it looks through every row's texts.
  static constexpr std::size_t kMaxPassWords = 64;
};

}  // namespace portolan
