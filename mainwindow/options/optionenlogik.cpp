/*
 * Answers the options form's questions from plain values: which page an index means, what a school
 * form shows, whether typed numbers may be saved. The functions keep no state and touch no widget.
 * One order matters: ZahlFelderPruefen has to return an empty text before ZahlWert converts the
 * same fields.
 */
#include "mainwindow/options/optionenlogik.h"

#include <QStringList>

namespace optionen {

namespace {

// The comparison is exact, including case. An empty school form matches no list, so the negated
// rules KAoASichtbar and MindestnoteSichtbar then answer true.
bool einesVon(const QString &schulform, std::initializer_list<const char *> formen)
{
    for (const char *f : formen)
        if (schulform == QLatin1String(f))
            return true;
    return false;
}

} // namespace

TOptionenSeite SeiteFuerIndex(int index)
{
    switch (index) {
    case 1:
    case 2:
        return TOptionenSeite::Allgemein;
    case 3:
        return TOptionenSeite::FaecherNoten;
    case 4:
        return TOptionenSeite::Dokumente;
    case 5:
        return TOptionenSeite::Email;
    case 6:
    case 8:
        return TOptionenSeite::Reports;
    case 7:
        return TOptionenSeite::Texte;
    case 9:
        return TOptionenSeite::Plugins;
    default:
        return TOptionenSeite::Individuell;
    }
}

bool ErzieherFeldSichtbar(const QString &schulform)
{
    // Loading used a list of forms and showing "all but G"; the box then showed a value that was
    // never loaded. The wider rule holds everywhere.
    return schulform != QLatin1String("G");
}

bool GewichtungSichtbar(const QString &schulform)
{
    return einesVon(schulform, {"BK", "SB"});
}

bool KAoASichtbar(const QString &schulform)
{
    return !einesVon(schulform, {"G", "WB"});
}

bool MindestnoteSichtbar(const QString &schulform)
{
    return !einesVon(schulform, {"G", "S"});
}

int FehlzeitenS2Art(const QString &schulform)
{
    if (einesVon(schulform, {"GE", "GY", "WB"}))
        return 1;
    if (einesVon(schulform, {"BK", "SB"}))
        return 2;
    return 0;
}

QString ZahlFelderPruefen(const QList<TZahlFeld> &felder)
{
    for (const TZahlFeld &f : felder) {
        const QString t = f.Text.trimmed();
        if (t.isEmpty()) {
            if (f.LeerErlaubt)
                continue;
            return QStringLiteral("Bitte geben Sie bei \"%1\" eine Zahl ein.").arg(f.Bezeichnung);
        }
        bool ok = false;
        // A number too large for qint64 also clears ok, so it gets the message about an invalid
        // number, not the one about the range.
        const qint64 v = t.toLongLong(&ok);
        if (!ok)
            return QStringLiteral("\"%1\" ist bei \"%2\" keine gültige Zahl.").arg(t, f.Bezeichnung);
        if (v < f.Min || v > f.Max)
            return QStringLiteral("Bei \"%1\" ist nur eine Zahl von %2 bis %3 möglich.")
                .arg(f.Bezeichnung)
                .arg(f.Min)
                .arg(f.Max);
    }
    return QString();
}

qint64 ZahlWert(const TZahlFeld &feld)
{
    // Nothing is checked here: text that is no number would silently become 0.
    const QString t = feld.Text.trimmed();
    return t.isEmpty() ? feld.LeerWert : t.toLongLong();
}

TSmtpWahl SmtpEntscheiden(bool direktSmtp, const QString &server, const QString &port)
{
    TSmtpWahl w;
    const QString s = server.trimmed();
    const QString p = port.trimmed();
    if (direktSmtp && !s.isEmpty() && !p.isEmpty()) {
        w.SMTPMail = true;
        w.Server = s;
        w.Port = p.toInt();
    }
    return w;
}

QRect SeitenbereichLage(const QSize &client, int baumBreite, int bereichBreite, int rand)
{
    // Half of the leftover width goes left of the area. Client 1000 x 600, tree 200, area 500,
    // margin 10: links = 210 + 290 / 2 = 355, height 580.
    const int links = baumBreite + rand + (client.width() - baumBreite - bereichBreite - rand) / 2;
    return QRect(links, rand, bereichBreite, client.height() - 2 * rand);
}

} // namespace optionen
