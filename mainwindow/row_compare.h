#pragma once
// How the connection list orders two rows by one of its fourteen columns.
// Texts compare with ASCII letters folded to upper case; ports compare as
// unsigned numbers and addresses by their numbers, so that 80 sorts before
// 443, 192.168.0.9 before 192.168.0.10 and every IPv4 address before every
// IPv6 address. Every comparison is
// a strict weak ordering, also over malformed texts.

#include <string_view>

#include "mainwindow/my_rec.h"

namespace portolan {

// Walks both texts byte by byte as unsigned values, a to z counting as A to
// Z and the end of a text (or a zero byte) as 0: the difference of the
// first pair that differs, 0 when none does.
int CompareFoldedText(std::string_view a, std::string_view b);

// An empty text comes first, then texts of decimal digits by their value
// (leading zeros count for nothing), then every other text, among
// themselves by CompareFoldedText. Below 0, 0 or above 0.
int ComparePortText(std::string_view a, std::string_view b);

// An empty text comes first, then dotted IPv4 addresses of four numbers 0
// to 255 (one to three digits each) by those numbers, then IPv6 addresses
// by their 128 bits (an address with a zone "%name" after the same address
// without, zones by CompareFoldedText), then every other text, among
// themselves by CompareFoldedText. Below 0, 0 or above 0.
int CompareIpText(std::string_view a, std::string_view b);

// Compares a against b by the sort key of `column` (the column table's)
// into `result`. Columns without a sort key or without a field of the row
// (the host name), negative columns and columns past the last: false, and
// `result` is left alone.
bool CompareRows(const TMyRec& a, const TMyRec& b, int column, int& result);

}  // namespace portolan
