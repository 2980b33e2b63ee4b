#pragma once
// What the row commands decide about a row's texts: whether its program is
// one of the operating system's, whether a running process is still the
// row's program, the row report for the clipboard, and the file manager's
// command line that selects a file.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/seams.h"
#include "mainwindow/my_rec.h"
#include "text/ascii_case.h"

namespace portolan {

// Whether a process's image is the row's program: equal paths, byte for
// byte where the file system tells letter cases apart.
bool SameImagePath(std::string_view image, std::string_view rowPath, PathLetters letters);

// Why a process opened for a row is not ended, where its image is not the
// row's program: the second line of the message. The row's file was deleted
// or replaced since the row was read (Linux then names the image "<path>
// (deleted)"), or the ID runs another program; empty where the image could
// not be read.
std::string_view EndRefusalReason(std::string_view image, std::string_view rowPath, PathLetters letters);

// Whether one of the directories, already upper-cased, occurs anywhere in
// the upper-cased path: at its start, inside it, or with more after it. An
// empty directory occurs nowhere.
bool InSystemDirectory(std::string_view path, const std::vector<std::string>& upperDirectories);

// A process ID written in decimal digits only, within 32 bits; none for any
// other text.
std::optional<std::uint32_t> ParseProcessId(std::string_view text);

// The report of a row: 14 lines, each ended by CR LF, the last one too. A
// line of 23 bars, then program name, description, path, PID, protocol,
// local address and port, remote address and port, state, each after its
// label with nothing between, the program and its home page, and the bars
// again. An empty value leaves its label alone on the line.
std::string RowReport(const TMyRec& row);

// The parameters with which the Windows explorer opens a file's folder with
// the file selected: "/select, " and the path in double quotes, so that a
// comma in the path does not end it.
std::string ExplorerSelectParameters(std::string_view path);

}  // namespace portolan
