// What the page's script provides to the program: the controls, the focus,
// the boxes' text, closing the window and the fatal error box. Each is a
// function of the script's import object, under "uescape".
#pragma once

#include <cstddef>
#include <cstdint>

#define UESCAPE_PAGE_IMPORT(name) __attribute__((import_module("uescape"), import_name(#name)))

namespace uescape::page {

extern "C" {

// The main window's client area, hidden: its outer size, which the page,
// having no frame of its own, gives the panel.
UESCAPE_PAGE_IMPORT(make_window) void MakeWindow(int width, int height);
// A control of `kind` (0: edit box, 1: button), hidden, at its place
// relative to the panel and with its outer size, and what a screen reader
// calls it. Texts are UTF-8.
UESCAPE_PAGE_IMPORT(make_control)
void MakeControl(int kind, std::int32_t unitId, int left, int top, int width, int height,
                 const char* name, std::size_t nameLength, const char* caption,
                 std::size_t captionLength, const char* accessibleName, std::size_t accessibleNameLength,
                 int disabled);
UESCAPE_PAGE_IMPORT(show_control) void ShowControl(std::int32_t unitId);
// Shows the panel, centred in the viewport.
UESCAPE_PAGE_IMPORT(show_window) void ShowWindow();
UESCAPE_PAGE_IMPORT(close_window) void CloseWindow();

UESCAPE_PAGE_IMPORT(control_shown_and_enabled) int ControlShownAndEnabled(std::int32_t unitId);
// The control that has the focus, or 0.
UESCAPE_PAGE_IMPORT(focused_control) std::int32_t FocusedControl();
UESCAPE_PAGE_IMPORT(focus_control) void FocusControl(std::int32_t unitId);

// A box's whole text as UTF-8: its length first, then the bytes copied to
// `to`, which has room for them.
UESCAPE_PAGE_IMPORT(box_text_length) std::size_t BoxTextLength(std::int32_t unitId);
UESCAPE_PAGE_IMPORT(box_text_copy) void BoxTextCopy(std::int32_t unitId, char* to);
UESCAPE_PAGE_IMPORT(box_set_text) void BoxSetText(std::int32_t unitId, const char* utf8, std::size_t length);
// At the very end, wherever the caret or a selection is; the caret ends
// after the new text, which is scrolled into view and cannot be undone.
UESCAPE_PAGE_IMPORT(box_append_text)
void BoxAppendText(std::int32_t unitId, const char* utf8, std::size_t length);

// Shows the fatal error box with `text` (UTF-8, CR LF line breaks). It
// returns at once; the box stays until the user closes it.
UESCAPE_PAGE_IMPORT(show_fatal_error_box) void ShowFatalErrorBox(const char* utf8, std::size_t length);

}  // extern "C"

}  // namespace uescape::page
