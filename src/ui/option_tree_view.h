// An option tree on screen: two columns "Başlık" and "Değer", top-level captions in bold with
// their icons, fully expanded. Arrow keys and clicks move between rows; a row's value is edited
// in place only when asked for (F2, Space, Enter or a double-click): a drop-down that accepts
// only the row's words, or a spin box for a day count. Tab leaves the tree. A value that differs
// from its default is shown in bold with the default in its tooltip, and "Varsayılana dön" (the
// context menu) puts it back; the children of a top row set to "Aktarılmayacak" are greyed, as
// they do not apply. The caption column takes the width the value column leaves, and every
// cell's whole text is in its tooltip. The rows themselves live in the OptionTree this view
// shows; the view writes the edited values back into it.
#pragma once

#include <QPointer>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <string>
#include <unordered_map>

#include "options/option_tree.h"

namespace devir::ui {

class OptionTreeView;

// The in-place editors.
class OptionEditorDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  explicit OptionEditorDelegate(OptionTreeView* view);

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override;
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 protected:
  bool eventFilter(QObject* object, QEvent* event) override;

 private:
  OptionTreeView* view_;
};

class OptionTreeView : public QTreeWidget {
  Q_OBJECT
 public:
  static constexpr int kCaptionColumn = 0;
  static constexpr int kValueColumn = 1;

  // `tree` must outlive the view.
  OptionTreeView(devir::OptionTree& tree, QWidget* parent = nullptr);

  devir::OptionTree& OptionTree() { return tree_; }

  // Shows the rows' values again, after they were changed outside the view.
  void RefreshValues();
  // Ends an open edit, storing its value.
  void CloseEditor();
  // The editor open on a row's value, or nullptr.
  QWidget* OpenEditor() const { return editor_; }
  const OptionNode* EditedRow() const;

  OptionNode* NodeOf(const QTreeWidgetItem* item) const;
  QTreeWidgetItem* ItemOf(const OptionNode& node) const;
  // Whether the value of `node` can be changed in this tree.
  static bool ValueEditable(const OptionNode& node) { return node.Editable(); }
  // The value `node` has in a tree nobody changed.
  const std::string& DefaultValue(const OptionNode& node) const;
  // Puts the current row's value back to its default (true when it changed); all rows' with
  // `allRows`.
  bool ResetToDefault(bool allRows = false);

 signals:
  // The user picked another word in the drop-down of `row` (not yet stored).
  void ListChoiceChanged(const devir::OptionNode* row, const QString& text);

 protected:
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 protected slots:
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

 private:
  friend class OptionEditorDelegate;
  void AddRows(QTreeWidgetItem* parent, std::vector<OptionNode>& rows, bool topLevel);
  bool InEditedRow(const QModelIndex& index) const;
  // Opens the value editor of the current row when its value can be changed.
  bool EditCurrentRow();
  // The caption column fills what the value column leaves of the view's width.
  void FitColumns();
  // Values and their marks: changed from the default, or not applying under their top row.
  void ShowStates();

  devir::OptionTree& tree_;
  QPointer<QWidget> editor_;
  QPersistentModelIndex editorIndex_;
  std::unordered_map<const OptionNode*, std::string> defaults_;
};

}  // namespace devir::ui
