/*
 * Pure helpers behind the row commands, working only on the texts they are given. EndRefusalReason
 * builds on SameImagePath; InSystemDirectory and ParseProcessId check row texts, and RowReport and
 * ExplorerSelectParameters build their output by appending.
 */
#include "mainwindow/row_commands.h"

#include <algorithm>
#include <charconv>

#include "forms/portolan_texts.h"

namespace portolan {

bool SameImagePath(std::string_view image, std::string_view rowPath, PathLetters letters) {
  return letters == PathLetters::Exact ? image == rowPath : SameIgnoringAsciiCase(image, rowPath);
}

std::string_view EndRefusalReason(std::string_view image, std::string_view rowPath, PathLetters letters) {
  constexpr std::string_view kDeleted = " (deleted)";
  if (image.empty()) {
    return {};
  }
  // The ten-byte suffix is stripped and the rest compared: image "/opt/app (deleted)" against row
  // path "/opt/app" gives the replaced reason, and any other image, including an unrelated path,
  // gives the other-program reason.
  if (image.ends_with(kDeleted) && SameImagePath(image.substr(0, image.size() - kDeleted.size()), rowPath, letters)) {
    return texts::kReasonProgramReplaced;
  }
  return texts::kReasonOtherProgram;
}

bool InSystemDirectory(std::string_view path, const std::vector<std::string>& upperDirectories) {
  // The path is upper-cased once so that each directory is a plain substring search, which means a
  // directory holding lowercase letters never matches.
  const std::string upperPath = UpperAscii(std::string(path));
  return std::any_of(upperDirectories.begin(), upperDirectories.end(), [&](const std::string& directory) {
    return !directory.empty() && upperPath.find(directory) != std::string::npos;
  });
}

std::optional<std::uint32_t> ParseProcessId(std::string_view text) {
  // Checking the digits first refuses a sign, spaces and empty text; from_chars then fails on
  // values over 4294967295, such as "4294967296".
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  std::uint32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value, 10);
  if (error != std::errc{} || stop != end) {
    return std::nullopt;
  }
  return value;
}

std::string RowReport(const TMyRec& row) {
  // Label and value pairs. An empty value, as on the bar and generator lines, prints the label
  // alone.
  const std::string_view lines[][2] = {
      {texts::kReportBar, {}},
      {texts::kReportProcessName, row.ProcessName},
      {texts::kReportDescription, row.FileDescription},
      {texts::kReportPath, row.FilePath},
      {texts::kReportPid, row.PID},
      {texts::kReportProtocol, row.Protocol},
      {texts::kReportLocalIP, row.LocalIP},
      {texts::kReportLocalPort, row.LocalPort},
      {texts::kReportRemoteIP, row.RemoteIP},
      {texts::kReportRemotePort, row.RemotePort},
      {texts::kReportState, row.State},
      {texts::kReportGenerator, {}},
      {texts::kReportHomePage, texts::kHomePage},
      {texts::kReportBar, {}},
  };
  std::string report;
  for (const auto& [label, value] : lines) {
    report.append(label).append(value).append(texts::kLineEnd);
  }
  return report;
}

std::string ExplorerSelectParameters(std::string_view path) {
  std::string parameters = "/select, \"";
  parameters.append(path).append("\"");
  return parameters;
}

}  // namespace portolan
