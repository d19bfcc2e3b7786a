#include "forms/FormPictures.h"

#include <QtGlobal>

// Q_INIT_RESOURCE names a function in the global namespace.
void EnsureFormPictures() { Q_INIT_RESOURCE(icons); }

QIcon ApplicationIcon() {
    EnsureFormPictures();
    QIcon icon;
    for (const char* size : {"48", "64", "128", "256"}) {
        icon.addFile(QStringLiteral(":/appicon/%1.png").arg(QLatin1String(size)));
    }
    return icon;
}
