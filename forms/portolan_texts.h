#pragma once
// The main window's fixed texts, each written once. The Windows builds
// compile them to code page 936 (GBK), the Linux build keeps UTF-8.

#include <string_view>

#include "portolan_version.h"

namespace portolan::texts {

inline constexpr std::string_view kApplicationTitle = "Portolan";
inline constexpr std::string_view kAlreadyRunning = "The program already start";
inline constexpr std::string_view kCaption = "Portolan V" PORTOLAN_VERSION "(网络连接查看器)";

// The maker's addresses.
inline constexpr std::string_view kHomePage = "https://portolan.example.org/";
inline constexpr std::string_view kMailAddress = "portolan@example.org";
inline constexpr std::string_view kMailScheme = "mailto:";

// The count sentence above the list: "当前有" n "个程序…共建立" m "个连接。".
inline constexpr std::string_view kCountsBefore = "当前有";
inline constexpr std::string_view kCountsBetween = "个程序已连接或尝试连接网络，共建立";
inline constexpr std::string_view kCountsAfter = "个连接。";
// In the sentence's place until the first snapshot has been read.
inline constexpr std::string_view kReadingConnections = "正在读取网络连接…";
// Beside it while the filter box hides rows: "显示" n "行", the rows shown.
inline constexpr std::string_view kShownBefore = "显示 ";
inline constexpr std::string_view kShownAfter = " 行";
// The filter box's grey hint while it is empty.
inline constexpr std::string_view kFilterHint = "过滤：进程、端口、IP…";

inline constexpr std::string_view kHomePageButton = "主页";
inline constexpr std::string_view kHelpButton = "帮助";
inline constexpr std::string_view kOptionsButton = "选项";
// Above the list, where the program cannot see every user's processes.
inline constexpr std::string_view kLimitedNote = "以普通用户运行，部分进程不可见";
inline constexpr std::string_view kLimitedTipLinux =
    "以 root 身份运行（sudo portolan），或给程序 CAP_SYS_PTRACE 能力"
    "（sudo setcap cap_sys_ptrace+ep portolan），可看到所有用户的进程。";
inline constexpr std::string_view kLimitedTipWindows =
    "在“选项”菜单中选择“以管理员身份重新运行”，可看到所有用户的进程。";
// The options menu's item that starts the program again as an administrator,
// and what is said when the system refuses.
inline constexpr std::string_view kMenuRestartElevated = "以管理员身份重新运行";
inline constexpr std::string_view kMsgCannotRestart = "无法以管理员身份重新运行。";
inline constexpr std::string_view kRefreshButton = "刷新";
inline constexpr std::string_view kEndProcessButton = "结束进程";
inline constexpr std::string_view kShowLocal = "显示本地连接";
inline constexpr std::string_view kAutoRefresh = "自动刷新";
inline constexpr std::string_view kAlwaysTop = "始终保持在其他窗口前端";
inline constexpr std::string_view kShowInfo = "显示文件详细信息";
inline constexpr std::string_view kShowIPv6 = "显示IPv6连接";
inline constexpr std::string_view kHighlightChanges = "高亮显示变化";
inline constexpr std::string_view kResolveNames = "解析主机名";
inline constexpr std::string_view kEmailLabel = "Email:";

// The row menu.
inline constexpr std::string_view kMenuProcInfo = "进程信息";
inline constexpr std::string_view kMenuEndProcess = "结束进程(&E)";
inline constexpr std::string_view kMenuCopy = "拷贝到剪贴板";
inline constexpr std::string_view kMenuLocate = "定位文件";
inline constexpr std::string_view kMenuProperties = "属性(&R)";
inline constexpr std::string_view kMenuLine = "-";

// The list's column headers, in column order.
inline constexpr std::string_view kHeaderProcessId = "进程ID";
inline constexpr std::string_view kHeaderProcess = "进程";
inline constexpr std::string_view kHeaderSecurityLevel = "安全等级";
inline constexpr std::string_view kHeaderProtocol = "协议";
inline constexpr std::string_view kHeaderLocalIP = "本地IP";
inline constexpr std::string_view kHeaderLocalPort = "本地端口";
inline constexpr std::string_view kHeaderRemoteIP = "目标IP";
inline constexpr std::string_view kHeaderRemotePort = "目标端口";
inline constexpr std::string_view kHeaderState = "状态";
inline constexpr std::string_view kHeaderManage = "管理";
inline constexpr std::string_view kHeaderFilePath = "文件路径";
inline constexpr std::string_view kHeaderFileDescription = "文件说明";
inline constexpr std::string_view kHeaderCompany = "公司";
inline constexpr std::string_view kHeaderRemark = "备注";
inline constexpr std::string_view kHeaderRemoteHost = "远程主机";

// The texts the window keeps in its fields.
inline constexpr std::string_view kMsgSystemProcess = "系统进程，不能结束。";
inline constexpr std::string_view kSecurityLevel = "未启用";
inline constexpr std::string_view kMsgConfirmExit = "您确认要退出网络连接查看器?";
inline constexpr std::string_view kMsgCannotEnd = "无法结束进程!";
// The second line of kMsgCannotEnd where the process no longer runs the
// row's program: its file was deleted or replaced since the row was read, or
// the ID went to another program.
inline constexpr std::string_view kReasonProgramReplaced = "该行读取之后，程序文件已被删除或替换。";
inline constexpr std::string_view kReasonOtherProgram = "该进程ID现在属于另一个程序。";
// The second line of kMsgCannotEnd where the process was asked to end and
// still runs a while later.
inline constexpr std::string_view kReasonNoResponse = "进程未响应结束请求";
inline constexpr std::string_view kDescSystem = "系统核心内存管理进程，拥有最高优先权，没有它系统无法启动。";
inline constexpr std::string_view kDescIdle =
    "系统核心虚拟进程，用来表示系统的空闲状态，这个数值越大CPU的空闲率就越高，反之就是CPU的占用率越高。";
inline constexpr std::string_view kMsgConfirmSystemEnd = "这是系统进程，结束该进程可能引起系统无法运行，仍要结束?";

// The row report that the copy command puts on the clipboard: a line of 23
// horizontal bars (U+2015) above and below, and a label before each value.
inline constexpr std::string_view kReportBar = "―――――――――――――――――――――――";
inline constexpr std::string_view kReportProcessName = "程序名称:";
inline constexpr std::string_view kReportDescription = "程序说明:";
inline constexpr std::string_view kReportPath = "路径:";
inline constexpr std::string_view kReportPid = "PID:";
inline constexpr std::string_view kReportProtocol = "网络协议:";
inline constexpr std::string_view kReportLocalIP = "本机地址:";
inline constexpr std::string_view kReportLocalPort = "本地端口:";
inline constexpr std::string_view kReportRemoteIP = "目标地址:";
inline constexpr std::string_view kReportRemotePort = "目标端口:";
inline constexpr std::string_view kReportState = "状态:";
inline constexpr std::string_view kReportGenerator = "生成:Portolan";
inline constexpr std::string_view kReportHomePage = "主页:";  // the home page address follows
inline constexpr std::string_view kLineEnd = "\r\n";

// The buttons of message boxes, whatever the system's language.
inline constexpr std::string_view kButtonYes = "是(&Y)";
inline constexpr std::string_view kButtonNo = "否(&N)";
inline constexpr std::string_view kButtonOk = "确定";

// A hand-off to another program that could not be made; what could not be
// opened follows.
inline constexpr std::string_view kCannotOpen = "无法打开：";

// A settings file that cannot be written; the file's path follows.
inline constexpr std::string_view kUnableToWrite = "Unable to write to ";

// The display names of the TCP states 1 to 12, and the text for any other
// state, which is followed by the number.
inline constexpr std::string_view kTcpStates[] = {
    "关闭",      "监听",     "同步发送", "同步接收", "已建立",   "等待完成1",
    "等待完成2", "等待关闭", "正在关闭", "最后确认", "等待时间", "删除",
};
inline constexpr std::string_view kUnknownTcpState = "未知状态";

}  // namespace portolan::texts
