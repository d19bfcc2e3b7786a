#pragma once

#include <QCheckBox>

class FieldLink;
namespace db {
class Query;
}

// A check box bound to an integer field: ticked stores 1, unticked stores 0. The value 1
// shows ticked and 0 unticked; any other value, null included (a new record), shows the
// third, indeterminate state, which counts as not ticked. A click on an indeterminate box
// ticks it; the operator never makes it indeterminate.
class DbCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit DbCheckBox(QWidget* parent = nullptr);

    void bind(db::Query* query, const QString& field);

protected:
    void nextCheckState() override;

private:
    void showFieldValue();

    FieldLink* link_;
};
