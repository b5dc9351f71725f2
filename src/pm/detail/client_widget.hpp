#pragma once
// A window of a class that the program registered: its resizes, paints and
// the like become messages to the class's window procedure.

#include <QWidget>

#include "pm/detail/pm_widget.hpp"

namespace pm::detail {

class ClientWidget final : public PmWidget<QWidget> {
 public:
  ClientWidget(QWidget* parent, ULONG class_style);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace pm::detail
