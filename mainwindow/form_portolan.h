#pragma once
// The main window, as far as it is portable: its components as the form
// description lays them out, its fields and fixed texts, its options and the
// settings file that keeps them, and every handler of its events. The
// connection list holds one row per endpoint of the latest snapshot;
// FillList builds it once, RefreshList merges every later snapshot into it,
// marking new rows "add" and TCP rows whose state changed "md", and both
// keep the program and connection counts above the list up to date.
//
// With the option HighlightChanges on, a refresh also makes its changes
// stand out (HighlightQueue): an added row green, a TCP row whose state
// changed yellow, and a row whose endpoint went away stays, red, with its
// last texts. A gone row is not counted, no later snapshot matches it, and
// the row commands treat it as a row whose process is gone. TimerHighlight
// ends the highlights that are due, and removes the gone rows among them.
//
// The native peers show the components and hand the user's input to them;
// the window itself asks the desktop for everything else through `Desktop`.
//
// Threads: the window, its components, its rows and its snapshot object
// between refreshes belong to the window's thread, which runs every handler.
// Each snapshot is taken aside (SnapshotRun) and handed back to the window's
// thread by move; the window never waits for it but for a short while as it
// closes.

// (<chrono> itself holds a character that code page 936 lacks; the
// durations come with <condition_variable>.)
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "controls/image_list_ex.h"
#include "desktop/seams.h"
#include "mainwindow/entry_finder.h"
#include "mainwindow/highlights.h"
#include "mainwindow/my_rec.h"
#include "mainwindow/program_set.h"
#include "mainwindow/row_filter.h"
#include "mainwindow/row_texts.h"
#include "mainwindow/snapshot_run.h"
#include "mainwindow/window_layout.h"
#include "names/name_resolver.h"
#include "ui/check_box.h"
#include "ui/edit.h"
#include "ui/form.h"
#include "ui/glyph_button.h"
#include "ui/image.h"
#include "ui/label.h"
#include "ui/menu.h"
#include "ui/panel.h"
#include "ui/timer.h"
#include "ui/tree_list.h"

namespace portolan {

// A row of the connection list: its record, and how it stands out after a
// refresh (none in the first fill, and with highlights off).
struct ListRow : TMyRec {
  RowHighlight Lit;
};

class TFormPortolan final : public ui::TForm {
 public:
  // The finder is the program's hashed one unless another is given.
  explicit TFormPortolan(const Desktop& desktop, std::unique_ptr<EntryFinder> finder = nullptr);
  // Lets go of a snapshot still being taken, after waiting for it at most
  // kCloseWait.
  ~TFormPortolan() override;

  // How long a window that goes waits for the snapshot being taken.
  static constexpr std::chrono::milliseconds kCloseWait{200};

  // ---- The window --------------------------------------------------------
  // Runs once, before the window is shown: settings, list, icons, texts,
  // the debug privilege, and the first snapshot started aside. The window
  // shows the reading text above its empty list, and FLoading stays true,
  // until the first fill.
  void FormCreate(ui::TComponent& sender);
  // Asks before the window closes; only Yes lets it close.
  void FormCloseQuery(ui::TComponent& sender, bool& canClose);
  void FormClose(ui::TComponent& sender, ui::TCloseAction& action);

  // Reads the four options and sets the check boxes that differ from the
  // form's defaults, which runs their handlers. Each option's one state is
  // its check box.
  void LoadSettings();
  // The window's layout as it stands: its normal place, whether it is
  // maximised, its columns' widths and order, its sort.
  WindowLayout Layout() const;
  // Takes on the layout the window was left in (section "Window"), each
  // entry checked against the window's limits and the screens there are now.
  void LoadLayout();
  // Writes the layout; a file that cannot be written is passed over in
  // silence and loses nothing.
  void SaveLayout();
  // Writes the option of a check box's tag as its check box stands; false
  // where the file could not be written. Any other tag writes nothing.
  bool SaveSetting(std::int32_t tag);

  void CBShowLocalClick(ui::TComponent& sender);
  void CBAutoRefreshClick(ui::TComponent& sender);
  void CBAlwaysTopClick(ui::TComponent& sender);
  void CBShowInfoClick(ui::TComponent& sender);
  // The refresh button, also clicked in code: a snapshot taken aside, with
  // the button and the timer off until it has been merged, both on again
  // however it ends. A click while a snapshot is being taken asks for one
  // more refresh after it, however often it comes.
  void BTNRefreshClick(ui::TComponent& sender);
  void Timer1Timer(ui::TComponent& sender);
  void BTNHelpClick(ui::TComponent& sender);
  // Opens the options menu below the button, each item checked as its
  // option stands.
  void BTNOptionsClick(ui::TComponent& sender);
  // An option's item: clicks the option's check box.
  void NOptionClick(ui::TComponent& sender);
  void BTNHomePageClick(ui::TComponent& sender);
  void RzURLLabel1Click(ui::TComponent& sender);
  void LabLimitedClick(ui::TComponent& sender);
  // Starts the program again as an administrator and, once the new one
  // runs, closes this window without the exit question.
  void NRestartElevatedClick(ui::TComponent& sender);

  // ---- The connection list -----------------------------------------------
  // "关闭" to "删除" for the states 1 to 12, "未知状态" and the number otherwise.
  static std::string TcpStateName(std::int32_t state);
  // The first fill of an empty list, from the snapshot just taken; nothing
  // while one is being taken.
  void FillList();
  // Brings the list up to date with the snapshot just taken; nothing while
  // one is being taken.
  void RefreshList();
  // Whether a snapshot is being taken.
  bool Refreshing() const { return run_ != nullptr; }
  // The latest snapshot as the last fill or merge left it, marks included;
  // null while a snapshot is being taken.
  const EndpointSnapshot* LastSnapshot() const { return snapshot_.get(); }

  void VTSGetText(ui::TTreeListBase& sender, ui::TTreeListNode* node, int column, ui::TTextType textType,
                  std::string& cellText);
  void VTSGetImageIndex(ui::TTreeListBase& sender, ui::TTreeListNode* node, ui::TImageKind kind, int column,
                        bool& ghosted, int& imageIndex);
  void VTSCompareNodes(const ui::TTreeListBase& sender, const ui::TTreeListNode* node1,
                       const ui::TTreeListNode* node2, int column, int& result);
  void VTSHeaderClick(ui::TTreeHeader& sender, const ui::THeaderHitInfo& hitInfo);
  void VTSAfterCellPaint(ui::TTreeListBase& sender, ui::TCanvas& targetCanvas, ui::TTreeListNode* node, int column,
                         const ui::TRect& cellRect);
  void VTSGetPopupMenu(ui::TTreeListBase& sender, ui::TTreeListNode* node, int column, ui::TPoint point,
                       bool& askParent, ui::TPopupMenu*& popupMenu);
  void VTSColumnClick(ui::TTreeListBase& sender, int column);
  // A double click or Enter: the details of the selected row.
  void VTSDblClick(ui::TComponent& sender);
  void VTSFreeNode(ui::TTreeListBase& sender, ui::TTreeListNode* node);
  // The end-process button is enabled while a row is selected.
  void VTSChange(ui::TTreeListBase& sender, ui::TTreeListNode* node);
  // The colours of the row's highlight, from forms/colors.h.
  void VTSGetRowColors(ui::TTreeListBase& sender, ui::TTreeListNode* node, ui::TRowColors& colors);

  // ---- Highlighted changes -------------------------------------------------
  // Each tick counts FHighlightTime down for every highlight under way, and
  // ends the ones that are due; the timer runs while there are any.
  void TimerHighlightTimer(ui::TComponent& sender);
  // Whether a refresh makes its changes stand out.
  bool Highlighting() const { return NHighlightChanges.Checked(); }
  // The rows gone from the system but still shown, red, for a while.
  std::size_t GoneCount() const { return goneCount_; }

  // ---- The filter box ------------------------------------------------------
  // The list shows the rows that match the box's text (RowFilter); the
  // others are hidden, not deleted, and a refresh goes on merging into all
  // rows. The selected row stays selected while it is shown; otherwise the
  // first shown row is selected. The count sentence counts all rows; while
  // the box hides rows, LabShownCount tells how many are shown. The text is
  // not stored.
  //
  // Each new text starts one pass over the rows, which decides every row
  // before the list shows anything of it. A pass longer than FFilterSliceRows
  // rows goes on at TimerFilter's ticks, so that typing is not held up; a new
  // text starts it anew, and a refresh decides every row at once.
  void EFilterChange(ui::TComponent& sender);
  // Escape empties the box; Enter and Down put the focus in the list.
  void EFilterKeyDown(ui::TComponent& sender, ui::TKey key);
  void TimerFilterTimer(ui::TComponent& sender);

  // ---- Row commands ------------------------------------------------------
  // Each acts on the selected row, the one the list shows highlighted, and
  // does nothing without one; the focused row alone is not acted on.
  // Shows the details dialog of a row with a path, modally.
  void NProcInfoClick(ui::TComponent& sender);
  // Ends the row's process, after a question for one of the system's own
  // programs, where the process of the row's ID still runs the row's
  // program; refreshes the list where the process could be opened. A
  // process asked to end is looked at again a while later (TimerEndCheck),
  // and the user told where it still runs.
  void NEndProcClick(ui::TComponent& sender);
  // As NEndProc, also for a row without a path, which it tells the user
  // cannot be ended, whatever row the row menu was last opened on.
  void BTNEndProClick(ui::TComponent& sender);
  // The look at the process last asked to end, once: tells the user where
  // it still runs, and lets it go.
  void TimerEndCheckTimer(ui::TComponent& sender);
  // Puts the row report on the clipboard.
  void NCopyClick(ui::TComponent& sender);
  // Selects the row's program file in the file manager, where it exists.
  void NLocateClick(ui::TComponent& sender);
  // Shows the Properties sheet of the file the path column shows.
  void NPropertyClick(ui::TComponent& sender);

  // ---- Components, as the form description lays them out ----------------
  ui::TPanel PTop{this, "PTop"};
  ui::TLabel Label1{this, "Label1"};
  ui::TLabel LabAppCount{this, "LabAppCount"};  // the number of programs
  ui::TLabel Label3{this, "Label3"};
  ui::TLabel LabNetCount{this, "LabNetCount"};  // the number of rows
  ui::TLabel Label5{this, "Label5"};
  ui::TLabel LabShownCount{this, "LabShownCount"};  // the rows the filter shows
  ui::TEdit EFilter{this, "EFilter"};               // the filter box
  // Shown where the program cannot see every user's processes; a click
  // tells how to see them all.
  ui::TLabel LabLimited{this, "LabLimited"};
  ui::TGlyphButton BTNHomePage{this, "BTNHomePage"};
  ui::TGlyphButton BTNHelp{this, "BTNHelp"};
  ui::TGlyphButton BTNOptions{this, "BTNOptions"};
  ui::TImage Image1{this, "Image1"};  // the glyph painted into every row's manage cell
  ui::TTreeList<ListRow> VTS{this, "VTS"};
  ui::TPanel PBottom{this, "PBottom"};
  ui::TCheckBox CBShowLocal{this, "CBShowLocal"};  // unchecked: loopback TCP connections are hidden
  ui::TCheckBox CBAutoRefresh{this, "CBAutoRefresh"};
  ui::TCheckBox CBAlwaysTop{this, "CBAlwaysTop"};
  ui::TGlyphButton BTNRefresh{this, "BTNRefresh"};
  ui::TGlyphButton BTNEndPro{this, "BTNEndPro"};
  ui::TCheckBox CBShowInfo{this, "CBShowInfo"};  // shows the file detail columns
  ui::TLabel Label6{this, "Label6"};
  ui::TLabel RzURLLabel1{this, "RzURLLabel1"};  // the mail link
  ui::TPopupMenu PmTree{this, "PmTree"};
  ui::TMenuItem NProcInfo{this, "NProcInfo"};
  ui::TMenuItem N1{this, "N1"};
  ui::TMenuItem NEndProc{this, "NEndProc"};
  ui::TMenuItem N3{this, "N3"};
  ui::TMenuItem NCopy{this, "NCopy"};
  ui::TMenuItem NLocate{this, "NLocate"};
  ui::TMenuItem NProperty{this, "NProperty"};
  ui::TPopupMenu PmOptions{this, "PmOptions"};
  ui::TMenuItem NShowLocal{this, "NShowLocal"};
  ui::TMenuItem NAutoRefresh{this, "NAutoRefresh"};
  ui::TMenuItem NAlwaysTop{this, "NAlwaysTop"};
  ui::TMenuItem NShowInfo{this, "NShowInfo"};
  ui::TMenuItem NShowIPv6{this, "NShowIPv6"};  // unchecked: IPv6-only endpoints are hidden
  ui::TMenuItem NHighlightChanges{this, "NHighlightChanges"};  // unchecked: no highlights, gone rows go at once
  // Unchecked: no host name is looked up, and the remote host column is empty.
  ui::TMenuItem NResolveNames{this, "NResolveNames"};
  ui::TMenuItem NRestartLine{this, "NRestartLine"};
  ui::TMenuItem NRestartElevated{this, "NRestartElevated"};
  ui::TTimer Timer1{this, "Timer1"};
  ui::TTimer TimerEndCheck{this, "TimerEndCheck"};
  ui::TTimer TimerFilter{this, "TimerFilter"};
  ui::TTimer TimerHighlight{this, "TimerHighlight"};

  // ---- Fields --------------------------------------------------------------
  bool FLoading = false;  // while FormCreate runs
  // Once another instance runs in this one's place: the window closes
  // without the exit question.
  bool FRestarting = false;
  std::string FAppDir;    // the executable's directory, with its separator
  TImageListEx* FIconList = nullptr;  // owned by the window, made by FormCreate
  std::string FMsgSystemProcess;
  std::string FSecurityLevelText;
  std::string FMsgConfirmExit;
  std::string FMsgCannotEnd;
  std::string FDescSystem;  // the description of the process "System"
  std::string FDescIdle;    // the description of the idle pseudo-process
  std::string FMsgConfirmSystemEnd;
  std::string FHomePage;
  std::string FSysDirUpper;  // the system directory, ASCII letters upper-cased
  // Every directory of the system's own programs, ASCII letters upper-cased:
  // on Windows the system directory alone.
  std::vector<std::string> FSysDirsUpper;
  // The most rows one go of a filter pass decides before it lets other
  // events in.
  std::size_t FFilterSliceRows = 50000;
  // The least time a highlight lasts, in milliseconds; it lasts at least
  // until the refresh after the one that made it, too.
  int FHighlightTime = 3000;

 private:
  enum class Protocol { Tcp, Udp };

  // Every component takes its settings from the form description and its
  // handlers from there by name.
  void LoadDescription();
  void LoadMenu(ui::TPopupMenu& menu, std::span<const ui::TMenuItemDesc> items);
  template <typename Result, typename... Args>
  void Bind(std::function<Result(Args...)>& event, std::string_view handler);

  // The description of an entry's row: its own, or for an entry without a
  // path the fixed text of the System or the idle process, or empty.
  SharedText Description(const File_Rec& entry) const;
  // The name of a TCP state as TcpStateName gives it, shared with every row
  // in that state where the state is one of the twelve.
  SharedText StateText(std::int32_t state) const;
  // Fills a new row's empty record from its entry.
  void FillRow(TMyRec& row, const File_Rec& entry, Protocol protocol) const;
  // A TCP connection from 127.0.0.1 to 127.0.0.1 (or ::1 to ::1) while
  // local connections are not shown.
  bool HiddenAsLocal(const TMyRec& row) const;
  // An IPv6 endpoint that takes no IPv4 traffic while IPv6 connections are
  // not shown.
  bool HiddenAsIpv6(const File_Rec& entry) const;
  // Adds the entry's row with `mark`, counts its program, and deletes the
  // row again when it is hidden.
  void AddRow(const File_Rec& entry, Protocol protocol, const SharedText& mark, ProgramSet& programs);
  // Keeps the rows whose entry is still there, deletes the others.
  void MatchRows(ProgramSet& programs);
  void MatchRow(ui::TTreeListNode& node, ProgramSet& programs);
  void SelectFirstRow();
  void SortByHeader();
  // Starts the next snapshot aside; the button and the timer are off.
  void StartSnapshot();
  // The snapshot is back: the first fill or a merge, the button and the
  // timer on again, and the refresh asked for meanwhile. What the taking or
  // the merge threw is thrown on.
  void SnapshotTaken(std::unique_ptr<EndpointSnapshot> snapshot, std::exception_ptr error);
  // The count sentence above the list, or in its place the text that the
  // first snapshot is being read.
  void ShowCountSentence(bool shown);

  // The selected row's record, or null.
  const ListRow* SelectedRow() const;
  // Enables the commands that need a file path where the row has one.
  void SetPathCommands(const TMyRec& row);
  // The check box of an option's tag; null for any other tag.
  ui::TCheckBox* OptionBox(int tag);
  // The menu item of an option that has no check box; null for any other tag.
  ui::TMenuItem* OptionItemAlone(int tag);
  // Whether an option is on: its check box, or its menu item where it has
  // no check box.
  bool OptionChecked(int tag);
  // The option "show IPv6 connections" changed (its menu item's handler).
  void ShowIPv6Changed();
  // The option "highlight changes" changed: off ends every highlight now.
  void HighlightChangesChanged();
  // Lights the row, or lights it anew, as a refresh found it.
  void Light(ui::TTreeListNode& node, Highlight kind);
  // Ends the highlights due at `tick` after `merges` refreshes; answers
  // whether any ended.
  bool EndHighlightsDue(std::uint64_t tick, std::uint64_t merges);
  // As EndHighlightsDue, outside a refresh: the selection, the shown count
  // and the timer follow.
  void EndHighlightsNow(std::uint64_t tick, std::uint64_t merges);
  // The row's highlight is over: a gone row goes, any other is plain again.
  void EndHighlight(ui::TTreeListNode& node);
  // TimerHighlight runs, from now on, while highlights are under way.
  void RestartHighlightTimer();
  // The connection count: every row but the gone ones.
  void ShowConnectionCount();
  // The option "resolve host names" changed: on, the rows' addresses are
  // asked for; off, the lookups not started are dropped. Either way the
  // column is painted again.
  void ResolveNamesChanged();

  // ---- Host names ----------------------------------------------------------
  // A TCP row's remote address, other than a listener's or a wildcard, is
  // looked up once a row brings it; the name is the resolver's, not the
  // row's, and shown while the option is on.
  void AskName(const TMyRec& row);
  const std::string* HostName(const TMyRec& row) const;
  // A batch of names came: the rows with those addresses are painted again
  // (and moved, where the list is sorted by host name).
  void NamesArrived(const std::vector<std::string>& addresses);
  // Tells the user what could not be handed on to another program.
  void ReportUnopened(bool opened, const std::string& what);
  // Keeps the process just asked to end, open, for one look a while later.
  void CheckEndLater(std::unique_ptr<RunningProcess> process);
  // After an option's effect: tells the user once that it was not saved,
  // unless the window is being made.
  void ReportUnsaved(bool saved);

  // A pass over the rows as they stand now, none decided yet.
  void StartFilterPass();
  // Decides the rows of the pass from where it stopped, for one go; shows
  // the result once every row is decided.
  void ContinueFilterPass();
  // The pass's decisions, all at once.
  void ShowFilterResult();
  // Lets the pass under way go, if any.
  void EndFilterPass();
  // Decides every row now, ending any pass under way: after a refresh.
  void ShowMatchingRows();
  // The selection on a shown row: kept where it is shown, else the first
  // shown row, or none.
  void KeepSelectionShown();
  void ShowShownCount();

  Desktop desktop_;
  RowFilter filter_;  // of the filter box's text
  // The filter whose decisions the list shows: a pass's once it is over.
  RowFilter shownFilter_;
  // The pass under way, while passRows_ is not empty or a pass is to start.
  std::optional<RowFilter::Pass> pass_;
  // The pass under way: every row as the pass began, the decision on each
  // row before `passNext_`.
  std::vector<ui::TTreeListNode*> passRows_;
  std::vector<char> passMatches_;
  std::size_t passNext_ = 0;
  bool passStale_ = false;  // a row of the pass was freed: it must start again
  std::unique_ptr<EntryFinder> finder_;
  RowTexts rowTexts_;
  // The snapshot object, the window's between snapshots; null while a run
  // holds it.
  std::unique_ptr<EndpointSnapshot> snapshot_;
  std::shared_ptr<SnapshotRun> run_;  // the snapshot being taken, if any
  bool refreshAgain_ = false;         // a refresh asked for while one runs
  bool filled_ = false;               // the first snapshot has come back
  // The process last asked to end, until TimerEndCheck looks at it.
  std::unique_ptr<RunningProcess> ending_;
  HighlightQueue highlights_;
  std::uint64_t highlightTicks_ = 0;  // TimerHighlight's ticks so far
  std::uint64_t merges_ = 0;          // refreshes merged so far
  std::size_t goneCount_ = 0;
  // The host names; null where the desktop looks up none.
  std::unique_ptr<NameResolver> names_;
};

}  // namespace portolan
