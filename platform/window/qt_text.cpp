#include "platform/window/qt_text.h"

#include "platform/codepage/code_page.h"

namespace zendra {

QString ToQString(const Text& text) {
  // Not QString::fromStdU16String: it takes a leading U+FEFF for a byte-order mark and
  // drops it, and a name may begin with one.
  const std::u16string units = Cp936ToUtf16(text);
  return QString(reinterpret_cast<const QChar*>(units.data()),
                 static_cast<qsizetype>(units.size()));
}

Text FromQString(const QString& text) { return Utf16ToCp936(text.toStdU16String()); }

QString ToDisplayString(const Text& text) {
  QString shown = ToQString(text);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return shown;
}

}  // namespace zendra
