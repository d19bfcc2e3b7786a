#pragma once

#include <QList>
#include <QString>

class QWidget;

namespace ui {

// The four kinds of box the program shows, plus the OK/Cancel question of the client grid.
enum class BoxKind { Information, Warning, Error, Confirmation, OkCancel };

// The button that closed a box.
enum class Answer { Ok, Cancel, Yes, No };

// One box as it was shown, for tests to inspect.
struct ShownBox {
    BoxKind kind;
    QString title;
    QString text;
};

// The one place that shows message boxes. Every box of the program goes through here so
// that tests can answer them without a human: in scripted mode no box is drawn; each box
// takes the next queued answer (or its default button when the queue is empty) and is
// recorded.
class MessageBoxes {
public:
    // Shows a box of the given kind and returns the button pressed. Information, Warning and
    // Error have an OK button; Confirmation has Yes, No and Cancel; OkCancel has OK and Cancel.
    static Answer show(BoxKind kind, const QString& text, QWidget* parent = nullptr);

    // Test hooks.
    static void setScripted(bool scripted);
    static bool scripted();
    static void queueAnswer(Answer answer);
    static QList<ShownBox> shown();
    static void clearShown();  // also drops any queued answers
};

void showInformation(const QString& text);
void showWarning(const QString& text);
void showError(const QString& text);
// Yes, No, Cancel: only Yes goes ahead.
bool confirm(const QString& text);

}  // namespace ui
