// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a screen reader finds in the hex table: a table of rows and five columns whose
// cells read as the model's accessible texts (Qt::AccessibleTextRole), are chosen with
// their rows and lie where the table draws them. Qt gives its own table views such an
// interface; the hex table, a view of its own, gets this one.

namespace verodyne::app {

// Makes the hex tables known to Qt's accessibility from now on (once is enough).
void install_hex_table_accessibility();

} // namespace verodyne::app
