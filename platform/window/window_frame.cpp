#include "platform/window/window_frame.h"

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>

namespace zendra {
namespace {

using Clock = std::chrono::steady_clock;

// A window manager answers a frame request or frames a new window within a few
// milliseconds; one that has not after this long is taken as absent, and the window keeps
// the geometry it has.
constexpr auto kWindowManagerBound = std::chrono::milliseconds(1500);
// Short: the answer usually comes within a millisecond, and the user waits for each poll.
constexpr auto kPollPause = std::chrono::microseconds(250);

// Title, system menu, minimise and close: no maximise button for a window of fixed size.
constexpr Qt::WindowFlags kFixedWindowFlags =
    Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
    Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;

struct FreeReply {
  void operator()(void* reply) const noexcept { std::free(reply); }
};
template <class Reply>
using ReplyPtr = std::unique_ptr<Reply, FreeReply>;

// The X11 connection the toolkit uses, with the ids needed here; empty off X11.
struct X11Window {
  xcb_connection_t* connection = nullptr;
  xcb_window_t window = XCB_NONE;
  xcb_window_t root = XCB_NONE;
  qreal scale = 1.0;  // native pixels per device-independent pixel

  explicit operator bool() const noexcept { return connection != nullptr && window != XCB_NONE; }
};

xcb_atom_t Atom(xcb_connection_t* connection, std::string_view name) {
  const ReplyPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
      connection,
      xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data()),
      nullptr));
  return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

ReplyPtr<xcb_get_property_reply_t> Property(xcb_connection_t* connection, xcb_window_t window,
                                            xcb_atom_t property, xcb_atom_t type,
                                            std::uint32_t longs) {
  return ReplyPtr<xcb_get_property_reply_t>(xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, window, property, type, 0, longs), nullptr));
}

std::optional<std::uint32_t> WindowProperty(xcb_connection_t* connection, xcb_window_t window,
                                            xcb_atom_t property) {
  const auto reply = Property(connection, window, property, XCB_ATOM_WINDOW, 1);
  if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 4) {
    return std::nullopt;
  }
  std::uint32_t value = 0;
  std::memcpy(&value, xcb_get_property_value(reply.get()), sizeof value);
  return value;
}

// Does a window manager that follows the extended hints run, and does it offer `feature`?
// A check window left behind by a manager that has gone no longer names itself.
bool WindowManagerSupports(const X11Window& x11, xcb_atom_t feature) {
  const xcb_atom_t check = Atom(x11.connection, "_NET_SUPPORTING_WM_CHECK");
  const auto child = WindowProperty(x11.connection, x11.root, check);
  if (!child || WindowProperty(x11.connection, *child, check) != child) return false;
  const auto supported = Property(x11.connection, x11.root, Atom(x11.connection, "_NET_SUPPORTED"),
                                  XCB_ATOM_ATOM, 4096);
  if (!supported || supported->format != 32) return false;
  const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(supported.get()));
  const int count = xcb_get_property_value_length(supported.get()) / 4;
  for (int i = 0; i < count; ++i) {
    if (atoms[i] == feature) return true;
  }
  return false;
}

// left, right, top, bottom in native pixels, as the window manager wrote them.
std::optional<std::array<std::uint32_t, 4>> NativeExtents(const X11Window& x11) {
  const auto reply = Property(x11.connection, x11.window,
                              Atom(x11.connection, "_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 4);
  if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16) {
    return std::nullopt;
  }
  std::array<std::uint32_t, 4> extents{};
  std::memcpy(extents.data(), xcb_get_property_value(reply.get()), sizeof extents);
  return extents;
}

QMargins ToMargins(const std::array<std::uint32_t, 4>& native) {
  return QMargins(static_cast<int>(native[0]), static_cast<int>(native[2]),
                  static_cast<int>(native[1]), static_cast<int>(native[3]));
}

X11Window NativeWindow(const QWidget& window) {
  X11Window x11;
  if (qGuiApp == nullptr) return x11;
  const auto* native = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (native == nullptr || native->connection() == nullptr) return x11;
  // Creates the native window, still unmapped, when it does not exist yet.
  x11.window = static_cast<xcb_window_t>(window.winId());
  x11.connection = native->connection();
  const ReplyPtr<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(
      x11.connection, xcb_get_geometry(x11.connection, x11.window), nullptr));
  if (!geometry) return X11Window();
  x11.root = geometry->root;
  if (const QWindow* handle = window.windowHandle()) x11.scale = handle->devicePixelRatio();
  return x11;
}

template <class Ready>
auto PollWindowManager(const Ready& ready) -> decltype(ready()) {
  const auto deadline = Clock::now() + kWindowManagerBound;
  for (;;) {
    if (auto answer = ready()) return answer;
    if (Clock::now() >= deadline) return decltype(ready())();
    std::this_thread::sleep_for(kPollPause);
  }
}

// Asks the window manager for the decorations it will draw around the window once it is
// mapped, and waits for the answer. Empty when no window manager answers.
std::optional<QMargins> AnnouncedExtents(const X11Window& x11) {
  const xcb_atom_t request = Atom(x11.connection, "_NET_REQUEST_FRAME_EXTENTS");
  if (request == XCB_ATOM_NONE || !WindowManagerSupports(x11, request)) return std::nullopt;
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = x11.window;
  message.type = request;
  xcb_send_event(x11.connection, 0, x11.root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(x11.connection);
  const auto extents = PollWindowManager([&x11] { return NativeExtents(x11); });
  if (!extents) return std::nullopt;
  return ToMargins(*extents);
}

// The client rectangle, in logical pixels, whose native image leaves `frame` (native) of
// `outer` (logical) as nearly as the scale allows.
QRect LogicalClient(const X11Window& x11, QRect outer, QMargins frame) {
  const qreal s = x11.scale;
  return QRect(NearestLogical(outer.x() * s + frame.left(), s),
               NearestLogical(outer.y() * s + frame.top(), s),
               NearestLogical(outer.width() * s - frame.left() - frame.right(), s),
               NearestLogical(outer.height() * s - frame.top() - frame.bottom(), s));
}

// Where the toolkit puts a window of logical geometry `logical`, in native pixels.
QRect NativeOf(QRect logical, qreal scale) {
  return QRect(qRound(logical.x() * scale), qRound(logical.y() * scale),
               qRound(logical.width() * scale), qRound(logical.height() * scale));
}

// Where the window manager has put the client, in native root coordinates, once it shows.
std::optional<QRect> MappedClient(const X11Window& x11) {
  const ReplyPtr<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
      x11.connection, xcb_get_window_attributes(x11.connection, x11.window), nullptr));
  if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) return std::nullopt;
  const ReplyPtr<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(
      x11.connection, xcb_get_geometry(x11.connection, x11.window), nullptr));
  const ReplyPtr<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
      x11.connection, xcb_translate_coordinates(x11.connection, x11.window, x11.root, 0, 0),
      nullptr));
  if (!geometry || !origin) return std::nullopt;
  return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
}

QMargins FrameMargins(const QWidget& window) {
  const QWindow* handle = window.windowHandle();
  return handle != nullptr ? handle->frameMargins() : QMargins();
}

// Minimum, maximum and base size alike. At a scale of 1.5 and more the toolkit asks X11
// window managers to size the window in steps of two native pixels (one logical pixel)
// from the base size; from a base of zero an odd fixed size was rounded down a pixel.
void FixSize(QWidget& window, QSize size) {
  window.setFixedSize(size);
  window.setBaseSize(size);
}

// Qt's Wayland decorations draw a maximise button whatever the window's flags say, and
// maximise the window when it is clicked: the fixed window answers by staying as it is.
constexpr char kMaximiseRefusal[] = "zendraMaximiseRefusal";

class MaximiseRefusal final : public QObject {
 public:
  explicit MaximiseRefusal(QObject* parent) : QObject(parent) { setObjectName(kMaximiseRefusal); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::WindowStateChange && watched->isWidgetType()) {
      auto* window = static_cast<QWidget*>(watched);
      if (window->isMaximized())
        window->setWindowState(window->windowState() & ~Qt::WindowMaximized);
    }
    return false;
  }
};

}  // namespace

int NearestLogical(double native, qreal scale) {
  const auto miss = [&](int logical) { return std::abs(qRound(logical * scale) - native); };
  const int guess = static_cast<int>(std::floor(native / scale));
  int best = guess;
  for (const int candidate : {guess - 1, guess + 1, guess + 2}) {
    if (miss(candidate) < miss(best)) best = candidate;
  }
  return best;
}

void PlaceFixedFrame(QWidget& window, QRect outer) {
  if (window.windowFlags() != kFixedWindowFlags) window.setWindowFlags(kFixedWindowFlags);
  if (window.findChild<QObject*>(kMaximiseRefusal, Qt::FindDirectChildrenOnly) == nullptr) {
    window.installEventFilter(new MaximiseRefusal(&window));
  }
  const X11Window x11 = NativeWindow(window);
  if (!x11) {
    // Other platforms know their frame once the window exists (none at all off screen), or
    // once it shows (Wayland, where SettleFixedFrame fits the client to it).
    window.winId();
    const QRect client = outer.marginsRemoved(FrameMargins(window));
    FixSize(window, client.size());
    window.setGeometry(client);
    return;
  }
  const std::optional<QMargins> frame = AnnouncedExtents(x11);
  if (!frame) {
    // Nobody frames the window, or nobody says how: the client takes the outer rectangle,
    // and a window manager that frames it after all is answered once it is shown.
    FixSize(window, outer.size());
    window.move(outer.topLeft());
    return;
  }
  const QRect client = LogicalClient(x11, outer, *frame);
  FixSize(window, client.size());
  // A client position: the window manager keeps the client there and frames it around.
  window.setGeometry(client);
}

void SettleFixedFrame(QWidget& window, QRect outer) {
  const X11Window x11 = NativeWindow(window);
  if (!x11) {
    // Qt's own Wayland decorations exist from the first show on, before the first frame is
    // drawn: the client gives up their room. Where the compositor places the window is
    // its own affair.
    const QSize client = outer.marginsRemoved(FrameMargins(window)).size();
    if (window.size() != client) FixSize(window, client);
    return;
  }
  if (!WindowManagerSupports(x11, Atom(x11.connection, "_NET_FRAME_EXTENTS"))) return;
  xcb_flush(x11.connection);
  struct Framed {
    QRect client;
    QMargins frame;
  };
  const auto framed = PollWindowManager([&x11]() -> std::optional<Framed> {
    const auto client = MappedClient(x11);
    const auto extents = client ? NativeExtents(x11) : std::nullopt;
    if (!extents) return std::nullopt;
    return Framed{*client, ToMargins(*extents)};
  });
  if (!framed) return;
  const QRect client = LogicalClient(x11, outer, framed->frame);
  const QRect wanted = NativeOf(client, x11.scale);
  if (framed->client == wanted) return;
  // The decorations came out other than announced, or the window manager placed the
  // window by its own rules: tell the toolkit the new size, and the server where.
  FixSize(window, client.size());
  const std::array<std::uint32_t, 4> values{
      static_cast<std::uint32_t>(wanted.x()), static_cast<std::uint32_t>(wanted.y()),
      static_cast<std::uint32_t>(wanted.width()), static_cast<std::uint32_t>(wanted.height())};
  xcb_configure_window(x11.connection, x11.window,
                       XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                           XCB_CONFIG_WINDOW_HEIGHT,
                       values.data());
  xcb_flush(x11.connection);
}

}  // namespace zendra
