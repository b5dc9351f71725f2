// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a screen reader finds in the hex table: a table of rows and five columns whose
// cells read as the model's accessible texts (Qt::AccessibleTextRole), are chosen with
// their rows and lie where the table draws them. Qt gives its own table views such an
// interface; the hex table, a view of its own, gets this one.

class QWidget;

namespace verodyne::app {

// Whether `widget` is out of sight: hidden, or in a results view kept a pixel small
// while another view has the results area.
[[nodiscard]] bool out_of_sight(const QWidget* widget);

// Makes the hex tables (and the frame around each) known to Qt's accessibility from now on (once is enough).
void install_hex_table_accessibility();

} // namespace verodyne::app
