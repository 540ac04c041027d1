/*
 * Shows the characters as a table in three layers: a model holding the rows, a proxy that sorts
 * and filters them, and a view that turns keys and clicks into ticks. Ticks live in the caller's
 * entries and the texts in the model's rows, matched by index. A tick made in the view is mapped
 * from the shown row to the model row, then written by SetTicks, which tells the views. Sorting
 * compares keys built ahead by SetRows, so it must run before rows are read, and RowsChanged after
 * an outcome is edited.
 */
#include "ui/character_table.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>
#include <utility>

namespace zendri {
namespace {

// The text as the list sorts it: letters without regard to case, and each
// run of digits as the number it is, so Ayo_2 comes before Ayo_10. Built by
// hand rather than by the system's collation, which sorts differently from
// one system to the next. A number becomes '0', a character that grows with
// its count of digits, and the digits without leading zeros: it sorts where
// a digit would among the other characters, and shorter numbers first.
QString NaturalSortKey(const QString& text) {
  // Case is folded before the walk, so the key holds no capitals and a plain compare of two keys
  // is enough.
  const QString folded = text.toCaseFolded();
  QString key;
  key.reserve(folded.size() + 8);
  const auto is_digit = [](QChar c) { return c >= u'0' && c <= u'9'; };
  for (qsizetype i = 0; i < folded.size();) {
    if (!is_digit(folded[i])) {
      key += folded[i++];
      continue;
    }
    while (i < folded.size() && folded[i] == u'0') ++i;
    // The digits start after the leading zeros, so 007 and 7 get the same key. A lone 0 leaves no
    // digits and has a count of 0, which sorts it before 1.
    const qsizetype start = i;
    while (i < folded.size() && is_digit(folded[i])) ++i;
    key += u'0';
    // Ayo_2 becomes "ayo_" + "0" + "1" + "2" and Ayo_10 becomes "ayo_" + "0" + "2" + "10"; the
    // count decides, 1 before 2. The cap keeps the sum within 16 bits, as 0x30 + 0xFF00 is 0xFF30.
    key += QChar(
        static_cast<char16_t>(u'0' + std::min<qsizetype>(i - start, 0xFF00)));
    key += QStringView(folded).mid(start, i - start);
  }
  return key;
}

// Gives null unless `model` is a proxy set directly on a CharacterTableModel, so callers must
// check the result.
const CharacterTableModel* SourceOf(const QAbstractItemModel* model) {
  const auto* proxy = qobject_cast<const QSortFilterProxyModel*>(model);
  return proxy != nullptr
             ? qobject_cast<const CharacterTableModel*>(proxy->sourceModel())
             : nullptr;
}

}  // namespace

CharacterTableModel::CharacterTableModel(std::vector<CharacterEntry>& entries,
                                         QObject* parent)
    : QAbstractTableModel(parent), entries_(entries) {}

// Replaces the rows and builds their sort keys once, so a sort compares ready strings instead of
// folding texts at each comparison. Rows and keys change between the begin and end of the reset,
// so the views see them change together. The four key vectors stay parallel to the rows.
void CharacterTableModel::SetRows(std::vector<CharacterRow> rows) {
  beginResetModel();
  rows_ = std::move(rows);
  for (auto* keys : {&name_keys_, &file_keys_, &author_keys_, &outcome_keys_}) {
    keys->clear();
    keys->reserve(rows_.size());
  }
  for (const CharacterRow& row : rows_) {
    name_keys_.push_back(NaturalSortKey(row.name));
    file_keys_.push_back(NaturalSortKey(row.file));
    author_keys_.push_back(NaturalSortKey(row.author));
    outcome_keys_.push_back(NaturalSortKey(row.outcome));
  }
  endResetModel();
}

// Rebuilds only the outcome keys, the text a run changes. A new name, file or author needs
// SetRows, or the row goes on sorting by its old key.
void CharacterTableModel::RowsChanged(int first, int last) {
  if (first > last || rows_.empty()) return;
  for (int i = first; i <= last && i < size(); ++i) {
    outcome_keys_[i] = NaturalSortKey(rows_[i].outcome);
  }
  emit dataChanged(index(first, 0), index(last, kColumns - 1));
}

// Skips rows without an entry and tells the views once, over the span from the lowest to the
// highest row set: {2, 7} reports 2 to 7, which costs a repaint of the rows between but no wrong
// state. ticksChanged follows even when the ticks already had that value.
void CharacterTableModel::SetTicks(const std::vector<int>& rows, bool ticked) {
  if (rows.empty() || !ticks_enabled_) return;
  int first = size();
  int last = -1;
  for (int row : rows) {
    if (row < 0 || static_cast<size_t>(row) >= entries_.size()) continue;
    entries_[row].selected = ticked;
    first = std::min(first, row);
    last = std::max(last, row);
  }
  if (last < 0) return;
  emit dataChanged(index(first, kTick), index(last, kTick),
                   {Qt::CheckStateRole});
  emit ticksChanged();
}

// Compares by the column, then by name, then by file. Ticked and patched rows come first in
// ascending order; where both rows agree, `keys` still points at the names and the compare goes on
// there. Rows equal in all of it give false both ways, as a sort needs.
bool CharacterTableModel::Less(int column, int a, int b) const {
  const std::vector<QString>* keys = &name_keys_;
  switch (column) {
    case kTick:
      if (entries_[a].selected != entries_[b].selected) {
        return entries_[a].selected;
      }
      break;
    case kTag:
      if (rows_[a].tagged != rows_[b].tagged) return rows_[a].tagged;
      break;
    case kFile:
      keys = &file_keys_;
      break;
    case kAuthor:
      keys = &author_keys_;
      break;
    case kOutcome:
      keys = &outcome_keys_;
      break;
    default:
      break;
  }
  const int by_column = (*keys)[a].compare((*keys)[b]);
  if (by_column != 0) return by_column < 0;
  if (keys != &name_keys_) {
    const int by_name = name_keys_[a].compare(name_keys_[b]);
    if (by_name != 0) return by_name < 0;
  }
  return file_keys_[a].compare(file_keys_[b]) < 0;
}

// A valid parent has no rows: the table is flat, and Qt asks this of table models so that cells do
// not appear to have children.
int CharacterTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : size();
}

int CharacterTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumns;
}

QVariant CharacterTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= size()) return {};
  const CharacterRow& row = rows_[index.row()];
  if (role == Qt::CheckStateRole && index.column() == kTick) {
    // A row beyond the entries has no tick to show; an empty value leaves out the check box.
    if (index.row() >= static_cast<int>(entries_.size())) return {};
    return entries_[index.row()].selected ? Qt::Checked : Qt::Unchecked;
  }
  if (role == Qt::ToolTipRole) return row.tooltip;
  if (role != Qt::DisplayRole) return {};
  switch (index.column()) {
    case kName:
      return row.name;
    case kFile:
      return row.file;
    case kAuthor:
      return row.author;
    case kTag:
      return row.tagged ? QStringLiteral("patched") : QString();
    case kOutcome:
      return row.outcome;
    default:
      return {};
  }
}

bool CharacterTableModel::setData(const QModelIndex& index,
                                  const QVariant& value, int role) {
  if (role != Qt::CheckStateRole || index.column() != kTick ||
      !ticks_enabled_ || index.row() >= size()) {
    return false;
  }
  // Goes through SetTicks so that a tick set by a delegate sends the same signals as one from the
  // view. Anything but fully checked clears the tick.
  SetTicks({index.row()}, value.toInt() == Qt::Checked);
  return true;
}

Qt::ItemFlags CharacterTableModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags flags = QAbstractTableModel::flags(index);
  // The box stays checkable while ticks are disabled; setData and SetTicks are what refuse the
  // change.
  if (index.column() == kTick) flags |= Qt::ItemIsUserCheckable;
  return flags;
}

QVariant CharacterTableModel::headerData(int section,
                                         Qt::Orientation orientation,
                                         int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
    return QAbstractTableModel::headerData(section, orientation, role);
  }
  switch (section) {
    case kName:
      return QStringLiteral("Name");
    case kFile:
      return QStringLiteral("Folder and definition");
    case kAuthor:
      return QStringLiteral("Author");
    case kTag:
      return QStringLiteral("Tag");
    case kOutcome:
      return QStringLiteral("Last run");
    // The tick column ends here too and has an empty heading.
    default:
      return QString();
  }
}

// Keeps a typed reference beside Qt's own source pointer, so filtering and sorting reach rows and
// keys without going through data(). The source must outlive this proxy.
CharacterFilterModel::CharacterFilterModel(CharacterTableModel& source,
                                           QObject* parent)
    : QSortFilterProxyModel(parent), source_(source) {
  setSourceModel(&source);
  // Ticks and texts change during a run; the order stays until the user
  // sorts again, so rows never jump under the pointer.
  setDynamicSortFilter(false);
}

void CharacterFilterModel::SetFilterText(const QString& text) {
  // Trimmed, so a filter of blanks alone shows every row the problems switch lets through.
  filter_ = text.trimmed();
  invalidateRowsFilter();
}

void CharacterFilterModel::SetProblemsOnly(bool problems_only) {
  problems_only_ = problems_only;
  invalidateRowsFilter();
}

// Both conditions must hold: with problems only, a row whose name matches is still hidden when its
// last run had no problem.
bool CharacterFilterModel::filterAcceptsRow(int source_row,
                                            const QModelIndex&) const {
  const CharacterRow& row = source_.row(source_row);
  if (problems_only_ && !row.problem) return false;
  return filter_.isEmpty() || row.name.contains(filter_, Qt::CaseInsensitive) ||
         row.file.contains(filter_, Qt::CaseInsensitive);
}

bool CharacterFilterModel::lessThan(const QModelIndex& left,
                                    const QModelIndex& right) const {
  // Qt passes source indexes here, so their rows fit Less without mapping.
  return source_.Less(left.column(), left.row(), right.row());
}

CharacterTableView::CharacterTableView(QWidget* parent) : QTableView(parent) {
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setContextMenuPolicy(Qt::CustomContextMenu);
  setSortingEnabled(true);
  setWordWrap(false);
  setShowGrid(false);
  // Tab leaves the table for the next control instead of walking its cells.
  setTabKeyNavigation(false);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Rows of one height: a long list scrolls without measuring each row.
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setSortIndicatorShown(true);
}

// Ticks all the given rows, or clears them when every one is ticked already: of three rows with
// two ticked, the first call ticks the third and the next clears all three. The indexes come from
// the view and are proxy rows, so each is mapped to its source row; used unmapped, they would tick
// other characters once the list is sorted or filtered.
void CharacterTableView::ToggleTicks(const QModelIndexList& rows) {
  const auto* proxy = qobject_cast<const QSortFilterProxyModel*>(model());
  auto* source = const_cast<CharacterTableModel*>(SourceOf(model()));
  if (proxy == nullptr || source == nullptr || rows.isEmpty() || !isEnabled()) {
    return;
  }
  std::vector<int> source_rows;
  bool all_ticked = true;
  for (const QModelIndex& index : rows) {
    // The index may be of any column, as with the current cell, while only the tick column answers
    // with a check state.
    const QModelIndex tick = index.siblingAtColumn(CharacterTableModel::kTick);
    source_rows.push_back(proxy->mapToSource(tick).row());
    if (tick.data(Qt::CheckStateRole).toInt() != Qt::Checked) {
      all_ticked = false;
    }
  }
  source->SetTicks(source_rows, !all_ticked);
}

void CharacterTableView::keyPressEvent(QKeyEvent* event) {
  // Read before any search call, which restarts the timer; it decides whether a Space belongs to a
  // name or ticks.
  const bool typing =
      searching_.isValid() &&
      searching_.elapsed() < QApplication::keyboardInputInterval();
  if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
    if (typing) {
      // A Space inside a name being typed goes on with the search.
      keyboardSearch(event->text());
    } else {
      QModelIndexList rows = selectionModel()->selectedRows();
      // With nothing selected, Space acts on the current row.
      if (rows.isEmpty() && currentIndex().isValid()) rows << currentIndex();
      ToggleTicks(rows);
    }
    event->accept();
    return;
  }
  // Qt's Ctrl, Alt and Meta flags are larger than Shift's, so the comparison lets through plain
  // and shifted characters and leaves shortcuts such as Ctrl+A to the base class.
  if (!event->text().isEmpty() && event->text()[0].isPrint() &&
      event->modifiers() <= Qt::ShiftModifier) {
    keyboardSearch(event->text());
    event->accept();
    return;
  }
  // Other keys, such as the arrows, end the search, so a Space right after them ticks.
  searching_.invalidate();
  QTableView::keyPressEvent(event);
}

// Collects the keys typed within the system's input interval: "k" then "f" in time looks for "kf",
// after a longer pause for "f" alone. Each search runs from the top row through the rows the
// filter shows. Without a match the current row stays and the text is kept for the next key.
void CharacterTableView::keyboardSearch(const QString& search) {
  if (!searching_.isValid() ||
      searching_.elapsed() >= QApplication::keyboardInputInterval()) {
    search_.clear();
  }
  // Restarted at each key, so the limit is on the pause between keys, not on the whole word.
  searching_.start();
  search_ += search;
  // The names shown, in the order the rows are shown.
  for (int row = 0; row < model()->rowCount(); ++row) {
    const QModelIndex name = model()->index(row, CharacterTableModel::kName);
    if (name.data().toString().startsWith(search_, Qt::CaseInsensitive)) {
      // Moves there without ticking or selecting anything else.
      selectionModel()->setCurrentIndex(
          name,
          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
      scrollTo(name);
      return;
    }
  }
}

void CharacterTableView::mousePressEvent(QMouseEvent* event) {
  // Kept from the base class, which would move the selection on a press.
  if (event->button() == Qt::RightButton) {
    event->accept();
    return;
  }
  const QModelIndex index = indexAt(event->position().toPoint());
  if (event->button() == Qt::LeftButton && index.isValid() &&
      index.column() == CharacterTableModel::kTick) {
    // A click on the tick column ticks that row only.
    ToggleTicks({index});
    // Moves the current cell but leaves the selection, so rows chosen for a later Space survive a
    // click on a tick.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    event->accept();
    return;
  }
  QTableView::mousePressEvent(event);
}

// Swallows the releases that belong to presses handled above, so the base class does not get a
// release for a left or right press it never saw.
void CharacterTableView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    event->accept();
    return;
  }
  const QModelIndex index = indexAt(event->position().toPoint());
  if (index.isValid() && index.column() == CharacterTableModel::kTick) {
    event->accept();
    return;
  }
  QTableView::mouseReleaseEvent(event);
}

// Qt sends the second press of a quick pair as a double click in place of a press, so without this
// two fast clicks would tick only once.
void CharacterTableView::mouseDoubleClickEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  if (index.isValid() && index.column() == CharacterTableModel::kTick) {
    // The second click of a quick pair ticks again, as two clicks do.
    ToggleTicks({index});
    event->accept();
    return;
  }
  QTableView::mouseDoubleClickEvent(event);
}

}  // namespace zendri
