/*
 * Binds the tree list to a QTableView. TreeModel supplies the cells; TreeDelegate paints the
 * selection, the highlight stripe and the list's after-paint drawing; TreeListPeer hands header,
 * selection, focus, mouse and key input to the list. The list's change notices arrive through
 * ShowOwn, which reloads the model or pushes widths, the sort indicator or the selection back into
 * the view. While the peer pushes, showing_ is set, so the view's resulting signals are dropped
 * instead of being sent back to the list. While it hands a selection to the list, taking_ keeps
 * the list's answering notice from being pushed back. KeptScroll puts the scroll position back
 * around a reset or a reselection.
 */
#include "qt/tree_peer.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <algorithm>
#include <optional>
#include <utility>

#include "ui/scoped_flag.h"

namespace portolan::qt {
namespace {

// How much of the selection colour covers a selected row.
constexpr int kSelectionBlend = 80;
// The width of the stripe that shows a selected row's highlight.
constexpr int kStripeWidth = 5;

// Draws the program's pictures on a painter, unscaled, at cell coordinates.
class PainterCanvas final : public ui::TCanvas {
 public:
  PainterCanvas(QPainter& painter, Pictures& pictures) : painter_(painter), pictures_(pictures) {}
  // Draws at the picture's natural size at the given cell coordinates.
  void Draw(int x, int y, const ui::TPicture& picture) override {
    painter_.drawPixmap(x, y, pictures_.Picture(picture));
  }

 private:
  QPainter& painter_;
  Pictures& pictures_;
};

// Paints a cell as the style does, without the style's selection: a
// selected row is covered by the list's selection colour, blended, with a
// frame of it round the row, and shows its highlight, whose background it
// does not take, as a stripe at its left edge; then the list's after-paint
// handler draws.
// A tooltip shows a cell's text where the cell cuts it.
class TreeDelegate final : public QStyledItemDelegate {
 public:
  TreeDelegate(ui::TTreeListBase& tree, const TreeModel& model, PeerContext& context, QObject* parent)
      : QStyledItemDelegate(parent), tree_(tree), model_(model), context_(context) {
    // The selection colour is read once, here; the delegate keeps this copy.
    selection_ = ToQColor(tree.Look().SelectionColor);
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    Guard(context_.errors, [&] {
      // save and restore bracket the style's drawing and the selection, so the pen PaintSelection
      // sets does not reach the after-paint handler or the next cell.
      painter->save();
      QStyleOptionViewItem cell(option);
      initStyleOption(&cell, index);
      const bool selected = (cell.state & QStyle::State_Selected) != 0;
      // The style's own selected, focus and hover looks are removed; the selection is painted
      // after the style's drawing.
      cell.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver);
      const ui::TRowColors highlight = tree_.GetRowColors(model_.NodeOf(index));
      // The stripe is drawn only in model column 0 of a selected row whose highlight has a stripe
      // colour.
      const bool stripe = selected && highlight.Stripe != ui::clDefault && index.column() == 0;
      // A selected row loses its highlight background and takes the column's own colour, so the
      // selection tint covers that.
      if (selected && highlight.Background != ui::clDefault) {
        cell.backgroundBrush = ColumnBrush(index);
      }
      // The stripe goes where the cell's icon and text would begin.
      if (stripe) {
        // The content shifts right by the stripe's width: a cell whose rect starts at x=0 draws
        // its icon and text from x=5.
        cell.rect.setLeft(cell.rect.left() + kStripeWidth);
      }
      const QWidget* widget = option.widget;
      const QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
      style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
      if (selected) {
        // Painted over the drawn cell with option.rect, the full cell rect, so the stripe area is
        // tinted too.
        PaintSelection(*painter, option.rect, index.column());
        if (stripe) {
          const QRect& r = option.rect;
          // Inset one pixel from the left, top and bottom, so the selection frame drawn just
          // before stays visible; a 20-pixel row gets an 18-pixel stripe.
          painter->fillRect(QRect(r.left() + 1, r.top() + 1, kStripeWidth, r.height() - 2), ToQColor(highlight.Stripe));
        }
      }
      painter->restore();
      PainterCanvas canvas(*painter, context_.pictures);
      const QRect r = option.rect;
      // QRect's right() and bottom() are the last pixel inside, so one is added to give exclusive
      // edges: a cell spanning x 0..99 passes Right 100.
      tree_.AfterCellPaint(canvas, model_.NodeOf(index), model_.ColumnOf(index.column()),
                           ui::TRect{r.left(), r.top(), r.right() + 1, r.bottom() + 1});
    });
  }

  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override {
    // Only tooltips are handled here; other help events go to the base class.
    if (event->type() != QEvent::ToolTip) {
      return QStyledItemDelegate::helpEvent(event, view, option, index);
    }
    bool cut = false;
    Guard(context_.errors, [&] {
      QStyleOptionViewItem cell(option);
      initStyleOption(&cell, index);
      const QStyle* style = view->style();
      const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &cell, view);
      const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
      // The text is cut when it is wider than the text rect less a margin on each side: with a
      // frame metric of 1 the margin is 2, so a 100-pixel rect leaves 96 pixels.
      cut = !cell.text.isEmpty() && cell.fontMetrics.horizontalAdvance(cell.text) > text.width() - 2 * margin;
      if (cut) {
        QToolTip::showText(event->globalPos(), cell.text, view, option.rect);
      }
    });
    if (!cut) {
      // Hides a tooltip left over from another cell; this also runs if the guarded code threw,
      // since cut then stays false.
      QToolTip::hideText();
    }
    // The event counts as handled either way, so the base class shows no tooltip of its own.
    return true;
  }

 private:
  // The column's own background, or none.
  QBrush ColumnBrush(const QModelIndex& index) const {
    const int column = model_.ColumnOf(index.column());
    // A section with no list column gets an invalid colour, and so no brush.
    const QColor colour =
        column < 0 ? QColor() : ToQColor(tree_.Header().Columns()[static_cast<std::size_t>(column)].Color);
    return colour.isValid() ? QBrush(colour) : QBrush();
  }

  void PaintSelection(QPainter& painter, const QRect& rect, int section) const {
    // With no list selection colour, the application palette's highlight is used, not the view's:
    // SetUpLook sets the view's Highlight to the list's background.
    QColor fill = selection_.isValid() ? selection_ : QApplication::palette().color(QPalette::Highlight);
    const QColor frame = fill;
    // Alpha 80 of 255 tints the cell to about a third; the frame keeps the opaque colour.
    fill.setAlpha(kSelectionBlend);
    painter.fillRect(rect, fill);
    painter.setPen(frame);
    painter.drawLine(rect.topLeft(), rect.topRight());
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    // Each cell draws its own top and bottom edges; only the first and last model columns draw a
    // side, so together the cells frame the whole row.
    if (section == 0) {
      painter.drawLine(rect.topLeft(), rect.bottomLeft());
    }
    if (section == model_.columnCount() - 1) {
      painter.drawLine(rect.topRight(), rect.bottomRight());
    }
  }

  ui::TTreeListBase& tree_;
  const TreeModel& model_;
  PeerContext& context_;
  QColor selection_;
};

// The scroll position, put back when it ends; the vertical one, where a
// row is given, at that row (the view scrolls by whole rows).
class KeptScroll {
 public:
  // The position is read now and set back in the destructor. A given topRow replaces the vertical
  // value, which counts rows because vertical scrolling is per item.
  explicit KeptScroll(QAbstractScrollArea& area, std::optional<int> topRow = std::nullopt)
      : area_(area),
        top_(topRow.value_or(area.verticalScrollBar()->value())),
        left_(area.horizontalScrollBar()->value()) {}
  KeptScroll(const KeptScroll&) = delete;
  KeptScroll& operator=(const KeptScroll&) = delete;
  ~KeptScroll() {
    area_.verticalScrollBar()->setValue(top_);
    area_.horizontalScrollBar()->setValue(left_);
  }

 private:
  QAbstractScrollArea& area_;
  int top_;
  int left_;
};

}  // namespace

TreeListPeer::TreeListPeer(ui::TTreeListBase& tree, QWidget* parent, PeerContext& context)
    : ControlPeer(tree, parent, context), tree_(tree), model_(new TreeModel(tree, context.errors, this)) {
  // setModel must come before Connect, which connects to the selection model that setModel
  // creates.
  setModel(model_);
  setItemDelegate(new TreeDelegate(tree, *model_, context, this));
  SetUpLook();
  Connect();
  Attach();
}

TreeListPeer::~TreeListPeer() {
  // Nothing the view does while it goes is the user's.
  showing_ = true;
  selectionModel()->disconnect(this);
}

void TreeListPeer::SetUpLook() {
  const ui::TTreeLook& look = tree_.Look();
  setFrameShape(QFrame::NoFrame);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setTabKeyNavigation(false);
  setWordWrap(false);
  setCornerButtonEnabled(false);
  setIconSize(QSize(16, 16));
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  // Grid lines are shown only when the list has a grid colour.
  setShowGrid(look.GridLineColor != ui::clDefault);

  QPalette colours = palette();
  colours.setColor(QPalette::Base, ToQColor(look.Color));
  // The delegate paints the selection; the style's own row highlight is
  // the list's background.
  colours.setColor(QPalette::Highlight, ToQColor(look.Color));
  colours.setColor(QPalette::HighlightedText, colours.color(QPalette::Text));
  setPalette(colours);
  if (look.GridLineColor != ui::clDefault) {
    // Styles take a table's grid colour from their palette as they please;
    // a style sheet names it.
    setStyleSheet(QString("QTableView { gridline-color: %1; }").arg(ToQColor(look.GridLineColor).name()));
  }

  QHeaderView* rows = verticalHeader();
  rows->hide();
  // Rows have the fixed height DefaultNodeHeight, allowed down to 1 pixel; ViewWanted divides the
  // viewport height by it to count the visible rows.
  rows->setMinimumSectionSize(1);
  rows->setDefaultSectionSize(look.DefaultNodeHeight);
  rows->setSectionResizeMode(QHeaderView::Fixed);

  QHeaderView* header = horizontalHeader();
  header->setSectionsClickable(true);
  // A header dragged to another place goes to the list, whose order the
  // model's columns follow: the header's own sections never move.
  header->setSectionsMovable(true);
  header->setSortIndicatorShown(true);
  header->setHighlightSections(false);
  header->setStretchLastSection(false);
  header->setMinimumSectionSize(1);
  header->setFixedHeight(look.HeaderHeight);
  header->setFont(ToQFont(look.HeaderFont));
  const QColor grid = ToQColor(look.GridLineColor);
  // %3 is the grid colour, or a fixed fallback when the list has none; %4 is the text colour of a
  // hovered section.
  header->setStyleSheet(
      QString("QHeaderView { background-color: %1; border: none; border-bottom: 1px solid %3; }"
              " QHeaderView::section { background-color: %1; color: %2; padding: 0 4px;"
              " border: none; border-right: 1px solid %3; border-bottom: 1px solid %3; }"
              " QHeaderView::section:hover { color: %4; }")
          .arg(ToQColor(look.HeaderColor).name(), ToQColor(look.HeaderFont.Color).name(),
               grid.isValid() ? grid.name() : QString("#d0d0d0"), ToQColor(ui::clBlue).name()));
}

void TreeListPeer::Connect() {
  QHeaderView* header = horizontalHeader();
  connect(header, &QHeaderView::sectionClicked, this, [this](int section) {
    Guard(Errors(), [&] { tree_.HeaderClick(model_->ColumnOf(section)); });
    // The header turned its own indicator; the list's stands.
    ShowSortIndicator();
  });
  connect(header, &QHeaderView::sectionResized, this, [this](int section, int, int width) {
    // Resizes the peer makes itself, in ShowColumnWidths or Reload, arrive while showing_ is set
    // and are not sent back to the list.
    if (!showing_) {
      Guard(Errors(), [&] { tree_.Header().SetColumnWidth(model_->ColumnOf(section), width); });
      // A width beyond the column's limits goes back to the one it got.
      ShowColumnWidths();
    }
  });
  connect(header, &QHeaderView::sectionMoved, this,
          [this](int section, int from, int to) { TakeColumnMove(section, from, to); });
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { TakeSelection(); });
  connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) { TakeFocus(current); });
  // A click reports the list's column, not the model section; the selected row reaches the list
  // separately, through selectionChanged.
  connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
    Guard(Errors(), [&] { tree_.ColumnClick(model_->ColumnOf(index.column())); });
  });
  connect(this, &QAbstractItemView::doubleClicked, this,
          [this] { Guard(Errors(), [this] { tree_.DblClick(); }); });
}

void TreeListPeer::TakeColumnMove(int section, int from, int to) {
  if (showing_) {
    return;
  }
  // The column is read while columns_ still maps the section; the model changes only when the
  // list's Columns notice triggers a Reload.
  const int column = model_->ColumnOf(section);
  {
    const ui::ScopedFlag showing(showing_);
    // Moving the section from its new visual place back to the old one emits sectionMoved again,
    // which the flag makes this method ignore.
    horizontalHeader()->moveSection(to, from);
  }
  // to is the visual place where the user dropped the header. With the header put back, visual
  // places equal model sections again.
  Guard(Errors(), [&] { tree_.Header().MoveColumn(column, to); });
}

void TreeListPeer::ShowOwnState() { Reload(); }

void TreeListPeer::ShowOwn(ui::TChange what) {
  switch (what) {
    case ui::TChange::Rows:
      Reload();
      break;
    case ui::TChange::Columns:
      // When the list shows the same columns in the same order, only widths and limits need
      // updating, and a reset would clear the view's selection.
      if (model_->SameColumns()) {
        ShowColumnWidths();
      } else {
        Reload();
      }
      break;
    case ui::TChange::Header:
      ShowSortIndicator();
      break;
    case ui::TChange::Selection:
      if (!taking_) {
        // A Selection notice sent while TakeSelection runs reports the user's own choice, which
        // the view already shows.
        ShowSelection();
      }
      break;
    case ui::TChange::InputFocus:
      setFocus();
      break;
    case ui::TChange::ViewWanted: {
      // For example, a 200-pixel viewport with 18-pixel rows tells the list that 11 rows are
      // shown, starting at the row given by the scroll value. The max calls keep a zero height or
      // a negative value from reaching the list.
      const int rowHeight = std::max(1, verticalHeader()->defaultSectionSize());
      tree_.ViewShows(tree_.ShownAt(static_cast<std::size_t>(std::max(0, verticalScrollBar()->value()))),
                      static_cast<std::size_t>(std::max(1, viewport()->height() / rowHeight)));
      break;
    }
    case ui::TChange::Invalidate:
      viewport()->update();
      break;
    case ui::TChange::RowTexts:
      model_->RowsChanged(tree_.RowsToRepaint());
      break;
    default:
      break;
  }
}

void TreeListPeer::Reload() {
  const ui::ScopedFlag showing(showing_);
  std::optional<int> top;
  // The list's top node, when it is among the shown rows, becomes the vertical position to
  // restore, so that row is at the top again after the reset.
  if (const std::size_t row = tree_.ShownIndex(tree_.TopNode()); row != ui::TTreeListBase::kNoRow) {
    top = static_cast<int>(row);
  }
  // Declared after the ScopedFlag, so it is destroyed first and its setValue calls run while
  // showing_ is still set.
  const KeptScroll scroll(*this, top);
  model_->Reload();
  ShowColumnWidths();
  ShowSortIndicator();
  // ShowSelection's own KeptScroll ends inside it; this outer one then sets the final position.
  ShowSelection();
  // The scroll bars' ranges for the new rows, before the position comes back.
  updateGeometries();
}

void TreeListPeer::ShowColumnWidths() {
  const ui::ScopedFlag showing(showing_);
  QHeaderView* header = horizontalHeader();
  for (int section = 0; section < model_->columnCount(); ++section) {
    // Every model section maps to a list column, because columns_ came from the list's shown
    // columns. A column whose MinWidth equals its MaxWidth is fixed and cannot be dragged.
    const ui::TColumn& column = tree_.Header().Columns()[static_cast<std::size_t>(model_->ColumnOf(section))];
    header->setSectionResizeMode(
        section, column.MinWidth == column.MaxWidth ? QHeaderView::Fixed : QHeaderView::Interactive);
    if (header->sectionSize(section) != column.Width) {
      header->resizeSection(section, column.Width);
    }
  }
}

// The header draws Qt's ascending order as a down arrow; an ascending sort
// shows the up arrow, as Windows shows it.
void TreeListPeer::ShowSortIndicator() {
  const ui::TTreeHeader& header = tree_.Header();
  // SectionOf gives -1 when the sort column is not shown.
  horizontalHeader()->setSortIndicator(
      model_->SectionOf(header.SortColumn()),
      header.SortDirection() == ui::TSortDirection::Ascending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void TreeListPeer::ShowSelection() {
  const ui::ScopedFlag showing(showing_);
  const KeptScroll scroll(*this);
  QItemSelectionModel* selection = selectionModel();
  const QModelIndex selected = model_->IndexOf(tree_.SelectedNode(), 0);
  if (selected.isValid()) {
    // A single selection: the whole row, replacing any other.
    selection->select(selected, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  } else {
    selection->clearSelection();
  }
  // NoUpdate moves the current cell without touching the selection just set. The column comes from
  // focusColumn_, or falls back to the first section when that column is no longer shown.
  selection->setCurrentIndex(model_->IndexOf(tree_.FocusedNode(), model_->SectionOf(focusColumn_)),
                             QItemSelectionModel::NoUpdate);
}

void TreeListPeer::TakeSelection() {
  if (showing_) {
    return;
  }
  // Marks the list's Selection notice that SetSelected may send as the peer's own, so ShowOwn does
  // not push it back.
  const ui::ScopedFlag taking(taking_);
  Guard(Errors(), [this] {
    const QModelIndexList rows = selectionModel()->selectedRows();
    if (!rows.isEmpty()) {
      // Single selection leaves at most one selected row; an empty selection deselects the list's
      // selected node instead.
      tree_.SetSelected(model_->NodeOf(rows.front()), true);
    } else if (ui::TTreeListNode* was = tree_.SelectedNode()) {
      tree_.SetSelected(was, false);
    }
  });
}

void TreeListPeer::TakeFocus(const QModelIndex& current) {
  if (current.isValid()) {
    // Recorded for every current cell, including the ones the peer sets, so ShowSelection can put
    // the same column back after a reset.
    focusColumn_ = model_->ColumnOf(current.column());
  }
  if (showing_) {
    return;
  }
  const ui::ScopedFlag taking(taking_);
  // An invalid current index gives a null node.
  Guard(Errors(), [&] { tree_.SetFocusedNode(model_->NodeOf(current)); });
}

void TreeListPeer::contextMenuEvent(QContextMenuEvent* event) {
  Guard(Errors(), [&] {
    QModelIndex index;
    QPoint at = event->globalPos();
    // From the keyboard, the menu point is the centre of the current cell, or the event's position
    // when there is none. From the mouse, it is the pointer, and the cell is the one under it.
    if (event->reason() == QContextMenuEvent::Keyboard) {
      index = currentIndex();
      if (index.isValid()) {
        at = viewport()->mapToGlobal(visualRect(index).center());
      }
    } else {
      index = indexAt(event->pos());
    }
    // With no cell at that point the list gets a null node and column -1.
    tree_.ContextPopup(model_->NodeOf(index), model_->ColumnOf(index.column()), ui::TPoint{at.x(), at.y()});
  });
  event->accept();
}

void TreeListPeer::keyPressEvent(QKeyEvent* event) {
  // Only unmodified Enter or Return; with any modifier the table's own handling runs.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
    Guard(Errors(), [this] { tree_.DblClick(); });
    event->accept();
    return;
  }
  QTableView::keyPressEvent(event);
}

QModelIndex TreeListPeer::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
  if (action == MoveHome || action == MoveEnd) {
    // The table moves between rows only with Ctrl held.
    modifiers |= Qt::ControlModifier;
  }
  return QTableView::moveCursor(action, modifiers);
}

void TreeListPeer::keyboardSearch(const QString& search) {
  Guard(Errors(), [&] {
    // Characters typed within IncrementalSearchTimeout of the last one, compared with the elapsed
    // milliseconds, extend the search; the first character, or one after a longer pause, starts it
    // afresh.
    if (!lastTyped_.isValid() || lastTyped_.elapsed() > tree_.Look().IncrementalSearchTimeout) {
      typed_.clear();
    }
    lastTyped_.restart();
    typed_ += search;
    if (tree_.IncrementalSearch(ToText(typed_)) != nullptr) {
      // Scrolls only when the list reports a match, bringing the current index into view.
      scrollTo(currentIndex());
    }
  });
}

}  // namespace portolan::qt
