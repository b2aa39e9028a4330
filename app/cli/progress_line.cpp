#include "app/cli/progress_line.h"

#include "app/cli/terminal_text.h"

namespace zendra::cli {

void ProgressLine::Show(std::size_t done, std::size_t total) {
  if (!enabled_) return;
  ShowText("文件详情 " + std::to_string(done) + '/' + std::to_string(total));
}

void ProgressLine::ShowText(const std::string& text) {
  if (!enabled_) return;
  // Carriage return, then erase to the end of the line: a shorter text leaves no tail.
  out_ << "\r\x1b[K" << WithoutControls(text) << std::flush;
  shown_ = true;
}

void ProgressLine::Clear() {
  if (!shown_) return;
  out_ << "\r\x1b[K" << std::flush;
  shown_ = false;
}

}  // namespace zendra::cli
