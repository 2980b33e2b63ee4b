#include "mainwindow/row_filter.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>

#include "text/ascii_case.h"

namespace portolan {
namespace {

constexpr std::string_view kPortPrefix = ":";
constexpr std::string_view kPidPrefix = "PID:";  // in capitals, as words are compared

// The texts of a row that the list shows and a word is looked for in: the
// row's own, those it shares with the rows of its protocol or state, and
// those it shares with the other rows of its process.
constexpr std::array kRowTexts = {&TMyRec::LocalIP, &TMyRec::LocalPort, &TMyRec::RemoteIP, &TMyRec::RemotePort};
constexpr std::array kKindTexts = {&TMyRec::Protocol, &TMyRec::State};
constexpr std::array kProcessTexts = {&TMyRec::PID, &TMyRec::ProcessName, &TMyRec::FilePath,
                                      &TMyRec::FileDescription, &TMyRec::Company};

constexpr bool IsDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The number's digits as the list writes numbers: no leading zeros.
std::string Number(std::string_view digits) {
  const std::size_t first = std::min(digits.find_first_not_of('0'), digits.size() - 1);
  return std::string(digits.substr(first));
}

constexpr char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

// Whether `upper` (ASCII letters in capitals, not empty) stands in `text`,
// ASCII letters in either case. The first letter is looked for in both
// cases; only where it is found is the rest compared.
bool ContainsIgnoringAsciiCase(std::string_view text, std::string_view upper) {
  if (upper.size() > text.size()) {
    return false;
  }
  const char first = upper.front();
  const char firstLower = LowerAscii(first);
  const std::string_view rest = upper.substr(1);
  const std::size_t last = text.size() - upper.size();
  for (std::size_t at = 0; at <= last; ++at) {
    const char c = text[at];
    if ((c == first || c == firstLower) &&
        std::equal(rest.begin(), rest.end(), text.begin() + static_cast<std::ptrdiff_t>(at) + 1,
                   [](char want, char have) { return want == UpperAscii(have); })) {
      return true;
    }
  }
  return false;
}

template <typename Texts>
bool InTexts(const TMyRec& row, const Texts& texts, std::string_view upper) {
  return std::any_of(texts.begin(), texts.end(),
                     [&](auto field) { return ContainsIgnoringAsciiCase(row.*field, upper); });
}

// Whether `upper` stands in one of the row's texts that are not its process's.
bool InRowTexts(const TMyRec& row, std::string_view upper) {
  return InTexts(row, kKindTexts, upper) || InTexts(row, kRowTexts, upper);
}

}  // namespace

RowFilter::RowFilter(std::string_view text) {
  constexpr std::string_view kSpaces = " \t";
  std::size_t start = text.find_first_not_of(kSpaces);
  while (start != std::string_view::npos) {
    const std::size_t end = std::min(text.find_first_of(kSpaces, start), text.size());
    const std::string word = UpperAscii(std::string(text.substr(start, end - start)));
    const std::string_view view = word;
    if (view.starts_with(kPortPrefix) && IsDigits(view.substr(kPortPrefix.size()))) {
      words_.push_back({Kind::Port, Number(view.substr(kPortPrefix.size()))});
    } else if (view.starts_with(kPidPrefix) && IsDigits(view.substr(kPidPrefix.size()))) {
      words_.push_back({Kind::Pid, Number(view.substr(kPidPrefix.size()))});
    } else {
      words_.push_back({Kind::Text, word});
      hasTextWord_ = true;
    }
    start = text.find_first_not_of(kSpaces, end);
  }
}

bool RowFilter::Matches(const TMyRec& row) const {
  return std::all_of(words_.begin(), words_.end(), [&row](const Word& word) { return MatchesWord(row, word); });
}

bool RowFilter::MatchesWord(const TMyRec& row, const Word& word) {
  switch (word.kind) {
    case Kind::Port:
      return row.LocalPort == word.text || row.RemotePort == word.text;
    case Kind::Pid:
      return row.PID == word.text;
    case Kind::Text:
      break;
  }
  return InRowTexts(row, word.text) || InTexts(row, kProcessTexts, word.text);
}

bool RowFilter::MatchesWithProcess(const TMyRec& row, std::uint64_t processWords) const {
  for (std::size_t i = 0; i < words_.size(); ++i) {
    const Word& word = words_[i];
    const bool matched = word.kind == Kind::Text
                             ? ((processWords >> i) & 1U) != 0 || InRowTexts(row, word.text)
                             : MatchesWord(row, word);
    if (!matched) {
      return false;
    }
  }
  return true;
}

bool RowFilter::Narrows(const RowFilter& older) const {
  return std::all_of(older.words_.begin(), older.words_.end(), [this](const Word& old) {
    return std::any_of(words_.begin(), words_.end(), [&old](const Word& word) {
      return word.kind == old.kind &&
             (word.kind == Kind::Text ? word.text.find(old.text) != std::string::npos : word.text == old.text);
    });
  });
}

std::size_t RowFilter::Pass::ProcessHash::operator()(const Process& process) const {
  std::size_t hash = 0;
  for (const void* text : process.texts) {
    hash = hash * 31 + std::hash<const void*>()(text);
  }
  return hash;
}

std::uint64_t RowFilter::Pass::ProcessWords(const TMyRec& row) {
  const Process process{{row.PID.Identity(), row.ProcessName.Identity(), row.FilePath.Identity(),
                         row.FileDescription.Identity(), row.Company.Identity()}};
  if (process == last_) {
    return lastWords_;
  }
  const auto [found, added] = processes_.try_emplace(process, 0);
  if (added) {
    for (std::size_t i = 0; i < filter_.words_.size(); ++i) {
      const Word& word = filter_.words_[i];
      if (word.kind == Kind::Text && InTexts(row, kProcessTexts, word.text)) {
        found->second |= std::uint64_t{1} << i;
      }
    }
  }
  last_ = process;
  lastWords_ = found->second;
  return lastWords_;
}

bool RowFilter::Pass::Matches(const TMyRec& row) {
  if (filter_.words_.size() > kMaxPassWords || !filter_.hasTextWord_) {
    return filter_.Matches(row);
  }
  return filter_.MatchesWithProcess(row, ProcessWords(row));
}

}  // namespace portolan
