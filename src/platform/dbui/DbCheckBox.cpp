/*
 * Moves a value between a check box and a bound field: a click writes 1 or 0 through the link, and
 * the link's callback redraws the box from the field.
 */
#include "platform/dbui/DbCheckBox.h"

#include "platform/dbui/FieldLink.h"

DbCheckBox::DbCheckBox(QWidget* parent)
    : QCheckBox(parent), link_(new FieldLink(this, [this] { showFieldValue(); })) {
    setTristate(true);
    showFieldValue();
}

void DbCheckBox::bind(db::Query* query, const QString& field) { link_->bind(query, field); }

void DbCheckBox::nextCheckState() {
    if (!link_->canWrite()) return;
    const bool tick = checkState() != Qt::Checked;
    setCheckState(tick ? Qt::Checked : Qt::Unchecked);
    link_->write(tick ? 1 : 0);
}

void DbCheckBox::showFieldValue() {
    const QVariant value = link_->value();
    bool isNumber = false;
    const qint64 number = value.toLongLong(&isNumber);
    // Stays in place for a missing or non-numeric value and for numbers such as 2.
    Qt::CheckState shown = Qt::PartiallyChecked;
    if (value.isValid() && isNumber && number == 1)
        shown = Qt::Checked;
    else if (value.isValid() && isNumber && number == 0)
        shown = Qt::Unchecked;
    setCheckState(shown);
}
