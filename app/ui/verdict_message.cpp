/*
 * Builds and shows the message that reports one verify::Verdict. VerdictText composes plain text
 * from the verdict's kind, its expected rows and the local digest. ShowVerdict puts that text in a
 * QMessageBox with an icon chosen by kind. Two helpers label a catalogue row, a longer one for the
 * heading and a shorter one for each listed digest. A cancelled verdict gives empty text and no
 * box.
 */
#include "app/ui/verdict_message.h"

#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "platform/window/controls.h"

namespace zendra {
namespace {

// No style ships a green check, so one is drawn: a green disc with a white tick.
QPixmap GreenCheck(qreal ratio) {
  constexpr int kSide = 48;
  // The pixmap is sized in device pixels while painting stays on the 48-unit logical grid: at
  // ratio 2 the pixmap is 96 by 96, and the tick points still refer to the 48 grid.
  QPixmap pixmap(QSize(kSide, kSide) * ratio);
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0x2e, 0x9e, 0x44));
  // Inset by 2 on each side so the antialiased edge of the disc is not clipped.
  painter.drawEllipse(QRectF(2, 2, kSide - 4, kSide - 4));
  QPainterPath tick;
  tick.moveTo(13, 25);
  tick.lineTo(21, 33);
  tick.lineTo(36, 16);
  painter.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(tick);
  return pixmap;
}

QString Utf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// "目录中第 2 行的 SHA1": which row of the list a digest is from.
QString CatalogueSha1(const verify::Expected& expected) {
  // Row 0 stands for no known row, which is what Judge's single-digest overload passes, so the
  // label carries no row number.
  if (expected.row == 0) return QString::fromUtf8("目录中的 SHA1");
  return QString::fromUtf8("目录中第 %1 行的 SHA1").arg(expected.row);
}

// The same, short enough that a digest stays on its line.
QString RowSha1(const verify::Expected& expected) {
  if (expected.row == 0) return QString::fromUtf8("目录中的 SHA1");
  return QString::fromUtf8("第 %1 行的 SHA1").arg(expected.row);
}

}  // namespace

QString VerdictText(const QString& fileName, const verify::Verdict& verdict) {
  switch (verdict.kind) {
    case verify::VerdictKind::Match:
      // Judge builds a Match with the matched entry as its only expected digest, so front() names
      // the row that matched.
      return QString::fromUtf8("%1\n与%2 一致。\n\nSHA1：%3")
          .arg(fileName, CatalogueSha1(verdict.expected.front()), Utf8(verdict.actual));
    case verify::VerdictKind::Mismatch: {
      // With one candidate the heading names its row; with several, one collective heading is used
      // and each row is listed below with its own digest.
      const QString compared = verdict.expected.size() == 1
                                   ? CatalogueSha1(verdict.expected.front())
                                   : QString::fromUtf8("目录中同名各行的 SHA1");
      QString text = QString::fromUtf8("%1\n与%2 不一致！\n\n").arg(fileName, compared);
      for (const verify::Expected& expected : verdict.expected) {
        text += QString::fromUtf8("%1：%2\n").arg(RowSha1(expected), Utf8(expected.sha1));
      }
      // The local file's digest comes last, after the catalogue rows, each of which already ends
      // in a newline.
      return text + QString::fromUtf8("本地文件的 SHA1：%1").arg(Utf8(verdict.actual));
    }
    case verify::VerdictKind::Unreadable:
      return QString::fromUtf8("无法校验 %1：\n%2").arg(fileName, Utf8(verdict.reason));
    case verify::VerdictKind::Cancelled:
      // Cancelled falls through to the empty string; ShowVerdict returns before asking for it.
      break;
  }
  return {};
}

void ShowVerdict(QWidget* parent, const QString& fileName, const verify::Verdict& verdict) {
  if (verdict.kind == verify::VerdictKind::Cancelled) return;
  QMessageBox box(parent);
  box.setObjectName(QStringLiteral("verdictMessage"));
  box.setWindowTitle(QString::fromUtf8("校验结果"));
  // Plain text, so a file name or reason containing markup characters is shown exactly as it is.
  box.setTextFormat(Qt::PlainText);
  box.setText(VerdictText(fileName, verdict));
  // The digests are there to be copied.
  box.setTextInteractionFlags(Qt::TextSelectableByMouse);
  box.setStandardButtons(QMessageBox::Ok);
  switch (verdict.kind) {
    case verify::VerdictKind::Match:
      // Drawn at the box's own device pixel ratio, so the check stays sharp on high-density
      // screens.
      box.setIconPixmap(GreenCheck(box.devicePixelRatio()));
      break;
    case verify::VerdictKind::Mismatch:
      box.setIcon(QMessageBox::Warning);
      break;
    // Unreadable and any other kind get the error icon.
    default:
      box.setIcon(QMessageBox::Critical);
      break;
  }
  RunMessageBox(box);
}

}  // namespace zendra
