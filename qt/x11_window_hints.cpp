/*
 * Writes the X11 window's _MOTIF_WM_HINTS property through Qt's xcb connection, offering the
 * window manager only moving, minimising and closing. It does nothing on other platforms, without
 * a connection, or when the atom cannot be had.
 */
#include "qt/x11_window_hints.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <cstdlib>

namespace uescape {
namespace {

// The _MOTIF_WM_HINTS property: flags, functions, decorations, input
// mode, status.
constexpr std::uint32_t kFunctionsGiven = 1u << 0;
constexpr std::uint32_t kDecorationsGiven = 1u << 1;
constexpr std::uint32_t kMove = 1u << 2;
constexpr std::uint32_t kMinimise = 1u << 3;
constexpr std::uint32_t kClose = 1u << 5;
// The decorations word's bits. These are read apart from the flags and functions above, whose bit
// values they share.
constexpr std::uint32_t kBorder = 1u << 1;
constexpr std::uint32_t kTitle = 1u << 3;
constexpr std::uint32_t kMenu = 1u << 4;
constexpr std::uint32_t kMinimiseButton = 1u << 5;

// Interns `name`, creating the atom if it is not yet known, since only_if_exists is 0; `length`
// counts the name's bytes with no terminator. A failed reply gives XCB_ATOM_NONE, and the malloc'd
// reply is freed.
xcb_atom_t Atom(xcb_connection_t* connection, const char* name, std::uint16_t length) {
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, length, name), nullptr);
  if (reply == nullptr) return XCB_ATOM_NONE;
  const xcb_atom_t atom = reply->atom;
  std::free(reply);
  return atom;
}

}  // namespace

void OfferOnlyMoveMinimiseAndClose(QWidget& window) {
  // Only on X11 itself: other platforms (offscreen among them) may offer
  // the same interface without a connection behind it.
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
  if (connection == nullptr) return;
  const xcb_atom_t motif = Atom(connection, "_MOTIF_WM_HINTS", 15);
  if (motif == XCB_ATOM_NONE) return;
  const std::array<std::uint32_t, 5> hints = {kFunctionsGiven | kDecorationsGiven, kMove | kMinimise | kClose,
                                              kBorder | kTitle | kMenu | kMinimiseButton, 0, 0};
  // The property's type is the same atom, with format 32 and five words. Replace mode drops
  // whatever hints Qt had written before.
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window.winId()), motif,
                      motif, 32, static_cast<std::uint32_t>(hints.size()), hints.data());
  // Sends the request at once rather than leaving it in the connection's buffer.
  xcb_flush(connection);
}

}  // namespace uescape
