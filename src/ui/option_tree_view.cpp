/*
 * Shows an OptionTree in a two-column QTreeWidget and edits its values in place. Each item keeps
 * the address of its OptionNode in the caption column's UserRole, and every lookup from item or
 * index back to a node reads that pointer. The delegate makes the editors and writes their values
 * into the nodes, and it records the open editor and its index on the view. The view uses that
 * record to decide when a click, key or row change keeps the edit, ends it or starts one. The
 * defaults come from a freshly built tree and are paired with this tree's nodes by their
 * depth-first position. ShowStates then marks values against those defaults after every stored
 * change.
 */
#include "ui/option_tree_view.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QSpinBox>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <utility>

#include "options/option_editing.h"
#include "ui/option_icons.h"
#include "ui/window_dialogs.h"

namespace devir::ui {

namespace {

// Every row gets this height through the delegate's sizeHint, which works with
// setUniformRowHeights.
constexpr int kRowHeight = 20;
constexpr int kCaptionWidth = 260;
constexpr int kValueWidth = 170;
// The spin box's upper bound for day counts.
constexpr int kMaxDays = kMaxDayCount;
const QColor kCaptionBackground(247, 247, 240);
const QColor kChangedValue(0, 0, 160);
const QColor kNotApplying(150, 150, 150);

// Reads the pointer from the caption column whichever column `index` is in, because only the
// caption cell carries it. A cell without the data gives 0, which becomes nullptr.
OptionNode* NodeOfIndex(const QModelIndex& index) {
  return reinterpret_cast<OptionNode*>(
      index.siblingAtColumn(OptionTreeView::kCaptionColumn).data(Qt::UserRole).value<quintptr>());
}

}  // namespace

OptionEditorDelegate::OptionEditorDelegate(OptionTreeView* view)
    : QStyledItemDelegate(view), view_(view) {}

// Only the value column of an editable node gets an editor. Any other cell returns nullptr, and no
// edit opens.
QWidget* OptionEditorDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                            const QModelIndex& index) const {
  OptionNode* node = NodeOfIndex(index);
  if (index.column() != OptionTreeView::kValueColumn || node == nullptr || !node->Editable())
    return nullptr;
  QWidget* editor = nullptr;
  if (node->editor == EditorKind::kList) {
    auto* list = new QComboBox(parent);
    list->setEditable(false);  // only its items can be chosen
    // The items are added before the signal is connected, so filling the list reports no choice.
    for (const std::string& word : node->allowedValues) list->addItem(ToQString(word));
    OptionTreeView* view = view_;
    // Reports each pick as soon as it is made, before the value is stored. setEditorData blocks
    // this signal while it sets the starting item.
    connect(list, &QComboBox::currentTextChanged, view,
            [view, node](const QString& text) { emit view->ListChoiceChanged(node, text); });
    editor = list;
  } else {
    auto* number = new QSpinBox(parent);
    number->setRange(0, kMaxDays);
    editor = number;
  }
  editor->setObjectName(QStringLiteral("ValueEditor"));
  // Fills the editor's background, so the cell text beneath does not show through it.
  editor->setAutoFillBackground(true);
  // Records the open editor on the view, through friend access. InEditedRow, EditedRow,
  // CloseEditor and EditCurrentRow all depend on this record.
  view_->editor_ = editor;
  view_->editorIndex_ = index;
  return editor;
}

void OptionEditorDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  const OptionNode* node = NodeOfIndex(index);
  if (node == nullptr) return;
  const QSignalBlocker quiet(editor);  // only the user's choices are reported
  // findText returns -1 for a value that is not among the words, which leaves the list with no
  // current item.
  if (auto* list = qobject_cast<QComboBox*>(editor))
    list->setCurrentIndex(list->findText(ToQString(node->value)));
  else if (auto* number = qobject_cast<QSpinBox*>(editor))
    number->setValue(DayCount(*node));
}

void OptionEditorDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                        const QModelIndex& index) const {
  OptionNode* node = NodeOfIndex(index);
  if (node == nullptr) return;
  QString text;
  if (auto* list = qobject_cast<QComboBox*>(editor)) {
    // A value outside the list (loaded from a filter file) shows no item; passing through the
    // row must not wipe it.
    if (list->currentIndex() < 0) return;
    text = list->currentText();
  } else if (auto* number = qobject_cast<QSpinBox*>(editor)) {
    text = QString::number(number->value());
  } else {
    return;
  }
  // The cell text and the marks are updated only when StoreEditedValue returns true.
  if (StoreEditedValue(*node, text.toStdString())) {
    model->setData(index, text, Qt::DisplayRole);
    view_->ShowStates();
  }
}

void OptionEditorDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                const QModelIndex&) const {
  // The editor covers the whole value cell.
  editor->setGeometry(option.rect);
}

QSize OptionEditorDelegate::sizeHint(const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  size.setHeight(kRowHeight);
  return size;
}

// If focus moves to another widget inside the tree, returning false skips the base filter, which
// would otherwise commit the edit and close it on focus loss. currentChanged and mousePressEvent
// then decide what happens. Focus that leaves the tree goes through the base filter as usual.
bool OptionEditorDelegate::eventFilter(QObject* object, QEvent* event) {
  if (event->type() == QEvent::FocusOut) {
    auto* editor = qobject_cast<QWidget*>(object);
    QWidget* focus = QApplication::focusWidget();
    // A click into the tree itself: the tree decides whether the edit ends (another row) or
    // goes on (the edited row).
    if (editor != nullptr && focus != nullptr && focus != editor && !editor->isAncestorOf(focus) &&
        (focus == view_ || view_->isAncestorOf(focus)))
      return false;
  }
  return QStyledItemDelegate::eventFilter(object, event);
}

OptionTreeView::OptionTreeView(devir::OptionTree& tree, QWidget* parent)
    : QTreeWidget(parent), tree_(tree) {
  setObjectName(QString::fromStdString(tree.name));
  setColumnCount(2);
  setHeaderLabels({QStringLiteral("Başlık"), QStringLiteral("Değer")});
  header()->setSectionsMovable(true);
  header()->setSectionResizeMode(QHeaderView::Interactive);
  header()->setStretchLastSection(false);
  setColumnWidth(kCaptionColumn, kCaptionWidth);
  setColumnWidth(kValueColumn, kValueWidth);
  setItemDelegate(new OptionEditorDelegate(this));
  setEditTriggers(QAbstractItemView::NoEditTriggers);  // editing starts when asked for, below
  setTabKeyNavigation(false);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setUniformRowHeights(true);
  setIconSize(QSize(16, 16));
  setAllColumnsShowFocus(true);

  // The rows must exist before expandAll, the defaults, the bold fonts and ShowStates can act on
  // them.
  AddRows(nullptr, tree_.rows, true);
  expandAll();
  // The defaults, row by row, from a tree nobody changed.
  OptionTrees fresh = BuildOptionTrees();
  const devir::OptionTree& pristine =
      tree_.kind == TreeKind::kCards ? fresh.cards : fresh.movements;
  // std::as_const selects the const overload of DepthFirst, which returns const node pointers.
  const std::vector<const OptionNode*> mine = std::as_const(tree_).DepthFirst();
  const std::vector<const OptionNode*> theirs = pristine.DepthFirst();
  for (size_t i = 0; i < mine.size() && i < theirs.size(); ++i)
    defaults_[mine[i]] = theirs[i]->value;

  // A right-click shows the actions added to the widget below as its menu.
  setContextMenuPolicy(Qt::ActionsContextMenu);
  auto* reset = new QAction(QStringLiteral("Varsayılana dön"), this);
  connect(reset, &QAction::triggered, this, [this] { ResetToDefault(); });
  addAction(reset);
  auto* resetAll = new QAction(QStringLiteral("Tümünü varsayılana döndür"), this);
  connect(resetAll, &QAction::triggered, this, [this] { ResetToDefault(true); });
  addAction(resetAll);
  // Top-level captions are drawn bold only once the tree is complete and expanded.
  QFont bold = font();
  bold.setBold(true);
  for (int i = 0; i < topLevelItemCount(); ++i) topLevelItem(i)->setFont(kCaptionColumn, bold);
  ShowStates();
}

const std::string& OptionTreeView::DefaultValue(const OptionNode& node) const {
  const auto it = defaults_.find(&node);
  // A node with no recorded default counts as its own default, so it is never shown as changed.
  return it != defaults_.end() ? it->second : node.value;
}

bool OptionTreeView::ResetToDefault(bool allRows) {
  // An open editor is committed and closed first. Otherwise a later commit would write the
  // editor's value over the reset.
  CloseEditor();
  bool changed = false;
  if (allRows) {
    for (OptionNode* node : tree_.DepthFirst())
      if (node->Editable()) changed |= StoreEditedValue(*node, DefaultValue(*node));
  } else if (OptionNode* node = NodeOf(currentItem()); node != nullptr && node->Editable()) {
    changed = StoreEditedValue(*node, DefaultValue(*node));
  }
  // The displayed texts and marks are rebuilt only when a value actually changed.
  if (changed) RefreshValues();
  return changed;
}

// For each item, climbs to its top-level ancestor. The item is greyed when it is a child and that
// top row's value is words::kNoTransfer. Grey takes priority over the blue changed colour, but a
// changed value stays bold either way. A top row's caption colour is never touched, and the
// tooltip lists the value, the default when changed and the greyed reason.
void OptionTreeView::ShowStates() {
  for (QTreeWidgetItemIterator it(this); *it; ++it) {
    QTreeWidgetItem* item = *it;
    const OptionNode* node = NodeOf(item);
    if (node == nullptr) continue;
    const QTreeWidgetItem* top = item;
    while (top->parent() != nullptr) top = top->parent();
    const OptionNode* topNode = NodeOf(top);
    const bool notApplying =
        top != item && topNode != nullptr && topNode->value == words::kNoTransfer;
    const bool changed = node->value != DefaultValue(*node);
    QFont valueFont = font();
    valueFont.setBold(changed);
    item->setFont(kValueColumn, valueFont);
    const QColor valueColor = notApplying ? kNotApplying
                              : changed   ? kChangedValue
                                          : palette().color(QPalette::Text);
    item->setForeground(kValueColumn, valueColor);
    if (top != item)
      item->setForeground(kCaptionColumn,
                          notApplying ? kNotApplying : palette().color(QPalette::Text));
    QString tip = ToQString(node->value);
    if (changed) tip += QStringLiteral("\nVarsayılan: ") + ToQString(DefaultValue(*node));
    if (notApplying) tip += QStringLiteral("\nÜst satır aktarılmayacak: bu satır uygulanmaz");
    item->setToolTip(kValueColumn, tip);
  }
}

// Creates one item per node, recursing into its children. The stored pointer is the node's address
// inside `rows`, so it stays valid only while those vectors are not resized. Icons go only on
// top-level rows, and only editable nodes get Qt::ItemIsEditable.
void OptionTreeView::AddRows(QTreeWidgetItem* parent, std::vector<OptionNode>& rows,
                             bool topLevel) {
  for (OptionNode& node : rows) {
    auto* item = parent != nullptr ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    item->setText(kCaptionColumn, ToQString(node.caption));
    item->setText(kValueColumn, ToQString(node.value));
    // A caption cut short by a narrow column can still be read whole.
    item->setToolTip(kCaptionColumn, ToQString(node.caption));
    item->setToolTip(kValueColumn, ToQString(node.value));
    item->setData(kCaptionColumn, Qt::UserRole,
                  QVariant::fromValue(reinterpret_cast<quintptr>(&node)));
    item->setBackground(kCaptionColumn, kCaptionBackground);
    if (topLevel) item->setIcon(kCaptionColumn, OptionIcon(node.imageIndex));
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (node.Editable()) flags |= Qt::ItemIsEditable;
    item->setFlags(flags);
    AddRows(item, node.children, false);
  }
}

// Rewrites every value cell from its node, then redraws the marks and the viewport.
void OptionTreeView::RefreshValues() {
  for (QTreeWidgetItemIterator it(this); *it; ++it)
    if (const OptionNode* node = NodeOf(*it)) (*it)->setText(kValueColumn, ToQString(node->value));
  ShowStates();
  viewport()->update();
}

void OptionTreeView::CloseEditor() {
  // editor_ is a QPointer, so it is null both after closeEditor and once the editor widget has
  // been deleted.
  if (!editor_) return;
  // A local copy is taken because closeEditor clears editor_. commitData goes through
  // setModelData, which stores the value.
  QWidget* editor = editor_;
  commitData(editor);
  closeEditor(editor, QAbstractItemDelegate::NoHint);
}

const OptionNode* OptionTreeView::EditedRow() const {
  return editor_ ? NodeOfIndex(editorIndex_) : nullptr;
}

OptionNode* OptionTreeView::NodeOf(const QTreeWidgetItem* item) const {
  if (item == nullptr) return nullptr;
  return reinterpret_cast<OptionNode*>(item->data(kCaptionColumn, Qt::UserRole).value<quintptr>());
}

// Searches every item linearly. The const_cast is needed because the iterator takes a non-const
// tree.
QTreeWidgetItem* OptionTreeView::ItemOf(const OptionNode& node) const {
  for (QTreeWidgetItemIterator it(const_cast<OptionTreeView*>(this)); *it; ++it)
    if (NodeOf(*it) == &node) return *it;
  return nullptr;
}

// Compares only the parent and the row, so either column of the edited row counts as inside it.
bool OptionTreeView::InEditedRow(const QModelIndex& index) const {
  return editor_ && editorIndex_.isValid() && index.isValid() &&
         index.parent() == editorIndex_.parent() && index.row() == editorIndex_.row();
}

void OptionTreeView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTreeWidget::currentChanged(current, previous);
  // Moving to another row ends an edit; it never starts one, so that arrow keys only move.
  if (editor_ && !InEditedRow(current)) CloseEditor();
}

void OptionTreeView::mousePressEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  // A click in the edited row gives focus back to the editor and stops there, so the base class
  // never sees it.
  if (InEditedRow(index)) {
    // A click inside the row being edited keeps the editor open.
    editor_->setFocus(Qt::MouseFocusReason);
    event->accept();
    return;
  }
  // A click on empty space ends the edit. A click on another row goes to the base class, which
  // changes the current row, and currentChanged then closes the editor.
  if (!index.isValid()) CloseEditor();
  QTreeWidget::mousePressEvent(event);
}

void OptionTreeView::mouseDoubleClickEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  if (index.isValid() && !InEditedRow(index)) {
    // The clicked row becomes current first, because EditCurrentRow works on the current index.
    setCurrentIndex(index);
    if (EditCurrentRow()) {
      event->accept();
      return;
    }
  }
  QTreeWidget::mouseDoubleClickEvent(event);
}

// Returns false when an editor is already open, when there is no node, or when the node is not
// editable. edit() still works under NoEditTriggers, and the result says whether createEditor
// opened an editor.
bool OptionTreeView::EditCurrentRow() {
  const QModelIndex current = currentIndex();
  const OptionNode* node = current.isValid() ? NodeOfIndex(current) : nullptr;
  if (editor_ || node == nullptr || !node->Editable()) return false;
  edit(current.siblingAtColumn(kValueColumn));
  return editor_ != nullptr;
}

void OptionTreeView::keyPressEvent(QKeyEvent* event) {
  // After Escape closed an editor, the keyboard opens it again where a mouse would click.
  const int key = event->key();
  // Only these keys, and only with no modifier, open the editor. Every other key and combination
  // goes to the base class.
  if ((key == Qt::Key_F2 || key == Qt::Key_Space || key == Qt::Key_Return ||
       key == Qt::Key_Enter) &&
      event->modifiers() == Qt::NoModifier && EditCurrentRow()) {
    event->accept();
    return;
  }
  QTreeWidget::keyPressEvent(event);
}

void OptionTreeView::resizeEvent(QResizeEvent* event) {
  QTreeWidget::resizeEvent(event);
  FitColumns();
}

// Keeps the value column at least kValueWidth wide and gives the caption column the rest, with a
// floor of kCaptionWidth. A 500-pixel viewport gives the caption 330 pixels; a 300-pixel one gives
// 260, and the columns then scroll.
void OptionTreeView::FitColumns() {
  const int value = std::max(columnWidth(kValueColumn), kValueWidth);
  setColumnWidth(kCaptionColumn, std::max(kCaptionWidth, viewport()->width() - value));
}

void OptionTreeView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  // The record is cleared only for the editor the view tracks.
  if (editor == editor_) {
    editor_ = nullptr;
    editorIndex_ = QPersistentModelIndex();
  }
  // Tab in an editor stores its value and leaves the tree, as Tab does on a row; it does not
  // open the next row's editor.
  const bool tab = hint == QAbstractItemDelegate::EditNextItem ||
                   hint == QAbstractItemDelegate::EditPreviousItem;
  // The Tab hints become NoHint, so the base class does not open the neighbouring row's editor.
  // With tab key navigation off, focusNextPrevChild then moves focus out of the tree.
  QTreeWidget::closeEditor(editor, tab ? QAbstractItemDelegate::NoHint : hint);
  if (tab) focusNextPrevChild(hint == QAbstractItemDelegate::EditNextItem);
}

}  // namespace devir::ui
