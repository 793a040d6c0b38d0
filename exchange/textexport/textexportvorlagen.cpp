#include "exchange/textexport/textexportvorlagen.h"

// Placeholder until the templates are built.
namespace textexport {

QString VorlageDatenSchreiben(const TTextExportEinstellungen &) { return {}; }
TTextExportEinstellungen VorlageDatenLesen(const QString &, int) { return {}; }
std::optional<TTextExportEinstellungen> VorlageAusDatenbank(db::Connection &, const QString &, int, QString *fehler)
{
    if (fehler)
        *fehler = QStringLiteral("Vorlagen sind noch nicht verfügbar.");
    return std::nullopt;
}
bool VorlageSpeichernDialog(db::Connection &, const TTextExportEinstellungen &, QWidget *) { return false; }
std::optional<TTextExportEinstellungen> VorlageLadenDialog(db::Connection &, int, QWidget *) { return std::nullopt; }

} // namespace textexport
