// The static control: a titled group box (SS_GROUPBOX) or a line of text.

#include <QGroupBox>
#include <QLabel>

#include "pm/detail/controls.hpp"
#include "pm/detail/pm_widget.hpp"
#include "pm/detail/text_codec.hpp"
#include "pm/styles.hpp"
#include "pm/windows.hpp"

namespace pm::detail {
namespace {

class GroupBox final : public PmWidget<QGroupBox> {
 public:
  using PmWidget<QGroupBox>::PmWidget;
};

class StaticText final : public PmWidget<QLabel> {
 public:
  using PmWidget<QLabel>::PmWidget;
};

// DT_RIGHT is tested last and so wins over DT_CENTER when both are set. Without either flag the
// text is at the left, and without DT_VCENTER at the top.
Qt::Alignment text_alignment(ULONG style) {
  Qt::Alignment a = Qt::AlignLeft;
  if (style & DT_CENTER) a = Qt::AlignHCenter;
  if (style & DT_RIGHT) a = Qt::AlignRight;
  return a | ((style & DT_VCENTER) ? Qt::AlignVCenter : Qt::AlignTop);
}

MRESULT static_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

HWND create_static(const ChildParams& params, QWidget* parent) {
  const QString text = decode_bytes(params.text ? params.text : "");
  // Only the low seven bits select the type; masking keeps higher style bits from spoiling the
  // comparison.
  if ((params.style & 0x7F) == SS_GROUPBOX) {
    auto* box = new GroupBox(text, parent);
    // Both forms are enrolled as Kind::Static, so code that needs to tell them apart has to look
    // at the widget's class.
    return enroll(box, Kind::Static, static_proc, WC_STATIC, params);
  }
  auto* label = new StaticText(text, parent);
  label->setAlignment(text_alignment(params.style));
  return enroll(label, Kind::Static, static_proc, WC_STATIC, params);
}

}  // namespace pm::detail
