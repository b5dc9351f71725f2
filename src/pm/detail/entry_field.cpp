// The entry field: a QLineEdit that tells its owner when it gets or loses
// the input focus and when its text changes.

#include <utility>

#include <QFocusEvent>
#include <QLineEdit>

#include "pm/detail/controls.hpp"
#include "pm/detail/pm_widget.hpp"
#include "pm/detail/text_codec.hpp"
#include "pm/messages.hpp"
#include "pm/mparam.hpp"
#include "pm/queue.hpp"
#include "pm/styles.hpp"
#include "pm/windows.hpp"

namespace pm::detail {
namespace {

// A new entry field takes this many characters until EM_SETTEXTLIMIT says
// otherwise, as on the original platform.
constexpr int default_text_limit = 32;

class EntryField final : public PmWidget<QLineEdit> {
 public:
  EntryField(QWidget* parent, ULONG style) : PmWidget<QLineEdit>(parent) {
    setFrame((style & ES_MARGIN) != 0);
    setReadOnly((style & ES_READONLY) != 0);
    setMaxLength(default_text_limit);
    connect(this, &QLineEdit::textChanged, this, [this] {
      changed_ = true;
      notify(EN_CHANGE);
    });
  }

  bool take_changed() { return std::exchange(changed_, false); }

 protected:
  void focusInEvent(QFocusEvent* event) override {
    QLineEdit::focusInEvent(event);
    notify(EN_SETFOCUS);
  }
  void focusOutEvent(QFocusEvent* event) override {
    QLineEdit::focusOutEvent(event);
    notify(EN_KILLFOCUS);
  }

 private:
  // Notifications go to the owner as WM_CONTROL, as long as this field is
  // still a live window.
  void notify(USHORT code) {
    Window* self = find_window(hwnd());
    if (!self || !self->owner) return;
    WinSendMsg(self->owner, WM_CONTROL, MPFROM2SHORT(self->id, code), MPFROMHWND(hwnd()));
  }

  bool changed_ = false;
};

EntryField* entry_field(HWND hwnd) {
  Window* window = find_window(hwnd);
  return window && window->kind == Kind::EntryField ? static_cast<EntryField*>(window->widget) : nullptr;
}

MRESULT entry_field_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  EntryField* field = entry_field(hwnd);
  if (!field) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case EM_SETTEXTLIMIT:
      field->setMaxLength(SHORT1FROMMP(mp1));
      return TRUE;
    case EM_QUERYCHANGED:
      return field->take_changed() ? TRUE : FALSE;
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace

HWND create_entry_field(const ChildParams& params, QWidget* parent) {
  auto* field = new EntryField(parent, params.style);
  HWND hwnd = enroll(field, Kind::EntryField, entry_field_proc, WC_ENTRYFIELD, params);
  if (params.text && *params.text) {
    const QSignalBlocker quiet(field);  // the initial text is no change
    field->setText(decode_bytes(params.text));
  }
  return hwnd;
}

}  // namespace pm::detail
