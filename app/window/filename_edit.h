// The workbook file name field: a line edit with a browse button at its
// right edge that opens a file-open dialog for workbooks.
#pragma once

#include <QFileDialog>
#include <QLineEdit>
#include <memory>

class QAction;

namespace tarnwick {

class TFilenameEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit TFilenameEdit(QWidget* parent = nullptr);

  // The browse button.
  QAction* BrowseAction() const { return browse_; }
  // The browse dialog, set up but not shown: the filters "All files (*.*)"
  // and "Excel Workbooks (*.xls *.xlsx *.xlsm)", default suffix "xls", existing files
  // only, starting at the current file name. The dialog is a child of this
  // field's window and must not outlive it.
  std::unique_ptr<QFileDialog> CreateBrowseDialog();

 private:
  // Runs the dialog and takes the chosen file.
  void Browse();

  QAction* browse_;
};

}  // namespace tarnwick
