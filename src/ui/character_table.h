// The character list as a table: the model over the window's character
// entries (a tick per row for the run, the name shown, the folder and
// definition, the author, the tag state, the last run's outcome), the proxy
// that sorts it naturally and filters it on the text the rows show, and the
// view with its keys and clicks.
#ifndef ZENDRI_UI_CHARACTER_TABLE_H_
#define ZENDRI_UI_CHARACTER_TABLE_H_

#include <QAbstractTableModel>
#include <QElapsedTimer>
#include <QSortFilterProxyModel>
#include <QString>
#include <QTableView>
#include <optional>
#include <vector>

#include "characters/character_definition.h"

namespace zendri {

// What one row shows besides its tick. The window fills it.
struct CharacterRow {
  QString name;    // the name shown, with the definition when shared
  QString file;    // folder/definition.def
  QString author;  // "" when the definition names none
  bool tagged = false;
  QString outcome;       // the last run's outcome and reason; "" before any run
  bool problem = false;  // the last run did not do it, or warned about it
  QString tooltip;
};

class CharacterTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { kTick, kName, kFile, kAuthor, kTag, kOutcome, kColumns };

  // The ticks are `entries`' selected flags; the vector must outlive the
  // model and keep its size while rows are set.
  explicit CharacterTableModel(std::vector<CharacterEntry>& entries,
                               QObject* parent = nullptr);

  // New rows, one per entry, in the entries' order.
  void SetRows(std::vector<CharacterRow> rows);
  const CharacterRow& row(int index) const { return rows_[index]; }
  CharacterRow& mutable_row(int index) { return rows_[index]; }
  int size() const { return static_cast<int>(rows_.size()); }
  // Tells the views that rows [first, last] changed (text or tick).
  void RowsChanged(int first, int last);
  // Sets the ticks of `rows` (model rows) to `ticked` with one change.
  void SetTicks(const std::vector<int>& rows, bool ticked);
  // Whether the ticks take clicks; a run owns them while it works.
  void set_ticks_enabled(bool enabled) { ticks_enabled_ = enabled; }

  // True when row `a` comes before row `b` by `column`: the texts compared
  // as people sort them (letter case aside, numbers by value: Ayo_2 before
  // Ayo_10), then by the folder and definition.
  bool Less(int column, int a, int b) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value,
               int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role) const override;

 signals:
  // A tick was set or cleared by the user.
  void ticksChanged();

 private:
  std::vector<CharacterEntry>& entries_;
  std::vector<CharacterRow> rows_;
  // Per row and sortable text column, the collation key.
  std::vector<QString> name_keys_, file_keys_, author_keys_, outcome_keys_;
  bool ticks_enabled_ = true;
};

// Sorts by any column naturally and shows the rows whose name or folder and
// definition, as shown, hold the filter text (letter case aside), and with
// "problems only" the rows whose last run did not do them or warned.
class CharacterFilterModel : public QSortFilterProxyModel {
  Q_OBJECT

 public:
  explicit CharacterFilterModel(CharacterTableModel& source,
                                QObject* parent = nullptr);

  void SetFilterText(const QString& text);
  void SetProblemsOnly(bool problems_only);
  bool problems_only() const { return problems_only_; }

 protected:
  bool filterAcceptsRow(int source_row,
                        const QModelIndex& source_parent) const override;
  bool lessThan(const QModelIndex& left,
                const QModelIndex& right) const override;

 private:
  CharacterTableModel& source_;
  QString filter_;
  bool problems_only_ = false;
};

// The table: a click on the tick column, or Space, ticks or unticks (the
// selected rows, or the current one); other clicks only choose the row.
// The right mouse button moves neither the current row nor the selection.
// Typing the start of a name moves to the first row whose name shown starts
// with it, whatever column is current.
class CharacterTableView : public QTableView {
  Q_OBJECT

 public:
  explicit CharacterTableView(QWidget* parent);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyboardSearch(const QString& search) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void ToggleTicks(const QModelIndexList& rows);

  QString search_;
  QElapsedTimer searching_;
};

}  // namespace zendri

#endif  // ZENDRI_UI_CHARACTER_TABLE_H_
