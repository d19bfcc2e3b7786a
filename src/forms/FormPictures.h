#pragma once

#include <QIcon>

// Makes the pictures compiled into the forms library (":/icons/...") available. The forms
// are a static library, whose resources are kept only when code that runs asks for them;
// every window that shows them calls this first. Cheap to call again.
void EnsureFormPictures();

// The program's own icon, the one its desktop entry shows, in every size it is drawn in.
QIcon ApplicationIcon();
