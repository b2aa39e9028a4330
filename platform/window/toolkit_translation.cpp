#include "platform/window/toolkit_translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

namespace zendra {
namespace {

constexpr char kTranslatorName[] = "zendraToolkitTranslation";

}  // namespace

bool InstallToolkitTranslation(const QLocale& locale) {
  QCoreApplication* application = QCoreApplication::instance();
  if (application == nullptr) return false;
  if (application->findChild<QTranslator*>(kTranslatorName, Qt::FindDirectChildrenOnly)) {
    return true;
  }
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
      !QCoreApplication::installTranslator(translator.get())) {
    return false;
  }
  translator->setObjectName(kTranslatorName);
  // Owned by the application from here on, so it lives as long as the texts it translates.
  translator.release()->setParent(application);
  return true;
}

}  // namespace zendra
