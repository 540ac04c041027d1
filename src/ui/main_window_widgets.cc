// The main window's menus and controls, made once in its constructor, and
// how they are laid out and wired to the window's operations.
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>

#include "controls/progressbar/progress_bar.h"
#include "controls/progressbar/twips.h"
#include "ui/character_table.h"
#include "ui/main_window.h"

namespace zendri {
namespace {

// Builds the Options menu, two popup menus and the window's whole widget tree, and connects their
// signals to the window's methods. BuildMenus leaves some captions blank or provisional, because
// handlers on aboutToShow bring them up to date each time a menu opens. BuildWidgets works in an
// order that matters: the table gets its model before its columns and selection are touched, the
// results panel is hidden before the window is sized, and most signals are connected at the end,
// when the widgets they act on exist. Qt's parent links own the objects, so the member pointers
// are there for access, not for deletion.
constexpr double kRightColumnTwips = 2760;
// Height of the status label in text lines; longer messages are cut off instead of pushing the
// layout about.
constexpr int kStatusLines = 3;

}  // namespace

void MainWindow::BuildMenus() {
  QMenu* options = menuBar()->addMenu(QStringLiteral("Options"));
  options->setObjectName(QStringLiteral("optionsMenu"));
  QAction* faq = options->addAction(QStringLiteral("FAQ"));
  faq->setObjectName(QStringLiteral("faqAction"));
  connect(faq, &QAction::triggered, this, &MainWindow::ShowReadMe);
  QAction* last_report = options->addAction(QStringLiteral("Last Run Report"));
  last_report->setObjectName(QStringLiteral("lastReportAction"));
  connect(last_report, &QAction::triggered, this, &MainWindow::ShowLastReport);
  save_report_action_ =
      options->addAction(QStringLiteral("Save Last Run Report..."));
  save_report_action_->setObjectName(QStringLiteral("saveReportAction"));
  connect(save_report_action_, &QAction::triggered, this,
          &MainWindow::SaveLastReport);
  options->addSeparator();
  // Kept as a member, like the game folder action below, because UpdateTrialActions disables both
  // while a trial runs.
  trial_engine_action_ =
      options->addAction(QStringLiteral("Engine for Trials..."));
  trial_engine_action_->setObjectName(QStringLiteral("trialEngineAction"));
  connect(trial_engine_action_, &QAction::triggered, this,
          &MainWindow::ChooseTrialEngine);
  trial_game_action_ =
      options->addAction(QStringLiteral("Game Folder for Trials..."));
  trial_game_action_->setObjectName(QStringLiteral("trialGameAction"));
  connect(trial_game_action_, &QAction::triggered, this,
          &MainWindow::ChooseTrialGameFolder);
  // Has no text yet: UpdateTrialActions sets the caption to the plain command, the reason for a
  // refusal, or the stop command.
  try_in_game_action_ = options->addAction(QString());
  try_in_game_action_->setObjectName(QStringLiteral("tryInGameAction"));
  // -1 stands for no row, so from this menu only ticked characters can be tried.
  connect(try_in_game_action_, &QAction::triggered, this,
          [this] { OnTryInGame(-1); });
  // Refreshes the trial actions just before the menu shows, so changes to ticks, patch or settings
  // need not update them one by one.
  connect(options, &QMenu::aboutToShow, this, &MainWindow::UpdateTrialActions);
  options->addSeparator();
  QAction* about = options->addAction(QStringLiteral("About"));
  about->setObjectName(QStringLiteral("aboutAction"));
  connect(about, &QAction::triggered, this, &MainWindow::ShowAbout);

  // The directory menu opens only as a popup from its button.
  directory_menu_ = new QMenu(QStringLiteral("Dir"), this);
  directory_menu_->setObjectName(QStringLiteral("directoryMenu"));
  // Both recent entries start with the caption for an empty slot; RefreshRecentDirectories is
  // called whenever this menu is about to open.
  directory1_action_ =
      directory_menu_->addAction(QString::fromLatin1(kEmptyDirectoryCaption));
  directory1_action_->setObjectName(QStringLiteral("directory1Action"));
  directory2_action_ =
      directory_menu_->addAction(QString::fromLatin1(kEmptyDirectoryCaption));
  directory2_action_->setObjectName(QStringLiteral("directory2Action"));
  // One handler serves both entries. The action's pointer is captured by value, which tells
  // OnRecentDirectory which entry was chosen.
  for (QAction* recent : {directory1_action_, directory2_action_}) {
    connect(recent, &QAction::triggered, this,
            [this, recent] { OnRecentDirectory(recent); });
  }
  directory_menu_->addSeparator();
  QAction* select_directory =
      directory_menu_->addAction(QStringLiteral("Select Directory"));
  select_directory->setObjectName(QStringLiteral("selectDirectoryAction"));
  connect(select_directory, &QAction::triggered, this,
          &MainWindow::BrowseForDirectory);
  directory_menu_->addSeparator();
  QMenu* name_option =
      directory_menu_->addMenu(QStringLiteral("Character Name Display Option"));
  name_option->setObjectName(QStringLiteral("nameDisplayMenu"));
  // An action group is exclusive by default, so checking one of the two names unchecks the other.
  auto* names = new QActionGroup(this);
  by_display_name_action_ =
      name_option->addAction(QStringLiteral("by display name"));
  by_display_name_action_->setObjectName(QStringLiteral("byDisplayNameAction"));
  by_folder_name_action_ =
      name_option->addAction(QStringLiteral("by folder name"));
  by_folder_name_action_->setObjectName(QStringLiteral("byFolderNameAction"));
  for (QAction* action : {by_display_name_action_, by_folder_name_action_}) {
    action->setCheckable(true);
    names->addAction(action);
  }
  // Setting the check from code does not emit triggered, so this marks the default without calling
  // SetNameDisplayOption.
  by_display_name_action_->setChecked(true);
  connect(by_display_name_action_, &QAction::triggered, this,
          [this] { SetNameDisplayOption(NameDisplayOption::kByDisplayName); });
  connect(by_folder_name_action_, &QAction::triggered, this,
          [this] { SetNameDisplayOption(NameDisplayOption::kByFolderName); });
  connect(directory_menu_, &QMenu::aboutToShow, this,
          &MainWindow::RefreshRecentDirectories);

  character_menu_ = new QMenu(QStringLiteral("ChList"), this);
  character_menu_->setObjectName(QStringLiteral("characterMenu"));
  QAction* select_all =
      character_menu_->addAction(QStringLiteral("Select All"));
  select_all->setObjectName(QStringLiteral("selectAllAction"));
  connect(select_all, &QAction::triggered, this, &MainWindow::SelectAll);
  QAction* deselect_all =
      character_menu_->addAction(QStringLiteral("De-Select All"));
  deselect_all->setObjectName(QStringLiteral("deselectAllAction"));
  connect(deselect_all, &QAction::triggered, this, &MainWindow::DeselectAll);
  character_menu_->addSeparator();
  character_info_action_ =
      character_menu_->addAction(QStringLiteral("Character Info"));
  character_info_action_->setObjectName(QStringLiteral("characterInfoAction"));
  connect(character_info_action_, &QAction::triggered, this,
          &MainWindow::ShowCharacterInfo);
  character_menu_->addSeparator();
  check_compatibility_action_ =
      character_menu_->addAction(QStringLiteral("Check Compatibility"));
  check_compatibility_action_->setObjectName(
      QStringLiteral("checkCompatibilityAction"));
  connect(check_compatibility_action_, &QAction::triggered, this,
          &MainWindow::CheckFocusedCompatibility);
  // Left without text for the same reason as the action in the Options menu; UpdateTrialActions
  // fills in both.
  try_row_in_game_action_ = character_menu_->addAction(QString());
  try_row_in_game_action_->setObjectName(QStringLiteral("tryRowInGameAction"));
  // The row is asked for at the click, not when the menu is built, so it follows the row the menu
  // was opened on.
  connect(try_row_in_game_action_, &QAction::triggered, this,
          [this] { OnTryInGame(CharacterMenuRow()); });
}

void MainWindow::BuildWidgets() {
  auto* central = new QWidget(this);
  central->setObjectName(QStringLiteral("centralWidget"));
  setCentralWidget(central);

  // The controls fill the window at its normal height; the mismatch area
  // lies below that and comes into view only when the window grows.
  auto* top = new QWidget(central);
  top->setObjectName(QStringLiteral("controlsPanel"));

  count_label_ = new QLabel(QStringLiteral("Characters (0/0):"), top);
  count_label_->setObjectName(QStringLiteral("characterCountLabel"));
  filter_edit_ = new QLineEdit(top);
  filter_edit_->setObjectName(QStringLiteral("characterFilter"));
  filter_edit_->setPlaceholderText(QStringLiteral("Filter by name"));
  filter_edit_->setClearButtonEnabled(true);
  model_ = new CharacterTableModel(entries_, this);
  // The table shows the filter model, which in turn reads model_. A row number taken from the view
  // therefore need not be the same row in model_ or entries_.
  proxy_ = new CharacterFilterModel(*model_, this);
  character_table_ = new CharacterTableView(top);
  character_table_->setObjectName(QStringLiteral("characterList"));
  // Must come before the sorting and header calls below, because a header has no sections until a
  // model is set. It also gives the view a new selection model, which is why the currentChanged
  // connection is made later.
  character_table_->setModel(proxy_);
  character_table_->sortByColumn(CharacterTableModel::kName,
                                 Qt::AscendingOrder);
  QHeaderView* header = character_table_->horizontalHeader();
  // Sets the mode for every column, so the exception for the tick column has to follow it; the
  // other way round it would be overwritten.
  header->setSectionResizeMode(QHeaderView::Interactive);
  header->setSectionResizeMode(CharacterTableModel::kTick,
                               QHeaderView::ResizeToContents);
  // The last column fills whatever width is left, whatever width it was given.
  header->setStretchLastSection(true);
  // Column widths are counted in average characters and so follow the font: at 7 pixels a
  // character, 24 characters make 168 pixels and 12 make 84.
  const int em = character_table_->fontMetrics().averageCharWidth();
  character_table_->setColumnWidth(CharacterTableModel::kName, em * 24);
  character_table_->setColumnWidth(CharacterTableModel::kFile, em * 24);
  character_table_->setColumnWidth(CharacterTableModel::kAuthor, em * 12);
  // Measured from the word itself plus three characters of room, so "patched" is not cut short in
  // a wider font.
  character_table_->setColumnWidth(
      CharacterTableModel::kTag,
      character_table_->fontMetrics().horizontalAdvance(
          QStringLiteral("patched")) +
          em * 3);
  problems_only_box_ = new QCheckBox(QStringLiteral("Problems only"), top);
  problems_only_box_->setObjectName(QStringLiteral("problemsOnlyBox"));
  problems_only_box_->setToolTip(
      QStringLiteral("Show only the characters the last run did not do or "
                     "warned about"));
  details_label_ = new QLabel(top);
  details_label_->setObjectName(QStringLiteral("detailsLabel"));
  // Plain text keeps characters such as < and & in the details from being read as markup.
  details_label_->setTextFormat(Qt::PlainText);
  details_label_->setWordWrap(false);
  details_label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  details_label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Room for two lines at a fixed height, so the table does not jump as the details change. A line
  // spacing of 15 gives 15 * 2 + 2 = 32 pixels.
  details_label_->setFixedHeight(
      details_label_->fontMetrics().lineSpacing() * 2 + 2);
  select_all_button_ = new QPushButton(QStringLiteral("Select All"), top);
  select_all_button_->setObjectName(QStringLiteral("selectAllButton"));
  deselect_all_button_ = new QPushButton(QStringLiteral("De-Select All"), top);
  deselect_all_button_->setObjectName(QStringLiteral("deselectAllButton"));

  directory_button_ =
      new QPushButton(QStringLiteral("Character Directory"), top);
  directory_button_->setObjectName(QStringLiteral("directoryButton"));
  patch_label_ = new QLabel(QStringLiteral("Available Patches (0):"), top);
  patch_label_->setObjectName(QStringLiteral("patchLabel"));
  // A QLabel has no clicked signal, so its events are passed to the window's eventFilter instead.
  patch_label_->installEventFilter(this);
  patch_combo_ = new QComboBox(top);
  patch_combo_->setObjectName(QStringLiteral("patchComboBox"));
  patch_info_button_ = new QPushButton(QStringLiteral("Patch Info"), top);
  patch_info_button_->setObjectName(QStringLiteral("patchInfoButton"));
  progress_bar_ = new PBar(top);
  progress_bar_->setObjectName(QStringLiteral("progressBar"));
  // The run yields to the window once per character itself; a second yield
  // inside every bar update would only run the window's events re-entrantly
  // in the middle of the status update.
  progress_bar_->SetYieldOnValue(false);
  // Freezes the size the bar has at this point; the layout can neither stretch nor squeeze it, and
  // the Patch Info button takes the rest of the row.
  progress_bar_->setFixedSize(progress_bar_->size());
  patch_button_ = new QPushButton(QString::fromLatin1(kPatchButtonText), top);
  patch_button_->setObjectName(QStringLiteral("patchButton"));
  unpatch_button_ =
      new QPushButton(QString::fromLatin1(kUnpatchButtonText), top);
  unpatch_button_->setObjectName(QStringLiteral("unpatchButton"));
  status_label_ = new QLabel(QStringLiteral("Status:"), top);
  status_label_->setObjectName(QStringLiteral("statusLabel"));
  status_label_->setWordWrap(true);
  status_label_->setTextFormat(Qt::PlainText);
  status_label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // With a line spacing of 15 this is 15 * 3 + 4 = 49 pixels. Being fixed, it keeps a wrapped
  // message from changing the height of the table above.
  status_label_->setFixedHeight(
      status_label_->fontMetrics().lineSpacing() * kStatusLines + 4);

  // The widgets already have a parent, but this layout has none until columns takes it in with
  // addLayout.
  auto* left = new QVBoxLayout;
  left->addWidget(count_label_);
  auto* filter_row = new QHBoxLayout;
  filter_row->addWidget(filter_edit_, 1);
  filter_row->addWidget(problems_only_box_);
  left->addLayout(filter_row);
  // The only stretch in this column, so the table gets the height the window gains.
  left->addWidget(character_table_, 1);
  left->addWidget(details_label_);
  auto* select_buttons = new QHBoxLayout;
  select_buttons->addWidget(select_all_button_);
  select_buttons->addWidget(deselect_all_button_);
  left->addLayout(select_buttons);

  auto* right = new QVBoxLayout;
  right->addWidget(directory_button_);
  right->addWidget(patch_label_);
  right->addWidget(patch_combo_);
  auto* info_row = new QHBoxLayout;
  info_row->addWidget(patch_info_button_, 1);
  info_row->addWidget(progress_bar_);
  right->addLayout(info_row);
  right->addWidget(patch_button_);
  right->addWidget(unpatch_button_);
  // Takes up the spare height below the buttons and keeps them together at the top.
  right->addStretch(1);
  // A layout cannot be given a fixed width, so the right column needs a widget around it. Setting
  // the layout also moves its controls from the top panel to this widget.
  auto* right_column = new QWidget(top);
  right_column->setLayout(right);
  // A layout set on a widget gets the style's margins, while the nested left one has none;
  // clearing them lets the two columns start at the same height.
  right->setContentsMargins(0, 0, 0, 0);
  // Twips are 1/1440 of an inch, so at 96 pixels an inch 15 of them make a pixel and 2760 make
  // 184.
  right_column->setFixedWidth(TwipsToPixelsX(*this, kRightColumnTwips));

  auto* columns = new QHBoxLayout;
  columns->addLayout(left, 1);
  columns->addWidget(right_column);
  auto* top_layout = new QVBoxLayout(top);
  top_layout->addLayout(columns, 1);
  top_layout->addWidget(status_label_);

  // Below the controls, while a run has something to show there: the
  // characters whose state numbers did not match up and those missing a
  // move, each in a tab of its own.
  mismatch_panel_ = new QWidget(central);
  QWidget* bottom = mismatch_panel_;
  bottom->setObjectName(QStringLiteral("mismatchPanel"));
  results_tabs_ = new QTabWidget(bottom);
  results_tabs_->setObjectName(QStringLiteral("resultsTabs"));
  // This tab holds a label above its list and so needs a page of its own; the other two lists
  // serve as their tabs' pages themselves.
  auto* mismatch_page = new QWidget(results_tabs_);
  mismatch_label_ =
      new QLabel(QString::fromLatin1(kMismatchCaption) + QLatin1Char('\n') +
                     QString::fromLatin1(kMismatchNote),
                 mismatch_page);
  mismatch_label_->setObjectName(QStringLiteral("mismatchLabel"));
  mismatch_label_->setWordWrap(true);
  mismatch_label_->setTextFormat(Qt::PlainText);
  mismatch_list_ = new QListWidget(mismatch_page);
  mismatch_list_->setObjectName(QStringLiteral("mismatchList"));
  missing_moves_list_ = new QListWidget(results_tabs_);
  missing_moves_list_->setObjectName(QStringLiteral("missingMovesList"));
  unreadable_list_ = new QListWidget(results_tabs_);
  unreadable_list_->setObjectName(QStringLiteral("unreadableList"));
  for (QListWidget* list :
       {mismatch_list_, missing_moves_list_, unreadable_list_}) {
    // Lines wider than the list scroll sideways.
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Scrolls smoothly across long lines instead of jumping by whole items.
    list->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Lets the panel shrink until a single line is left: a line spacing of 15 and a frame of 1
    // give 15 + 2 * 1 + 2 = 19 pixels.
    list->setMinimumHeight(list->fontMetrics().lineSpacing() +
                           2 * list->frameWidth() + 2);
  }
  auto* mismatch_layout = new QVBoxLayout(mismatch_page);
  mismatch_layout->setContentsMargins(2, 2, 2, 2);
  mismatch_layout->setSpacing(2);
  mismatch_layout->addWidget(mismatch_label_);
  mismatch_layout->addWidget(mismatch_list_, 1);
  // The tabs start without captions. The order of these calls fixes their indexes: 0 for
  // mismatches, 1 for missing moves, 2 for unreadable.
  results_tabs_->addTab(mismatch_page, QString());
  results_tabs_->addTab(missing_moves_list_, QString());
  results_tabs_->addTab(unreadable_list_, QString());
  auto* bottom_layout = new QVBoxLayout(bottom);
  bottom_layout->setContentsMargins(9, 0, 9, 2);
  bottom_layout->addWidget(results_tabs_, 1);

  // The list takes what the window gains in height; the area below shows
  // only while it has lines, and the divider between them moves.
  // At its smallest the list shows its heading and four rows.
  constexpr int kSmallestRows = 4;
  // Room for a horizontal scroll bar is included, so the bar does not cover the fourth row. With a
  // heading of 25, rows of 30, a scroll bar of 16 and a frame of 1, the sum is 25 + 120 + 16 + 2 =
  // 163 pixels.
  character_table_->setMinimumHeight(
      character_table_->horizontalHeader()->sizeHint().height() +
      character_table_->verticalHeader()->defaultSectionSize() * kSmallestRows +
      character_table_->style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
      2 * character_table_->frameWidth());
  results_splitter_ = new QSplitter(Qt::Vertical, central);
  results_splitter_->setObjectName(QStringLiteral("resultsSplitter"));
  // Dragging the divider stops at each part's minimum height, so neither can be folded away by
  // accident.
  results_splitter_->setChildrenCollapsible(false);
  results_splitter_->addWidget(top);
  results_splitter_->addWidget(bottom);
  // The indexes follow the addWidget calls above: 0 is the controls, which take the extra height,
  // and 1 is the results panel, which keeps its own.
  results_splitter_->setStretchFactor(0, 1);
  results_splitter_->setStretchFactor(1, 0);
  auto* central_layout = new QVBoxLayout(central);
  central_layout->setContentsMargins(0, 0, 0, 0);
  central_layout->setSpacing(0);
  central_layout->addWidget(results_splitter_, 1);
  // Must come before the resize below: a hidden panel does not count in minimumSizeHint, so the
  // window opens no taller than the controls need.
  bottom->hide();
  // The default size, or what the controls need when that is more.
  resize(
      std::max(TwipsToPixelsX(*this, kWidthTwips), minimumSizeHint().width()),
      std::max(TwipsToPixelsY(*this, kNormalHeightTwips),
               minimumSizeHint().height()));

  // Tab follows the layout: the list's column, then the right one.
  QWidget* tab_order[] = {filter_edit_,       character_table_,
                          select_all_button_, deselect_all_button_,
                          directory_button_,  patch_combo_,
                          patch_info_button_, patch_button_,
                          unpatch_button_,    results_tabs_};
  // Starts at 1 because each call links a widget to the one before it; the ten widgets make nine
  // links. The pairs must be set in this order, and after the widgets have been placed in the
  // window.
  for (size_t i = 1; i < std::size(tab_order); ++i) {
    setTabOrder(tab_order[i - 1], tab_order[i]);
  }
  for (QPushButton* button :
       {select_all_button_, deselect_all_button_, directory_button_,
        patch_info_button_, patch_button_, unpatch_button_}) {
    // Lets the window's eventFilter see the events of these buttons before the buttons do.
    button->installEventFilter(this);
  }
  // Without this Qt sends the window no drag or drop events.
  setAcceptDrops(true);

  connect(model_, &CharacterTableModel::ticksChanged, this,
          &MainWindow::OnTicksChanged);
  // Belongs to the selection model the table has now; setting another model on the table would
  // replace it, and this connection would have to be made again.
  connect(character_table_->selectionModel(),
          &QItemSelectionModel::currentChanged, this,
          [this] { UpdateDetails(); });
  connect(problems_only_box_, &QCheckBox::toggled, this, [this](bool on) {
    // The filter has to change first, so that the count label is worked out with the new setting
    // in force.
    proxy_->SetProblemsOnly(on);
    UpdateCountLabel();
  });
  // The window sees key presses here before the line edit handles them.
  filter_edit_->installEventFilter(this);
  // Unlike textEdited, textChanged also fires for the clear button and for text set from code, so
  // the filter follows those too.
  connect(filter_edit_, &QLineEdit::textChanged, this,
          &MainWindow::ApplyFilter);
  // The signal comes only while the table's context menu policy is Qt::CustomContextMenu.
  connect(character_table_, &QWidget::customContextMenuRequested, this,
          &MainWindow::OpenCharacterMenu);
  connect(select_all_button_, &QPushButton::clicked, this,
          &MainWindow::SelectAll);
  connect(deselect_all_button_, &QPushButton::clicked, this,
          &MainWindow::DeselectAll);
  // popup returns without waiting for a choice; the entries act through their own connections.
  // Opening the menu this way also emits aboutToShow, so the recent directories are refreshed
  // first.
  connect(directory_button_, &QPushButton::clicked, this,
          [this] { directory_menu_->popup(QCursor::pos()); });
  connect(patch_info_button_, &QPushButton::clicked, this,
          &MainWindow::ShowPatchInfo);
  connect(patch_button_, &QPushButton::clicked, this,
          &MainWindow::OnPatchClicked);
  connect(unpatch_button_, &QPushButton::clicked, this,
          &MainWindow::OnUnpatchClicked);
}

}  // namespace zendri
