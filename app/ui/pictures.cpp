/*
 * Serves the three embedded PNG files as byte copies, each built once on first use, and fills the
 * window's three picture boxes. PreparePictures may fit all three pictures to kPictureBoxSize on a
 * worker started through std::async, kept in a function-static future. ShowPictures takes that
 * result once. It uses a fitted picture only for a box whose content area is exactly that size,
 * and otherwise hands the raw bytes to SetPicture.
 */
#include "app/ui/pictures.h"

#include <QImage>
#include <QLabel>
#include <array>
#include <cstddef>
#include <future>
#include <optional>
#include <utility>

#include "app/ui/main_window.h"
#include "platform/window/controls.h"

// The PNG files under app/ui/pictures/, embedded by the build.
extern const unsigned char zendra_embedded_picture1[];
extern const std::size_t zendra_embedded_picture1_size;
extern const unsigned char zendra_embedded_picture2[];
extern const std::size_t zendra_embedded_picture2_size;
extern const unsigned char zendra_embedded_picture3[];
extern const std::size_t zendra_embedded_picture3_size;

namespace zendra {
namespace {

// Copies the embedded bytes into a new Bytes value.
Bytes Embedded(const unsigned char* data, std::size_t size) { return Bytes(data, data + size); }

using Fitted = std::array<QImage, 3>;

// The worker's pictures, until ShowPictures takes them.
std::future<Fitted>& Prepared() {
  // Holds at most one pending result; it stays empty until PreparePictures starts a worker.
  static std::future<Fitted> prepared;
  return prepared;
}

std::optional<Fitted> TakePrepared() {
  // get() may be called only once and leaves the future invalid. A later call therefore returns
  // nullopt, as does a worker that threw, and both fall back to the raw bytes.
  if (!Prepared().valid()) return std::nullopt;
  try {
    return Prepared().get();
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace

const Bytes& Picture1() {
  static const Bytes bytes = Embedded(zendra_embedded_picture1, zendra_embedded_picture1_size);
  return bytes;
}

const Bytes& Picture2() {
  static const Bytes bytes = Embedded(zendra_embedded_picture2, zendra_embedded_picture2_size);
  return bytes;
}

const Bytes& Picture3() {
  static const Bytes bytes = Embedded(zendra_embedded_picture3, zendra_embedded_picture3_size);
  return bytes;
}

void ShowPictures(MainWindow& window) {
  const std::optional<Fitted> prepared = TakePrepared();
  const std::array<std::pair<QLabel*, const Bytes*>, 3> boxes{{
      {&window.pictureBox1(), &Picture1()},
      {&window.pictureBox2(), &Picture2()},
      {&window.pictureBox3(), &Picture3()},
  }};
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    QLabel& box = *boxes[i].first;
    // For example, a box laid out 228 pixels wide does not use the prepared image.
    if (prepared && box.contentsRect().size() == MainWindow::kPictureBoxSize) {
      ShowFittedPicture(box, (*prepared)[i]);
    } else {
      SetPicture(box, *boxes[i].second);
    }
  }
}

void PreparePictures() {
  // While a future is held, a second call does nothing.
  if (Prepared().valid()) return;
  try {
    // std::async can throw when no thread can be started; the catch then leaves the future
    // invalid.
    Prepared() = std::async(std::launch::async, [] {
      const QSize box = MainWindow::kPictureBoxSize;
      return Fitted{FittedPicture(Picture1(), box), FittedPicture(Picture2(), box),
                    FittedPicture(Picture3(), box)};
    });
  } catch (...) {
    // No worker: ShowPictures does the work when it comes to it.
  }
}

}  // namespace zendra
