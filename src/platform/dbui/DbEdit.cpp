/*
 * Passes typed text to the bound field on each edit and shows the field's value when the link
 * calls back.
 */
#include "platform/dbui/DbEdit.h"

#include "platform/dbui/FieldLink.h"

DbEdit::DbEdit(QWidget* parent)
    : QLineEdit(parent), link_(new FieldLink(this, [this] { showFieldValue(); })) {
    // An empty edit stores null, which reads back as empty text.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        link_->write(text.isEmpty() ? QVariant() : QVariant(text));
    });
    showFieldValue();
}

void DbEdit::bind(db::Query* query, const QString& field) { link_->bind(query, field); }

void DbEdit::showFieldValue() {
    setMaxLength(link_->maxLength());
    setReadOnly(!link_->canWrite());
    const QString text = link_->value().toString();
    // Setting equal text would still move the text cursor to the end in the middle of typing.
    if (text != this->text()) setText(text);
}
