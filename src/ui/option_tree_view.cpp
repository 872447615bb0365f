#include "ui/option_tree_view.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QSpinBox>
#include <QTreeWidgetItemIterator>
#include <algorithm>

#include "options/option_editing.h"
#include "ui/option_icons.h"
#include "ui/window_dialogs.h"

namespace devir::ui {

namespace {

constexpr int kRowHeight = 20;
constexpr int kCaptionWidth = 260;
constexpr int kValueWidth = 170;
constexpr int kMaxDays = kMaxDayCount;
const QColor kCaptionBackground(247, 247, 240);

OptionNode* NodeOfIndex(const QModelIndex& index) {
  return reinterpret_cast<OptionNode*>(
      index.siblingAtColumn(OptionTreeView::kCaptionColumn).data(Qt::UserRole).value<quintptr>());
}

}  // namespace

OptionEditorDelegate::OptionEditorDelegate(OptionTreeView* view)
    : QStyledItemDelegate(view), view_(view) {}

QWidget* OptionEditorDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                            const QModelIndex& index) const {
  OptionNode* node = NodeOfIndex(index);
  if (index.column() != OptionTreeView::kValueColumn || node == nullptr || !node->Editable())
    return nullptr;
  QWidget* editor = nullptr;
  if (node->editor == EditorKind::kList) {
    auto* list = new QComboBox(parent);
    list->setEditable(false);  // only its items can be chosen
    for (const std::string& word : node->allowedValues) list->addItem(ToQString(word));
    OptionTreeView* view = view_;
    connect(list, &QComboBox::currentTextChanged, view,
            [view, node](const QString& text) { emit view->ListChoiceChanged(node, text); });
    editor = list;
  } else {
    auto* number = new QSpinBox(parent);
    number->setRange(0, kMaxDays);
    editor = number;
  }
  editor->setObjectName(QStringLiteral("ValueEditor"));
  editor->setAutoFillBackground(true);
  view_->editor_ = editor;
  view_->editorIndex_ = index;
  return editor;
}

void OptionEditorDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  const OptionNode* node = NodeOfIndex(index);
  if (node == nullptr) return;
  const QSignalBlocker quiet(editor);  // only the user's choices are reported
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
  if (StoreEditedValue(*node, text.toStdString())) {
    model->setData(index, text, Qt::DisplayRole);
    model->setData(index, text, Qt::ToolTipRole);
  }
}

void OptionEditorDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                const QModelIndex&) const {
  editor->setGeometry(option.rect);
}

QSize OptionEditorDelegate::sizeHint(const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  size.setHeight(kRowHeight);
  return size;
}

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
  setEditTriggers(QAbstractItemView::NoEditTriggers);  // editing starts on selection, below
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setUniformRowHeights(true);
  setIconSize(QSize(16, 16));
  setAllColumnsShowFocus(true);

  AddRows(nullptr, tree_.rows, true);
  expandAll();
  // Top-level captions are drawn bold only once the tree is complete and expanded.
  QFont bold = font();
  bold.setBold(true);
  for (int i = 0; i < topLevelItemCount(); ++i) topLevelItem(i)->setFont(kCaptionColumn, bold);
}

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

void OptionTreeView::RefreshValues() {
  for (QTreeWidgetItemIterator it(this); *it; ++it)
    if (const OptionNode* node = NodeOf(*it)) {
      (*it)->setText(kValueColumn, ToQString(node->value));
      (*it)->setToolTip(kValueColumn, ToQString(node->value));
    }
  viewport()->update();
}

void OptionTreeView::CloseEditor() {
  if (!editor_) return;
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

QTreeWidgetItem* OptionTreeView::ItemOf(const OptionNode& node) const {
  for (QTreeWidgetItemIterator it(const_cast<OptionTreeView*>(this)); *it; ++it)
    if (NodeOf(*it) == &node) return *it;
  return nullptr;
}

bool OptionTreeView::InEditedRow(const QModelIndex& index) const {
  return editor_ && editorIndex_.isValid() && index.isValid() &&
         index.parent() == editorIndex_.parent() && index.row() == editorIndex_.row();
}

void OptionTreeView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTreeWidget::currentChanged(current, previous);
  if (editor_ && !InEditedRow(current)) CloseEditor();
  if (!current.isValid() || editor_) return;
  const OptionNode* node = NodeOfIndex(current);
  if (node != nullptr && node->Editable()) edit(current.siblingAtColumn(kValueColumn));
}

void OptionTreeView::mousePressEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  if (InEditedRow(index)) {
    // A click inside the row being edited keeps the editor open.
    editor_->setFocus(Qt::MouseFocusReason);
    event->accept();
    return;
  }
  if (!index.isValid()) CloseEditor();
  QTreeWidget::mousePressEvent(event);
}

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

void OptionTreeView::FitColumns() {
  const int value = std::max(columnWidth(kValueColumn), kValueWidth);
  setColumnWidth(kCaptionColumn, std::max(kCaptionWidth, viewport()->width() - value));
}

void OptionTreeView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  if (editor == editor_) {
    editor_ = nullptr;
    editorIndex_ = QPersistentModelIndex();
  }
  QTreeWidget::closeEditor(editor, hint);
}

}  // namespace devir::ui
