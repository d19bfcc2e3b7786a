#include "forms/FormPictures.h"

#include <QtGlobal>

// Q_INIT_RESOURCE names a function in the global namespace.
void EnsureFormPictures() { Q_INIT_RESOURCE(icons); }
