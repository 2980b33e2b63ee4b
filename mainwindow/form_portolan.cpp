/*
 * Runs the main window. It loads controls, menus, timers and the connection list from the form
 * description and binds their events by name to its handlers. Each refresh takes a snapshot
 * through a SnapshotRun, and SnapshotTaken either fills the list the first time or merges into it
 * afterwards. A merge matches existing rows to snapshot entries through the EntryFinder, updates
 * or removes those rows, and adds the entries left unmatched. Changes may be highlighted for a
 * number of highlight-timer ticks, and a filter pass runs over the rows in timer-driven slices.
 */
#include "mainwindow/form_portolan.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <utility>

#include "forms/portolan_desc.h"
#include "forms/portolan_texts.h"
#include "forms/proc_info_texts.h"
#include "mainwindow/columns.h"
#include "mainwindow/prefetch.h"
#include "mainwindow/row_commands.h"
#include "mainwindow/row_compare.h"
#include "mainwindow/settings.h"
#include "procinfo/form_proc_info.h"
#include "snapshot/sources.h"
#include "ui/handler_table.h"

namespace portolan {
namespace {

// Loopback addresses used to hide local-to-local TCP rows while show-local is off.
constexpr std::string_view kLoopback = "127.0.0.1";
constexpr std::string_view kLoopback6 = "::1";
// The process name and ID for which Description gives fixed texts where an entry has no file path.
constexpr std::string_view kSystemProcess = "System";
constexpr std::string_view kIdleProcessId = "0";

// The window's handlers by the names the form description gives them.
using Notify = void (TFormPortolan::*)(ui::TComponent&);
using NamedHandler = ui::NamedHandler<
    Notify, void (TFormPortolan::*)(ui::TComponent&, bool&),
    void (TFormPortolan::*)(ui::TComponent&, ui::TCloseAction&),
    void (TFormPortolan::*)(ui::TTreeListBase&, ui::TTreeListNode*, int, ui::TTextType, std::string&),
    void (TFormPortolan::*)(ui::TTreeListBase&, ui::TTreeListNode*, ui::TImageKind, int, bool&, int&),
    void (TFormPortolan::*)(const ui::TTreeListBase&, const ui::TTreeListNode*, const ui::TTreeListNode*, int,
                            int&),
    void (TFormPortolan::*)(ui::TTreeHeader&, const ui::THeaderHitInfo&),
    void (TFormPortolan::*)(ui::TTreeListBase&, ui::TCanvas&, ui::TTreeListNode*, int, const ui::TRect&),
    void (TFormPortolan::*)(ui::TTreeListBase&, ui::TTreeListNode*, int, ui::TPoint, bool&, ui::TPopupMenu*&),
    void (TFormPortolan::*)(ui::TTreeListBase&, int),
    void (TFormPortolan::*)(ui::TTreeListBase&, ui::TTreeListNode*),
    void (TFormPortolan::*)(ui::TTreeListBase&, ui::TTreeListNode*, ui::TRowColors&),
    void (TFormPortolan::*)(ui::TComponent&, ui::TKey)>;

// Handlers by the names the form description writes. Bind looks them up here, and
// EveryNamedHandlerExists checks at compile time that each name the description uses is listed
// with a handler of the right type.
constexpr NamedHandler kHandlers[] = {
    {"FormCreate", &TFormPortolan::FormCreate},
    {"FormCloseQuery", &TFormPortolan::FormCloseQuery},
    {"FormClose", &TFormPortolan::FormClose},
    {"CBShowLocalClick", &TFormPortolan::CBShowLocalClick},
    {"CBAutoRefreshClick", &TFormPortolan::CBAutoRefreshClick},
    {"CBAlwaysTopClick", &TFormPortolan::CBAlwaysTopClick},
    {"CBShowInfoClick", &TFormPortolan::CBShowInfoClick},
    {"BTNRefreshClick", &TFormPortolan::BTNRefreshClick},
    {"Timer1Timer", &TFormPortolan::Timer1Timer},
    {"TimerEndCheckTimer", &TFormPortolan::TimerEndCheckTimer},
    {"BTNHelpClick", &TFormPortolan::BTNHelpClick},
    {"BTNOptionsClick", &TFormPortolan::BTNOptionsClick},
    {"NOptionClick", &TFormPortolan::NOptionClick},
    {"BTNHomePageClick", &TFormPortolan::BTNHomePageClick},
    {"RzURLLabel1Click", &TFormPortolan::RzURLLabel1Click},
    {"LabLimitedClick", &TFormPortolan::LabLimitedClick},
    {"NRestartElevatedClick", &TFormPortolan::NRestartElevatedClick},
    {"VTSGetText", &TFormPortolan::VTSGetText},
    {"VTSGetImageIndex", &TFormPortolan::VTSGetImageIndex},
    {"VTSCompareNodes", &TFormPortolan::VTSCompareNodes},
    {"VTSHeaderClick", &TFormPortolan::VTSHeaderClick},
    {"VTSAfterCellPaint", &TFormPortolan::VTSAfterCellPaint},
    {"VTSGetPopupMenu", &TFormPortolan::VTSGetPopupMenu},
    {"VTSColumnClick", &TFormPortolan::VTSColumnClick},
    {"VTSDblClick", &TFormPortolan::VTSDblClick},
    {"VTSFreeNode", &TFormPortolan::VTSFreeNode},
    {"VTSChange", &TFormPortolan::VTSChange},
    {"VTSGetRowColors", &TFormPortolan::VTSGetRowColors},
    {"TimerHighlightTimer", &TFormPortolan::TimerHighlightTimer},
    {"EFilterChange", &TFormPortolan::EFilterChange},
    {"EFilterKeyDown", &TFormPortolan::EFilterKeyDown},
    {"TimerFilterTimer", &TFormPortolan::TimerFilterTimer},
    {"NProcInfoClick", &TFormPortolan::NProcInfoClick},
    {"NEndProcClick", &TFormPortolan::NEndProcClick},
    {"BTNEndProClick", &TFormPortolan::BTNEndProClick},
    {"NCopyClick", &TFormPortolan::NCopyClick},
    {"NLocateClick", &TFormPortolan::NLocateClick},
    {"NPropertyClick", &TFormPortolan::NPropertyClick},
};

// Passed to the layout reader as its test of which columns may be sort columns: only those with a
// compare function.
bool Sortable(int column) {
  const ColumnInfo* info = FindColumn(column);
  return info != nullptr && info->compare != nullptr;
}

template <typename Event>
constexpr bool HasHandler(std::string_view name) {
  return ui::HasHandler<TFormPortolan, Event>(kHandlers, name);
}

// Every handler the description names is one of the window's, of the kind
// of the event it is named for.
constexpr bool EveryNamedHandlerExists() {
  using Tree = ui::TTreeListBase;
  const ui::TTreeDesc& tree = forms::kVTS;
  bool found = HasHandler<decltype(ui::TForm::OnCreate)>(forms::kFormPortolan.onCreate) &&
               HasHandler<decltype(ui::TForm::OnCloseQuery)>(forms::kFormPortolan.onCloseQuery) &&
               HasHandler<decltype(ui::TForm::OnClose)>(forms::kFormPortolan.onClose) &&
               HasHandler<decltype(Tree::OnCompareNodes)>(tree.onCompareNodes) &&
               HasHandler<decltype(Tree::OnGetText)>(tree.onGetText) &&
               HasHandler<decltype(Tree::OnGetImageIndex)>(tree.onGetImageIndex) &&
               HasHandler<decltype(Tree::OnHeaderClick)>(tree.onHeaderClick) &&
               HasHandler<decltype(Tree::OnAfterCellPaint)>(tree.onAfterCellPaint) &&
               HasHandler<decltype(Tree::OnGetPopupMenu)>(tree.onGetPopupMenu) &&
               HasHandler<decltype(Tree::OnColumnClick)>(tree.onColumnClick) &&
               HasHandler<decltype(Tree::OnDblClick)>(tree.onDblClick) &&
               HasHandler<decltype(Tree::OnFreeNode)>(tree.onFreeNode) &&
               HasHandler<decltype(Tree::OnGetRowColors)>(tree.onGetRowColors) &&
               HasHandler<decltype(ui::TTimer::OnTimer)>(forms::kTimer1.onTimer) &&
               HasHandler<decltype(ui::TTimer::OnTimer)>(forms::kTimerEndCheck.onTimer) &&
               HasHandler<decltype(ui::TTimer::OnTimer)>(forms::kTimerFilter.onTimer) &&
               HasHandler<decltype(ui::TTimer::OnTimer)>(forms::kTimerHighlight.onTimer);
  for (const ui::TControlDesc& desc : forms::kFormPortolanControls) {
    // The change and key-down names of every control are checked too, although only edit controls
    // get them bound in LoadDescription.
    found = found && HasHandler<decltype(ui::TControl::OnClick)>(desc.onClick) &&
            HasHandler<decltype(ui::TEdit::OnChange)>(desc.onChange) &&
            HasHandler<decltype(ui::TEdit::OnKeyDown)>(desc.onKeyDown);
  }
  for (const ui::TMenuItemDesc& desc : forms::kPmTreeItems) {
    found = found && HasHandler<decltype(ui::TMenuItem::OnClick)>(desc.onClick);
  }
  return found;
}
// A handler name that the description uses but kHandlers lacks fails the build here.
static_assert(EveryNamedHandlerExists(), "the window's description names a handler the window lacks");

}  // namespace

// Without a finder given, the hashed one is made. The first snapshot object comes from the
// desktop's snapshot maker; after that it moves into each run and is handed back in SnapshotTaken.
// A resolver exists only where the desktop offers host names, and its callback captures this
// window.
TFormPortolan::TFormPortolan(const Desktop& desktop, std::unique_ptr<EntryFinder> finder)
    : TForm(nullptr, forms::kFormPortolan.name),
      desktop_(desktop),
      finder_(finder != nullptr ? std::move(finder) : std::make_unique<HashedEntryFinder>()),
      snapshot_(desktop_.snapshots.MakeSnapshot()) {
  LoadDescription();
  if (desktop_.hostNames != nullptr) {
    names_ = std::make_unique<NameResolver>(desktop_.hostNames, desktop_.windowThread,
                                            [this](const std::vector<std::string>& addresses) {
                                              NamesArrived(addresses);
                                            });
  }
}

// A snapshot still being taken is let go first: nothing of the window is
// called once it is back. The components go before the window's fields and
// the base: the list's rows are freed while the window can still answer for
// them.
TFormPortolan::~TFormPortolan() {
  // The resolver goes first because its callback reaches into the window.
  names_.reset();
  if (run_ != nullptr) {
    run_->Abandon(kCloseWait);
    run_.reset();
  }
  // Clearing the list frees its rows through VTSFreeNode, which touches highlights_, goneCount_
  // and the pass fields, so this must run while those fields still exist.
  VTS.Clear();
}

template <typename Result, typename... Args>
void TFormPortolan::Bind(std::function<Result(Args...)>& event, std::string_view handler) {
  ui::BindHandler(*this, kHandlers, event, handler);
}

void TFormPortolan::LoadDescription() {
  LoadForm(forms::kFormPortolan);
  Bind(OnCreate, forms::kFormPortolan.onCreate);
  Bind(OnCloseQuery, forms::kFormPortolan.onCloseQuery);
  Bind(OnClose, forms::kFormPortolan.onClose);
  for (const ui::TControlDesc& desc : forms::kFormPortolanControls) {
    auto* control = dynamic_cast<ui::TControl*>(FindComponent(desc.name));
    // An empty parent name means the window itself. A control or parent that the description names
    // but the window lacks throws std::logic_error.
    auto* parent = desc.parent.empty() ? this : dynamic_cast<ui::TControl*>(FindComponent(desc.parent));
    if (control == nullptr || parent == nullptr) {
      throw std::logic_error("the main window has no control " + std::string(desc.name));
    }
    control->SetParent(parent);
    control->Load(desc);
    Bind(control->OnClick, desc.onClick);
    if (auto* edit = dynamic_cast<ui::TEdit*>(control)) {
      Bind(edit->OnChange, desc.onChange);
      Bind(edit->OnKeyDown, desc.onKeyDown);
    }
  }

  const ui::TTreeDesc& tree = forms::kVTS;
  VTS.SetParent(this);
  // The compare handler is bound before the tree is loaded and its columns are set, so it is
  // already in place during those steps; the other tree events are bound afterwards.
  Bind(VTS.OnCompareNodes, tree.onCompareNodes);
  VTS.LoadTree(tree);
  // The columns come from the kColumns table, not from the description; LoadLayout later applies
  // stored widths, order and sort over them.
  VTS.Header().SetColumns(StartColumns());
  VTS.Header().SetColumnOrder(StartOrder());
  Bind(VTS.OnGetText, tree.onGetText);
  Bind(VTS.OnGetImageIndex, tree.onGetImageIndex);
  Bind(VTS.OnHeaderClick, tree.onHeaderClick);
  Bind(VTS.OnAfterCellPaint, tree.onAfterCellPaint);
  Bind(VTS.OnGetPopupMenu, tree.onGetPopupMenu);
  Bind(VTS.OnColumnClick, tree.onColumnClick);
  Bind(VTS.OnDblClick, tree.onDblClick);
  Bind(VTS.OnFreeNode, tree.onFreeNode);
  Bind(VTS.OnChange, tree.onChange);
  Bind(VTS.OnGetRowColors, tree.onGetRowColors);
  // The end-process button follows the selection from the start; VTSChange keeps it in step
  // afterwards.
  BTNEndPro.SetEnabled(VTS.SelectedCount() > 0);

  LoadMenu(PmTree, forms::kPmTreeItems);
  LoadMenu(PmOptions, forms::kPmOptionsItems);

  Timer1.Load(forms::kTimer1);
  Bind(Timer1.OnTimer, forms::kTimer1.onTimer);
  TimerEndCheck.Load(forms::kTimerEndCheck);
  Bind(TimerEndCheck.OnTimer, forms::kTimerEndCheck.onTimer);
  TimerFilter.Load(forms::kTimerFilter);
  Bind(TimerFilter.OnTimer, forms::kTimerFilter.onTimer);
  TimerHighlight.Load(forms::kTimerHighlight);
  Bind(TimerHighlight.OnTimer, forms::kTimerHighlight.onTimer);
}

// Each item is found by name among the window's components, loaded, bound and added to the menu in
// the description's order; a missing item throws std::logic_error.
void TFormPortolan::LoadMenu(ui::TPopupMenu& menu, std::span<const ui::TMenuItemDesc> items) {
  for (const ui::TMenuItemDesc& desc : items) {
    auto* item = dynamic_cast<ui::TMenuItem*>(FindComponent(desc.name));
    if (item == nullptr) {
      throw std::logic_error("the main window has no menu item " + std::string(desc.name));
    }
    item->Load(desc);
    Bind(item->OnClick, desc.onClick);
    menu.Add(*item);
  }
}

// ---- The window ------------------------------------------------------------

void TFormPortolan::FormCreate(ui::TComponent&) {
  FHomePage = texts::kHomePage;
  // FLoading stays true until the first snapshot has filled the list without error. Until then,
  // option handlers do not report failed writes, and show-local starts no refresh.
  FLoading = true;
  FAppDir = desktop_.places.ProgramDirectory();
  // System directories are kept upper-cased for the InSystemDirectory comparison in NEndProcClick.
  FSysDirUpper = UpperAscii(desktop_.places.SystemDirectory());
  FSysDirsUpper.clear();
  for (std::string& directory : desktop_.places.SystemDirectories()) {
    FSysDirsUpper.push_back(UpperAscii(std::move(directory)));
  }
  LoadSettings();
  LoadLayout();
  VTS.Clear();
  FIconList = &Create<TImageListEx>(desktop_.imageLists, desktop_.systemIcons);
  VTS.SetStateImages(FIconList);
  FMsgSystemProcess = texts::kMsgSystemProcess;
  FSecurityLevelText = texts::kSecurityLevel;
  FMsgConfirmExit = texts::kMsgConfirmExit;
  FMsgCannotEnd = texts::kMsgCannotEnd;
  FDescSystem = texts::kDescSystem;
  FDescIdle = texts::kDescIdle;
  FMsgConfirmSystemEnd = texts::kMsgConfirmSystemEnd;
  EnableDebugPrivilege(desktop_.privilege);
  // Where the program cannot see every user's processes, the limited label shows. The restart
  // entries show only where an elevated restart is also possible.
  const bool limited = !desktop_.processes.SeesEveryUsersProcesses();
  LabLimited.SetVisible(limited);
  const bool canRestart = limited && desktop_.processes.CanRestartElevated();
  NRestartLine.SetVisible(canRestart);
  NRestartElevated.SetVisible(canRestart);
  // Until the first snapshot is in, Label1 shows the loading text and the count labels stay
  // hidden.
  ShowCountSentence(false);
  BTNRefresh.SetEnabled(false);
  // The auto-refresh timer is held off while the first snapshot is taken; SnapshotTaken turns it
  // on again.
  if (CBAutoRefresh.Checked()) {
    Timer1.SetEnabled(false);
  }
  StartSnapshot();
}

void TFormPortolan::ShowCountSentence(bool shown) {
  Label1.SetCaption(std::string(shown ? texts::kCountsBefore : texts::kReadingConnections));
  for (ui::TLabel* label : {&LabAppCount, &Label3, &LabNetCount, &Label5}) {
    label->SetVisible(shown);
  }
}

void TFormPortolan::FormCloseQuery(ui::TComponent&, bool& canClose) {
  // After a started restart the window closes without asking; otherwise it closes only if the user
  // confirms.
  canClose = FRestarting || desktop_.messages.Ask(FMsgConfirmExit, true);
}

void TFormPortolan::FormClose(ui::TComponent&, ui::TCloseAction& action) {
  SaveLayout();
  action = ui::TCloseAction::Free;
}

// Captures the current placement, the column widths in index order, the on-screen order and the
// sort. LoadLayout passes it to the layout reader, and SaveLayout writes it.
WindowLayout TFormPortolan::Layout() const {
  WindowLayout layout{.place = NormalPlace(),
                      .state = WindowState(),
                      .widths = {},
                      .order = VTS.Header().ColumnOrder(),
                      .sortColumn = VTS.Header().SortColumn(),
                      .sortDirection = VTS.Header().SortDirection()};
  for (const ui::TColumn& column : VTS.Header().Columns()) {
    layout.widths.push_back(column.Width);
  }
  return layout;
}

// The least client size is that of the whole window: the window is never
// smaller than it may be made.
void TFormPortolan::LoadLayout() {
  const std::vector<ui::TBounds> screens = desktop_.windows.Screens();
  const LayoutLimits limits{.minClientWidth = std::max(MinWidth(), MinClientWidth()),
                            .minClientHeight = MinHeight(),
                            .columns = VTS.Header().Columns(),
                            .screens = screens,
                            .sortable = Sortable};
  const WindowLayout layout = ReadWindowLayout(desktop_.settings, Layout(), limits);
  SetPlacement(layout.place, layout.state);
  ui::TTreeHeader& header = VTS.Header();
  // Widths are applied by index. Where the layout holds fewer widths than there are columns, the
  // rest keep their own.
  for (std::size_t column = 0; column < layout.widths.size(); ++column) {
    header.SetColumnWidth(static_cast<int>(column), layout.widths[column]);
  }
  header.SetColumnOrder(layout.order);
  header.SetSortColumn(layout.sortColumn);
  header.SetSortDirection(layout.sortDirection);
}

void TFormPortolan::SaveLayout() { WriteWindowLayout(desktop_.settings, Layout()); }

// Every option is read before the first handler runs; only what differs
// from the form runs a handler. An option of the menu alone is only set:
// nothing has been shown yet that it would change.
void TFormPortolan::LoadSettings() {
  std::array<bool, kOptionKeys.size()> stored{};
  for (std::size_t i = 0; i < kOptionKeys.size(); ++i) {
    // The control's current state is the default where nothing is stored.
    stored[i] = ReadOption(desktop_.settings, kOptionKeys[i], OptionChecked(kOptionKeys[i].tag));
  }
  for (std::size_t i = 0; i < kOptionKeys.size(); ++i) {
    if (ui::TCheckBox* box = OptionBox(kOptionKeys[i].tag)) {
      box->SetChecked(stored[i]);
    } else if (ui::TMenuItem* item = OptionItemAlone(kOptionKeys[i].tag)) {
      item->SetChecked(stored[i]);
    }
  }
}

bool TFormPortolan::SaveSetting(std::int32_t tag) {
  const OptionKey* option = FindOption(tag);
  // A tag with no option key, or with no control, counts as saved, so nothing is reported for it.
  if (option == nullptr || (OptionBox(tag) == nullptr && OptionItemAlone(tag) == nullptr)) {
    return true;
  }
  return WriteOption(desktop_.settings, *option, OptionChecked(tag));
}

ui::TCheckBox* TFormPortolan::OptionBox(int tag) {
  for (ui::TCheckBox* box : {&CBShowLocal, &CBAutoRefresh, &CBAlwaysTop, &CBShowInfo}) {
    if (box->Tag() == tag) {
      return box;
    }
  }
  return nullptr;
}

ui::TMenuItem* TFormPortolan::OptionItemAlone(int tag) {
  for (ui::TMenuItem* item : {&NShowIPv6, &NHighlightChanges, &NResolveNames}) {
    if (item->Tag() == tag) {
      return item;
    }
  }
  return nullptr;
}

bool TFormPortolan::OptionChecked(int tag) {
  if (const ui::TCheckBox* box = OptionBox(tag)) {
    return box->Checked();
  }
  const ui::TMenuItem* item = OptionItemAlone(tag);
  return item != nullptr && item->Checked();
}

// Off, the next refresh removes the IPv6 rows; on, it brings them back as
// added rows.
void TFormPortolan::ShowIPv6Changed() {
  const bool saved = SaveSetting(NShowIPv6.Tag());
  // While a snapshot is under way, this click only queues another refresh through refreshAgain_.
  BTNRefresh.Click();
  ReportUnsaved(saved);
}

void TFormPortolan::HighlightChangesChanged() {
  const bool saved = SaveSetting(NHighlightChanges.Tag());
  if (!Highlighting()) {
    // The largest tick and merge count are passed, so every highlight counts as due: gone rows are
    // deleted and the others lose their colour.
    constexpr std::uint64_t kEver = static_cast<std::uint64_t>(-1);
    EndHighlightsNow(kEver, kEver);
  }
  ReportUnsaved(saved);
}

void TFormPortolan::ResolveNamesChanged() {
  const bool saved = SaveSetting(NResolveNames.Tag());
  // Without a resolver, the option only saves its setting.
  if (names_ != nullptr) {
    if (NResolveNames.Checked()) {
      for (ui::TTreeListNode* node = VTS.GetFirst(); node != nullptr; node = VTS.GetNextSibling(node)) {
        // Asks for every top-level row's remote address; AskName limits this to TCP rows that have
        // a nameable remote host.
        AskName(std::as_const(VTS).NodeData(*node));
      }
    } else {
      names_->Forget();
    }
    if (VTS.Header().SortColumn() == ColumnIndex(Col::RemoteHost)) {
      // Every row's sort key changed: each is handed out for writing, so
      // that the list places it anew.
      for (ui::TTreeListNode* node = VTS.GetFirst(); node != nullptr; node = VTS.GetNextSibling(node)) {
        VTS.NodeData(*node);
      }
      SortByHeader();
    }
    // Host-name cells repaint with the names or with blanks.
    VTS.Invalidate();
  }
  ReportUnsaved(saved);
}

void TFormPortolan::ReportUnsaved(bool saved) {
  if (!saved && !FLoading) {
    desktop_.messages.ShowMessage(std::string(texts::kUnableToWrite) + desktop_.settings.Path());
  }
}

void TFormPortolan::CBShowLocalClick(ui::TComponent&) {
  const bool saved = SaveSetting(CBShowLocal.Tag());
  // While loading, the first snapshot is still to come and applies the option itself through
  // HiddenAsLocal.
  if (!FLoading) {
    BTNRefresh.Click();
  }
  ReportUnsaved(saved);
}

void TFormPortolan::CBAutoRefreshClick(ui::TComponent&) {
  const bool saved = SaveSetting(CBAutoRefresh.Tag());
  // While a snapshot is being taken the timer stays off; it comes on as the
  // snapshot is merged.
  Timer1.SetEnabled(CBAutoRefresh.Checked() && !Refreshing());
  ReportUnsaved(saved);
}

void TFormPortolan::CBAlwaysTopClick(ui::TComponent&) {
  const bool saved = SaveSetting(CBAlwaysTop.Tag());
  SetStayOnTop(CBAlwaysTop.Checked());
  ReportUnsaved(saved);
}

void TFormPortolan::CBShowInfoClick(ui::TComponent&) {
  const bool saved = SaveSetting(CBShowInfo.Tag());
  // The three file columns are shown or hidden together and keep the shared options; BeginUpdate
  // and EndUpdate group the changes.
  const ui::TColumnOptions options = kColumnOptions | (CBShowInfo.Checked() ? ui::coVisible : 0U);
  VTS.BeginUpdate();
  for (const Col column : kFileColumns) {
    VTS.Header().SetColumnOptions(ColumnIndex(column), options);
  }
  VTS.EndUpdate();
  ReportUnsaved(saved);
}

void TFormPortolan::BTNRefreshClick(ui::TComponent&) {
  if (run_ != nullptr) {
    // A click during a run is remembered rather than started: SnapshotTaken clicks again once the
    // run is done, so several clicks during one run give just one more refresh.
    refreshAgain_ = true;
    return;
  }
  // The button and the timer stay off until SnapshotTaken turns them on again.
  BTNRefresh.SetEnabled(false);
  if (CBAutoRefresh.Checked()) {
    Timer1.SetEnabled(false);
  }
  StartSnapshot();
}

// The run is the window's before it starts: a snapshot handed back at once
// (a thread that could not be had) finds it.
void TFormPortolan::StartSnapshot() {
  // snapshot_ is moved into the run, so it stays null until SnapshotTaken hands it back; FillList
  // and RefreshList return early on null. The callback captures this, which is why the destructor
  // abandons a run still under way.
  auto run = std::make_shared<SnapshotRun>(
      std::move(snapshot_), [this](std::unique_ptr<EndpointSnapshot> snapshot, std::exception_ptr error) {
        SnapshotTaken(std::move(snapshot), error);
      });
  run_ = run;
  run->Start(desktop_.windowThread);
}

void TFormPortolan::SnapshotTaken(std::unique_ptr<EndpointSnapshot> snapshot, std::exception_ptr error) {
  snapshot_ = std::move(snapshot);
  // run_ is cleared first, so a refresh started from within this method starts a new run rather
  // than being queued.
  run_.reset();
  // filled_ becomes true on the first return, even a failed one, so a failed first snapshot is
  // followed by merges, not by a fill, and FLoading is cleared only where the first fill succeeds.
  const bool first = !std::exchange(filled_, true);
  if (error == nullptr) {
    try {
      if (first) {
        FillList();
        FLoading = false;
      } else {
        RefreshList();
      }
    } catch (...) {
      // A failure while filling or merging is held until the button and timer are back on, then
      // rethrown to the caller.
      error = std::current_exception();
    }
  }
  if (first) {
    ShowCountSentence(true);
  }
  // Both come back on however the refresh ended; the timer's period then
  // starts anew.
  BTNRefresh.SetEnabled(true);
  if (CBAutoRefresh.Checked()) {
    Timer1.SetEnabled(true);
  }
  // A click queued during the run starts the next run now.
  if (std::exchange(refreshAgain_, false)) {
    BTNRefresh.Click();
  }
  if (error != nullptr) {
    std::rethrow_exception(error);
  }
}

// A timer tick acts as a button click, so ticks that come during a run collapse into one queued
// refresh.
void TFormPortolan::Timer1Timer(ui::TComponent&) { BTNRefresh.Click(); }

void TFormPortolan::ReportUnopened(bool opened, const std::string& what) {
  if (!opened) {
    desktop_.messages.ShowMessage(std::string(texts::kCannotOpen) + what);
  }
}

void TFormPortolan::BTNHelpClick(ui::TComponent&) {
  // The help path is the program directory followed directly by the help file name; no separator
  // is added here.
  const std::string help = desktop_.places.ProgramDirectory() + desktop_.places.HelpFileName();
  ReportUnopened(desktop_.shell.OpenDocument(help), help);
}

void TFormPortolan::LabLimitedClick(ui::TComponent&) {
  desktop_.messages.ShowMessage(desktop_.processes.HowToSeeAll());
}

void TFormPortolan::NRestartElevatedClick(ui::TComponent&) {
  // Only a started restart closes the window; FRestarting lets it close without the exit question.
  switch (desktop_.processes.RestartElevated()) {
    case RestartOutcome::Started:
      FRestarting = true;
      Close();
      break;
    case RestartOutcome::Declined:
      break;
    case RestartOutcome::Failed:
      desktop_.messages.ShowMessage(std::string(texts::kMsgCannotRestart));
      break;
  }
}

void TFormPortolan::BTNOptionsClick(ui::TComponent&) {
  for (ui::TMenuItem* item : PmOptions.Items()) {
    // Items that mirror a checkbox take its state just before the menu shows; options kept only in
    // the menu carry their own state.
    if (const ui::TCheckBox* box = OptionBox(item->Tag())) {
      item->SetChecked(box->Checked());
    }
  }
  PmOptions.PopupBelow(BTNOptions);
}

void TFormPortolan::NOptionClick(ui::TComponent& sender) {
  const auto* item = dynamic_cast<const ui::TMenuItem*>(&sender);
  if (item == nullptr) {
    return;
  }
  // A checkbox option is toggled through the box's click, which runs its handler and saves it. A
  // menu-only option is toggled here and its handler called directly.
  if (ui::TCheckBox* box = OptionBox(item->Tag())) {
    box->Click();
  } else if (ui::TMenuItem* alone = OptionItemAlone(item->Tag())) {
    alone->SetChecked(!alone->Checked());
    if (alone == &NShowIPv6) {
      ShowIPv6Changed();
    } else if (alone == &NHighlightChanges) {
      HighlightChangesChanged();
    } else {
      ResolveNamesChanged();
    }
  }
}

void TFormPortolan::BTNHomePageClick(ui::TComponent&) {
  const std::string address = FHomePage;
  ReportUnopened(desktop_.shell.OpenWebAddress(address), address);
}

void TFormPortolan::RzURLLabel1Click(ui::TComponent&) {
  const std::string address = std::string(texts::kMailScheme) + std::string(texts::kMailAddress);
  ReportUnopened(desktop_.shell.OpenWebAddress(address), address);
}

// ---- The connection list ---------------------------------------------------

std::string TFormPortolan::TcpStateName(std::int32_t state) {
  // States count from 1 into kTcpStates. For example, state 2 gives kTcpStates[1], while 0 or a
  // number past the table gives the unknown-state text followed by that number.
  if (state >= 1 && state <= static_cast<std::int32_t>(std::size(texts::kTcpStates))) {
    return std::string(texts::kTcpStates[state - 1]);
  }
  return std::string(texts::kUnknownTcpState) + std::to_string(state);
}

SharedText TFormPortolan::StateText(std::int32_t state) const {
  // Known states come as shared texts from rowTexts_; any other state makes a new text.
  const SharedText* known = rowTexts_.KnownState(state);
  return known != nullptr ? *known : SharedText(TcpStateName(state));
}

void TFormPortolan::FillList() {
  if (snapshot_ == nullptr) {
    return;
  }
  const EndpointSnapshot& snapshot = *snapshot_;
  const ui::TTreeUpdate update(VTS);
  ProgramSet programs;
  for (const File_Rec& entry : snapshot.TcpTable) {
    // An empty mark: rows of the first fill are neither marked as added nor lit.
    AddRow(entry, Protocol::Tcp, {}, programs);
  }
  for (const File_Rec& entry : snapshot.UdpTable) {
    AddRow(entry, Protocol::Udp, {}, programs);
  }
  // The count is the list's total after AddRow has deleted the hidden rows.
  LabNetCount.SetCaption(std::to_string(VTS.TotalCount()));
  // The first row of the order the insertions left, which the sort then
  // moves to its place.
  SelectFirstRow();
  SortByHeader();
  // A filter typed while the first snapshot was read applies to its rows.
  ShowMatchingRows();
  // The program count includes names that AddRow added before it deleted their rows as hidden.
  LabAppCount.SetCaption(std::to_string(programs.Count()));
}

void TFormPortolan::RefreshList() {
  if (snapshot_ == nullptr) {
    return;
  }
  EndpointSnapshot& snapshot = *snapshot_;
  const ui::TTreeUpdate update(VTS);
  ProgramSet programs;
  // A gone row that goes here leaves its selection to the end of the merge.
  EndHighlightsDue(highlightTicks_, ++merges_);
  // The finder indexes this snapshot's tables. MatchRows marks each entry it gives to a row, and
  // the loops below add only the entries left unmarked.
  finder_->Reset(snapshot.TcpTable, snapshot.UdpTable);
  MatchRows(programs);
  // The index is about as large as the tables; the next merge builds its own.
  finder_->Release();
  // Entries still unmarked had no row, so they come in as added rows and are lit where
  // highlighting is on.
  for (const File_Rec& entry : snapshot.TcpTable) {
    if (entry.Mark != kMarkMatched) {
      AddRow(entry, Protocol::Tcp, rowTexts_.Added(), programs);
    }
  }
  for (const File_Rec& entry : snapshot.UdpTable) {
    if (entry.Mark != kMarkMatched) {
      AddRow(entry, Protocol::Udp, rowTexts_.Added(), programs);
    }
  }
  SortByHeader();
  ShowMatchingRows();
  ShowConnectionCount();
  VTS.SetFocus();
  // Where the merge deleted the selected row, the first shown row takes the selection.
  if (VTS.SelectedCount() < 1) {
    SelectFirstRow();
  }
  LabAppCount.SetCaption(std::to_string(programs.Count()));
  VTS.Invalidate();
  RestartHighlightTimer();
}

// Gone rows stay in the list while lit, but they no longer count as connections.
void TFormPortolan::ShowConnectionCount() { LabNetCount.SetCaption(std::to_string(VTS.TotalCount() - goneCount_)); }

// The rows are walked with two rows in view ahead of the one matched: the
// one after next is fetched from memory and the next one's entry is looked
// for, so that the walk seldom waits for either. Each row's next sibling is
// taken before the row may be deleted.
void TFormPortolan::MatchRows(ProgramSet& programs) {
  ui::TTreeListNode* node = VTS.GetFirst();
  ui::TTreeListNode* next = VTS.GetNextSibling(node);
  while (node != nullptr) {
    ui::TTreeListNode* afterNext = VTS.GetNextSibling(next);
    if (afterNext != nullptr) {
      PrefetchObject(std::as_const(VTS).NodeData(*afterNext));
    }
    if (next != nullptr) {
      const TMyRec& coming = std::as_const(VTS).NodeData(*next);
      // The next row is announced to the finder of its own table: its key is hashed and its slot
      // prefetched, and FindTcp or FindUdp reuses that work one row later.
      if (IsTcpProtocol(coming.Protocol)) {
        finder_->AnticipateTcp(coming);
      } else {
        finder_->AnticipateUdp(coming);
      }
    }
    MatchRow(*node, programs);
    node = next;
    next = afterNext;
  }
}

// Keeps the row if its entry is still there, updating a TCP row's state,
// and deletes it otherwise. Where the row's table could not be read, nothing
// is known of its endpoint, and the row stays as it is.
void TFormPortolan::MatchRow(ui::TTreeListNode& node, ProgramSet& programs) {
  const ListRow& row = std::as_const(VTS).NodeData(node);
  // A gone row's endpoint has closed; it waits for its highlight to end and is not matched again.
  if (row.Lit.Kind() == Highlight::Gone) {
    return;
  }
  bool matched = false;
  bool hidden = false;  // the endpoint is there, but an option hides it
  const bool tcp = IsTcpProtocol(row.Protocol);
  if (snapshot_->TableFailed(tcp, IsIpv6Protocol(row.Protocol))) {
    matched = true;
  } else if (tcp) {
    File_Rec* entry = finder_->FindTcp(row);
    // A found entry that the options now hide is not taken. It stays unmarked, so AddRow adds it
    // and deletes it again, and the row is deleted outright rather than lit as gone.
    hidden = entry != nullptr && (HiddenAsLocal(row) || HiddenAsIpv6(*entry));
    if (entry != nullptr && !hidden) {
      matched = true;
      // Marking the entry keeps the finder from giving it to another row and keeps the add loops
      // from adding it.
      entry->Mark = rowTexts_.Matched();
      SharedText state = StateText(entry->State);
      // Only what changes is written, so that the list knows which rows may
      // have moved.
      if (state != row.State) {
        ListRow& changed = VTS.NodeData(node);
        changed.State = std::move(state);
        changed.Mark = rowTexts_.Changed();
        if (Highlighting()) {
          Light(node, Highlight::Changed);
        }
      } else if (!row.Mark.empty()) {
        // An unchanged row drops a mark left by an earlier merge, such as added or changed.
        VTS.NodeData(node).Mark.clear();
      }
    }
  } else if (File_Rec* entry = finder_->FindUdp(row); entry != nullptr) {
    hidden = HiddenAsIpv6(*entry);
    if (!hidden) {
      matched = true;
      entry->Mark = rowTexts_.Matched();
    }
  }
  if (matched) {
    if (!row.FilePath.empty()) {
      // Only rows with a file path count as programs.
      programs.Add(row.ProcessName);
    }
  } else if (hidden || !Highlighting()) {
    // Without highlighting, or where the endpoint is only hidden, the row goes at once; otherwise
    // it stays lit as gone until its highlight ends.
    VTS.DeleteNode(&node);
  } else {
    Light(node, Highlight::Gone);
  }
}

void TFormPortolan::AddRow(const File_Rec& entry, Protocol protocol, const SharedText& mark,
                           ProgramSet& programs) {
  // The row is filled before the hidden check because the check reads the row's protocol and
  // addresses. A hidden row's program is still counted before the row is deleted.
  ui::TTreeListNode& node = *VTS.AddChild();
  TMyRec& row = VTS.NodeData(node);
  FillRow(row, entry, protocol);
  row.Mark = mark;
  if (!entry.FilePath.empty()) {
    programs.Add(entry.ProcessName);
  }
  if (HiddenAsLocal(row) || HiddenAsIpv6(entry)) {
    VTS.DeleteNode(&node);
    return;
  }
  AskName(row);
  // Only rows added by a merge carry a mark, so rows of the first fill are not lit.
  if (!mark.empty() && Highlighting()) {
    Light(node, Highlight::Added);
  }
}

void TFormPortolan::FillRow(TMyRec& row, const File_Rec& entry, Protocol protocol) const {
  const bool tcp = protocol == Protocol::Tcp;
  row.Protocol = rowTexts_.Protocol(tcp, entry.Ipv6);
  // UDP rows leave the state and remote fields as the new row has them.
  if (tcp) {
    row.State = StateText(entry.State);
    row.RemoteIP = entry.RemoteIP;
    row.RemotePort = entry.RemotePort;
  }
  row.LocalIP = entry.LocalIP;
  row.LocalPort = entry.LocalPort;
  row.PID = entry.PID;
  row.ProcessName = entry.ProcessName;
  row.FilePath = entry.FilePath;
  row.FileDescription = Description(entry);
  row.Company = entry.Company;
}

SharedText TFormPortolan::Description(const File_Rec& entry) const {
  // An entry with a path gets its file's own description. Otherwise the process named System and a
  // named process with ID 0 get fixed texts, and any other entry gets an empty text.
  if (!entry.FilePath.empty()) {
    return entry.FileDescription;
  }
  if (entry.ProcessName == kSystemProcess) {
    return FDescSystem;
  }
  // The idle pseudo-process: ID 0, named by the process snapshot.
  if (entry.PID == kIdleProcessId && !entry.ProcessName.empty()) {
    return FDescIdle;
  }
  return {};
}

bool TFormPortolan::HiddenAsLocal(const TMyRec& row) const {
  if (CBShowLocal.Checked() || !IsTcpProtocol(row.Protocol)) {
    return false;
  }
  const std::string_view loopback = IsIpv6Protocol(row.Protocol) ? kLoopback6 : kLoopback;
  return row.LocalIP == loopback && row.RemoteIP == loopback;
}

bool TFormPortolan::HiddenAsIpv6(const File_Rec& entry) const { return !NShowIPv6.Checked() && entry.Ipv6Only; }

void TFormPortolan::SelectFirstRow() {
  // ShownAt(0) is null where no row is shown, and then nothing is selected.
  if (ui::TTreeListNode* first = VTS.ShownAt(0)) {
    VTS.SetSelected(first, true);
    VTS.SetFocusedNode(first);
  }
}

void TFormPortolan::SortByHeader() { VTS.Sort(VTS.Header().SortColumn(), VTS.Header().SortDirection()); }

// ---- What the list asks ------------------------------------------------------

void TFormPortolan::VTSGetText(ui::TTreeListBase&, ui::TTreeListNode* node, int column, ui::TTextType,
                               std::string& cellText) {
  // The cell starts empty, so every early return leaves it blank.
  cellText.clear();
  const TMyRec* row = std::as_const(VTS).GetNodeData(node);
  const ColumnInfo* info = FindColumn(column);
  if (row == nullptr || info == nullptr) {
    return;
  }
  switch (info->cell) {
    case CellKind::Field:
      cellText = info->field(*row);
      break;
    case CellKind::SecurityLevel:
      cellText = FSecurityLevelText;
      break;
    case CellKind::Nothing:
      break;
    case CellKind::HostName:
      if (const std::string* name = HostName(*row)) {
        cellText = *name;
      }
      break;
  }
}

void TFormPortolan::VTSGetImageIndex(ui::TTreeListBase&, ui::TTreeListNode* node, ui::TImageKind, int column,
                                     bool&, int& imageIndex) {
  const TMyRec* row = std::as_const(VTS).GetNodeData(node);
  // Only the process column shows an icon, which the image list picks by the row's file path.
  if (row != nullptr && column == ColumnIndex(Col::Process) && FIconList != nullptr) {
    imageIndex = FIconList->GetIconIndex(row->FilePath);
  }
}

void TFormPortolan::VTSCompareNodes(const ui::TTreeListBase&, const ui::TTreeListNode* node1,
                                    const ui::TTreeListNode* node2, int column, int& result) {
  const TMyRec* a = VTS.GetNodeData(node1);
  const TMyRec* b = VTS.GetNodeData(node2);
  // Where either row is missing, result is left as the caller passed it.
  if (a == nullptr || b == nullptr) {
    return;
  }
  // Host names live in the resolver, not in the row, so this column is compared here, with a
  // missing name compared as an empty text; every other column goes to CompareRows.
  if (column == ColumnIndex(Col::RemoteHost)) {
    const std::string* nameA = HostName(*a);
    const std::string* nameB = HostName(*b);
    result = CompareFoldedText(nameA != nullptr ? *nameA : std::string_view(),
                               nameB != nullptr ? *nameB : std::string_view());
  } else {
    CompareRows(*a, *b, column, result);
  }
}

// ---- Host names --------------------------------------------------------------

namespace {

// Whether the row's remote address is a host's: a TCP row that is no
// listener, to an address that is no wildcard.
bool HasRemoteHost(const TMyRec& row) {
  constexpr std::size_t kListenState = 2;
  // The row's state text is compared with entry kListenState of kTcpStates, the same text
  // TcpStateName gives for that number.
  return IsTcpProtocol(row.Protocol) && row.State != texts::kTcpStates[kListenState - 1] &&
         NameableAddress(row.RemoteIP);
}

}  // namespace

void TFormPortolan::AskName(const TMyRec& row) {
  if (names_ != nullptr && NResolveNames.Checked() && HasRemoteHost(row)) {
    // The request is made once per row, so rows that share a remote address each ask for it.
    names_->Ask(row.RemoteIP);
  }
}

const std::string* TFormPortolan::HostName(const TMyRec& row) const {
  // Null, which is shown as an empty cell and sorted as an empty text, where names are off or the
  // row has no remote host; otherwise whatever the resolver holds for the address, which may also
  // be null.
  if (names_ == nullptr || !NResolveNames.Checked() || !HasRemoteHost(row)) {
    return nullptr;
  }
  return names_->Name(row.RemoteIP);
}

void TFormPortolan::NamesArrived(const std::vector<std::string>& addresses) {
  // Names that arrive after the option was turned off are ignored.
  if (!NResolveNames.Checked()) {
    return;
  }
  // The set views the texts in addresses, which live for the whole call; it finds the rows to
  // repaint in a single pass over the list.
  const std::unordered_set<std::string_view> arrived(addresses.begin(), addresses.end());
  const bool sortedByName = VTS.Header().SortColumn() == ColumnIndex(Col::RemoteHost);
  std::vector<ui::TTreeListNode*> rows;
  for (ui::TTreeListNode* node = VTS.GetFirst(); node != nullptr; node = VTS.GetNextSibling(node)) {
    const TMyRec& row = std::as_const(VTS).NodeData(*node);
    if (HasRemoteHost(row) && arrived.contains(row.RemoteIP)) {
      rows.push_back(node);
    }
  }
  if (sortedByName && !rows.empty()) {
    // The rows whose names came may have to move: they count as written.
    for (ui::TTreeListNode* node : rows) {
      VTS.NodeData(*node);
    }
    SortByHeader();
  }
  // Only rows whose names came are repainted.
  VTS.RepaintRows(std::move(rows));
}

// A click on a header sorts by its column, the other way round than the
// sort before; the manage column does not sort.
void TFormPortolan::VTSHeaderClick(ui::TTreeHeader& sender, const ui::THeaderHitInfo& hitInfo) {
  // A click outside the columns, or on the manage column, changes nothing.
  if (FindColumn(hitInfo.Column) == nullptr || hitInfo.Column == ColumnIndex(Col::Manage)) {
    return;
  }
  sender.SetSortColumn(hitInfo.Column);
  // The direction toggles on every click, even on a new column. For example, after an ascending
  // sort on Process, a click on Protocol sorts Protocol descending.
  sender.SetSortDirection(sender.SortDirection() == ui::TSortDirection::Ascending ? ui::TSortDirection::Descending
                                                                                  : ui::TSortDirection::Ascending);
}

void TFormPortolan::VTSAfterCellPaint(ui::TTreeListBase&, ui::TCanvas& targetCanvas, ui::TTreeListNode* node,
                                      int column, const ui::TRect& cellRect) {
  if (node != nullptr && column == ColumnIndex(Col::Manage)) {
    // The manage glyph is drawn at a fixed offset of 12 and 3 pixels inside the cell's top-left
    // corner.
    targetCanvas.Draw(cellRect.Left + 12, cellRect.Top + 3, Image1.Picture());
  }
}

void TFormPortolan::VTSGetPopupMenu(ui::TTreeListBase&, ui::TTreeListNode* node, int, ui::TPoint, bool&,
                                    ui::TPopupMenu*& popupMenu) {
  // With no row under the pointer, no menu opens.
  popupMenu = nullptr;
  const TMyRec* row = std::as_const(VTS).GetNodeData(node);
  if (row == nullptr) {
    return;
  }
  // The path commands are enabled for this row before the menu shows.
  SetPathCommands(*row);
  popupMenu = &PmTree;
}

void TFormPortolan::VTSColumnClick(ui::TTreeListBase&, int column) {
  const TMyRec* row = SelectedRow();
  // Only a click in the manage column, with a row selected, opens the row menu.
  if (column != ColumnIndex(Col::Manage) || row == nullptr) {
    return;
  }
  SetPathCommands(*row);
  PmTree.Popup();
}

// The details of the row double-clicked, which the first click selected;
// nothing where the click left no row selected.
void TFormPortolan::VTSDblClick(ui::TComponent&) {
  if (const TMyRec* row = SelectedRow()) {
    SetPathCommands(*row);
    NProcInfo.Click();
  }
}

void TFormPortolan::VTSFreeNode(ui::TTreeListBase&, ui::TTreeListNode* node) {
  // A pass under way holds the row: it starts again at its next go.
  if (!passRows_.empty()) {
    passStale_ = true;
  }
  if (ListRow* row = VTS.GetNodeData(node)) {
    if (row->Lit.Kind() != Highlight::None) {
      // The highlight queue forgets the row's place, so that a later end of highlights does not
      // reach a freed node.
      highlights_.Forget(row->Lit.Place());
    }
    if (row->Lit.Kind() == Highlight::Gone) {
      // goneCount_ drops with each gone row freed, balancing the increase in Light.
      --goneCount_;
    }
    *row = ListRow{};
  }
}

void TFormPortolan::VTSGetRowColors(ui::TTreeListBase&, ui::TTreeListNode* node, ui::TRowColors& colors) {
  const ListRow* row = std::as_const(VTS).GetNodeData(node);
  if (row == nullptr) {
    return;
  }
  // Each highlight kind has its own row and stripe colours; unlit rows keep the list's own.
  switch (row->Lit.Kind()) {
    case Highlight::None:
      break;
    case Highlight::Added:
      colors = {forms::kAddedRowColor, forms::kAddedStripeColor};
      break;
    case Highlight::Changed:
      colors = {forms::kChangedRowColor, forms::kChangedStripeColor};
      break;
    case Highlight::Gone:
      colors = {forms::kGoneRowColor, forms::kGoneStripeColor};
      break;
  }
}

// ---- Highlighted changes -------------------------------------------------------

void TFormPortolan::Light(ui::TTreeListNode& node, Highlight kind) {
  ListRow& row = VTS.NodeData(node);
  // A row lit again first leaves its old place in the queue, so it holds only one highlight at a
  // time.
  if (row.Lit.Kind() != Highlight::None) {
    highlights_.Forget(row.Lit.Place());
  }
  // An interval below 1 counts as 1, so the division below never divides by zero.
  const int interval = std::max(TimerHighlight.Interval(), 1);
  // The highlight lasts FHighlightTime rounded up to whole timer periods, and at least one. For
  // example, 5000 at a 2000 interval gives (5000 + 1999) / 2000 = 3 ticks, and 0 gives 1.
  const auto ticks = static_cast<std::uint64_t>(std::max((FHighlightTime + interval - 1) / interval, 1));
  // The node is queued with its end tick and the current merge count.
  row.Lit.Set(kind, highlights_.Push(node, highlightTicks_ + ticks, merges_));
  if (kind == Highlight::Gone) {
    ++goneCount_;
  }
}

void TFormPortolan::EndHighlight(ui::TTreeListNode& node) {
  // When a gone row's highlight ends, the row is deleted; any other row only loses its highlight.
  if (std::as_const(VTS).NodeData(node).Lit.Kind() == Highlight::Gone) {
    VTS.DeleteNode(&node);
  } else {
    VTS.NodeData(node).Lit.Clear();
  }
}

bool TFormPortolan::EndHighlightsDue(std::uint64_t tick, std::uint64_t merges) {
  // Reports whether any highlight ended, so EndHighlightsNow can skip its follow-up work when none
  // did.
  bool ended = false;
  highlights_.EndDue(tick, merges, [this, &ended](ui::TTreeListNode& node) {
    EndHighlight(node);
    ended = true;
  });
  return ended;
}

// A selected gone row that went takes the selection to the first row, as a
// refresh does for a row that vanished.
void TFormPortolan::EndHighlightsNow(std::uint64_t tick, std::uint64_t merges) {
  const ui::TTreeUpdate update(VTS);
  if (!EndHighlightsDue(tick, merges)) {
    return;
  }
  if (VTS.SelectedCount() < 1) {
    SelectFirstRow();
  }
  ShowShownCount();
  VTS.Invalidate();
  // The timer runs only while highlights remain.
  TimerHighlight.SetEnabled(!highlights_.Empty());
}

void TFormPortolan::TimerHighlightTimer(ui::TComponent&) {
  // Ticks count the highlight timer's periods, and highlights end by them; the merge count is
  // passed alongside.
  ++highlightTicks_;
  EndHighlightsNow(highlightTicks_, merges_);
}

// Restarted, the timer's next tick is a whole period away: the highlights
// just made last their full time.
void TFormPortolan::RestartHighlightTimer() {
  TimerHighlight.SetEnabled(false);
  TimerHighlight.SetEnabled(!highlights_.Empty());
}

// The end-process button is enabled only while the change event names a node.
void TFormPortolan::VTSChange(ui::TTreeListBase&, ui::TTreeListNode* node) { BTNEndPro.SetEnabled(node != nullptr); }

// ---- The filter box ----------------------------------------------------------

void TFormPortolan::EFilterChange(ui::TComponent&) {
  // Each edit starts a new pass and runs its first slice at once; TimerFilter runs the later
  // slices.
  filter_ = RowFilter(EFilter.Text());
  StartFilterPass();
  ContinueFilterPass();
}

void TFormPortolan::StartFilterPass() {
  // A text that asks more than the one the list shows can only hide rows:
  // the hidden rows stay hidden, and only the shown ones are looked at.
  const bool narrowing = filter_.Narrows(shownFilter_);
  // A pass holds every top-level row unless the filter narrows, when hidden rows are left out.
  // ShowFilterResult sets visibility only for the rows a pass holds, so those rows stay hidden.
  passRows_.clear();
  for (ui::TTreeListNode* node = VTS.GetFirst(); node != nullptr; node = VTS.GetNextSibling(node)) {
    if (!narrowing || VTS.IsVisible(node)) {
      passRows_.push_back(node);
    }
  }
  // One match flag per pass row, filled in slice by slice.
  passMatches_.assign(passRows_.size(), 0);
  passNext_ = 0;
  passStale_ = false;
  pass_.emplace(filter_);
}

void TFormPortolan::TimerFilterTimer(ui::TComponent&) { ContinueFilterPass(); }

void TFormPortolan::ContinueFilterPass() {
  // A pass whose rows may have been freed (passStale_), or one that has ended, starts again from
  // its first row with the current filter.
  if (passStale_ || !pass_) {
    StartFilterPass();
  }
  // A slice holds FFilterSliceRows rows, at least one. For example, 500 rows in slices of 200 take
  // three calls: the first at once and the other two on the timer.
  const std::size_t end = std::min(passRows_.size(), passNext_ + std::max<std::size_t>(FFilterSliceRows, 1));
  // The rows lie scattered over memory: a few rows ahead are fetched while
  // the pass looks at this one.
  constexpr std::size_t kAhead = 4;
  for (; passNext_ < end; ++passNext_) {
    if (passNext_ + kAhead < passRows_.size()) {
      PrefetchObject(std::as_const(VTS).NodeData(*passRows_[passNext_ + kAhead]));
    }
    // Results are stored rather than applied, so the list does not change until the whole pass is
    // done.
    passMatches_[passNext_] = pass_->Matches(std::as_const(VTS).NodeData(*passRows_[passNext_])) ? 1 : 0;
  }
  const bool done = passNext_ == passRows_.size();
  // The timer runs only while rows remain to be looked at.
  TimerFilter.SetEnabled(!done);
  if (done) {
    ShowFilterResult();
  }
}

void TFormPortolan::ShowFilterResult() {
  {
    // Visibility is applied within a single update, and the selection is moved before that update
    // ends.
    const ui::TTreeUpdate update(VTS);
    for (std::size_t i = 0; i < passRows_.size(); ++i) {
      VTS.SetVisible(passRows_[i], passMatches_[i] != 0);
    }
    KeepSelectionShown();
  }
  EndFilterPass();
  // shownFilter_ records what the list now shows, for the next pass's narrowing test.
  shownFilter_ = filter_;
  ShowShownCount();
}

void TFormPortolan::EndFilterPass() {
  // Clearing passRows_ also tells VTSFreeNode that no pass is under way.
  passRows_.clear();
  pass_.reset();
}

void TFormPortolan::ShowMatchingRows() {
  // Filters every row at once and cancels any sliced pass; after a fill or a merge, a pass begun
  // earlier would not hold the new rows.
  TimerFilter.SetEnabled(false);
  EndFilterPass();
  passStale_ = false;
  RowFilter::Pass pass(filter_);
  for (ui::TTreeListNode* node = VTS.GetFirst(); node != nullptr; node = VTS.GetNextSibling(node)) {
    VTS.SetVisible(node, pass.Matches(std::as_const(VTS).NodeData(*node)));
  }
  shownFilter_ = filter_;
  KeepSelectionShown();
  ShowShownCount();
}

void TFormPortolan::KeepSelectionShown() {
  ui::TTreeListNode* selected = VTS.SelectedNode();
  // A selected row that stays shown keeps the selection, and the focus moves to it where the
  // focused row was hidden. Otherwise the first shown row is selected, or, with none shown, the
  // selection and focus are cleared.
  if (VTS.IsVisible(selected)) {
    if (!VTS.IsVisible(VTS.FocusedNode())) {
      VTS.SetFocusedNode(selected);
    }
    return;
  }
  if (ui::TTreeListNode* first = VTS.ShownAt(0)) {
    VTS.SetSelected(first, true);
    VTS.SetFocusedNode(first);
  } else {
    VTS.SetSelected(selected, false);
    VTS.SetFocusedNode(nullptr);
  }
}

// Gone rows are not counted among the shown ones either.
void TFormPortolan::ShowShownCount() {
  std::size_t shownGone = 0;
  // The walk over the highlight queue is skipped where there are no gone rows.
  if (goneCount_ > 0) {
    highlights_.ForEach([this, &shownGone](const ui::TTreeListNode& node) {
      if (std::as_const(VTS).NodeData(node).Lit.Kind() == Highlight::Gone && VTS.IsVisible(&node)) {
        ++shownGone;
      }
    });
  }
  // For example, 40 shown rows of which 3 are gone read as 37.
  LabShownCount.SetCaption(std::string(texts::kShownBefore) + std::to_string(VTS.ShownCount() - shownGone) +
                           std::string(texts::kShownAfter));
  // The count label shows only while the filter is active.
  LabShownCount.SetVisible(filter_.Active());
}

void TFormPortolan::EFilterKeyDown(ui::TComponent&, ui::TKey key) {
  switch (key) {
    case ui::TKey::Escape:
      EFilter.SetText({});
      break;
    case ui::TKey::Enter:
    case ui::TKey::Down:
      VTS.SetFocus();
      break;
  }
}

const ListRow* TFormPortolan::SelectedRow() const { return std::as_const(VTS).GetNodeData(VTS.SelectedNode()); }

void TFormPortolan::SetPathCommands(const TMyRec& row) {
  // The four commands that need the program's file are enabled only where the row has a path.
  const bool hasPath = !row.FilePath.empty();
  for (ui::TMenuItem* item : {&NProcInfo, &NEndProc, &NLocate, &NProperty}) {
    item->SetEnabled(hasPath);
  }
}

// ---- Row commands ------------------------------------------------------------
//
// A message box or the dialog keeps the user's input from the window but not
// the timer: the list may be refreshed, and the selected row freed, while one
// is open. The commands work on copies of the row's texts.

void TFormPortolan::NProcInfoClick(ui::TComponent&) {
  const TMyRec* selected = SelectedRow();
  if (selected == nullptr || selected->FilePath.empty()) {
    return;
  }
  const TMyRec row = *selected;
  TFormProcInfo dialog(this, desktop_.files);
  dialog.LabExe.SetCaption(row.ProcessName);
  dialog.LabExeDes.SetCaption(row.FileDescription.str() + std::string(texts::procinfo::kDescriptionEnd));
  dialog.LabPID.SetCaption(std::string(texts::procinfo::kPidPrefix) + row.PID.str());
  dialog.Labcomp.SetCaption(row.Company.str() + std::string(texts::procinfo::kCompanyEnd));
  dialog.EPath.SetText(row.FilePath);
  if (FIconList != nullptr) {
    dialog.Image1.SetIcon(FIconList->GetIcon(FIconList->GetIconIndex(row.FilePath)));
  }
  // The window goes before the dialog it shows.
  const std::unique_ptr<ui::FormWindow> window = desktop_.windows.MakeWindow(dialog);
  dialog.ShowModal();
}

void TFormPortolan::NEndProcClick(ui::TComponent&) {
  const ListRow* row = SelectedRow();
  if (row == nullptr) {
    return;
  }
  // Path and ID are copied before the first message box, because a refresh while a box is open may
  // free the row.
  const std::string path = row->FilePath;
  const std::string processId = row->PID;
  if (path.empty()) {
    desktop_.messages.ShowMessage(FMsgSystemProcess);
    return;
  }
  // The endpoint of a gone row has closed: nothing is left of it to end.
  if (row->Lit.Kind() == Highlight::Gone) {
    desktop_.messages.ShowMessage(FMsgCannotEnd);
    return;
  }
  // A program in a system directory is ended only after the user confirms.
  if (InSystemDirectory(path, FSysDirsUpper) && !desktop_.messages.Ask(FMsgConfirmSystemEnd, false)) {
    return;
  }
  std::unique_ptr<RunningProcess> process;
  if (const std::optional<std::uint32_t> id = ParseProcessId(processId)) {
    process = desktop_.processes.OpenToEnd(*id);
  }
  // An ID that does not parse, or a process that cannot be opened, gives the cannot-end message.
  if (process == nullptr) {
    desktop_.messages.ShowMessage(FMsgCannotEnd);
    return;
  }
  // The ID may belong to another program by now, the row's having ended: the
  // process is ended only while it runs the row's program. The handle keeps
  // the ID from being given again until it is closed.
  const PathLetters letters = desktop_.processes.ImagePathLetters();
  const std::string image = process->ImagePath();
  const bool same = SameImagePath(image, path, letters);
  // Terminate is called only where the process's image path is the row's path.
  const bool ended = same && process->Terminate();
  if (ended) {
    CheckEndLater(std::move(process));
  } else {
    process.reset();
    // Where the paths differ, the refusal's reason is appended to the message when one is given.
    const std::string_view reason = same ? std::string_view() : EndRefusalReason(image, path, letters);
    desktop_.messages.ShowMessage(reason.empty() ? FMsgCannotEnd : FMsgCannotEnd + "\n" + std::string(reason));
  }
  // The list refreshes on each path that reached the process.
  BTNRefresh.Click();
}

// The process stays open until the look: its ID cannot pass to another
// program in between. A later request replaces the earlier look, whose
// period starts anew.
void TFormPortolan::CheckEndLater(std::unique_ptr<RunningProcess> process) {
  TimerEndCheck.SetEnabled(false);
  // Replacing ending_ lets go of the process an earlier request was still holding.
  ending_ = std::move(process);
  TimerEndCheck.SetEnabled(true);
}

// A process that ignores the request is left running: nothing harder than
// the request is sent.
void TFormPortolan::TimerEndCheckTimer(ui::TComponent&) {
  TimerEndCheck.SetEnabled(false);
  // The look happens once: the timer stops, and the process is let go when this method returns.
  const std::unique_ptr<RunningProcess> process = std::move(ending_);
  if (process != nullptr && !process->HasEnded()) {
    desktop_.messages.ShowMessage(FMsgCannotEnd + "\n" + std::string(texts::kReasonNoResponse));
  }
}

// The button's own command, not the menu item's: the item may be disabled
// for a row without a path, whose message the button still shows.
void TFormPortolan::BTNEndProClick(ui::TComponent& sender) {
  if (const TMyRec* row = SelectedRow()) {
    SetPathCommands(*row);
    NEndProcClick(sender);
  }
}

void TFormPortolan::NCopyClick(ui::TComponent&) {
  if (const TMyRec* row = SelectedRow()) {
    // A clipboard that cannot be changed keeps what it held; nothing is said.
    desktop_.clipboard.PutText(RowReport(*row));
  }
}

void TFormPortolan::NLocateClick(ui::TComponent&) {
  const TMyRec* row = SelectedRow();
  if (row == nullptr) {
    return;
  }
  const std::string path = row->FilePath;
  // A path that no longer names a file is passed over without a message.
  if (!path.empty() && desktop_.files.IsFile(path)) {
    ReportUnopened(desktop_.files.SelectFile(path), path);
  }
}

void TFormPortolan::NPropertyClick(ui::TComponent&) {
  ui::TTreeListNode* node = VTS.SelectedNode();
  if (SelectedRow() == nullptr) {
    return;
  }
  // The path is read through the list's text for the file path column, which VTSGetText fills from
  // the row's field.
  const std::string path = VTS.GetText(node, ColumnIndex(Col::FilePath));
  if (!path.empty()) {
    ReportUnopened(desktop_.files.ShowProperties(path), path);
  }
}

}  // namespace portolan
