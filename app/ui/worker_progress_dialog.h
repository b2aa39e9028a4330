#pragma once

#include <QProgressDialog>
#include <QString>

namespace zendra {

// Fine enough for a moving bar, coarse enough for an int whatever the file's size.
inline constexpr int kProgressSteps = 1000;
inline constexpr int kProgressTickMilliseconds = 100;

// What the image check's and the download's progress dialogs share: non-modal, gone when
// closed, shown at once, a bar of kProgressSteps, and left open by its own bar: the owner
// closes it when the worker is done.
void SetUpWorkerProgressDialog(QProgressDialog& dialog, const QString& objectName,
                               const QString& title);

}  // namespace zendra
