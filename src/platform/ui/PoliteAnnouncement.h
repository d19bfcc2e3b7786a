#pragma once

class QString;
class QWidget;

namespace ui {

// Has a screen reader say `text` when it next has the chance, without interrupting what it
// says and without moving the focus: what a live region of politeness "polite" asks for. The
// announcement comes from `source`, so the reader can tell where it belongs. Does nothing
// while Qt's accessibility is off (no screen reader has asked for it), or for an empty text.
//
// Qt before 6.8 has no announcement of its own and exposes no live-region attributes, so the
// announcement is sent there on the accessibility bus connection of Qt's own bridge, from
// the path the bridge gives `source`, in the form Qt 6.8 and later send it.
void announcePolitely(QWidget* source, const QString& text);

}  // namespace ui
