// WinMessageBox on QMessageBox, and its test script.

#include <chrono>
#include <deque>
#include <map>

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "pm/detail/anchor.hpp"
#include "pm/detail/registry.hpp"
#include "pm/detail/text_codec.hpp"
#include "pm/msgbox.hpp"
#include "pm/testing.hpp"

namespace pm::detail {
namespace {

// A test queues one of these per expected box. With `close_when` empty, `mbid` is returned at once
// and no widget is built.
struct ScriptedAnswer {
  ULONG mbid;
  std::function<bool()> close_when;  // set: run the real box until it holds
};

// `active` alone decides whether WinMessageBox consults the script. `answers` is consumed from the
// front, while `shown` keeps growing until the script is replaced.
struct Script {
  bool active = false;
  std::deque<ScriptedAnswer> answers;
  std::vector<pm::testing::ShownMessageBox> shown;
};

Script& script() {
  static Script s;
  return s;
}

// `standard` is NoButton where Qt has no standard button for the id (MBID_ENTER); run_box then
// adds a button by text instead.
struct ButtonKind {
  QMessageBox::StandardButton standard;
  ULONG mbid;
};

// The low four bits hold one number, not separate flags, so they are masked and compared as a
// whole. The order of the list matters: default_button_index counts along it. The default case
// keeps the list from ever being empty, which the callers rely on when they index it.
std::vector<ButtonKind> buttons_for(ULONG style) {
  switch (style & 0x000F) {
    case MB_OKCANCEL: return {{QMessageBox::Ok, MBID_OK}, {QMessageBox::Cancel, MBID_CANCEL}};
    case MB_RETRYCANCEL: return {{QMessageBox::Retry, MBID_RETRY}, {QMessageBox::Cancel, MBID_CANCEL}};
    case MB_ABORTRETRYIGNORE:
      return {{QMessageBox::Abort, MBID_ABORT}, {QMessageBox::Retry, MBID_RETRY}, {QMessageBox::Ignore, MBID_IGNORE}};
    case MB_YESNO: return {{QMessageBox::Yes, MBID_YES}, {QMessageBox::No, MBID_NO}};
    case MB_YESNOCANCEL:
      return {{QMessageBox::Yes, MBID_YES}, {QMessageBox::No, MBID_NO}, {QMessageBox::Cancel, MBID_CANCEL}};
    case MB_CANCEL: return {{QMessageBox::Cancel, MBID_CANCEL}};
    case MB_ENTER: return {{QMessageBox::NoButton, MBID_ENTER}};
    case MB_ENTERCANCEL: return {{QMessageBox::NoButton, MBID_ENTER}, {QMessageBox::Cancel, MBID_CANCEL}};
    default: return {{QMessageBox::Ok, MBID_OK}};
  }
}

// A default beyond the last button falls back to the first: MB_OKCANCEL with MB_DEFBUTTON3 wants
// index 2, but the count is 2, so the result is 0.
std::size_t default_button_index(ULONG style, std::size_t count) {
  const std::size_t wanted = (style & MB_DEFBUTTON3) ? 2 : (style & MB_DEFBUTTON2) ? 1 : 0;
  return wanted < count ? wanted : 0;
}

QMessageBox::Icon icon_for(ULONG style) {
  switch (style & 0x00F0) {
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONASTERISK: return QMessageBox::Information;
    case MB_ICONHAND: return QMessageBox::Critical;
    default: return QMessageBox::NoIcon;
  }
}

// The owner is preferred to the parent. A child window yields its top-level widget; null leaves
// the box without a Qt parent.
QWidget* owner_widget(HWND parent, HWND owner) {
  for (HWND h : {owner, parent})
    if (Window* w = find_window(h); w && w->widget) return w->widget->window();
  return nullptr;
}

// Builds the box, runs it in a nested event loop and returns the MBID of the pressed button.
// `scripted` matters only when `close_when` is set.
ULONG run_box(HWND parent, HWND owner, PCSZ text, PCSZ caption, ULONG style,
              const std::function<bool()>* close_when, ULONG scripted) {
  QMessageBox box(owner_widget(parent, owner));
  box.setWindowTitle(decode_bytes(caption ? caption : ""));
  box.setText(decode_bytes(text ? text : ""));
  box.setIcon(icon_for(style));
  // Window modality blocks only the parent's windows, so a box without a parent has to be
  // application modal, as does a system modal one.
  box.setWindowModality(box.parentWidget() && !(style & MB_SYSTEMMODAL) ? Qt::WindowModal
                                                                       : Qt::ApplicationModal);
  const std::vector<ButtonKind> kinds = buttons_for(style);
  // `ids` turns the clicked button back into its MBID. `order` is kept beside it because the map
  // sorts by pointer, which says nothing about first, second or third button.
  std::map<QAbstractButton*, ULONG> ids;
  std::vector<QAbstractButton*> order;
  for (const ButtonKind& kind : kinds) {
    QAbstractButton* b = kind.standard == QMessageBox::NoButton
                             ? box.addButton(QObject::tr("Enter"), QMessageBox::AcceptRole)
                             : box.addButton(kind.standard);
    ids[b] = kind.mbid;
    order.push_back(b);
  }
  box.setDefaultButton(static_cast<QPushButton*>(order[default_button_index(style, order.size())]));
  for (QAbstractButton* b : order)
    if (ids[b] == MBID_CANCEL) box.setEscapeButton(b);

  QTimer closer;
  if (close_when) {
    // Pressing the scripted button from inside the box's own loop, once the
    // test's condition holds.
    // A condition that never comes true must not hang the test run: after a
    // minute the button is pressed anyway, and the test's own checks fail.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    closer.setInterval(1);
    // The captures by reference hold because the timer fires inside box.exec(), while all these
    // locals are alive.
    QObject::connect(&closer, &QTimer::timeout, &box, [&] {
      if (!(*close_when)() && std::chrono::steady_clock::now() < give_up) return;
      closer.stop();
      for (QAbstractButton* b : order)
        if (ids[b] == scripted) {
          b->click();
          return;
        }
      // Reached when the box has no button with the scripted id; it must still close, or exec()
      // would not return.
      box.reject();
    });
    closer.start();
  }
  box.exec();
  auto it = ids.find(box.clickedButton());
  return it == ids.end() ? MBID_ERROR : it->second;
}

}  // namespace
}  // namespace pm::detail

using namespace pm::detail;

// Unscripted calls show the real box. Scripted calls take the next queued answer and open a box
// only when that answer carries a condition.
ULONG WinMessageBox(HWND hwndParent, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG idWindow,
                    ULONG flStyle) {
  if (!on_window_thread()) return MBID_ERROR;
  Script& s = script();
  if (!s.active) return run_box(hwndParent, hwndOwner, pszText, pszCaption, flStyle, nullptr, 0);
  pm::testing::ShownMessageBox record{pszText ? pszText : "", pszCaption ? pszCaption : "", flStyle,
                                      idWindow, hwndParent, hwndOwner, 0};
  const std::vector<ButtonKind> kinds = buttons_for(flStyle);
  // With no answer queued, the box is answered by its default button: MB_YESNO with MB_DEFBUTTON2
  // gives MBID_NO.
  ScriptedAnswer answer{kinds[default_button_index(flStyle, kinds.size())].mbid, {}};
  if (!s.answers.empty()) {
    answer = std::move(s.answers.front());
    s.answers.pop_front();
  }
  // Recorded first, so that a box opened from inside this one comes after.
  const std::size_t slot = s.shown.size();
  s.shown.push_back(record);
  ULONG result = answer.mbid;
  if (answer.close_when)
    result = run_box(hwndParent, hwndOwner, pszText, pszCaption, flStyle, &answer.close_when, answer.mbid);
  // Looked up by index again, since a nested box may have grown the vector and moved its elements.
  s.shown[slot].answer = result;
  return result;
}

void pm::testing::script_message_boxes() { script().active = true; }

// Drops unused answers and the recorded boxes as well, so a test reads shown_message_boxes()
// before this.
void pm::testing::stop_scripting_message_boxes() { script() = Script{}; }

void pm::testing::answer_next_message_box(ULONG mbid) { script().answers.push_back({mbid, {}}); }

void pm::testing::answer_next_message_box_modal(ULONG mbid, std::function<bool()> close_when) {
  script().answers.push_back({mbid, std::move(close_when)});
}

// A copy; the entry of a box that is still open has answer 0.
std::vector<pm::testing::ShownMessageBox> pm::testing::shown_message_boxes() { return script().shown; }
