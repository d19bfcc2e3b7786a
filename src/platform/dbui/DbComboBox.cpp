#include "platform/dbui/DbComboBox.h"

#include "platform/dbui/FieldLink.h"

#include <QLineEdit>

DbComboBox::DbComboBox(QWidget* parent)
    : QComboBox(parent), link_(new FieldLink(this, [this] { showFieldValue(); })) {
    setEditable(true);
    // Typed text is a value of the record, never a new item of the list.
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    connect(lineEdit(), &QLineEdit::textEdited, this, &DbComboBox::writeText);
    connect(this, &QComboBox::activated, this, [this](int index) { writeText(itemText(index)); });
    showFieldValue();
}

void DbComboBox::bind(db::Query* query, const QString& field) { link_->bind(query, field); }

void DbComboBox::writeText(const QString& text) {
    if (text == link_->value().toString()) return;
    link_->write(text.isEmpty() ? QVariant() : QVariant(text));
}

void DbComboBox::showFieldValue() {
    lineEdit()->setMaxLength(link_->maxLength());
    lineEdit()->setReadOnly(!link_->canWrite());
    const QString text = link_->value().toString();
    if (text == currentText()) return;
    // Stand on the matching item, if any, so that the arrow keys go on from there.
    setCurrentIndex(findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive));
    setEditText(text);
}
