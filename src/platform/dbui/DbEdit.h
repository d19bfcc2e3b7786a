#pragma once

#include <QLineEdit>

class FieldLink;
namespace db {
class Query;
}

// A one-line edit bound to a text field of a query: it shows the current record's value,
// and typing puts the query into editing with the typed text as the field's pending value.
// It takes no more characters than the field holds. Read-only while there is no record.
class DbEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DbEdit(QWidget* parent = nullptr);

    void bind(db::Query* query, const QString& field);

private:
    void showFieldValue();

    FieldLink* link_;
};
