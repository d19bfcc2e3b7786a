#pragma once

#include <QList>
#include <QString>
#include <functional>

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
// recorded. Outside scripted mode nothing is recorded.
//
// Titles: a box is titled after its kind, "Information", "Warning", "Error" and "Confirm"
// (also for the OK/Cancel question), as the program's boxes always were; only the
// application's display of an uncaught error carries the application title (showTitled).
//
// Texts break lines with a bare carriage return; the box shows each one as a line break,
// and the record keeps the text exactly as given.
//
// Scripted answers: a box with only an OK button takes the next queued answer only when
// that answer is Ok, so that a test need queue nothing for plain notices and a queued Yes
// waits for the question it is meant for. A question takes the next queued answer, whatever
// it is. With nothing queued, a one-button box answers OK; a question with nothing queued
// goes to the unanswered-question handler when one is set (widget tests set one that fails
// the test: a question the test did not expect is a fault of the test or of the program),
// and otherwise answers with its default button: OK for OK/Cancel, Yes for Yes/No/Cancel.
class MessageBoxes {
public:
    // Shows a box of the given kind and returns the button pressed. Information, Warning and
    // Error have an OK button; Confirmation has Yes, No and Cancel; OkCancel has OK and Cancel.
    static Answer show(BoxKind kind, const QString& text, QWidget* parent = nullptr);
    // The same with a title of the caller's choosing.
    static Answer showTitled(BoxKind kind, const QString& title, const QString& text,
                             QWidget* parent = nullptr);

    // The title a box of `kind` carries when shown through show().
    static QString titleFor(BoxKind kind);

    // Test hooks.
    static void setScripted(bool scripted);
    static bool scripted();
    static void queueAnswer(Answer answer);
    // The answer for the very next question, ahead of those queued before.
    static void queueAnswerFirst(Answer answer);
    // Called for a question that finds no queued answer, after it is recorded; its result
    // is the question's answer. An empty handler restores the default buttons.
    static void setUnansweredHandler(std::function<Answer(const ShownBox&)> handler);
    static int queuedAnswers();
    static QList<ShownBox> shown();
    static void clearShown();  // also drops any queued answers
};

void showInformation(const QString& text);
void showWarning(const QString& text);
void showError(const QString& text);
// Yes, No, Cancel: only Yes goes ahead.
bool confirm(const QString& text);

}  // namespace ui
