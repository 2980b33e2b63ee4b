#pragma once
// The process details dialog's fixed texts, each written once. The Windows
// builds compile them to code page 936 (GBK), the Linux build keeps UTF-8.

#include <string_view>

namespace portolan::texts::procinfo {

inline constexpr std::string_view kCaption = "进程详细信息";
inline constexpr std::string_view kPathLabel = "文件路径: ";
inline constexpr std::string_view kLocateFile = "定位文件";
inline constexpr std::string_view kOK = "确定";
inline constexpr std::string_view kEndProcess = "结束进程";

// What the labels show around the row's texts: "PID:" and the number, the
// description and two spaces, the company and one space.
inline constexpr std::string_view kPidPrefix = "PID:";
inline constexpr std::string_view kDescriptionEnd = "  ";
inline constexpr std::string_view kCompanyEnd = " ";

}  // namespace portolan::texts::procinfo
