#include "app/Application.h"
#include "app/DatabaseLocation.h"
#include "app/DeskLocale.h"
#include "app/MainWindow.h"
#include "app/MissingRegister.h"
#include "app/PrivateFiles.h"
#include "app/ProgramFolder.h"
#include "app/Splash.h"
#include "app/StartOptions.h"
#include "core/Exception.h"
#include "core/SafeFile.h"
#include "data/Database.h"
#include "data/DesktopInteraction.h"
#ifdef KORVEL_WITH_CAMERA
#include "photos/camera/QtCameraSource.h"
#endif
#include "data/Interaction.h"
#include "register/SampleRegister.h"
#include "settings/Settings.h"

#include <QFileInfo>

#include <cstdio>
#include <cstring>

using namespace Qt::StringLiterals;
using namespace korvel;

namespace {

// Orders in the sample register of --demo: a few years of a busy workshop.
constexpr int DemoOrders = 1200;

// The commands that end without a window: --help and --create-database.
int runConsoleCommand(int argc, char** argv)
{
    QCoreApplication core(argc, argv); // no display needed for these
    const StartOptions options = StartOptions::parse(core.arguments());
    if (!options.error.isEmpty()) {
        std::fprintf(stderr, "%s\n%s", qPrintable(options.error), qPrintable(StartOptions::usage()));
        return 2;
    }
    if (options.help) {
        std::fputs(StartOptions::usage().toLocal8Bit().constData(), stdout);
        return 0;
    }
    try {
        QString made;
        if (!options.createDatabase.isEmpty()) {
            made = DatabaseLocation::createFile(options.createDatabase);
        } else {
            const ProgramFolder folder =
                ProgramFolder::resolve(options.home, QCoreApplication::applicationDirPath());
            // It names the server and may hold its password: its owner's alone from now on.
            if (QFileInfo(folder.settingsPath()).isFile())
                safefile::restrictToOwner(folder.settingsPath());
            made = DatabaseLocation::createConfigured(Settings(folder.settingsPath()),
                                                      folder.defaultDatabasePath());
        }
        std::printf("%s\n", made.toLocal8Bit().constData());
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", e.message().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}

// The register a first start needs: the delivered empty database, unless the settings
// name a database of their own. A missing register is dealt with before anything is written.
void prepareFolder(const ProgramFolder& folder, bool demo)
{
    const Settings settings(folder.settingsPath());
    if (Application* app = Application::instance())
        PrivateFiles::restrict(folder, settings, app->errorLog());
    const bool seedDatabase =
        !DatabaseLocation::usesServer(settings) && MissingRegister::atStart(settings, folder);
    QStringList notices;
    const bool created = folder.seed(seedDatabase, &notices);
    if (!notices.isEmpty())
        ShowInfo(notices.join(u"\n\n"_s), u"Внимание"_s, false);
    if (demo && created) {
        auto db = Database::openSqlite(folder.defaultDatabasePath());
        SampleRegister::fill(*db, DemoOrders);
    }
    // A demo is for looking through its years of orders: it opens on every month and year,
    // unless its own settings were told otherwise.
    Settings demoSettings(folder.settingsPath());
    const auto filter = keys::AutoFilterApply;
    if (demo &&
        demoSettings.readString(QString::fromUtf16(filter.section), QString::fromUtf16(filter.key), {})
            .isNull())
        demoSettings.set(filter, false);
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--create-database", 17) == 0 || std::strcmp(argv[i], "--help") == 0 ||
            std::strcmp(argv[i], "-h") == 0)
            return runConsoleCommand(argc, argv);

    Application app(argc, argv);
    setInteraction(std::make_unique<DesktopInteraction>());
#ifdef KORVEL_WITH_CAMERA
    QtCameraSource::install();
#endif
    const StartOptions options = StartOptions::parse(app.arguments());
    if (!options.error.isEmpty()) {
        std::fprintf(stderr, "%s\n%s", qPrintable(options.error), qPrintable(StartOptions::usage()));
        return 2;
    }
    ProgramFolder folder = ProgramFolder::resolve(options.home, QCoreApplication::applicationDirPath());
    if (options.demo)
        folder = folder.demo();
    app.errorLog().setPath(folder.errorLogPath());
    DeskLocale::applyFormats(Settings(folder.settingsPath()).get(keys::SystemFormats));

    Splash splash;
    splash.show();
    splash.repaint();
    QCoreApplication::processEvents();

    MainWindow window(folder, &splash);
    bool started = false;
    try {
        prepareFolder(folder, options.demo);
        started = window.start();
    } catch (...) {
        // Without its database the program cannot go on.
        splash.hide();
        app.reportCurrentException();
        return 1;
    }
    splash.hide();
    if (!started)
        return 0;
    window.show();
    QCoreApplication::processEvents();
    return app.exec();
}
