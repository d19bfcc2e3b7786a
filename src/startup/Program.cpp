#include "startup/Program.h"

#include "forms/Main.h"
#include "platform/ui/Application.h"
#include "platform/ui/Translations.h"
#include "startup/CheckPrevious.h"
#include "startup/DisableGhosting.h"
#include "startup/uStartUp.h"

#include <QCoreApplication>
#include <memory>

void InstallProgramTranslations() {
    const QString installed =
        QCoreApplication::applicationDirPath() + QStringLiteral("/../share/tessaly/translations");
    ui::installTranslations(QStringLiteral("tessaly"),
                            {installed, QStringLiteral(TESSALY_BUILT_TRANSLATIONS)});
}

int RunProgram() {
    InstallProgramTranslations();
    DisableGhosting();
    if (CheckPreviousInstance(ApplicationWindowHandle(), 1)) {
        return 0;  // the earlier instance was asked to come forward; nothing is shown here
    }
    ui::Application::setTitle(QString::fromUtf8(ui::kApplicationTitle));
    auto mainWindow = std::make_unique<TfrmMain>();
    if (!RunStartUp()) {
        return 0;  // the start-up has shown its message; the main window is never shown
    }
    mainWindow->showMaximized();
    QApplication::exec();
    return 0;
}
