/*
 * Applies the shared progress-dialog settings to a dialog the caller has created.
 */
#include "app/ui/worker_progress_dialog.h"

namespace zendra {

void SetUpWorkerProgressDialog(QProgressDialog& dialog, const QString& objectName,
                               const QString& title) {
  dialog.setObjectName(objectName);
  dialog.setAttribute(Qt::WA_DeleteOnClose);
  dialog.setWindowModality(Qt::NonModal);
  dialog.setWindowTitle(title);
  dialog.setCancelButtonText(QString::fromUtf8("取消"));
  // With both off, reaching kProgressSteps neither hides nor resets the dialog; only its owner
  // ends it.
  dialog.setAutoClose(false);
  dialog.setAutoReset(false);
  dialog.setMinimumDuration(0);
  dialog.setRange(0, kProgressSteps);
  dialog.setValue(0);
  dialog.setMinimumWidth(420);
}

}  // namespace zendra
