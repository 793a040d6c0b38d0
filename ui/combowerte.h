#pragma once

#include <QVariant>

class QComboBox;

namespace ui {

// The index of the first entry of a pick list whose stored value (its user data) equals the
// value, as QComboBox::findData gives it (-1: none). The positions are taken once per filling of
// the list and kept until its entries change: findData asks the model for every entry's data,
// and a card page shows a dozen lists afresh for every student.
int findeWert(QComboBox *combo, const QVariant &value);

} // namespace ui
