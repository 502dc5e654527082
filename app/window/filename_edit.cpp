// The file name field with its browse button.
#include "app/window/filename_edit.h"

#include <QAction>
#include <QDir>
#include <QStyle>

namespace tarnwick {

TFilenameEdit::TFilenameEdit(QWidget* parent) : QLineEdit(parent) {
  browse_ = addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
  browse_->setObjectName("BrowseButton");
  browse_->setToolTip("Browse");
  connect(browse_, &QAction::triggered, this, &TFilenameEdit::Browse);
}

std::unique_ptr<QFileDialog> TFilenameEdit::CreateBrowseDialog() {
  auto dialog = std::make_unique<QFileDialog>(window());
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setNameFilters({"All files (*.*)", "Excel Workbooks (*.xls *.xlsx *.xlsm)",
                          "OpenDocument Spreadsheets (*.ods *.fods)"});
  dialog->setDefaultSuffix("xls");
  if (!text().isEmpty()) dialog->selectFile(QDir::fromNativeSeparators(text()));
  return dialog;
}

void TFilenameEdit::Browse() {
  std::unique_ptr<QFileDialog> dialog = CreateBrowseDialog();
  if (dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty()) {
    setText(QDir::toNativeSeparators(dialog->selectedFiles().constFirst()));
  }
}

}  // namespace tarnwick
