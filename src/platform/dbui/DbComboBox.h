#pragma once

#include <QComboBox>

class FieldLink;
namespace db {
class Query;
}

// A drop-down bound to a text field of a query that also accepts typed text: the field
// holds the text exactly as typed or picked, whether or not it is one of the items.
class DbComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit DbComboBox(QWidget* parent = nullptr);

    void bind(db::Query* query, const QString& field);

private:
    void showFieldValue();
    void writeText(const QString& text);

    FieldLink* link_;
};
