// Writes the icon pack from our own pictures: tessil-iconpack <source folder> <pack file>.

#include <QGuiApplication>
#include <QTextStream>

#include "ui/iconpackbuilder.h"

// Hands the two paths to ui::BuildIconPack and returns 0, 1 after printing its errors to stderr,
// or 2 for a wrong argument count; Qt runs offscreen unless QT_QPA_PLATFORM is set, so no display
// is needed.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        err << "Aufruf: tessil-iconpack <Quellordner> <Paketdatei>\n";
        return 2;
    }
    QStringList errors;
    if (!ui::BuildIconPack(args.at(1), args.at(2), &errors)) {
        for (const QString &line : errors)
            err << line << '\n';
        return 1;
    }
    return 0;
}
